#pragma once
// The consent form as a player meets it on a desktop, where the consent service has no screen of its
// own: shown over everything while the service waits for an answer. The first page asks to agree or to
// manage the choices; the second lets the player decline personalised ads (or agree after all).
#include "platform/content/Declaration.h"

class ConsentPanel : public eng::Component {
    FACILITY_DECLARE(ConsentPanel)
  public:
    eng::Ref<eng::SceneObject> panel;
    eng::Ref<eng::SceneObject> pageMain;
    eng::Ref<eng::SceneObject> pageManage;

    void Agree();
    void Manage();
    void Decline();
    void Back();

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    static ConsentPanel* ins_;
    void ShowPage(bool manage);
};
