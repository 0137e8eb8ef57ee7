#pragma once
// The jester of chapter 2 and its room: the first entry plays a 13-s cut-scene (the piano stops, the
// jester turns its head and runs to its own door, the room's door shuts), 30 s after its arrival the
// jester hunts the player on its agent, and from its arrival on it kills whoever comes within reach
// (heights ignored). The tower room parks it and uses its kill for its own death.
#include "core/MissionManager.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/navigation/NavMeshAgent.h"

class IntroRoomJester : public MissionManager {
    FACILITY_DECLARE(IntroRoomJester)
  public:
    // Intro timeline, seconds between its steps: the piano stops and the head turns, the run starts,
    // the room's door shuts, the view comes back.
    static constexpr float kHeadTurnDelay = 1;
    static constexpr float kRunDelay = 3;
    static constexpr float kRoomDoorDelay = 6;
    static constexpr float kHandBackDelay = 3;
    // Horizontal distance, units, at which the jester has reached its door.
    static constexpr float kReachDistance = 0.1f;
    // Seconds the jester waits behind its door before the chase.
    static constexpr float kChaseDelay = 30;
    // Kill timeline from the contact: the attack sound, then the lose panel.
    static constexpr float kAttackSoundDelay = 0.5f;
    static constexpr float kLoseDelay = 3;
    // The bubble shown at the start of the intro (repeating).
    static constexpr int kIntroBubble = 6;

    eng::Ref<eng::SceneObject> camIntro;
    // Triggers "QuayDau", "Run", "Attack", "Idle"; its object is the jester.
    eng::AnimatorRef aniJester;
    // The point at the jester's door that the intro run heads for.
    eng::Ref<eng::SceneObject> targetCua;
    // Units per second.
    float speedMoveJester = 0;
    // Radians per second.
    float speedMoveRotate = 0;
    // Triggers "Open", "Close".
    eng::AnimatorRef aniDoorJester;
    // Trigger "Close".
    eng::AnimatorRef aniDoorRoom1;
    // Enabled by the chase, disabled by the tower room.
    eng::Ref<eng::NavMeshAgent> navJester;
    // Horizontal kill distance, units.
    float distanceJesterAttack = 0;
    eng::Ref<eng::SceneObject> cameraJesterAttack;
    // Paused by the intro.
    eng::Ref<eng::AudioSource> pianoJester;
    // Running loop and attack sound.
    eng::Ref<eng::AudioSource> audioJester;
    // The tower room's attack sound.
    eng::Ref<eng::AudioSource> audioJester2;
    eng::AudioClipPtr jesterRun;
    eng::AudioClipPtr jesterAttack;
    // Music started when the intro hands the view back.
    eng::AudioClipPtr musicBgRoom1;
    // Played by the tower room.
    eng::AudioClipPtr jesterAttack2;
    // The intro has started (it plays once).
    bool isInFirstRoom = false;
    // The delayed chase, so that the tower room stops exactly it.
    eng::SequenceHandle sequenceJesterChase;

    // Stops the delayed chase (or the chase itself); an empty handle does nothing.
    void StopSequenceJesterChase();
    // The tower room's death has been granted: the jester's next contact kills although play is
    // already off, and the distance check runs from now on if it was not running yet.
    void ArmKill();
    // Both input gates of the player; nothing without a player.
    static void SetPlayerControl(bool on);

    bool IsCheckingDistance() const { return isCheckingDistance; }
    bool IsKilling() const { return isKilling; }

    // "Player" entering the room the first time starts the intro.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // The 13-s cut-scene.
    eng::Sequence EventIntro();
    // The run to the door; at arrival the door closes, the delayed chase and the distance check start.
    eng::Sequence EventRun();
    // 30 s, then the door opens and the agent heads for the player every frame, for good.
    eng::Sequence CountTimeJesterChase();
    // Every frame: the kill once the jester is within reach of the player and a death may start.
    eng::Sequence CheckDistancePlayer();

  private:
    eng::SceneObject* Jester() const;
    // One frame of the run; true once at the door.
    bool StepToDoor(float dt);
    void StartDistanceCheck();
    void StartRunLoop();

    bool isCheckingDistance = false;
    bool isKilling = false;
    bool isKillArmed = false;
};
