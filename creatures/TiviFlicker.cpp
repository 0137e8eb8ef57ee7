#include "creatures/TiviFlicker.h"

#include "platform/runtime/Log.h"

FACILITY_REGISTER(TiviFlicker, eng::Component) {
    d.Field("stickerTivi", &TiviFlicker::stickerTivi);
}

void TiviFlicker::OnActivate() {
    // A chase cut short by a deactivation leaves its sticker lit; the new one starts from all clear.
    for (auto& sticker : stickerTivi)
        if (sticker) sticker->color = kClear;
    StartSequence(IETiviFlickers());
}

eng::Sequence TiviFlicker::IETiviFlickers() {
    while (Object().ActiveInHierarchy()) {
        bool anyLit = false;
        for (size_t i = 0; i < stickerTivi.size(); ++i) {
            eng::Ref<eng::SpriteRenderer> sticker = stickerTivi[i];
            if (!sticker) continue;
            anyLit = true;
            sticker->color = kLit;
            co_await eng::WaitSeconds(kStickerSeconds);
            if (sticker) sticker->color = kClear;
        }
        // Nothing to light would loop without ever waiting.
        if (!anyLit) {
            if (!stickerTivi.empty())
                eng::Log::ErrorF("TiviFlicker on ", Object().Path(), ": none of its ", stickerTivi.size(),
                                 " stickers is set; no chase");
            co_return;
        }
    }
}
