/*
 * Plays an opening scene until it has been finished once, then skips to its end state on later
 * activations. RunIntro times the cameras and tutorial bubbles, then starts two sequences that run
 * side by side: WalkDoctor moves the doctor along the path and back, and FollowDoctor keeps the
 * player's camera turned to him. WalkDoctor decides when the scene is over and calls FinishIntro,
 * which saves the flag and stops both.
 */
#include "creatures/IntroGame2.h"

#include "core/MenuManager.h"
#include "menus/TutorialAction.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/World.h"
#include "platform/store/PrefsStore.h"
#include "player/ControlCamera.h"
#include "player/PlayerManager.h"

FACILITY_REGISTER(IntroGame2, eng::Component) {
    d.Field("cameraIntro1", &IntroGame2::cameraIntro1);
    d.Field("eyeFx", &IntroGame2::eyeFx);
    d.Field("doctor", &IntroGame2::doctor);
    d.Field("aniDoctor", &IntroGame2::aniDoctor);
    d.Field("audioDoctor", &IntroGame2::audioDoctor);
    d.Field("pathDoctor", &IntroGame2::pathDoctor);
    d.Field("speedMoveDoctor", &IntroGame2::speedMoveDoctor);
    d.Field("speedRotateDoctor", &IntroGame2::speedRotateDoctor);
    d.Field("speedRotateCamera", &IntroGame2::speedRotateCamera);
    d.Field("aniDoorIntro", &IntroGame2::aniDoorIntro);
    d.Field("countPath", &IntroGame2::countPath);
}

namespace {

void SetActive(const eng::Ref<eng::SceneObject>& o, bool active) {
    if (o) o->SetActive(active);
}

} // namespace

// Looked up afresh at each use and null when any link is missing, so callers test the result.
eng::SceneObject* IntroGame2::PlayerCamera() const {
    auto* player = PlayerManager::ins;
    ControlCamera* look = player ? player->controlCamera.Get() : nullptr;
    return look ? look->cameraPlayer.Get() : nullptr;
}

void IntroGame2::ShowHud(bool shown) const {
    if (MenuManager::ins && MenuManager::ins->panelGamePlay)
        MenuManager::ins->panelGamePlay->SetActive(shown);
}

void IntroGame2::OnFirstActivate() {
    // A key never written reads as 0, the same as an unfinished intro. The flag is saved in
    // FinishIntro, so a scene broken off halfway plays again from the start.
    if (eng::PrefsStore::Main().GetInt(kKeyFinishIntro2, 0) == 0) {
        StartSequence(RunIntro());
        return;
    }
    if (auto* camera = PlayerCamera())
        camera->SetActive(true);
    else
        eng::Log::ErrorF("IntroGame2 on ", Object().Path(), ": no player camera to switch on");
    SetActive(doctor, false);
    aniDoorIntro.SetTrigger("Open");
    isFinished = true;
}

eng::Sequence IntroGame2::RunIntro() {
    ShowHud(false);
    SetActive(cameraIntro1, true);
    SetActive(eyeFx, true);
    co_await eng::WaitSeconds(kFirstBubbleAt);
    if (TutorialAction::ins) TutorialAction::ins->ShowTutorialAction(true, kTutorialWake);
    co_await eng::WaitSeconds(kSecondBubbleAfter);
    SetActive(eyeFx, false);
    if (TutorialAction::ins) TutorialAction::ins->ShowTutorialAction(true, kTutorialDoctor);
    co_await eng::WaitSeconds(kDoorAfter);
    if (auto* camera = PlayerCamera())
        camera->SetActive(true);
    else
        eng::Log::ErrorF("IntroGame2 on ", Object().Path(), ": no player camera to switch on");
    // The intro camera gives way to the player's: left on, it would keep the view for good.
    SetActive(cameraIntro1, false);
    aniDoorIntro.SetTrigger("Open");
    aniDoctor.SetTrigger("Walk");
    StartSequence(WalkDoctor());
    co_await eng::WaitSeconds(kFollowAfter);
    StartSequence(FollowDoctor());
}

eng::Sequence IntroGame2::WalkDoctor() {
    const int count = pathDoctor ? pathDoctor->GetTransform().ChildCount() : 0;
    if (!doctor || count == 0) {
        eng::Log::ErrorF("IntroGame2 on ", Object().Path(), ": ",
                         doctor ? "the doctor's path (pathDoctor) has no waypoints" : "no doctor",
                         "; the intro ends at once");
        FinishIntro();
        co_return;
    }
    // countPath is a registered field and may arrive with any value. One within range starts the
    // doctor partway along the path.
    if (countPath < 0 || countPath >= count) {
        eng::Log::ErrorF("IntroGame2 on ", Object().Path(), ": countPath ", countPath, " outside the path's ",
                         count, " waypoints; starting from the first");
        countPath = 0;
    }
    // With 3 waypoints the index goes 0, 1, 2 and reaches 3, where the doctor talks and the index
    // returns to 2. He already stands there, so the next frame moves on to 1, then 0, and at -1
    // the intro finishes.
    bool walkingIn = true;
    for (;;) {
        auto& t = doctor->GetTransform();
        eng::vec3 point = pathDoctor->GetTransform().Child(countPath)->Position();
        // The waypoint takes the doctor's height, so he walks level whatever height the path
        // objects have.
        point.y = t.Position().y;
        const float dt = GetWorld().Time().deltaTime;
        t.SetPosition(eng::MoveTowards(t.Position(), point, speedMoveDoctor * dt));
        eng::vec3 toPoint = point - t.Position();
        toPoint.y = 0;
        // Measured after the step, so it is zero once he stands on the waypoint; the heading then
        // stays, as a zero vector cannot be normalized.
        if (glm::length(toPoint) > 1e-6f) {
            eng::vec3 forward =
                eng::RotateTowards(t.Forward(), glm::normalize(toPoint), speedRotateDoctor * dt);
            forward.y = 0;
            if (glm::length(forward) > 1e-6f) t.SetRotation(eng::LookRotation(glm::normalize(forward)));
        }
        if (eng::FlatDistance(t.Position(), point) < kReachDistance) {
            countPath += walkingIn ? 1 : -1;
            if (walkingIn && countPath == count) {
                aniDoctor.SetTrigger("Talk");
                if (audioDoctor) audioDoctor->Play();
                // The wait holds up this loop alone; FollowDoctor goes on turning the camera
                // during the talk.
                co_await eng::WaitSeconds(kTalkSeconds);
                aniDoctor.SetTrigger("Walk");
                walkingIn = false;
                countPath -= 1;
            } else if (!walkingIn && countPath < 0) {
                FinishIntro();
                co_return;
            }
        }
        co_await eng::NextFrame();
    }
}

eng::Sequence IntroGame2::FollowDoctor() {
    for (;;) {
        eng::SceneObject* camera = PlayerCamera();
        auto* player = PlayerManager::ins;
        if (camera && player && doctor) {
            // The direction runs from the player's position, not the camera's, and is flattened,
            // so the camera settles on a level view.
            eng::vec3 from = player->GetTransform().Position();
            eng::vec3 to = doctor->GetTransform().Position() - from;
            to.y = 0;
            if (glm::length(to) > 1e-6f) {
                auto& t = camera->GetTransform();
                // The cap keeps a long frame from turning past the doctor: speedRotateCamera 5
                // gives 0.1 at 0.02 s, but would give 2.5 at 0.5 s.
                float blend = std::min(1.0f, speedRotateCamera * GetWorld().Time().deltaTime);
                t.SetRotation(eng::Nlerp(t.Rotation(), eng::LookRotation(glm::normalize(to)), blend));
            }
        }
        co_await eng::NextFrame();
    }
}

void IntroGame2::FinishIntro() {
    ShowHud(true);
    SetActive(doctor, false);
    eng::PrefsStore::Main().SetInt(kKeyFinishIntro2, 1);
    if (MenuManager::ins && MenuManager::ins->notiShop) MenuManager::ins->notiShop->SetActive(true);
    isFinished = true;
    // FollowDoctor has no end of its own and stops here. The call comes last, after the state is
    // saved and the HUD is back, because WalkDoctor, which calls this method, is among the
    // sequences it stops.
    StopAllSequences();
}
