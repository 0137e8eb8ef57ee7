#pragma once
// The symbol of a potion colour shown on a 3-D label (on a colour button, the bottle, a monster's
// light), so the colour mission can be played without telling colours apart. The symbols come from
// the mission's colour list; the label shows only while the symbol setting is on.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/media/Text3D.h"

class MissionColor;

class ColorSymbol : public eng::Component {
    FACILITY_DECLARE(ColorSymbol)
  public:
    eng::Ref<MissionColor> missionColor;
    // The potion colour shown; -1 shows none.
    int idColor = -1;
    // The label written.
    eng::Ref<eng::Text3D> txtSymbol;

    // Shows colour `id` (-1: none).
    void SetColor(int id);
    // Writes the label from idColor and the setting.
    void Refresh();
    // Refreshes every symbol of the scene (the setting changed).
    static void RefreshAll(eng::World& world);
    // The symbols are shown (the saved setting).
    static bool IsShown();

    void OnActivate() override;
};
