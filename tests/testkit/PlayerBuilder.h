#pragma once
// The player's part of a chapter-like scene, built in a CoreBuilder's world: the physics, animator
// and audio systems; on demand the game core's services (profile, chapter controller with a popup
// list, HUD, audio with a cue table), a floor, the player body with its character controller,
// walking controller, look camera and handle; and helpers for items, doors, the drone and popups.
#include <cmath>
#include <map>
#include <string>

#include "core/AudioManager.h"
#include "core/HintManager.h"
#include "core/MenuManager.h"
#include "menus/PopupManager.h"
#include "menus/TutorialAction.h"
#include "missions/DoorManager.h"
#include "platform/media/Animator.h"
#include "platform/media/AnimatorSystem.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/AudioSystem.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Text.h"
#include "platform/media/UiGroup.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Camera.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "player/ControlCamera.h"
#include "player/ControlFlycam.h"
#include "player/ControlPlayer.h"
#include "player/PlayerManager.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/RecordingController.h"

namespace testkit {

using eng::vec2;
using eng::vec3;

// Every trigger and bool the player's, the drone's and the doors' code sets, each leading to a state
// of its own name, so a test reads what was set from the state the animator is in.
inline eng::AnimatorControllerPtr PlayerController() {
    static eng::AnimatorControllerPtr controller =
        RecordingController("Idle", {"Fly", "Open", "Close", "Normal"}, {"Run"});
    return controller;
}

struct PlayerBuilder {
    // Ground top at y = 0; the body's origin is its capsule's centre, so it stands at y = 1.
    static constexpr float kStandY = 1.0f;

    explicit PlayerBuilder(CoreBuilder& core) : core_(&core) {}

    // The systems, in the core's world (built first). A second Build starts from a fresh builder's
    // fields, so nothing points into the scene before it.
    void Build() {
        *this = PlayerBuilder(*core_);
        InfoPlayer::RemotePlayer = 0;
        InfoPlayer::DronePlayer = 0;
        InfoPlayer::SettingSensitivity = InfoPlayer::kDefaultSensitivity;
        physics = std::make_unique<eng::PhysicsWorld>(*core_->world);
        animators = std::make_unique<eng::AnimatorSystem>(*core_->world);
        audioSystem = std::make_unique<eng::AudioSystem>(*core_->world);
    }
    void Clear() {
        if (!physics) return;
        // The scene goes while the systems its components talk to still exist.
        core_->world->UnloadCurrentScene();
        audioSystem.reset();
        animators.reset();
        physics.reset();
    }

    static eng::AudioClipPtr Clip(const std::string& name) {
        static std::map<std::string, eng::AudioClipPtr> clips;
        auto& c = clips[name];
        if (!c) c = eng::AudioClip::Silence(name, 0.5f);
        return c;
    }

    eng::Animator& AddAnimator(eng::SceneObject& o) {
        auto& a = o.AddComponent<eng::Animator>();
        a.controller = PlayerController();
        return a;
    }

    eng::SceneObject& Box(const std::string& name, const vec3& position, const vec3& size, int layer = 0,
                          bool trigger = false, eng::SceneObject* parent = nullptr) {
        auto& o = core_->world->CreateObject(name, parent);
        o.GetTransform().SetPosition(position);
        o.SetLayer(layer);
        auto& b = o.AddComponent<eng::BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return o;
    }

    // The game core's part of a chapter scene: profile, audio, HUD, popups and the controller.
    void BuildCore() {
        core_->MakeProfile();
        core_->MakeAds();
        auto& fx = core_->Object("Fx").AddComponent<eng::AudioSource>();
        auto& mission = core_->Object("MissionAudio").AddComponent<eng::AudioSource>();
        audio = &core_->Make<AudioManager>("Audio", [&](AudioManager& a) {
            a.audioSoundFx = &fx;
            a.audioMission = &mission;
            for (TypeSound t :
                 {TypeSound::ClickUI, TypeSound::PickItem, TypeSound::DoorReady, TypeSound::DoorOpen})
                a.allSounds.push_back({t, Clip(eng::EnumNames<TypeSound>::Names()[int(t)])});
        });
        auto& hud = core_->Object("HUD");
        hudGroup = &hud.AddComponent<eng::UiGroup>();
        btnPick = &core_->Object("BtnPick", &hud, false);
        btnFlycam = &core_->Object("BtnFlycam", &hud, false);
        panelLose = &core_->Object("PanelLose", &hud, false);
        menu = &core_->Make<MenuManager>("Menu", [&](MenuManager& m) {
            m.btnPick = btnPick;
            m.btnControlFlyycam = btnFlycam;
            m.panelLose = panelLose;
            m.canvasGroup = hudGroup;
        });
        auto& hintLine = core_->Object("Hint", &hud);
        hintLine.AddComponent<eng::Text>();
        auto& binding = hintLine.AddComponent<eng::LocalizedText>();
        hint = &core_->Make<HintManager>("HintManager",
                                         [&](HintManager& h) { h.localizeStringEvent = &binding; });
        popups = &core_->Object("Popups");
        game = &core_->Make<GameManager>("GameManager", [&](GameManager& g) { g.popupManager = popups; });
    }

    // The player body standing on the ground at the origin, facing +z, with its camera 0.7 above the
    // body's centre, the look area, the arms and the remote models (three of each set).
    void BuildPlayer(const vec3& at = vec3(0, kStandY, 0)) {
        Box("Ground", vec3(0, -0.5f, 0), vec3(200, 1, 200));
        auto& b = core_->world->CreateObject("Player");
        b.SetActive(false);
        b.SetTag("Player");
        b.GetTransform().SetPosition(at);
        cc = &b.AddComponent<eng::CharacterController>();
        cc->height = 2;
        cc->radius = 0.5f;
        footsteps = &b.AddComponent<eng::AudioSource>();
        auto& cam = core_->world->CreateObject("Camera", &b);
        cam.GetTransform().SetLocalPosition(vec3(0, 0.7f, 0));
        camera = &cam.AddComponent<eng::Camera>();
        auto& arms = core_->world->CreateObject("Arms", &cam);
        armsAnimator = &AddAnimator(arms);
        hold = &core_->world->CreateObject("Hold", &cam);
        hold->GetTransform().SetLocalPosition(vec3(0.4f, -0.3f, 0.8f));
        auto& controls = core_->world->CreateObject("RemoteInHand", &cam);
        controls.SetActive(false);
        remotes = &core_->world->CreateObject("Remotes", &controls);
        remotesExtra = &core_->world->CreateObject("RemotesExtra", &controls);
        for (int i = 0; i < 3; ++i) {
            core_->world->CreateObject("Remote" + std::to_string(i), remotes);
            core_->world->CreateObject("Extra" + std::to_string(i), remotesExtra);
        }
        fxSpeedUp = &core_->Object("FxSpeedUp", nullptr, false);

        control = &b.AddComponent<ControlPlayer>();
        control->characterController = cc;
        control->speedMove = 5;
        control->forcePush = 8;
        control->audioPlayer = footsteps;
        control->footStep = Clip("footStep");
        control->footStepFlash = Clip("footStepFlash");
        control->jump = Clip("jump");
        control->aniPlayerItem = eng::AnimatorRef(armsAnimator);
        control->fxSpeedUp = fxSpeedUp;

        auto& look = core_->world->CreateObject("LookArea");
        look.SetActive(false);
        lookArea = &look.AddComponent<ControlCamera>();
        lookArea->cameraPlayer = &cam;
        lookArea->sensivitePlayer = 20;
        lookArea->minLookXNormal = -80;
        lookArea->maxLookXNormal = 80;

        player = &b.AddComponent<PlayerManager>();
        player->controlPlayer = control;
        player->controlCamera = lookArea;
        player->mainCamera = camera;
        player->rayLength = 3;
        player->controlFlyCam = &controls;
        player->posItemPickUp = hold;
        player->allRemoteFlycam = remotes;
        player->allRemoteFlycamExtra = remotesExtra;
        body = &b;
        b.SetActive(true);
        look.SetActive(true);
    }

    // BuildCore, BuildPlayer, then the frame of their first activations.
    void BuildLevel() {
        BuildCore();
        BuildPlayer();
        core_->world->Tick();
    }

    // An item that counts its picks, on the action layer, `distance` ahead of the camera.
    struct CountingItem : ItemMissionManager {
        int picks = 0;
        void OnActivate() override {
            ActionPick.Add(this, [this] { ++picks; });
        }
        void OnDeactivate() override { ActionPick.Remove(this); }
    };
    CountingItem& Item(const std::string& name, const vec3& position,
                       int layer = PlayerManager::kActionLayer) {
        auto& o = Box(name, position, vec3(0.4f));
        o.SetLayer(layer);
        return o.AddComponent<CountingItem>();
    }
    // A point straight ahead of the camera at `distance`.
    vec3 Ahead(float distance) const { return camera->GetTransform().Position() + vec3(0, 0, distance); }

    // A popup at the next child index of the popup list.
    PopupManager& Popup(const std::string& name, bool loop = false) {
        auto& o = core_->world->CreateObject(name, popups);
        o.SetActive(false);
        auto& p = o.AddComponent<PopupManager>();
        p.isLoop = loop;
        return p;
    }

    // The drone: a hovering rigid body with a sphere collider, tag "Flycam", three models with animators.
    ControlFlycam& MakeDrone(const vec3& at, float speed = 5, bool active = true) {
        auto& o = core_->world->CreateObject("Drone");
        o.SetActive(false);
        o.SetTag("Flycam");
        o.GetTransform().SetPosition(at);
        auto& body = o.AddComponent<eng::Rigidbody>();
        body.useGravity = false;
        body.angularDamping = 1;
        o.AddComponent<eng::SphereCollider>().radius = 0.2f;
        flight = &o.AddComponent<eng::AudioSource>();
        auto& models = core_->world->CreateObject("Models", &o);
        for (int i = 0; i < 3; ++i)
            AddAnimator(core_->world->CreateObject("Drone" + std::to_string(i), &models));
        auto& d = o.AddComponent<ControlFlycam>();
        d.rb = &body;
        d.moveSpeed = speed;
        d.audioFly = flight;
        d.allAniFlycam = &models;
        d.layerControl = eng::LayerMask{eng::kDefaultRaycastLayers};
        flight->clip = Clip("flight");
        if (player) player->eventControlFlycam = &d;
        o.SetActive(active);
        return d;
    }

    // A recall volume with its recall point (child 0) `pointOffset` above it.
    eng::SceneObject& RecallVolume(const std::string& name, const vec3& at,
                                   const vec3& pointOffset = vec3(0, 1, 0)) {
        auto& v = Box(name, at, vec3(2, 3, 2), 0, true);
        v.SetTag("CallBackFlycam");
        auto& point = core_->world->CreateObject(name + "Point", &v);
        point.GetTransform().SetLocalPosition(pointOffset);
        return v;
    }

    // A closed door: a solid slab with an animator.
    DoorManager& Door(const std::string& name, const vec3& at, bool isOpen = false, bool isNormal = false) {
        auto& o = Box(name, at, vec3(2, 3, 0.2f));
        o.SetActive(false);
        auto& d = o.AddComponent<DoorManager>();
        d.aniDoor = eng::AnimatorRef(&AddAnimator(o));
        d.isOpen = isOpen;
        d.isNormal = isNormal;
        o.SetActive(true);
        return d;
    }

    // The cue on the effects source, "" when it holds none.
    std::string Cue() const {
        auto& fx = *audio->audioSoundFx;
        return fx.clip ? fx.clip->Name() : "";
    }
    void ClearCue() { audio->audioSoundFx->SetClip(nullptr); }
    // The hint line's entry.
    std::string Hint() const { return hint->localizeStringEvent->entry; }

    vec3 BodyPosition() const { return body->GetTransform().Position(); }
    void Stick(float h, float v) { core_->input->SetJoystick(vec2(h, v)); }
    int Stored(const std::string& key) const { return eng::PrefsStore::Main().GetInt(key, 0); }
    float Dt() const { return core_->world->Time().step; }
    int FramesFor(float seconds) const { return static_cast<int>(std::lround(seconds / Dt())); }

    CoreBuilder* core_;
    std::unique_ptr<eng::PhysicsWorld> physics;
    std::unique_ptr<eng::AnimatorSystem> animators;
    std::unique_ptr<eng::AudioSystem> audioSystem;

    GameManager* game = nullptr;
    MenuManager* menu = nullptr;
    AudioManager* audio = nullptr;
    HintManager* hint = nullptr;
    eng::UiGroup* hudGroup = nullptr;
    eng::SceneObject* btnPick = nullptr;
    eng::SceneObject* btnFlycam = nullptr;
    eng::SceneObject* panelLose = nullptr;
    eng::SceneObject* popups = nullptr;

    eng::SceneObject* body = nullptr;
    eng::CharacterController* cc = nullptr;
    eng::AudioSource* footsteps = nullptr;
    eng::Camera* camera = nullptr;
    eng::Animator* armsAnimator = nullptr;
    eng::SceneObject* hold = nullptr;
    eng::SceneObject* remotes = nullptr;
    eng::SceneObject* remotesExtra = nullptr;
    eng::SceneObject* fxSpeedUp = nullptr;
    ControlPlayer* control = nullptr;
    ControlCamera* lookArea = nullptr;
    PlayerManager* player = nullptr;
    eng::AudioSource* flight = nullptr;
};

} // namespace testkit
