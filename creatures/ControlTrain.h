#pragma once
// The chapter-1 train: a row of cars moved along a fixed track by travelled distance. The box
// mission's cut-scene gives it a short run; boarding fixes the player to the first car, speeds the
// pig up and starts an endless run, which ends when the train's trigger volume meets "BoxEndGame":
// the cars burst apart, the crash camera shakes and the chapter ends. Sits on the first car, so its
// trigger volume travels with the train.
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/navigation/PathTrack.h"

class ControlPigster;

class ControlTrain : public eng::Component {
    FACILITY_DECLARE(ControlTrain)
  public:
    // The box mission's short run: seconds, and the share of speedMove it runs at.
    static constexpr float kShortRunSeconds = 3.0f;
    static constexpr float kShortRunSpeedShare = 0.7f;
    // The pig's agent speed once the player boards (units per second).
    static constexpr float kBoardedPigSpeed = 45.0f;
    // Seconds between boarding and the start of the endless run.
    static constexpr float kBoardDelay = 0.5f;
    // Each car's crash impulse strength, uniform in this range (N·s).
    static constexpr float kCrashImpulseMin = 100.0f;
    static constexpr float kCrashImpulseMax = 300.0f;
    // The crash camera's shake: seconds and magnitude (units).
    static constexpr float kCrashShakeSeconds = 2.0f;
    static constexpr float kCrashShakeMagnitude = 2.0f;

    // The track: this object's children, in child order, are its control points (world positions
    // read at first activation).
    eng::Ref<eng::SceneObject> trackPath;
    // Units per second of the boarded run.
    float speedMove = 0;
    // The cars in order; the first carries the player.
    std::vector<eng::Ref<eng::SceneObject>> toaTau;
    // Track distance between successive cars (negative: the later cars behind the first).
    float offset = 0;
    // The pig that hunts the player (the chapter end and the disk mission reach it here).
    eng::Ref<ControlPigster> controlPigster;
    // The running sound; it also plays the crash.
    eng::Ref<eng::AudioSource> audioRun;
    eng::AudioClipPtr clipBreak;
    // Track distance of the first car; 0 at first activation.
    float distanceTravelled = 0;
    // A run is advancing; cleared when a timed run ends and by the chapter end.
    bool isMove = false;
    // Bool "Run" while a run advances, trigger "Break" at the crash.
    eng::AnimatorRef ani;
    // The crash camera, inactive until the crash (outranks the player's camera).
    eng::Ref<eng::SceneObject> cameraTrain;
    // Kilograms of the body each car gets at the crash (the impulses are in N·s, so this sets how far
    // the cars fly).
    float carMass = 1;

    // Places every car on the track for the current distanceTravelled (heading from the track, height,
    // pitch and roll their own).
    void SetPosFirst();
    // Starts a run of `time` seconds of play at `speed` units per second; a running one is stopped
    // first. Infinite time never ends by time.
    void EventRun(float time, float speed);
    // The box mission's run: kShortRunSeconds at kShortRunSpeedShare × speedMove.
    void EventRunShort();
    // Boards the player onto the first car and, 0.5 s later, starts the endless run. Once only.
    void PlayerOnTrain();
    // Sets the pig's agent speed (units per second); logged when there is no pig or agent.
    void SetPigSpeed(float unitsPerSecond);
    // The chapter end's stop: the run halted, the pig's agent at 0, the train's and the pig's sounds off.
    void StopForEnd();

    bool IsBoarded() const { return isBoarded; }
    bool IsCrashed() const { return isCrashed; }
    // The track built from trackPath.
    const eng::PathTrack& Track() const { return track; }

    void OnFirstActivate() override;
    // A "BoxEndGame" volume meeting the train's volume crashes the train, once.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // Advances the cars while isMove and play hold, counting only those frames, until the time is up.
    eng::Sequence TrainRun(float time, float speed);
    // 0.5 s, then the player may move again and the endless run starts.
    eng::Sequence DelayMove();

  private:
    void BuildTrack();
    void Crash();

    // What SetPosFirst last worked out for a car, so a car on a straight does not convert the same
    // rotations to angles again every frame. Each answer is kept with the exact input it came from.
    struct CarPose {
        bool known = false;
        eng::quat read{1, 0, 0, 0};   // the car's rotation as read
        eng::vec3 own{0};             // its angles
        eng::quat track{1, 0, 0, 0};  // the track's rotation there
        float heading = 0;            // its yaw
        eng::vec3 set{0};             // the angles set last
        eng::quat local{1, 0, 0, 0};  // the car's local rotation they gave
        eng::quat parent{1, 0, 0, 0}; // its parent's rotation then
    };

    eng::PathTrack track;
    std::vector<CarPose> carPoses;
    eng::SequenceHandle runSequence;
    bool isBoarded = false;
    bool isCrashed = false;
};
