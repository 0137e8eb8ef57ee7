/*
 * Polls the world's input each frame until the first pointer press; the flag then ends the
 * polling, so the overlay is hidden just once.
 */
#include "menus/PanelGamePlay.h"

#include "platform/media/InputState.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(PanelGamePlay, eng::Component) {
    d.Field("tutControl", &PanelGamePlay::tutControl);
}

void PanelGamePlay::OnFrame() {
    if (isTutControl) return;
    auto* input = eng::InputState::Of(GetWorld());
    if (!input || !input->PointerDownThisFrame()) return;
    isTutControl = true;
    if (tutControl) tutControl->SetActive(false);
}
