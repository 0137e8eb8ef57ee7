#include "player/FinshChapter2.h"

#include "core/GameManager2.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Tween.h"

FACILITY_REGISTER(FinshChapter2, eng::Component) {
    d.Field("posMoveFinish", &FinshChapter2::posMoveFinish);
}

void FinshChapter2::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("Player")) return;
    auto* game = GameManager2::ins;
    if (!game) {
        eng::Log::ErrorF("FinshChapter2 on ", Object().Path(),
                         ": no chapter-2 controller; the chapter does not end");
        return;
    }
    // Only the entry that starts the chapter end carries the player: a second entry, or a dead
    // player pushed in, changes nothing.
    if (!game->StartEndGame2()) return;
    if (!posMoveFinish) {
        eng::Log::ErrorF("FinshChapter2 on ", Object().Path(),
                         ": no carry point (posMoveFinish); the player stays");
        return;
    }
    eng::Transform& body = other.Object().GetTransform();
    eng::vec3 to = posMoveFinish->GetTransform().Position();
    to.y = body.Position().y;
    eng::TweenMove(body, to, kCarrySeconds);
}
