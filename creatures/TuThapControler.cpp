/*
 * Moves a tower a little each frame from its activation and switches its object off after
 * distanceHide units or at the player's touch, whichever comes first. The touch reads the door
 * from roomJester2 and hands the push direction to the player's controller.
 */
#include "creatures/TuThapControler.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "creatures/RoomJester2.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"
#include "player/ControlPlayer.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(TuThapControler, eng::Component) {
    d.Field("roomJester2", &TuThapControler::roomJester2);
    d.Field("movementSpeed", &TuThapControler::movementSpeed);
    d.Field("distanceHide", &TuThapControler::distanceHide);
    d.Field("posFist", &TuThapControler::posFist);
}

void TuThapControler::OnActivate() {
    StartSequence(MoveForward());
}

eng::Sequence TuThapControler::MoveForward() {
    auto& t = GetTransform();
    // Taken anew at each activation, so a value set in content is overwritten.
    posFist = t.Position();
    const float speed = movementSpeed;
    for (;;) {
        t.SetPosition(t.Position() + eng::vec3(0, 0, speed * GetWorld().Time().deltaTime));
        // At speed 5 and distanceHide 20 the tower goes off after about 4 s.
        if (glm::length(t.Position() - posFist) > distanceHide) {
            Object().SetActive(false);
            co_return;
        }
        co_await eng::NextFrame();
    }
}

void TuThapControler::OnTriggerEnter(eng::Collider& other) {
    if (!other.Object().CompareTag("Player") || !GameManager::ins || !GameManager::ins->isGamePlay) return;
    auto* player = PlayerManager::ins;
    if (!roomJester2 || !roomJester2->posDoor) {
        eng::Log::ErrorF("TuThapControler on ", Object().Path(),
                         ": no room door (roomJester2.posDoor); no push");
    } else if (player && player->controlPlayer) {
        eng::vec3 toDoor = roomJester2->posDoor->GetTransform().Position() - other.GetTransform().Position();
        // The push stays level, and a player exactly at the door gets a zero direction.
        toDoor.y = 0;
        player->controlPlayer->EventRepel(eng::NormalizedOrZero(toDoor));
    }
    // Reached even when no push was possible, so the tower is spent by the first touch.
    Object().SetActive(false);
    AudioManager::PlayCue(TypeSound::TuDap);
}
