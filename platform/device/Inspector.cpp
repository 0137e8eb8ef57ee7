/*
 * Runs a Dear ImGui context on the game's window, feeding it SDL events and drawing an inspector
 * window and a log window over the frame. Open must succeed first, and Handle, Draw and Redraw
 * also do nothing while the overlay is hidden. Draw rebuilds everything from the live world: a
 * click in the tree stores the object in selected_, and the object panel, drawn later in the same
 * frame, reads it. Component fields travel through FieldEdit as JSON, and the message of a refused
 * edit lands in lastError_.
 */
#include "platform/device/Inspector.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/content/AssetCache.h"
#include "platform/content/Declaration.h"
#include "platform/device/FieldEdit.h"
#include "platform/media/Text.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

namespace eng {

namespace {
bool IsMouse(const SDL_Event& e) {
    return e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
           e.type == SDL_MOUSEWHEEL;
}
// Text input counts as a key event, so typed characters are withheld from the game together with
// their key presses.
bool IsKey(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
}

// Edits a number or vector field through its JSON form; true when the value changed.
bool EditJson(const char* label, Json& v) {
    if (v.is_boolean()) {
        bool b = v.get<bool>();
        if (!ImGui::Checkbox(label, &b)) return false;
        v = b;
        return true;
    }
    // Tested before is_number, which is true for integers as well; a whole number then stays an
    // integer in the JSON handed back.
    if (v.is_number_integer()) {
        int i = v.get<int>();
        if (!ImGui::DragInt(label, &i)) return false;
        v = i;
        return true;
    }
    if (v.is_number()) {
        float f = v.get<float>();
        // Equal limits of 0 and 0 mean no limit to Dear ImGui.
        if (!ImGui::DragFloat(label, &f, 0.01f, 0, 0, "%.3f")) return false;
        v = f;
        return true;
    }
    if (v.is_array() && v.size() >= 2 && v.size() <= 4) {
        float f[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < v.size(); ++i) {
            // An array holding anything but numbers is left alone, and no widget is drawn for it.
            if (!v[i].is_number()) return false;
            f[i] = v[i].get<float>();
        }
        bool changed = false;
        // The widget has to match the length, since the codec gets back an array of the same size
        // it wrote.
        if (v.size() == 2) changed = ImGui::DragFloat2(label, f, 0.01f);
        if (v.size() == 3) changed = ImGui::DragFloat3(label, f, 0.01f);
        if (v.size() == 4) changed = ImGui::DragFloat4(label, f, 0.01f);
        if (!changed) return false;
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = f[i];
        return true;
    }
    return false;
}

ImVec4 LevelColour(LogLevel l) {
    if (l == LogLevel::Error) return ImVec4(1.0f, 0.45f, 0.4f, 1);
    if (l == LogLevel::Warning) return ImVec4(1.0f, 0.8f, 0.35f, 1);
    return ImVec4(0.8f, 0.8f, 0.8f, 1);
}
} // namespace

Inspector::~Inspector() {
    Close();
}

bool Inspector::Open(SDL_Window* window, void* glContext) {
    if (open_) return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini left in whatever folder the game runs from
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.95f;
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        Log::Error("inspector: Dear ImGui does not start on this GL context");
        ImGui::DestroyContext();
        return false;
    }
    open_ = true;
    // A new context starts with an empty font atlas, so the font has to be added again after a
    // Close and Open.
    fontLoaded_ = false;
    return true;
}

void Inspector::LoadFont() {
    // Set before the attempt, so an unreadable file is warned about once and not on every frame.
    fontLoaded_ = true;
    std::string error;
    std::string file = AssetCache::Main().Resolve(kDefaultFont, error);
    std::ifstream in(file, std::ios::binary);
    // A stream that failed to open yields no bytes, so a missing file and an empty one both end in
    // the warning below.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        Log::WarningF("inspector: cannot read ", file.empty() ? error : file, "; using the built-in font");
        return;
    }
    // The atlas owns and frees the copy.
    void* data = ImGui::MemAlloc(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    // Pairs of first and last code point, ended by 0. Static because Dear ImGui keeps the pointer
    // and reads the ranges later, when it builds the font texture.
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x0300, 0x036F, 0x1EA0, 0x1EF9, 0x2000, 0x206F, 0};
    ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, int(bytes.size()), 15.0f, nullptr, ranges);
}

void Inspector::Close() {
    if (!open_) return;
    // The backends keep their state in the context, so they shut down before it is destroyed.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    open_ = false;
}

bool Inspector::Handle(const SDL_Event& e) {
    if (!open_ || !visible_) return false;
    // Dear ImGui sees the event even when the game gets it too. The want flags below were worked
    // out at its latest NewFrame, and events other than mouse and keyboard are never taken.
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    return (IsMouse(e) && io.WantCaptureMouse) || (IsKey(e) && io.WantCaptureKeyboard);
}

bool Inspector::WantsKeyboard() const {
    return open_ && visible_ && ImGui::GetIO().WantCaptureKeyboard;
}

void Inspector::Draw(World& world, float frameMs) {
    if (!open_ || !visible_) return;
    frameMs_ = frameMs;
    // Before the first frame builds the font texture.
    if (!fontLoaded_) LoadFont();
    // Both backends start their frame before ImGui::NewFrame, which uses the display size and
    // input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // Applied once only, so the window can be moved and resized afterwards. The 8 pixel margin at
    // top and bottom gives the 16 taken off the height.
    ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + 8, vp->WorkPos.y + 8), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(430, vp->WorkSize.y - 16), ImGuiCond_Once);
    ImGui::Begin("Inspector (F1)");
    ImGui::Text("frame %llu   %.2f ms   game time %.2f s", (unsigned long long)world.Time().frame, frameMs_,
                world.Time().time);
    float scale = world.TimeScale();
    if (ImGui::SliderFloat("time scale", &scale, 0, 4, "%.2f")) world.SetTimeScale(scale);
    ImGui::SameLine();
    // Stopping does not remember the earlier speed: from 2.0, stop sets 0 and run then sets 1.0.
    if (ImGui::SmallButton(scale == 0 ? "run" : "stop")) world.SetTimeScale(scale == 0 ? 1.0f : 0.0f);
    Profile(world);
    if (ImGui::CollapsingHeader("Scenes", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::BeginChild("tree", ImVec2(0, 260), true);
        SceneTree(world, world.KeptScene(), "kept");
        if (Scene* s = world.CurrentScene()) SceneTree(world, *s, s->Name().c_str());
        ImGui::EndChild();
    }
    // The selection is looked up anew each frame, and the panel is left out when that gives null.
    if (SceneObject* o = selected_.Get()) ObjectPanel(*o);
    ImGui::End();

    // The offsets are the window's size plus a margin of 8: 520 + 8 = 528 and 220 + 8 = 228.
    ImGui::SetNextWindowPos(
        ImVec2(vp->WorkPos.x + vp->WorkSize.x - 528, vp->WorkPos.y + vp->WorkSize.y - 228), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(520, 220), ImGuiCond_Once);
    ImGui::Begin("Log");
    LogLines();
    ImGui::End();

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Inspector::Redraw() {
    if (!open_ || !visible_) return;
    // Dear ImGui keeps the draw data until its next NewFrame, and returns null when nothing has
    // been rendered yet.
    if (ImDrawData* d = ImGui::GetDrawData()) ImGui_ImplOpenGL3_RenderDrawData(d);
}

void Inspector::SceneTree(World& world, Scene& scene, const char* label) {
    // Both trees use the id "scene", so the scene's address keeps their open states apart.
    ImGui::PushID(&scene);
    if (ImGui::TreeNodeEx("scene", ImGuiTreeNodeFlags_DefaultOpen, "%s (%d)", label,
                          int(scene.Roots().size()))) {
        // Copied: selecting or toggling may not change the list while it is walked, but a click could.
        std::vector<SceneObject*> roots = scene.Roots();
        for (SceneObject* r : roots)
            ObjectNode(*r);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::ObjectNode(SceneObject& object) {
    // Opening by the arrow leaves a click on the name free to mean selection.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (object.ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    if (!object.ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.5f, 0.5f, 0.5f, 1));
    bool open = ImGui::TreeNodeEx(&object, flags, "%s", object.Name().c_str());
    if (!object.ActiveInHierarchy()) ImGui::PopStyleColor();
    // Both queries refer to the last item submitted, so this must stay right after the tree node
    // and before the children are drawn. A click that only opened or closed the node does not
    // select it.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = Ref<SceneObject>(&object);
    if (open) {
        for (int i = 0; i < object.ChildCount(); ++i)
            if (SceneObject* c = object.Child(i)) ObjectNode(*c);
        ImGui::TreePop();
    }
}

void Inspector::ObjectPanel(SceneObject& object) {
    if (!ImGui::CollapsingHeader("Object", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::TextWrapped("%s", object.Path().c_str());
    bool active = object.ActiveSelf();
    if (ImGui::Checkbox("active", &active)) object.SetActive(active);
    ImGui::SameLine();
    ImGui::Text("tag %s  layer %d", object.Tag().c_str(), object.Layer());
    Transform& t = object.GetTransform();
    vec3 p = t.LocalPosition(), e = t.LocalEulerAngles(), s = t.LocalScale();
    // Each setter runs only on a frame where its widget changed, so a transform moved by the game
    // is not overwritten with old values.
    if (ImGui::DragFloat3("position", &p.x, 0.01f)) t.SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.SetLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    int i = 0;
    for (auto& c : object.Components())
        ComponentPanel(*c, i++);
    if (!lastError_.empty()) ImGui::TextColored(ImVec4(1, 0.45f, 0.4f, 1), "%s", lastError_.c_str());
}

void Inspector::ComponentPanel(Component& c, int index) {
    // Tells apart several components on one object, which would otherwise share the id "component"
    // and the ids of equally named fields.
    ImGui::PushID(index);
    const ClassInfo* info = ComponentRegistry::Get().Of(c);
    if (ImGui::TreeNodeEx("component", ImGuiTreeNodeFlags_DefaultOpen, "%s%s", c.TypeName(),
                          c.IsActive() ? "" : " (inactive)")) {
        if (!info) ImGui::TextDisabled("no declared fields");
        if (info)
            for (const FieldInfo* f : info->AllFields()) {
                // Read afresh each frame, so the widgets follow what the component holds while the
                // game runs.
                Json v = FieldEdit::Get(c, *f);
                if (FieldEdit::Editable(*f)) {
                    if (EditJson(f->name.c_str(), v)) {
                        std::string error;
                        if (!FieldEdit::Set(c, *f, v, error)) lastError_ = f->name + ": " + error;
                    }
                    // EditJson draws nothing for other JSON types, so an editable field written in
                    // such a form is shown as text.
                    if (!v.is_number() && !v.is_boolean() && !v.is_array())
                        ImGui::Text("%s: %s", f->name.c_str(), v.dump().c_str());
                } else {
                    std::string text = v.dump();
                    // 297 bytes and three dots make 300, which bounds the text laid out for a long
                    // value.
                    if (text.size() > 300) text = text.substr(0, 297) + "...";
                    ImGui::TextWrapped("%s: %s", f->name.c_str(), text.c_str());
                }
            }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::Profile(World& world) {
    Component* profile = nullptr;
    world.ForEachObject([&](SceneObject& o) {
        // The walk is not cut short, so this test makes the first object with a match win.
        if (profile) return;
        for (auto& c : o.Components())
            if (std::strcmp(c->TypeName(), "InfoPlayer") == 0) profile = c.get();
    });
    if (!ImGui::CollapsingHeader("Profile (InfoPlayer)")) return;
    if (!profile) {
        ImGui::TextDisabled("no InfoPlayer in these scenes");
        return;
    }
    // Object panels in the same window number their components from 0, so -1 cannot clash with
    // them.
    ComponentPanel(*profile, -1);
}

void Inspector::LogLines() {
    const auto& lines = Log::Recent();
    // With 250 lines this starts at 50. The size test also keeps the unsigned subtraction from
    // wrapping when there are fewer than 200.
    size_t first = lines.size() > 200 ? lines.size() - 200 : 0;
    for (size_t i = first; i < lines.size(); ++i)
        ImGui::TextColored(LevelColour(lines[i].level), "%8.2f  %s", lines[i].time, lines[i].text.c_str());
    // Follows new lines only while the view is within 4 pixels of the bottom, so scrolling up to
    // read is not undone.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4) ImGui::SetScrollHereY(1.0f);
}

} // namespace eng
