/*
 * Collects coloured triangles in pixel coordinates and draws each run that shares a texture and
 * mode with one call. After Begin, Quad and Fan append vertices to one list, and Use flushes that
 * list when the texture or mode changes, so shapes are drawn in the order they were added. The
 * caller has to end with Flush, because the last run is otherwise still waiting and the next Begin
 * clears it.
 */
#include "platform/device/Batch2D.h"

#include <cstddef>
#include <string>

#include "platform/device/Glsl.h"

namespace eng {

namespace {
// Maps pixels, with y down from the top left, to clip space, where y points up: on an 800 by 600
// screen (0, 0) becomes (-1, 1) and (400, 300) becomes (0, 0).
const char* kVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
const char* kPlain = R"(in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
}
)";
const char* kImage = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor;
}
)";
// The 1e-4 floor keeps the two smoothstep edges apart where the field is flat; GLSL leaves the
// result undefined when they are equal.
const char* kField = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    // Distance field: 0.5 is the outline; smooth over about one screen pixel.
    float d = texture(uTexture, vUv).r;
    float w = max(fwidth(d) * 0.75, 1e-4);
    outColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
}
)";
} // namespace

Batch2D::Batch2D() {
    // A program per kind rather than a branch per pixel: software GL pays for both sides of a branch,
    // and most panels are plain colour that needs no texture read at all.
    const std::string vertex = std::string(kGlslPreamble) + kVertex;
    auto build = [&](GlProgram& p, const char* name, const char* fragment) {
        return p.Build(name, vertex.c_str(), (std::string(kGlslPreamble) + fragment).c_str());
    };
    // Stops at the first program that fails, before the vertex array and buffer are made.
    if (!build(plain_, "ui plain", kPlain) || !build(image_, "ui image", kImage) ||
        !build(field_, "ui text", kField))
        return;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The attribute numbers must match the locations in kVertex, and the sizes and offsets must
    // match Vertex.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
    glBindVertexArray(0);
}

Batch2D::~Batch2D() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void Batch2D::Begin(const glm::ivec2& pixels) {
    // At least 1 by 1, since the vertex shader divides by the screen size.
    screen_ = glm::max(pixels, glm::ivec2(1));
    vertices_.clear();
    texture_ = 0;
    draws_ = 0;
}

void Batch2D::Use(GLuint texture, Mode mode) {
    // Plain shapes read no texture, so dropping it lets them share a batch whatever texture was
    // passed.
    if (mode == Mode::Plain) texture = 0;
    // Must come before the members change: the waiting vertices belong to the old texture and
    // mode, which Flush reads from them.
    if ((texture != texture_ || mode != mode_) && !vertices_.empty()) Flush();
    texture_ = texture;
    mode_ = mode;
}

void Batch2D::Push(const vec2& p, const vec2& uv, const vec4& c) {
    vertices_.push_back({p, uv, c});
}

void Batch2D::Quad(GLuint texture, Mode mode, const vec2& a, const vec2& b, const vec2& ua, const vec2& ub,
                   const vec4& color) {
    // Invisible, empty or reversed quads leave before Use, so they do not split a batch.
    if (color.a <= 0 || b.x <= a.x || b.y <= a.y) return;
    Use(texture, mode);
    Push(a, ua, color);
    Push({b.x, a.y}, {ub.x, ua.y}, color);
    Push(b, ub, color);
    Push(a, ua, color);
    Push(b, ub, color);
    Push({a.x, b.y}, {ua.x, ub.y}, color);
}

// Needs a uv for each point, in Plain mode too, as both lists are read with the same index.
void Batch2D::Fan(GLuint texture, Mode mode, const std::vector<vec2>& points, const std::vector<vec2>& uvs,
                  const vec4& color) {
    if (color.a <= 0 || points.size() < 3) return;
    Use(texture, mode);
    // Each triangle starts at point 0, which fills a convex outline: 5 points give (0, 1, 2), (0,
    // 2, 3) and (0, 3, 4).
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        Push(points[0], uvs[0], color);
        Push(points[i], uvs[i], color);
        Push(points[i + 1], uvs[i + 1], color);
    }
}

void Batch2D::Flush() {
    // Vertices that cannot be drawn are dropped, so the list does not keep growing while Ready()
    // is false.
    if (vertices_.empty() || !Ready()) {
        vertices_.clear();
        return;
    }
    GlProgram& p = mode_ == Mode::Field ? field_ : mode_ == Mode::Image ? image_ : plain_;
    p.Use();
    p.Set("uScreen", vec2(screen_));
    p.Set("uTexture", 0);
    glActiveTexture(GL_TEXTURE0);
    if (mode_ != Mode::Plain) glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Giving the buffer new storage for each batch lets the driver avoid waiting for an earlier
    // draw that still reads the old data.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    glBindVertexArray(0);
    ++draws_;
    vertices_.clear();
}

} // namespace eng
