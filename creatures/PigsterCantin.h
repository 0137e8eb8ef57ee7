#pragma once
// The canteen pig of chapter 1: walks its waypoint circuit for as long as the scene lives and kills
// the player on contact (HUD off and attack camera at 0 s, "Kill" at 1.0 s, shake at 1.3 s, lose panel
// at 3.3 s). A rewarded video freezes it for good: it stops, stands idle and no longer kills.
#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioSource.h"

class PigsterCantin : public eng::Component {
    FACILITY_DECLARE(PigsterCantin)
  public:
    // Horizontal distance, units, at which a waypoint counts as reached.
    static constexpr float kReachDistance = 0.1f;
    // Seconds from the contact to EventCameraAttack, and from there to "Kill".
    static constexpr float kCameraDelay = 0.5f;
    static constexpr float kKillDelay = 0.5f;
    // Seconds from "Kill" to the shake, the shake's length and its magnitude in units.
    static constexpr float kShakeDelay = 0.3f;
    static constexpr float kShakeSeconds = 0.1f;
    static constexpr float kShakeMagnitude = 0.01f;
    // Seconds from the shake to the lose panel.
    static constexpr float kLoseDelay = 2.0f;

    // Its children, in child order, are the circuit's waypoints.
    eng::Ref<eng::SceneObject> path;
    // Triggers "Walk", "Idle", "Kill".
    eng::AnimatorRef ani;
    // The attack camera, switched on at a kill and shaken.
    eng::Ref<eng::SceneObject> cameraAttack;
    // The attack sound (clip from content).
    eng::Ref<eng::AudioSource> audioPig;
    // The freeze effect, inactive until the pig is frozen.
    eng::Ref<eng::SceneObject> freeze;
    // Units per second.
    float speedMove = 0;
    // Radians per second.
    float SpeedRotate = 0;
    // Frozen for good; read by the disk mission.
    bool isFreeze = false;
    // The current waypoint's position; only x and z are used.
    eng::vec3 target{0};
    // Child index of the current waypoint.
    int indexPath = 0;

    // Freezes the pig where it stands (the rewarded video's reward). Ignored once a kill has started.
    void EventFreeze();
    // Starts the kill (HUD off, circuit stopped, attack camera on, the attack timeline); runs once.
    void EventAttack();

    bool IsKilling() const { return isKilling; }

    void OnFirstActivate() override;
    // The "Player" touching an unfrozen pig while the chapter is played kills.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // The circuit: towards the current waypoint every frame, on to the next (wrapping) once reached.
    eng::Sequence RunEventFollowPath();
    // 0.5 s, then EventCameraAttack.
    eng::Sequence DelayKill();
    // 0.5 s, "Kill" and the sound; 0.3 s, shake and "Idle"; 2 s, lose panel and cue.
    eng::Sequence EventCameraAttack();

  private:
    // The waypoint at child `index` of path, or null (logged) when the path has no such child.
    eng::SceneObject* Waypoint(int index) const;
    // One frame of walking and turning towards target; true once it is within reach.
    bool StepTowardsTarget(float dt);
    bool isKilling = false;
};
