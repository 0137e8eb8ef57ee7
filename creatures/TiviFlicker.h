#pragma once
// A row of TV-screen stickers flashing one after another in an endless chase: one sticker lit
// (opaque white) for 0.12 s at a time, the others clear. Each activation starts from the first.
#include <vector>

#include "platform/content/Declaration.h"
#include "platform/content/SpriteRenderer.h"

class TiviFlicker : public eng::Component {
    FACILITY_DECLARE(TiviFlicker)
  public:
    // Seconds each sticker stays lit.
    static constexpr float kStickerSeconds = 0.12f;
    static constexpr eng::vec4 kLit{1, 1, 1, 1};
    static constexpr eng::vec4 kClear{0, 0, 0, 0};

    // The stickers in flashing order (content).
    std::vector<eng::Ref<eng::SpriteRenderer>> stickerTivi;

    // Starts a new chase from the first sticker.
    void OnActivate() override;

  protected:
    eng::Sequence IETiviFlickers();
};
