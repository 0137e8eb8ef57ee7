/*
 * Writes a colour's symbol to a label, looking it up in the mission's colour list by index.
 * Activation, a new colour and a changed setting all end in Refresh, which rebuilds the text from
 * scratch, so it can be called at any time and in any order.
 */
#include "missions/ColorSymbol.h"

#include "core/InfoPlayer.h"
#include "missions/MissionColor.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

FACILITY_REGISTER(ColorSymbol, eng::Component) {
    d.Field("missionColor", &ColorSymbol::missionColor);
    d.Field("idColor", &ColorSymbol::idColor);
    d.Field("txtSymbol", &ColorSymbol::txtSymbol);
    d.Op("SetColor", &ColorSymbol::SetColor);
    d.Op("Refresh", &ColorSymbol::Refresh);
}

bool ColorSymbol::IsShown() {
    // The stored value is inverted: 0 means the symbols are shown, and any other value hides them.
    return InfoPlayer::SettingColorSymbol == 0;
}

void ColorSymbol::RefreshAll(eng::World& world) {
    for (ColorSymbol* symbol : world.FindObjectsOfType<ColorSymbol>(true))
        symbol->Refresh();
}

void ColorSymbol::OnActivate() {
    Refresh();
}

void ColorSymbol::SetColor(int id) {
    idColor = id;
    Refresh();
}

void ColorSymbol::Refresh() {
    if (!txtSymbol) return;
    // Starts empty, so a hidden setting, a negative id or an id past the list clears the old
    // symbol. With three colours, ids 0 to 2 give a symbol, and 3 is logged and leaves the label
    // blank.
    std::string text;
    if (IsShown() && idColor >= 0) {
        MissionColor* mission = missionColor.Get();
        if (mission && idColor < static_cast<int>(mission->dataColors.size()))
            text = mission->dataColors[idColor].symbol;
        else
            eng::Log::ErrorF("ColorSymbol on ", Object().Path(), ": colour ", idColor,
                             " is not in the mission's colour list; no symbol");
    }
    txtSymbol->SetText(text);
}
