#pragma once
// The last volume of chapter 2: the player walking in ends the chapter and is carried for ten
// seconds towards a point inside the tower room.
#include "platform/content/Declaration.h"

namespace eng {
class Collider;
}

class FinshChapter2 : public eng::Component {
    FACILITY_DECLARE(FinshChapter2)
  public:
    // Seconds the carry towards posMoveFinish takes.
    static constexpr float kCarrySeconds = 10;

    // The point the player is carried towards (its x and z; the player keeps its height).
    eng::Ref<eng::SceneObject> posMoveFinish;

    void OnTriggerEnter(eng::Collider& other) override;
};
