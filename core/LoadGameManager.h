#pragma once
// The main menu of "MenuGame": hides the loading screen when the menu starts, switches between the
// main panel and the settings, language and quit panels, and starts a new game or continues.
#include "core/HeldSceneLoad.h"
#include "platform/content/Declaration.h"

class SettingControler;

class LoadGameManager : public eng::Component {
    FACILITY_DECLARE(LoadGameManager)
  public:
    eng::Ref<eng::SceneObject> setting;
    eng::Ref<eng::SceneObject> mainMenu;
    eng::Ref<eng::SceneObject> quitGame;
    eng::Ref<eng::SceneObject> language;
    eng::Ref<SettingControler> settingControler;

    // Starts chapter 1 at its first mission; the saved progress is left alone.
    void EventNewGame();
    // Continues from the saved furthest point.
    void EventLoadGame();
    // Shows (true) or hides (false) a sub-panel, and the main panel the opposite way.
    void OpenSetting(bool active);
    void OpenSettingLanguage(bool active);
    void OpenQuit(bool active);
    // Quits the application (the quit panel's confirm button).
    void QuitGame();

    void OnFirstActivate() override;

  private:
    void StartChapter();
    void Switch(const eng::Ref<eng::SceneObject>& panel, bool active);

    HeldSceneLoad asyncOperation;
};
