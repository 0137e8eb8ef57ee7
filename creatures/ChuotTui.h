#pragma once
// A kangaroo ambush on a trap volume: the player stepping in springs it once. The kangaroo vanishes,
// reappears 3.5 s later and leaps at the player, and the lose panel opens 6.5 s after the contact.
#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"
#include "platform/media/AudioSource.h"

class ChuotTui : public eng::Component {
    FACILITY_DECLARE(ChuotTui)
  public:
    // Seconds the kangaroo stays hidden after the contact.
    static constexpr float kHideSeconds = 3.5f;
    // Seconds of the leap onto posChuotKill.
    static constexpr float kLeapSeconds = 0.5f;
    // Seconds from the start of the leap to the lose panel.
    static constexpr float kLoseDelay = 3.0f;

    // The kill view, switched on with the leap.
    eng::Ref<eng::SceneObject> killPlayer;
    // The ambush kangaroo; its object is hidden, shown and moved by the kill.
    eng::AnimatorRef aniChuot;
    // Where the kangaroo lands.
    eng::Ref<eng::SceneObject> posChuotKill;
    // Played when the trap is sprung.
    eng::Ref<eng::AudioSource> audioKill;

    // The trap has fired; it fires once.
    bool IsSprung() const { return isSprung; }

    // The "Player" entering while the chapter is played springs the trap and ends play.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    // Hidden kangaroo, sound and HUD off at 0 s; leap at 3.5 s, "Attack" at 4.0 s, lose panel at 6.5 s.
    eng::Sequence EventKillPlayer();

  private:
    bool isSprung = false;
};
