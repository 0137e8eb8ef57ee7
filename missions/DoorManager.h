#pragma once
// A door between rooms. It opens by a mission's script, by the drone flying into it, or at a card
// reader while the key card is held; it never closes by itself. Opening takes a second of the
// "ready" sound before the animation.
#include "platform/content/Declaration.h"
#include "platform/media/AnimatorRef.h"

class DoorManager : public eng::Component {
    FACILITY_DECLARE(DoorManager)
  public:
    // Stored 1 once the drone has opened a door (read by chapter 1's door tutorial).
    static constexpr const char* kKeyFinishFlyCamOpenDoor = "FinishFlyCamOpenDoor";
    // Seconds between the "ready" cue and the door's opening.
    static constexpr float kOpenDelay = 1;

    // Door animation; triggers "Close", "Normal", "Open".
    eng::AnimatorRef aniDoor;
    // Open or opening; missions read and write it.
    bool isOpen = false;
    // Starts in its "Normal" pose.
    bool isNormal = false;

    // Opens the door unless it is open or opening.
    void EventOpenDoor();

    void OnFirstActivate() override;
    // The drone ("Flycam") flying into a closed door opens it and records that it did.
    void OnCollisionEnter(eng::Collider& other) override;

  protected:
    // The opening: isOpen at once, the "ready" cue, a second, then the "open" cue and animation.
    eng::Sequence OpenDoor();
};
