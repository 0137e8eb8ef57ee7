#include "core/LoadingGame.h"

#include "core/SceneChange.h"
#include "monetisation/ManagerAds.h"
#include "platform/media/UiTweens.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"

LoadingGame* LoadingGame::ins = nullptr;

FACILITY_REGISTER(LoadingGame, eng::Component) {
    d.Field("loading", &LoadingGame::loading);
    d.Field("imgLoading", &LoadingGame::imgLoading);
    d.Field("isOpenGame", &LoadingGame::isOpenGame);
    d.Op("CLOSEADS", &LoadingGame::CLOSEADS);
    d.Op("HideLoading", &LoadingGame::HideLoading);
}

void LoadingGame::OnCreate() {
    if (!ins) {
        ins = this;
        GetWorld().KeepAcrossLoads(Object());
    }
}

void LoadingGame::OnFirstActivate() {
    if (ins != this) return; // a later copy of the boot objects does not boot again
    asyncOperation = SceneChange::StartHeld("MenuGame");
    eng::Ref<LoadingGame> self(this);
    EventLoading([self] {
        if (self) self->CLOSEADS();
    });
    if (isOpenGame) {
        isOpenGame = false;
        StartSequence(WaitOpenAds());
    }
}

eng::Sequence LoadingGame::WaitOpenAds() {
    // The bar's completion releases the menu too, so an ad that never shows or fails holds nothing up.
    co_await eng::WaitSeconds(kOpenAdsWaitSeconds);
    if (!ManagerAds::ins) co_return;
    ManagerAds::ins->ShowAppOpenAd();
    eng::Ref<LoadingGame> self(this);
    ManagerAds::ins->closeOpenAds.Add(this, [self] {
        if (self) self->CLOSEADS();
    });
}

void LoadingGame::EventLoading(std::function<void()> callback) {
    changing_ = true;
    uint64_t run = ++barRun_;
    if (loading) loading->SetActive(true);
    eng::Ref<LoadingGame> self(this);
    auto finish = [self, run, callback = std::move(callback)] {
        if (self && self->barRun_ == run) self->barRunning_ = false;
        if (callback) callback();
    };
    barRunning_ = true;
    if (!imgLoading) {
        eng::Log::ErrorF("LoadingGame on ", Object().Path(),
                         ": no bar image (imgLoading); waiting without a bar");
        ScheduleCall(kFillSeconds, finish);
        return;
    }
    if (barTween_.IsActive()) {
        // A bar already running is taken over, but its caller still gets its completion.
        auto earlier = barFinish_;
        barTween_.Kill();
        auto chained = [earlier, finish] {
            if (earlier) earlier();
            finish();
        };
        barFinish_ = chained;
    } else {
        barFinish_ = finish;
    }
    imgLoading->SetFill(0);
    auto done = barFinish_;
    barTween_ =
        eng::TweenFill(*imgLoading, 1, kFillSeconds).SetEase(eng::Ease::Linear).OnComplete([self, done] {
            if (self) self->barFinish_ = nullptr;
            done();
        });
}

void LoadingGame::CLOSEADS() {
    asyncOperation.AllowActivation();
}

void LoadingGame::HideLoading() {
    if (loading) loading->SetActive(false);
    changing_ = false;
}

void LoadingGame::OnFrame() {
    // Whoever hides the panel once the bar is done ends the change, even without HideLoading.
    if (changing_ && !barRunning_ && loading && !loading->ActiveSelf()) changing_ = false;
}

void LoadingGame::OnDestroy() {
    if (ins == this) ins = nullptr;
}
