/*
 * Polls the distance to the player every frame, then leaves the slide and the switching off to a
 * tween.
 */
#include "creatures/JesterFirst.h"

#include "platform/runtime/Tween.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(JesterFirst, eng::Component) {
    d.Field("distanceHide", &JesterFirst::distanceHide);
}

void JesterFirst::OnActivate() {
    StartSequence(EventHide());
}

eng::Sequence JesterFirst::EventHide() {
    for (;;) {
        if (PlayerManager::ins && glm::length(GetTransform().Position() -
                                              PlayerManager::ins->GetTransform().Position()) < distanceHide)
            break;
        co_await eng::NextFrame();
    }
    // The tween's callback runs after this sequence has ended, so it holds its own reference and
    // tests it before use.
    eng::Ref<eng::SceneObject> self(&Object());
    eng::TweenLocalMoveAxis(GetTransform(), 2, kHideZ, kHideSeconds).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}
