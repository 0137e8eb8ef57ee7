/*
 * Opens a door once, on request or on a drone's touch, through one sequence that both paths share.
 * The isOpen flag guards both entries.
 */
#include "missions/DoorManager.h"

#include "core/AudioManager.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Log.h"
#include "platform/store/PrefsStore.h"

FACILITY_REGISTER(DoorManager, eng::Component) {
    d.Field("aniDoor", &DoorManager::aniDoor);
    d.Field("isOpen", &DoorManager::isOpen);
    d.Field("isNormal", &DoorManager::isNormal);
    d.Op("EventOpenDoor", &DoorManager::EventOpenDoor);
}

void DoorManager::OnFirstActivate() {
    if (!isOpen) aniDoor.SetTrigger("Close");
    if (isNormal) aniDoor.SetTrigger("Normal");
}

void DoorManager::EventOpenDoor() {
    if (isOpen) return;
    // Refused before isOpen is set, so the same door can still be opened by a later request once
    // it is active.
    if (!IsActive()) {
        eng::Log::ErrorF("DoorManager on ", Object().Path(), ": an inactive door cannot open");
        return;
    }
    StartSequence(OpenDoor());
}

void DoorManager::OnCollisionEnter(eng::Collider& other) {
    // The mark below is stored only when the drone itself starts the opening, not when it touches
    // a door that a script has already opened.
    if (isOpen || !other.Object().CompareTag("Flycam")) return;
    StartSequence(OpenDoor());
    eng::PrefsStore::Main().SetInt(kKeyFinishFlyCamOpenDoor, 1);
}

eng::Sequence DoorManager::OpenDoor() {
    // Set before the wait: a second request during the opening is ignored.
    isOpen = true;
    AudioManager::PlayCue(TypeSound::DoorReady);
    co_await eng::WaitSeconds(kOpenDelay);
    AudioManager::PlayCue(TypeSound::DoorOpen);
    aniDoor.SetTrigger("Open");
}
