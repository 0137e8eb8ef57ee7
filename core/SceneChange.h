#pragma once
// The one way the game changes scene: a background load with activation held, behind the loading
// screen, whose bar releases it when full. Only one change runs at a time: from the moment the bar
// starts until the new scene hides the loading panel, further requests are refused.
#include <functional>
#include <string>

#include "core/HeldSceneLoad.h"

class SceneChange {
  public:
    // Starts the held load of `scene` and the loading bar, which releases the load when full.
    // While a change is under way the request is refused: nothing is loaded and the load is empty.
    static HeldSceneLoad Start(const std::string& scene);
    // Starts the held background load of `scene` only (the boot drives its own bar).
    static HeldSceneLoad StartHeld(const std::string& scene);
    // True from the start of the loading bar until the new scene hides the loading panel.
    static bool IsUnderWay();

    // Where held loads come from: the scene loader by default; tests record requests instead.
    using Loader = std::function<HeldSceneLoad(const std::string& scene)>;
    // Replaces the loader; an empty function puts the scene loader back.
    static void SetLoader(Loader loader);
};
