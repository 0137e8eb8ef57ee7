#pragma once
// The chapter-1 kangaroo: dormant until the drone mission ends, then hops after the player on its
// navigation agent for the rest of the chapter. Touching the player while it moves kills: attack
// camera, attack animation, lose panel 3.5 s after the contact.
#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/BlendShapes.h"
#include "platform/navigation/NavMeshAgent.h"

class KanguroChpater1 : public eng::Component {
    FACILITY_DECLARE(KanguroChpater1)
  public:
    // Seconds from the contact to the "Attack" trigger and the swap to the attack clip.
    static constexpr float kAttackDelay = 0.5f;
    // Seconds from "Attack" to the lose panel.
    static constexpr float kLoseDelay = 3.0f;
    // Below this speed (units per second) the agent counts as standing still.
    static constexpr float kRestSpeed = 1e-5f;

    // The agent that moves the kangaroo (speed and the rest from content).
    eng::Ref<eng::NavMeshAgent> nav;
    // Triggers "Jump", "Idle", "Attack".
    eng::AnimatorRef ani;
    // The kangaroo is moving; only then does a contact kill.
    bool isChase = false;
    // The kangaroo's voice; its clip is swapped for clipAttack during a kill.
    eng::Ref<eng::AudioSource> audioChuotTui;
    eng::AudioClipPtr clipAttack;
    // The attack camera, inactive until a kill.
    eng::Ref<eng::SceneObject> cameraAttack;
    // Blend shape 0 goes to weight 0 when the chase starts.
    eng::Ref<eng::BlendShapes> skinnedMesh;
    // Switched on by the disk mission; the kangaroo itself never touches it.
    eng::Ref<eng::SceneObject> linkMesh;

    // true: starts the chase; false: stops the kangaroo's sequences (the agent keeps its destination).
    // Ignored once a kill has started.
    void EventChasePlayer(bool isChase);
    // The chase: every frame the agent heads for the player, "Jump" when it starts moving and "Idle"
    // when it comes to rest. Never ends by itself. Start it with StartSequence.
    eng::Sequence RunEventChasePlayer();
    // Animation event: plays the voice with whatever clip it holds.
    void EventSoundJump();
    // Starts the kill (HUD off, agent stopped, chase stopped, the attack timeline); runs once.
    void EventAttack();

    // Started a kill; a second contact or call changes nothing.
    bool IsKilling() const { return isKilling; }

    // The "Player" touching a moving kangaroo while the chapter is played kills.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // Attack camera and voice at once, "Attack" at 0.5 s, lose panel and cue at 3.5 s.
    eng::Sequence DelayKill();

  private:
    // One chase step: destination, then the moving / resting flags from the agent's velocity.
    void FollowPlayer();
    bool isKilling = false;
};
