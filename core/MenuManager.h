#pragma once
// The in-game HUD of a chapter scene: the play panel, the win and lose panels, the pick, drone and
// jump buttons, the shop and its notice badge, and the HUD's fade for cut-scenes.
#include "platform/content/Declaration.h"
#include "platform/media/UiGroup.h"

class MenuManager : public eng::Component {
    FACILITY_DECLARE(MenuManager)
  public:
    // The chapter scene's HUD; cleared when it is destroyed.
    static MenuManager* ins;

    eng::Ref<eng::SceneObject> panelGamePlay;
    eng::Ref<eng::SceneObject> panelWin;
    eng::Ref<eng::SceneObject> panelLose;
    eng::Ref<eng::SceneObject> btnPick;
    eng::Ref<eng::SceneObject> btnControlFlyycam;
    eng::Ref<eng::SceneObject> controlGame;
    eng::Ref<eng::SceneObject> btnJump;
    eng::Ref<eng::UiGroup> canvasGroup;
    // The shop panel (content).
    eng::Ref<eng::SceneObject> panelShop;
    eng::Ref<eng::SceneObject> notiShop;

    // HUD button: flips the HUD between full alpha and hidden; interactivity is left as it is.
    void ActiveCanvasGroup();
    // A scripted scene takes over (false) or hands back (true): the HUD fades and gates with it, and
    // so do the drone controls once the drone is usable.
    void ActiveCutScene(bool active);
    // HUD shop button: pauses the game, shows the shop and hides the notice badge. Ignored during a
    // scene change.
    void OpenShop();

    bool IsOnCanvas() const { return isOnCanvas; }

    void OnCreate() override;
    void OnDestroy() override;

  private:
    bool isOnCanvas = true;
};
