#pragma once
// The blue monster of chapter 2: asleep until set off (the player stepping into its volume, or the
// colour mission calling EventAttack), then it always kills: the view turns to posPlayerLook and the
// cry sounds, 4 s later it comes to life and sinks towards where the player stood, and 2 s after it
// comes within reach the lose panel opens. It attacks once.
#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioSource.h"

class YeuTinhXanh : public eng::Component {
    FACILITY_DECLARE(YeuTinhXanh)
  public:
    // Seconds the player's view takes to turn to posPlayerLook.
    static constexpr float kLookSeconds = 0.5f;
    // Seconds from the start of the attack until the monster moves.
    static constexpr float kWakeDelay = 4;
    // Units below its own height that the monster aims for each frame (it sinks as it advances).
    static constexpr float kSinkPerStep = 1;
    // Seconds from the strike to the lose panel.
    static constexpr float kLoseDelay = 2;

    // The monster; bool "Attack"; playback speed 1 once it comes to life. Its object is what moves.
    eng::AnimatorRef ani;
    // Reach, units: the monster strikes when closer than this to the attack's target point.
    float offsetPlayer = 1;
    // Stopped at the start of an attack, then plays the cry.
    eng::Ref<eng::AudioSource> audioYeuTinh;
    eng::AudioClipPtr clipAttack;
    // Units per second.
    float speedMove = 1;
    // Radians per second.
    float speedRotate = 3;
    // The point the player's camera turns to.
    eng::Ref<eng::SceneObject> posPlayerLook;
    // The attack view, switched on at the strike.
    eng::Ref<eng::SceneObject> cameraAttack;

    // Attacks the spot where the player stands now (the colour mission's call). Ignored once an
    // attack has started.
    void EventAttack();
    // The attack towards `target`: once only.
    void StartAttackPlayer(const eng::vec3& target);

    bool IsAttacking() const { return isAttack_; }
    // The attack has struck (the attack view is on).
    bool HasStruck() const { return isStrike_; }

    // The "Player" stepping in while the chapter is played starts a death and ends play.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    eng::Sequence RunAttackPlayer(eng::vec3 target);

  private:
    // The monster's object (the animator's), or this object without an animator.
    eng::Transform& Body() const;
    // One frame of the approach; true once within reach of `target`.
    bool StepTowards(const eng::vec3& target, float dt);
    void TurnViewToLook();
    bool isAttack_ = false;
    bool isStrike_ = false;
};
