#pragma once
// One potion colour of the colour mission: the sprite on the machine's display, the material of the
// potion, the syringes and the bottle, and the symbol that names the colour without relying on it.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/content/Material.h"
#include "platform/content/TexturePath.h"

struct DataColor {
    eng::TexturePath sprColors;
    eng::MaterialPtr materialColor;
    // Shown beside the colour wherever it appears (buttons, bottle, monster lights), for players who
    // cannot tell the colours apart; a mixed colour shows the symbols of both its parts.
    std::string symbol;

    static void Declare(eng::RecordBuilder<DataColor>& b) {
        b.Field("sprColors", &DataColor::sprColors);
        b.Field("materialColor", &DataColor::materialColor);
        b.Field("symbol", &DataColor::symbol);
    }
};
