#pragma once
// An offer popup of a chapter scene: a panel that pauses the game while it is shown, explains a
// situation and offers a continue button and, in most popups, a rewarded video for a shortcut. The
// chapter's popups are the children of GameManager::popupManager, opened by child index.
#include "platform/content/Declaration.h"

#include <functional>

class PopupManager : public eng::Component {
    FACILITY_DECLARE(PopupManager)
  public:
    // True once the popup has been shown; never cleared while the scene lives.
    bool isShow = false;
    // May be shown again every time it is asked for.
    bool isLoop = false;

    // Shows the popup (pausing the game) if it repeats or has not been shown yet.
    void InitPopup();
    // Continue button: closes the popup, then gives the interstitial pacing its break.
    void EventContinue();
    // Speed-boost video button: asks the player's movement for the boost; the popup closes once it
    // is granted and stays open otherwise.
    void EventX2SPeed();

    // Opens the popup at child `index` of the chapter's popup list; a missing child or a child
    // without a popup is logged and nothing opens.
    static void InitPopupAt(int index);

    // A shown popup holds a pause; closing it lets go (pauses of several panels nest).
    void OnActivate() override;
    void OnDeactivate() override;

  protected:
    // Video button of an offer: asks the ad service for a rewarded video and runs `onGranted` only
    // when the reward is granted; otherwise the popup stays open. Dropped with the popup.
    void AskRewardedVideo(std::function<void()> onGranted);
};
