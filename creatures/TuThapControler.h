#pragma once
// One moving tower of the tower room: from its activation it travels along world +z until it has
// gone distanceHide; touching the player pushes the player back towards the room's door, and the
// tower is gone.
#include "platform/content/Declaration.h"

class RoomJester2;

class TuThapControler : public eng::Component {
    FACILITY_DECLARE(TuThapControler)
  public:
    // The room whose door the push points at.
    eng::Ref<RoomJester2> roomJester2;
    // Units per second.
    float movementSpeed = 0;
    // Units of travel after which the tower switches itself off.
    float distanceHide = 0;
    // Where the tower stood when it was activated.
    eng::vec3 posFist{0};

    void OnActivate() override;
    // "Player" contact while the chapter is played: the push, the tower off, the cue.
    void OnTriggerEnter(eng::Collider& other) override;

  protected:
    eng::Sequence MoveForward();
};
