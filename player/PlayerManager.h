#pragma once
// The player's scene-wide handle on the player body: the look ray that finds usable items under the
// crosshair and shows the pick button, the pick itself, the remote models chosen in the shop, the
// drone buttons, and the body's trigger volumes (drone recall points, death zones).
#include "core/ItemMissionManager.h"
#include "core/PlayerHandle.h"
#include "platform/content/Declaration.h"
#include "platform/physics/Camera.h"

class ControlPlayer;
class ControlCamera;
class ControlFlycam;

class PlayerManager : public eng::Component, public PlayerHandle {
    FACILITY_DECLARE(PlayerManager)
  public:
    // The scene's player; cleared when it is destroyed.
    static PlayerManager* ins;

    // The layer of usable items.
    static constexpr int kActionLayer = 7;

    eng::Ref<ControlPlayer> controlPlayer;
    eng::Ref<ControlCamera> controlCamera;
    // The scene's drone.
    eng::Ref<ControlFlycam> eventControlFlycam;
    // The camera the look ray and the drone's aim come from.
    eng::Ref<eng::Camera> mainCamera;
    // Reach of the look ray in units.
    float rayLength = 3;
    // The item remembered when the ray last came to rest on a usable object.
    eng::Ref<ItemMissionManager> itemMissionManager;
    // The drone controls group (remote in hand), shown once the remote is taken.
    eng::Ref<eng::SceneObject> controlFlyCam;
    // Hold point in front of the camera; carried items are parented here.
    eng::Ref<eng::SceneObject> posItemPickUp;
    // The last recall volume entered; the drone is recalled to its child 0.
    eng::Ref<eng::SceneObject> posCallBackFlycam;
    // Remote models, one child per shop id, and a second set in the same order.
    eng::Ref<eng::SceneObject> allRemoteFlycam;
    eng::Ref<eng::SceneObject> allRemoteFlycamExtra;
    // Hands free: no carried item is held.
    bool canPick = true;
    // The look ray rested on a usable object in the last frame it was cast.
    bool isRay = false;

    // HUD pick button (and the pick tutorial's confirm): runs the actions of the item under the
    // crosshair, then the pick cue. Without a live item under the crosshair nothing happens.
    void PickItem();
    // Shows the remote model of InfoPlayer::RemotePlayer in both sets; an id past the models shows none.
    void LoadRemote();
    // HUD drone button: aims and flies the drone.
    void EventMoveFlyCam();
    // HUD recall button: puts the drone back at the recall point.
    void EventCallBackFlyCam();
    // Walking and looking allowed or not (the two input gates always move together); no player, nothing.
    static void SetControl(bool on);

    // PlayerHandle: the chapter start stands the body at a revive point.
    float BodyHeight() const override;
    void PlaceBody(const eng::vec3& position) override;
    eng::SceneObject* DroneControls() const override { return controlFlyCam.Get(); }

    void OnCreate() override;
    void OnFirstActivate() override;
    void OnFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnDestroy() override;

  private:
    // One cast of the look ray (play on).
    void CastLookRay();
    void ShowPickButton(bool show);
};
