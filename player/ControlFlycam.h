#pragma once
// The drone: a small flying camera steered from the player's view. The drone button sends it in a
// straight line at constant speed to the spot under the crosshair; it stops on arrival, on any
// collision, or when play ends. The recall button puts it back at once at the last recall point.
#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"

class ControlFlycam : public eng::Component {
    FACILITY_DECLARE(ControlFlycam)
  public:
    // Reach of the aiming ray in units.
    static constexpr float kAimDistance = 100.0f;
    // A flight ends this close to its target, in units.
    static constexpr float kArriveDistance = 0.1f;
    // Closer than this the direction to the target counts as zero.
    static constexpr float kZeroDirection = 0.00001f;

    // Animator of the drone model shown; trigger "Fly" starts its flying animation.
    eng::AnimatorRef aniFlyCam;
    // World point the drone flies to.
    eng::vec3 target{0};
    // The drone's body; its velocity is set while flying.
    eng::Ref<eng::Rigidbody> rb;
    // Flying speed in units per second.
    float moveSpeed = 5;
    // Layers the aiming ray can hit.
    eng::LayerMask layerControl;
    // Flight sound, played while a flight runs.
    eng::Ref<eng::AudioSource> audioFly;
    // Parent of the drone models, one child per shop drone, in shop order.
    eng::Ref<eng::SceneObject> allAniFlycam;

    // Shows the model of InfoPlayer::DronePlayer and starts its flying animation; an id past the
    // models shows none and leaves aniFlyCam empty.
    void LoadFlyCam();
    // Aims from the player's camera and flies to the spot hit (or 100 units along the ray).
    void EventControl();
    // Recall: ends any flight and puts the drone at child 0 of the player's last recall volume.
    void EventCallBack();
    // Flights running now.
    int FlightCount() const { return SequenceCount(); }

    void OnFirstActivate() override;
    void OnCollisionEnter(eng::Collider& other) override;

  protected:
    // The flight: straight at target each frame until arrival or the end of play.
    eng::Sequence MovetoTarget();
};
