/*
 * Flattens one world's active canvases into a list of nodes in draw order and routes the pointer
 * through it. Rebuild makes the list from scratch; hit tests read it from the end, so the target
 * drawn last wins. Each frame Step passes the input events to Handle, which captures a control on
 * press, sums its movement and lets go on release. Node pointers and indices hold only until the
 * next Rebuild, which NodeOf, HitTest and Reachable also run. Scripted taps and drags enter
 * through the same input state, so they take the same path.
 */
#include "platform/media/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/media/Button.h"
#include "platform/media/Canvas.h"
#include "platform/media/DragArea.h"
#include "platform/media/Image.h"
#include "platform/media/Text.h"
#include "platform/runtime/PerWorld.h"

namespace eng {

namespace {
// Starts at the parent, so a canvas on the object itself does not count.
bool UnderAnotherCanvas(const SceneObject& o) {
    for (SceneObject* p = o.Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

// The interactable flag plays no part here: a disabled control still catches the pointer and
// shields what lies beneath it.
bool IsRaycastTarget(const SceneObject& o) {
    for (auto& c : o.Components()) {
        if (dynamic_cast<UiControl*>(c.get())) return true;
        if (auto* i = dynamic_cast<Image*>(c.get()); i && i->raycastTarget) return true;
        if (auto* t = dynamic_cast<Text*>(c.get()); t && t->raycastTarget) return true;
    }
    return false;
}
} // namespace

UiSystem::UiSystem(World& world, InputState& input) : world_(world), input_(input) {
    PerWorld<UiSystem>::Add(world, this);
    // Added after the input state, so each frame's events are latched before they are handed out.
    world.AddSystem(Phase::Input, this);
    // Canvases already active join now; later ones join as they activate.
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->IsActive()) AddCanvas(*c);
}

UiSystem::~UiSystem() {
    // Canvases can outlive this system; a ui_ left set would dangle, and a later AddCanvas would
    // call through it.
    for (Canvas* c : canvases_)
        c->ui_ = nullptr;
    world_.RemoveSystem(this);
    PerWorld<UiSystem>::Remove(this);
}

void UiSystem::AddCanvas(Canvas& canvas) {
    // A canvas is listed by one system at a time, and once: adding it again moves it to the end of
    // the list.
    if (canvas.ui_) canvas.ui_->RemoveCanvas(canvas);
    canvas.ui_ = this;
    canvases_.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    // A canvas that has since joined another system must keep its link to that one.
    if (canvas.ui_ != this) return;
    canvas.ui_ = nullptr;
    std::erase(canvases_, &canvas);
}

UiSystem* UiSystem::Of(const World& world) {
    return PerWorld<UiSystem>::Of(world);
}

// ----------------------------------------------------------------------------------------- layout

void UiSystem::Rebuild() {
    nodes_.clear();
    index_.clear();
    pending_.clear();
    layerSeq_ = 0;
    // The root canvases in scene order (kept scene first), an object's first canvas standing for it.
    struct Root {
        Canvas* canvas;
        std::vector<int> place;
    };
    std::vector<Root> roots;
    for (Canvas* c : canvases_) {
        const SceneObject& o = c->Object();
        // Nested canvases are skipped here because AddChildren reaches them through their root;
        // listing them again would lay their objects out twice.
        if (!o.ActiveInHierarchy() || o.GetComponent<Canvas>() != c || UnderAnotherCanvas(o)) continue;
        Scene* scene = o.GetScene();
        if (scene != &world_.KeptScene() && scene != world_.CurrentScene()) continue;
        roots.push_back({c, world_.WalkPlace(o)});
    }
    // Places compare element by element, so {0, 2} comes before {0, 2, 1}, and that before {1}.
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.place < b.place; });
    for (const Root& r : roots) {
        Canvas* c = r.canvas;
        Layer root;
        root.object = &c->Object();
        root.canvas = c;
        root.scale = c->ScaleFactor(screen_);
        root.order = c->sortOrder;
        root.seq = layerSeq_++;
        pending_.push_back(root);
    }

    // Lowest order first, equal orders in the order they were found (roots in scene order, then
    // nested canvases as their parents are laid out). A nested canvas found while a higher layer is
    // built draws right after it: never below the layer that holds it.
    while (!pending_.empty()) {
        // The minimum is searched anew each round because building a layer can add more layers to
        // pending_.
        auto next = std::min_element(pending_.begin(), pending_.end(), [](const Layer& a, const Layer& b) {
            return a.order != b.order ? a.order < b.order : a.seq < b.seq;
        });
        // Copied out first: the erase, and layers pushed during the build, would invalidate a
        // reference into pending_.
        Layer layer = *next;
        pending_.erase(next);
        SceneObject& o = *layer.object;
        if (layer.parent < 0) {
            // Groups above the root canvas count too, hence the walk up the ancestors; a nested
            // layer arrives with its group state already combined.
            UiGroupState group = UiGroup::StateOf(o);
            int self = AddNode(o, -1, ScreenRect{vec2(0), screen_}, layer.scale, group, layer.canvas);
            AddChildren(o, self, UiFrame{vec2(0), layer.canvas->CanvasSize(screen_), vec2(1)}, group,
                        layer.canvas, layer.scale);
        } else {
            AddTree(o, layer.parent, layer.frame, layer.group, layer.canvas, layer.scale);
        }
    }
}

void UiSystem::AddChildren(SceneObject& object, int self, const UiFrame& frame, const UiGroupState& group,
                           Canvas* canvas, float s) {
    for (Transform* child : object.GetTransform().Children()) {
        SceneObject& co = child->Object();
        if (!co.ActiveInHierarchy()) continue;
        UiGroupState g = group;
        for (auto* cg : co.GetComponents<UiGroup>())
            g = g.Combine(cg->State());
        UiFrame placed = UiRect::Place(frame, co.GetComponent<UiRect>(), co.GetTransform());
        // A canvas of order 5 inside a root of order 0 is drawn after another root of order 3. Its
        // place, group state and scale are fixed now; only the drawing waits. Its nodes keep the
        // outer canvas as their owner.
        if (auto* own = co.GetComponent<Canvas>(); own && own->overrideSorting) {
            Layer layer;
            layer.object = &co;
            layer.parent = self;
            layer.frame = placed;
            layer.group = g;
            layer.canvas = canvas;
            layer.scale = s;
            layer.order = own->sortOrder;
            layer.seq = layerSeq_++;
            pending_.push_back(layer);
            continue;
        }
        AddTree(co, self, placed, g, canvas, s);
    }
}

void UiSystem::AddTree(SceneObject& object, int parent, const UiFrame& frame, const UiGroupState& group,
                       Canvas* canvas, float s) {
    // Canvas units have y up from the bottom; the screen has y down from the top.
    vec2 a = frame.corner * s, b = (frame.corner + frame.size * frame.scale) * s;
    // On a 720-pixel-high screen at scale 1, a box from y 100 to 150 becomes 570 to 620. The min
    // and max keep the rectangle ordered when a negative local scale swaps the corners.
    ScreenRect rect{vec2(std::min(a.x, b.x), screen_.y - std::max(a.y, b.y)),
                    vec2(std::max(a.x, b.x), screen_.y - std::min(a.y, b.y))};
    int self = AddNode(object, parent, rect, s * std::abs(frame.scale.x), group, canvas);
    AddChildren(object, self, frame, group, canvas, s);
}

int UiSystem::AddNode(SceneObject& object, int parent, const ScreenRect& rect, float unitScale,
                      const UiGroupState& group, Canvas* canvas) {
    UiNode n;
    n.object = &object;
    n.parent = parent;
    n.canvas = canvas;
    n.rect = rect;
    n.unitScale = unitScale;
    n.group = group;
    // Decided once per layout, so hit tests need only the flag and the rectangle.
    n.target = group.blocksInput && IsRaycastTarget(object);
    n.control = object.GetComponent<UiControl>();
    nodes_.push_back(n);
    int i = static_cast<int>(nodes_.size()) - 1;
    // An index rather than a pointer, since nodes_ may reallocate as it grows.
    index_[&object] = i;
    return i;
}

const std::vector<UiNode>& UiSystem::Nodes() {
    Rebuild();
    return nodes_;
}

const UiNode* UiSystem::NodeOf(const SceneObject& object) {
    Rebuild();
    return LaidOutNodeOf(object);
}

const UiNode* UiSystem::LaidOutNodeOf(const SceneObject& object) const {
    auto it = index_.find(&object);
    return it == index_.end() ? nullptr : &nodes_[size_t(it->second)];
}

std::optional<ScreenRect> UiSystem::RectOf(const SceneObject& object) {
    const UiNode* n = NodeOf(object);
    if (!n) return std::nullopt;
    return n->rect;
}

// ------------------------------------------------------------------------------------ hit testing

UiHit UiSystem::HitInNodes(const vec2& point) const {
    UiHit hit;
    // Parts of a rectangle that hang off the screen cannot be hit.
    if (!ScreenRect{vec2(0), screen_}.Contains(point)) return hit;
    int i = static_cast<int>(nodes_.size()) - 1;
    for (; i >= 0; --i)
        if (nodes_[i].target && nodes_[i].rect.Contains(point)) break;
    if (i < 0) return hit;
    hit.object = nodes_[i].object;
    // Climbs from the target to the nearest control, so a label inside a button yields the label
    // as object and the button as control. The climb stops there even if that control is disabled:
    // the pointer is swallowed, not passed further up.
    for (int j = i; j >= 0; j = nodes_[j].parent)
        if (UiControl* c = nodes_[j].control) {
            hit.control = c;
            hit.reachable = nodes_[j].group.interactable && c->interactable;
            break;
        }
    return hit;
}

UiHit UiSystem::HitTest(const vec2& point) {
    Rebuild();
    return HitInNodes(point);
}

UiPointer UiSystem::PointerFor(const UiNode& node, const vec2& position, const vec2& delta) const {
    return UiPointer{position, delta, node.rect, node.unitScale};
}

bool UiSystem::Reachable(UiControl& control) {
    // NodeOf lays everything out again; Handle and FlushDrag rely on that when they read nodes_
    // right after this call.
    const UiNode* n = NodeOf(control.Object());
    return n && control.IsActive() && control.interactable && n->group.interactable;
}

// -------------------------------------------------------------------------------- pointer events

void UiSystem::Step(World&) {
    const auto& events = input_.FrameEvents();
    for (const PointerEvent& e : events)
        Handle(e);
    FlushDrag();
    // Catches a control that was hidden or disabled with no pointer event to reveal it.
    if (captured_ && !Reachable(*captured_)) Cancel();
    // With no events and nothing held, the hover stays as it was and the frame is spared a layout.
    if (!events.empty() || captured_) UpdateHover();
    // Last, once this frame's events have been handed out.
    FeedScriptedDrag();
}

void UiSystem::Handle(const PointerEvent& e) {
    switch (e.kind) {
    case PointerEvent::Kind::Down: {
        // A new press ends any earlier hold first, so at most one control is captured.
        Cancel();
        pointer_ = e.position;
        pendingDelta_ = vec2(0);
        Rebuild();
        UiHit hit = HitInNodes(e.position);
        if (!hit.control || !hit.reachable) return;
        captured_ = Ref<UiControl>(hit.control);
        // Set before the callback: if PointerDown deactivates the control, OnDeactivate finds it
        // held and cancels it.
        hit.control->held_ = true;
        hit.control->PointerDown(PointerFor(nodes_[index_[&hit.control->Object()]], e.position, vec2(0)));
        return;
    }
    case PointerEvent::Kind::Move:
        // Movement counts only while a control is held, and must be taken before pointer_ is
        // overwritten.
        if (captured_) pendingDelta_ += e.position - pointer_;
        pointer_ = e.position;
        return;
    case PointerEvent::Kind::Up: {
        if (captured_) pendingDelta_ += e.position - pointer_;
        pointer_ = e.position;
        // Delivers the remaining movement before the release; it may also end the hold, so
        // captured_ is read again afterwards.
        FlushDrag();
        UiControl* c = captured_.Get();
        if (!c) return;
        if (!Reachable(*c)) {
            Cancel();
            return;
        }
        UiHit hit = HitInNodes(e.position); // laid out by Reachable just now
        UiPointer p = PointerFor(nodes_[index_[&c->Object()]], e.position, vec2(0));
        // Let go before the callback, so a control that deactivates itself in PointerUp does not
        // receive a PointerCancel as well.
        captured_.Reset();
        c->held_ = false;
        c->PointerUp(p, hit.control == c && hit.reachable);
        return;
    }
    }
}

void UiSystem::FlushDrag() {
    // Moves of (3, 0) and (4, 1) arrive as one drag of (7, 1); moves that sum to zero give no
    // call. Emptied first, so no movement is delivered twice.
    vec2 delta = std::exchange(pendingDelta_, vec2(0));
    UiControl* c = captured_.Get();
    if (!c || delta == vec2(0)) return;
    if (!Reachable(*c)) {
        Cancel();
        return;
    }
    c->PointerDrag(PointerFor(nodes_[index_[&c->Object()]], pointer_, delta));
}

void UiSystem::Cancel() {
    UiControl* c = captured_.Get();
    captured_.Reset();
    pendingDelta_ = vec2(0);
    // A deactivated control has already cleared held_ and run its own PointerCancel; the check
    // prevents a second one.
    if (c && c->held_) {
        c->held_ = false;
        c->PointerCancel();
    }
}

void UiSystem::UpdateHover() {
    if (UiControl* old = hovered_.Get()) old->hovered_ = false;
    hovered_.Reset();
    // Tests the last known pointer position against a fresh layout, so a control that moved under
    // a resting pointer is found.
    UiHit hit = HitTest(pointer_);
    if (hit.control && hit.reachable) {
        hit.control->hovered_ = true;
        hovered_ = Ref<UiControl>(hit.control);
    }
}

// ------------------------------------------------------------------------------ scripted runner

Button* UiSystem::FindButton(std::string_view call) {
    Rebuild();
    // Backwards through draw order, so the topmost match is returned.
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const UiNode& n = nodes_[i];
        if (!n.group.interactable) continue;
        for (auto* b : n.object->GetComponents<Button>())
            if (b->interactable && b->onClick.op && b->onClick.Text() == call) return b;
    }
    return nullptr;
}

bool UiSystem::PressButton(Button& button, std::string* caughtBy) {
    const UiNode* n = NodeOf(button.Object());
    // Without a node the point (-1, -1) lies off the screen, so the hit test finds nothing.
    vec2 centre = n ? n->rect.Center() : vec2(-1);
    UiHit hit = HitInNodes(centre);
    bool reached = n && hit.control == &button && hit.reachable;
    if (caughtBy) *caughtBy = reached || !hit.object ? "" : hit.object->Path();
    // Even a tap that misses goes through: a finger on a covered button touches the cover.
    if (n) input_.TapPointer(centre);
    return reached;
}

DragArea* UiSystem::FindDragArea() {
    Rebuild();
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const UiNode& n = nodes_[i];
        if (!n.group.interactable) continue;
        for (auto* d : n.object->GetComponents<DragArea>())
            if (d->interactable) return d;
    }
    return nullptr;
}

bool UiSystem::DragScripted(DragArea& area, const vec2& delta, int events) {
    const UiNode* n = NodeOf(area.Object());
    // Refused before anything is pressed, so no press is left without its release.
    if (!n || events <= 0) return false;
    vec2 centre = n->rect.Center();
    UiHit hit = HitInNodes(centre);
    input_.PressPointer(centre);
    // Three events of (10, 0) from x 640 move to 650, 660 and 670, with the release at 670. The
    // first is fed here, the others by Step.
    scripted_ = ScriptedDrag{events, centre, delta};
    FeedScriptedDrag();
    return hit.control == &area && hit.reachable;
}

void UiSystem::FeedScriptedDrag() {
    if (scripted_.left <= 0) return;
    scripted_.position += scripted_.delta;
    input_.MovePointer(scripted_.position);
    if (--scripted_.left == 0) input_.ReleasePointer(scripted_.position);
}

std::vector<UiButtonInfo> UiSystem::ListButtons() {
    Rebuild();
    std::vector<UiButtonInfo> out;
    for (const UiNode& n : nodes_)
        for (auto* b : n.object->GetComponents<Button>()) {
            // Tested in the layout made above; laying out again here would change nodes_ while the
            // loop reads it.
            UiHit hit = HitInNodes(n.rect.Center());
            out.push_back({n.object->Path(), b->onClick.op ? b->onClick.Text() : "",
                           b->interactable && n.group.interactable, hit.control == b && hit.reachable,
                           n.group.alpha, n.rect});
        }
    return out;
}

std::vector<UiPanelInfo> UiSystem::ListPanels() {
    Rebuild();
    std::vector<UiPanelInfo> out;
    for (const UiNode& n : nodes_) {
        // A parent without a parent of its own is a root canvas, so children of a nested canvas
        // are listed only when they carry a group.
        bool canvasChild = n.parent >= 0 && nodes_[n.parent].parent < 0;
        if (canvasChild || n.object->GetComponent<UiGroup>())
            out.push_back({n.object->Path(), n.group.alpha, n.group.interactable});
    }
    return out;
}

} // namespace eng
