/*
 * Turns the UI system's laid-out nodes into batched quads and triangle fans. Prepare has to run
 * first: it copies the nodes and framebuffer size and searches from the top down for an opaque
 * image that hides everything below it. Draw then starts at that node and works upwards, so later
 * nodes cover earlier ones. Screen y grows downwards here while texture v and the radial fill's
 * angles grow upwards, which is why several places flip the y axis.
 */
#include "platform/device/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/media/Button.h"
#include "platform/media/Image.h"
#include "platform/media/Slider.h"
#include "platform/media/Text.h"

namespace eng {

namespace {
const vec4 kTrack{0.10f, 0.10f, 0.12f, 0.85f};
const vec4 kFill{1.0f, 0.78f, 0.30f, 1.0f}; // warm yellow: the colour of what the player can use
const vec4 kKnob{0.95f, 0.93f, 0.88f, 1.0f};

// Maps a screen point to its place in `r`, with v flipped: in a rectangle from y 200 to 300, y 225
// gives v 0.75. The tiny minimum size keeps an empty rectangle from dividing by zero.
vec2 Uv(const ScreenRect& r, const vec2& p) {
    vec2 s = glm::max(r.Size(), vec2(1e-6f));
    return {(p.x - r.min.x) / s.x, 1.0f - (p.y - r.min.y) / s.y};
}

// The point where a ray from the centre of a square [-1, 1]^2 at `degrees` leaves it.
vec2 OnSquare(float degrees) {
    float a = degrees * kDeg2Rad;
    vec2 d(std::cos(a), std::sin(a));
    // Scaling by the larger component pushes the direction out to the square's edge: at 45 degrees
    // (0.707, 0.707) becomes (1, 1). That component is at least about 0.707, so the division is
    // sound.
    return d / std::max(std::abs(d.x), std::abs(d.y));
}

void Circle(Batch2D& batch, GLuint white, const vec2& centre, float radius, const vec4& color) {
    std::vector<vec2> p, uv;
    p.push_back(centre);
    // Runs to 32 inclusive, so the last rim point repeats the first and the fan closes.
    for (int i = 0; i <= 32; ++i) {
        float a = float(i) / 32 * 2 * kPi;
        p.push_back(centre + radius * vec2(std::cos(a), std::sin(a)));
    }
    uv.assign(p.size(), vec2(0.5f));
    batch.Fan(white, Batch2D::Mode::Plain, p, uv, color);
}
} // namespace

vec4 UiRenderer::ImageColor(const Image& image, const UiNode& node) {
    vec4 c = image.color;
    if (Button* b = image.Object().GetComponent<Button>()) {
        // Disabled wins over pressed, and pressed over hovered. Both tints multiply alpha too,
        // while hovering leaves it alone and lifts a channel of 0.5 to 0.575.
        if (!b->interactable || !node.group.interactable)
            c *= b->disabledTint;
        else if (b->IsPressed())
            c *= b->pressedTint;
        else if (b->IsHovered())
            c = vec4(glm::mix(vec3(c), vec3(1), 0.15f), c.a);
    }
    return c;
}

bool UiRenderer::Prepare(UiSystem& ui, const glm::ivec2& pixels) {
    ui.SetScreenSize(vec2(pixels));
    nodes_ = ui.Nodes();
    pixels_ = pixels;
    first_ = 0;
    // The test comes before the decrement, so the unsigned index visits the last node down to 0
    // without wrapping.
    for (size_t i = nodes_.size(); i-- > 0;) {
        const UiNode& n = nodes_[i];
        const Image* image = n.object->GetComponent<Image>();
        // A partly filled image leaves some of the screen bare, so it cannot hide what lies
        // beneath.
        if (!image || image->Fill() < 1 || n.rect.min.x > 0 || n.rect.min.y > 0 ||
            n.rect.max.x < float(pixels.x) || n.rect.max.y < float(pixels.y))
            continue;
        // The button's tint and the group's alpha can make an opaque sprite translucent, so the
        // final alpha is tested, with a little room for rounding.
        if (ImageColor(*image, n).a * n.group.alpha < 0.999f || !textures_.Get(image->sprite).opaque)
            continue;
        first_ = i;
        return true;
    }
    return false;
}

void UiRenderer::Draw() {
    batch_.Begin(pixels_);
    filled_ = 0;
    for (size_t i = first_; i < nodes_.size(); ++i) {
        const UiNode& n = nodes_[i];
        if (n.group.alpha <= 0) continue;
        const Image* image = nullptr;
        // Images get a pass of their own so that they lie beneath the node's sliders and text
        // whatever the component order. Only the first Image is drawn.
        for (auto& c : n.object->Components()) {
            if (auto* im = dynamic_cast<const Image*>(c.get()); im && !image) {
                image = im;
                DrawImage(*im, n);
            }
        }
        for (auto& c : n.object->Components()) {
            if (auto* s = dynamic_cast<const Slider*>(c.get())) DrawSlider(*s, n, image != nullptr);
            if (auto* t = dynamic_cast<const Text*>(c.get())) DrawText(*t, n);
        }
    }
    batch_.Flush();
    layouts_.Sweep();
    draws_ = batch_.DrawCalls();
}

void UiRenderer::DrawImage(const Image& image, const UiNode& n) {
    vec4 color = ImageColor(image, n);
    color.a *= n.group.alpha;
    if (color.a <= 0) return;
    GLuint tex = textures_.Get(image.sprite).id;
    Batch2D::Mode mode = tex == textures_.White().id ? Batch2D::Mode::Plain : Batch2D::Mode::Image;
    const ScreenRect& r = n.rect;
    // Counts the filled share only: a 200 by 100 image at fill 0.25 adds 5000.
    filled_ += double(r.Size().x) * r.Size().y * image.Fill();
    float fill = image.Fill();
    if (fill <= 0) return;
    if (fill >= 1 || image.fillMethod != FillMethod::Radial) {
        ScreenRect part = r;
        if (fill < 1 && image.fillMethod == FillMethod::Horizontal) {
            float w = r.Size().x * fill;
            if (image.Origin() == 0)
                part.max.x = r.min.x + w;
            else
                part.min.x = r.max.x - w;
        } else if (fill < 1 && image.fillMethod == FillMethod::Vertical) {
            float h = r.Size().y * fill;
            if (image.Origin() == 0)
                part.min.y = r.max.y - h; // from the bottom
            else
                part.max.y = r.min.y + h;
        }
        // The texture coordinates are taken against the whole rectangle, so a partial fill cuts
        // the sprite instead of squeezing it: a horizontal fill of 0.25 from origin 0 shows u from
        // 0 to 0.25.
        batch_.Quad(tex, mode, part.min, part.max, Uv(r, part.min), Uv(r, part.max), color);
        return;
    }
    // Radial: a fan from the centre sweeping from the origin side, corners included so the edge stays
    // on the rectangle.
    static const float kStart[4] = {-90, 0, 90, 180}; // bottom, right, top, left (y up)
    float start = kStart[image.Origin() & 3];
    // With y up, clockwise means falling angles: from the top (90) a clockwise fill of 0.25 sweeps
    // -90 and ends at the right (0).
    float sweep = 360 * fill * (image.clockwise ? -1.0f : 1.0f);
    std::vector<float> angles{start};
    int steps = std::max(2, int(std::ceil(std::abs(sweep) / 10)));
    for (int i = 1; i <= steps; ++i)
        angles.push_back(start + sweep * float(i) / float(steps));
    vec2 centre = r.Center(), half = r.Size() * 0.5f;
    std::vector<vec2> points{centre}, uvs{vec2(0.5f)};
    for (float a : angles) {
        vec2 q = OnSquare(a);
        // Y is subtracted for the screen but not for the texture: q = (0, 1) lands on the top edge
        // with v = 1, agreeing with Uv.
        points.push_back({centre.x + q.x * half.x, centre.y - q.y * half.y});
        uvs.push_back((q + vec2(1)) * 0.5f);
    }
    batch_.Fan(tex, mode, points, uvs, color);
}

void UiRenderer::DrawSlider(const Slider& slider, const UiNode& n, bool hasImage) {
    float alpha = n.group.alpha * ((slider.interactable && n.group.interactable) ? 1.0f : 0.5f);
    const ScreenRect& r = n.rect;
    bool vertical =
        slider.direction == SliderDirection::BottomToTop || slider.direction == SliderDirection::TopToBottom;
    bool reversed =
        slider.direction == SliderDirection::RightToLeft || slider.direction == SliderDirection::TopToBottom;
    float t = slider.NormalizedValue();
    vec2 size = r.Size();
    float thick = (vertical ? size.x : size.y) * 0.35f;
    vec2 c = r.Center();
    ScreenRect track = vertical ? ScreenRect{{c.x - thick / 2, r.min.y}, {c.x + thick / 2, r.max.y}}
                                : ScreenRect{{r.min.x, c.y - thick / 2}, {r.max.x, c.y + thick / 2}};
    GLuint white = textures_.White().id;
    // An Image on the same object stands in for the track.
    if (!hasImage)
        batch_.Quad(white, Batch2D::Mode::Plain, track.min, track.max, vec2(0), vec2(1),
                    kTrack * vec4(1, 1, 1, alpha));
    ScreenRect filled = track;
    vec2 knob;
    if (!vertical) {
        // In a slider 200 wide starting at x 100, a value of 0.25 puts the knob at 150, or at 250
        // when reversed. The fill keeps the edge where the value is 0 and moves the other one to
        // the knob.
        float x = reversed ? r.max.x - size.x * t : r.min.x + size.x * t;
        (reversed ? filled.min.x : filled.max.x) = x;
        knob = {x, c.y};
    } else {
        float y = reversed ? r.min.y + size.y * t : r.max.y - size.y * t;
        (reversed ? filled.max.y : filled.min.y) = y;
        knob = {c.x, y};
    }
    batch_.Quad(white, Batch2D::Mode::Plain, filled.min, filled.max, vec2(0), vec2(1),
                kFill * vec4(1, 1, 1, alpha));
    // The knob is as wide as the slider's cross size, so at either end of the range half of it
    // reaches past the rectangle.
    float radius = (vertical ? size.x : size.y) * 0.5f;
    vec4 k = kKnob;
    if (slider.IsHeld()) k = vec4(glm::mix(vec3(kKnob), vec3(kFill), 0.4f), 1);
    Circle(batch_, white, knob, radius, k * vec4(1, 1, 1, alpha));
}

void UiRenderer::DrawText(const Text& text, const UiNode& n) {
    vec4 color = text.color;
    color.a *= n.group.alpha;
    // Leaves before the font and layout lookups when nothing would show.
    if (color.a <= 0 || text.text.empty()) return;
    GlyphAtlas* atlas = fonts_.Get(text.font);
    if (!atlas) return;
    // A pixel and a half of the field around each glyph: the edge's smoothing spans under one.
    TextBox box{n.rect.min, n.rect.max, text.fontSize * n.unitScale, text.alignment, text.wrap, 1.5f};
    const std::vector<GlyphQuad>& glyphs = layouts_.Get(&text, *atlas, text.text, box);
    GLuint tex = atlas->Texture();
    for (const GlyphQuad& q : glyphs)
        batch_.Quad(tex, Batch2D::Mode::Field, q.min, q.max, q.uvMin, q.uvMax, color);
}

} // namespace eng
