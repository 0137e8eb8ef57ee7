/*
 * Gathers a snapshot of the running game into one JSON object: scene and clock, player profile,
 * the visible panels and buttons, and, when they exist, the hint, the player's pose and the
 * loading bar. Everything is read afresh from the host on each call, and nothing is kept here
 * between calls. A section whose source object is missing is left out, except the profile, which
 * becomes null, so a reader must test for those keys. A class name adds a walk over the world's
 * objects and their components.
 */
#include "app/StateDump.h"

#include "app/GameHost.h"
#include "core/HintManager.h"
#include "core/InfoPlayer.h"
#include "core/LoadingGame.h"
#include "platform/content/Declaration.h"
#include "platform/content/SceneLoader.h"
#include "platform/media/Image.h"
#include "platform/media/UiSystem.h"
#include "platform/physics/Camera.h"

using namespace eng;
using Json = nlohmann::json;

namespace {
Json Vec(const vec3& v) {
    return Json::array({v.x, v.y, v.z});
}
} // namespace

Json StateDump(GameHost& host, const std::string& className) {
    World& world = host.World();
    Json d;
    d["scene"] = host.Loader().CurrentName();
    d["time"] = world.Time().time;
    d["frame"] = world.Time().frame;
    d["timeScale"] = world.TimeScale();
    d["profile"] = InfoPlayer::ins ? WriteFields(*InfoPlayer::ins) : Json(nullptr);

    // Both start as arrays so that a screen with nothing on it dumps [] rather than null.
    Json panels = Json::array(), buttons = Json::array();
    for (auto& p : host.Ui().ListPanels())
        panels.push_back(p.path);
    for (auto& b : host.Ui().ListButtons())
        buttons.push_back({{"name", b.path},
                           {"op", b.call},
                           {"clickable", b.clickable},
                           {"rect", {b.rect.min.x, b.rect.min.y, b.rect.max.x, b.rect.max.y}}});
    d["visible"] = {{"panels", panels}, {"buttons", buttons}};

    if (auto* hint = world.FindObjectOfType<HintManager>()) d["hint"] = hint->CurrentKey();
    if (SceneObject* body = world.FindWithTag("Player")) {
        Json p = {{"position", Vec(body->GetTransform().Position())}};
        std::vector<Camera*> cams;
        body->GetComponentsInChildren<Camera>(cams, true);
        // Only the first camera found counts; a player without one still gets a position, but no
        // camera key.
        if (!cams.empty()) p["camera"] = Vec(cams.front()->GetTransform().EulerAngles());
        d["player"] = p;
    }
    if (LoadingGame::ins && LoadingGame::ins->loading) {
        Json l = {{"shown", LoadingGame::ins->loading->ActiveInHierarchy()}};
        if (LoadingGame::ins->imgLoading) l["fill"] = LoadingGame::ins->imgLoading->fillAmount;
        d["loading"] = l;
    }
    if (!className.empty()) {
        Json list = Json::array();
        world.ForEachObject([&](SceneObject& o) {
            for (auto& c : o.Components()) {
                const ClassInfo* info = ComponentRegistry::Get().Of(*c);
                if (info && info->IsA(className)) {
                    Json f = WriteFields(*c);
                    // These keys are set after the declared fields, so a field of the same name is
                    // overwritten by them.
                    f["object"] = o.Path();
                    f["active"] = o.ActiveInHierarchy();
                    f["activeInHierarchy"] = o.ActiveInHierarchy();
                    f["worldPosition"] = Vec(o.GetTransform().Position());
                    list.push_back(f);
                }
            }
        });
        // The pair starts with a string, so nlohmann builds an object holding one key; a class
        // with no match still appears, with an empty array.
        d["components"] = {{className, list}};
    }
    return d;
}
