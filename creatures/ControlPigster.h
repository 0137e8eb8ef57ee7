#pragma once
// The giant pig of chapter 1: patrols between two points and greets the player, then (from the box
// mission's cut-scene) runs through the glass wall and hunts the player on its navigation agent. Once
// hostile, a contact kills: attack camera at 0 s, "Kill" at 1.0 s, bite and shake at 1.3 s, lose panel
// at 3.3 s. Sits on the object that carries its agent and trigger volume, so the volume moves with it.
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Tween.h"

class ControlTrain;

class ControlPigster : public eng::Component {
    FACILITY_DECLARE(ControlPigster)
  public:
    // Seconds the pig stands before each walk (at activation and after a greeting).
    static constexpr float kPatrolWait = 2.0f;
    // Horizontal distance, units, at which a patrol or run point counts as reached.
    static constexpr float kReachDistance = 0.1f;
    // Seconds of the greeting turn towards the player.
    static constexpr float kHelloTurnSeconds = 1.0f;
    // Impulse (N·s) each shard gets along its own forward axis when the glass breaks.
    static constexpr float kShardImpulse = 50.0f;
    // The player camera's shake at the glass break: seconds and magnitude (units).
    static constexpr float kGlassShakeSeconds = 0.5f;
    static constexpr float kGlassShakeMagnitude = 1.0f;
    // Seconds the pig stands behind the broken glass before the chase.
    static constexpr float kChasePause = 3.0f;
    // Two run points closer than this (units) are the same point.
    static constexpr float kSamePoint = 1e-5f;
    // Kill timeline from the contact: DelayKill's wait, then EventCameraAttack's waits.
    static constexpr float kCameraDelay = 0.5f;
    static constexpr float kKillDelay = 0.5f;
    static constexpr float kBiteDelay = 0.3f;
    static constexpr float kBiteShakeSeconds = 0.1f;
    static constexpr float kBiteShakeMagnitude = 0.01f;
    static constexpr float kLoseDelay = 2.0f;

    // Triggers "Walk", "Hello", "Run", "Idle", "Kill" (the disk mission fires "Walk" too).
    eng::AnimatorRef ani;
    // What patrol, greeting and glass run move and turn; the pig's own object when left empty.
    eng::Ref<eng::SceneObject> modelPig;
    // The two patrol points.
    eng::Ref<eng::SceneObject> posStart;
    eng::Ref<eng::SceneObject> posEnd;
    // In front of the glass wall (where it breaks) and behind it (where the run ends).
    eng::Ref<eng::SceneObject> posRunKinhVo1;
    eng::Ref<eng::SceneObject> posRunKinhVo2;
    // Units per second, patrol and glass run.
    float speedMove = 0;
    // Radians per second, patrol and glass run.
    float speedRotate = 0;
    // The glass wall's shards: kinematic until the glass breaks.
    std::vector<eng::Ref<eng::Rigidbody>> allManhVo;
    // Moves the pig during the chase; the train and the chapter end write its speed.
    eng::Ref<eng::NavMeshAgent> navAgent;
    // Only its running sound is used: stopped at a kill.
    eng::Ref<ControlTrain> controlTrain;
    // The player's camera: shaken at the break, switched off at a kill, turned to the pig by the box
    // mission.
    eng::Ref<eng::SceneObject> cameraPlayer;
    // Switched on at a kill (outranks the player's camera).
    eng::Ref<eng::SceneObject> cameraAttack;
    // One-shot voices (the bite, the scream when the player boards).
    eng::Ref<eng::AudioSource> audioPig;
    // The running loop.
    eng::Ref<eng::AudioSource> audioPigRun;
    eng::AudioClipPtr clipRun;
    eng::AudioClipPtr clipAttack;
    eng::AudioClipPtr clipHuHet;
    // The current patrol target (world); only x and z are used.
    eng::vec3 target{0};
    // Heading for posStart while true, posEnd while false.
    bool isMoveFirt = true;
    // A greeting is under way (from its turn until 2 s after it).
    bool isHello = false;
    // Hostile since EventBreakGlass; never cleared.
    bool isTargetPlayer = false;

    // Makes the pig hostile and starts the glass run (the box mission's cut-scene).
    void EventBreakGlass();
    // Starts the kill: sequences stopped, player camera off, attack camera on, the kill timeline.
    void EventAttack();
    // target := posStart's position while isMoveFirt, else posEnd's; false (logged) when that point is
    // missing.
    bool SelectTarget();
    // One frame's flat turn of the model towards `point`, at most speedRotate radians per second.
    void RotateToTarget(const eng::vec3& point);
    // Stops the patrol and turns to face target over 1 s, then greets and walks on.
    void RotateToPlayer();

    // The kill has started; a second contact changes nothing.
    bool IsKilling() const { return isKilling; }
    // The glass has broken (its shards were thrown).
    bool IsGlassBroken() const { return isGlassBroken; }

    void OnFirstActivate() override;
    // "Player" contact: a greeting while peaceful, a kill while hostile (in play, before the chapter end).
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // Patrol: 2 s, then back and forth between the two points for good.
    eng::Sequence MoveLoop();
    // The run to the glass, the break, the run on to the point behind it.
    eng::Sequence BreakGlass();
    // 3 s, then the agent heads for the player every frame.
    eng::Sequence StartFollowPlayer();
    // 0.5 s, then EventCameraAttack.
    eng::Sequence DelayKill();
    // 0.5 s "Kill"; 0.3 s bite, shake, "Idle"; 2 s lose panel and cue.
    eng::Sequence EventCameraAttack();

  private:
    eng::SceneObject& Model();
    // Moves the model flat towards `point` by at most speedMove × dt; true once within reach.
    bool StepTowards(const eng::vec3& point, float dt);
    void ThrowShards();
    void StopRunSound();

    eng::TweenHandle helloTurn;
    bool isKilling = false;
    bool isGlassBroken = false;
};
