/*
 * Shows one-time and repeatable hint bubbles, and runs two overlays that take control from the
 * player and give it back on closing. A bubble request picks the line by number, plays its voice,
 * stores the one-time mark and slides the panel down and up again. Each overlay is one method
 * called twice: with true to open it, with false to close it, store its mark and restore control.
 * The two "took control" flags carry between those calls whether the overlay itself froze the
 * player, so closing never returns control that something else had taken.
 */
#include "menus/TutorialAction.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "menus/PopupManager.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/store/PrefsStore.h"
#include "player/ControlCamera.h"
#include "player/ControlPlayer.h"
#include "player/PlayerManager.h"

TutorialAction* TutorialAction::ins = nullptr;

FACILITY_REGISTER(TutorialAction, eng::Component) {
    d.Field("dataTuts", &TutorialAction::dataTuts);
    d.Field("bg", &TutorialAction::bg);
    d.Field("txt", &TutorialAction::txt);
    d.Field("tutPick", &TutorialAction::tutPick);
    d.Field("tutControlFlycam", &TutorialAction::tutControlFlycam);
    d.Field("cameraTutControlFlycam", &TutorialAction::cameraTutControlFlycam);
    d.Field("localizeStringEvent", &TutorialAction::localizeStringEvent);
    d.Field("tableReference", &TutorialAction::tableReference);
    d.Field("isShow", &TutorialAction::isShow);
    d.Field("strAction", &TutorialAction::strAction);
    d.Op("TutorialPick", &TutorialAction::TutorialPick);
    d.Op("ShowTutControlFlycam", &TutorialAction::ShowTutControlFlycam);
}

void TutorialAction::OnFirstActivate() {
    ins = this;
}

void TutorialAction::OnDestroy() {
    // Clears the pointer only if it still names this object, so a tutorial that activated later
    // and replaced it stays reachable.
    if (ins == this) ins = nullptr;
}

// Walking and looking have separate gates, and a missing part is skipped. The result says only
// that a player exists, not that both gates were there to set.
bool TutorialAction::SetPlayerControl(bool on) {
    auto* player = PlayerManager::ins;
    if (!player) return false;
    if (player->controlPlayer) player->controlPlayer->isControl = on;
    if (player->controlCamera) player->controlCamera->isControl = on;
    return true;
}

// True only when both gates are open. A missing walk or look part counts as open, while having no
// player at all counts as no control.
bool TutorialAction::PlayerHasControl() {
    auto* player = PlayerManager::ins;
    if (!player) return false;
    bool walk = !player->controlPlayer || player->controlPlayer->isControl;
    bool look = !player->controlCamera || player->controlCamera->isControl;
    return walk && look;
}

bool TutorialAction::InPlay() {
    return GameManager::ins && GameManager::ins->isGamePlay;
}

// The one-time mark is checked first but stored only after the index has passed, so a bad index
// never uses up a bubble. Repeatable bubbles skip the store and need no profile, because the
// chapter number serves only to build the key.
void TutorialAction::ShowTutorialAction(bool isLoop, int index) {
    std::string key;
    if (!isLoop) {
        if (!InfoPlayer::ins) {
            eng::Log::ErrorF("TutorialAction on ", Object().Path(), ": no profile; bubble ", index,
                             " not shown");
            return;
        }
        key = InfoPlayer::TutActionKey(InfoPlayer::ins->indexChapterNow, index);
        if (eng::PrefsStore::Main().GetInt(key, 0) != 0) return;
    }
    // Callers count from 1: with four entries, 1 to 4 are valid, 4 reads element 3, and 0 or 5 is
    // logged and dropped.
    if (index < 1 || index > static_cast<int>(dataTuts.size())) {
        eng::Log::ErrorF("TutorialAction on ", Object().Path(), ": no bubble ", index, " (dataTuts has ",
                         dataTuts.size(), ")");
        return;
    }
    const DataTut& bubble = dataTuts[index - 1];
    strAction = bubble.strTut;
    if (AudioManager::ins && AudioManager::ins->audioMission) {
        // The new line cuts off the voice of a bubble still showing.
        AudioManager::ins->audioMission->SetClip(bubble.audioTut);
        AudioManager::ins->audioMission->Play();
    }
    if (!isLoop) eng::PrefsStore::Main().SetInt(key, 1);
    if (localizeStringEvent) localizeStringEvent->SetEntry(tableReference, strAction);
    SlideBubble();
}

// Moves the panel's y from 20 to -114 in 0.5 s, waits 4 s and returns it in 1 s, so a bubble takes
// 5.5 s in all. x is kept and z is set to 0.
void TutorialAction::SlideBubble() {
    eng::SceneObject* panel = bg.Get();
    if (!panel) return;
    // A bubble still sliding starts again from the top with the new line.
    GetWorld().GetTweens().RewindAll(*panel);
    eng::Transform& t = panel->GetTransform();
    t.SetLocalPosition(eng::vec3(t.LocalPosition().x, kBubbleRestY, 0));
    eng::Ref<eng::SceneObject> ref(panel);
    // The callback runs half a second later, so it holds a checked reference instead of the raw
    // pointer, in case the panel is gone by then.
    eng::TweenLocalMoveAxis(t, 1, kBubbleShownY, kBubbleSlideIn).OnComplete([ref] {
        if (ref)
            eng::TweenLocalMoveAxis(ref->GetTransform(), 1, kBubbleRestY, kBubbleSlideOut)
                .SetDelay(kBubbleStay);
    });
}

// Reports closed while TutorialPick(false) is performing the pick, although the overlay object is
// still active then. Code that asks during that call therefore doesn't take the overlay as still
// waiting for its confirm.
bool TutorialAction::IsPickTutorialOpen() const {
    return !closingPick_ && tutPick && tutPick->ActiveSelf();
}

void TutorialAction::TutorialPick(bool show) {
    if (show) {
        // The mark is written on closing, not here, so an overlay that was opened but never
        // confirmed shows again another time.
        if (eng::PrefsStore::Main().GetInt(kKeyTutorialPick, 0) != 0) return;
        // Control already taken by a cut-scene or another tutorial: freezing now would hand it back
        // at the wrong moment. The ray asks again the next time it rests on an item.
        if (!PlayerHasControl()) return;
        SetPlayerControl(false);
        pickTookControl_ = true;
        if (tutPick) tutPick->SetActive(true);
        return;
    }
    eng::PrefsStore::Main().SetInt(kKeyTutorialPick, 1);
    // The flag must surround PickItem, because IsPickTutorialOpen reads it and the overlay is
    // hidden only at the end.
    closingPick_ = true;
    if (PlayerManager::ins) PlayerManager::ins->PickItem();
    closingPick_ = false;
    // Control returns only if this overlay took it and the game is still in play; otherwise the
    // player stays frozen for whatever ended play. The flag is cleared either way.
    if (pickTookControl_ && InPlay()) SetPlayerControl(true);
    pickTookControl_ = false;
    ShowTutorialAction(false, 3);
    if (tutPick) tutPick->SetActive(false);
}

void TutorialAction::ShowTutControlFlycam(bool show) {
    if (show) {
        if (eng::PrefsStore::Main().GetInt(kKeyTutorialControlFlycam, 0) != 0) return;
        // Must be read before the freeze on the next line, which closes the gates. Unlike the pick
        // overlay, this one opens even when control is already taken; it then simply doesn't claim
        // it.
        if (PlayerHasControl()) flycamTookControl_ = true;
        SetPlayerControl(false);
        if (cameraTutControlFlycam) cameraTutControlFlycam->SetActive(true);
        if (IsActive()) StartSequence(RunTutControlFlycam());
        return;
    }
    if (flycamTookControl_ && InPlay()) SetPlayerControl(true);
    flycamTookControl_ = false;
    if (cameraTutControlFlycam) cameraTutControlFlycam->SetActive(false);
    eng::PrefsStore::Main().SetInt(kKeyTutorialControlFlycam, 1);
    // Closing within the first second would otherwise let the waiting sequence switch the overlay
    // on after it was dismissed.
    StopAllSequences();
    if (tutControlFlycam) tutControlFlycam->SetActive(false);
    // Its popup pauses the game again at once.
    PopupManager::InitPopupAt(1);
}

eng::Sequence TutorialAction::RunTutControlFlycam() {
    co_await eng::WaitSeconds(kFlycamOverlayDelay);
    if (tutControlFlycam) tutControlFlycam->SetActive(true);
}
