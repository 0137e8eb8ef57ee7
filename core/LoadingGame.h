#pragma once
// The loading screen of the boot scene, kept across every scene load: a panel with a bar that fills
// over 6.5 seconds before each scene change is released. At boot it loads "MenuGame" behind the bar.
#include <functional>

#include "core/HeldSceneLoad.h"
#include "platform/content/Declaration.h"
#include "platform/media/Image.h"
#include "platform/runtime/Tween.h"

class LoadingGame : public eng::Component {
    FACILITY_DECLARE(LoadingGame)
  public:
    // The shared instance (the first one); cleared when it is destroyed.
    static LoadingGame* ins;

    // Seconds of game time the bar takes to fill.
    static constexpr float kFillSeconds = 6.5f;
    // Seconds of game time the first boot waits before it shows an app-open ad.
    static constexpr float kOpenAdsWaitSeconds = 6.0f;

    // The loading panel; hidden by whichever scene is loaded.
    eng::Ref<eng::SceneObject> loading;
    // The bar, whose fill amount (0-1) shows progress.
    eng::Ref<eng::Image> imgLoading;
    // True until the first boot has started the app-open wait.
    bool isOpenGame = true;

    // Shows the panel, fills the bar from 0 to 1 over 6.5 s of game time, then calls `callback` once.
    // Starts a scene change: until HideLoading, SceneChange refuses further requests.
    void EventLoading(std::function<void()> callback);
    // Releases the held activation of the boot's "MenuGame" load.
    void CLOSEADS();
    // Hides the panel: the new scene has taken over and the next scene change may start.
    void HideLoading();
    // The bar is running or the loaded scene has not hidden the panel yet.
    bool IsChanging() const { return changing_; }

    void OnCreate() override;
    void OnFirstActivate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    // The first-boot app-open wait; its steps belong to the app-open ads.
    eng::Sequence WaitOpenAds();

    HeldSceneLoad asyncOperation;
    bool changing_ = false;
    bool barRunning_ = false;
    uint64_t barRun_ = 0; // tells a superseded bar's completion from the current one
    eng::TweenHandle barTween_;
    std::function<void()> barFinish_; // the running bar's completion
};
