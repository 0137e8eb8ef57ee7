/*
 * Collects typed characters in password and judges them once at least kCodeLength are there. A
 * match sets isSolved, which locks the keypad and opens the door if one is set; a mismatch empties
 * the entry.
 */
#include "missions/MissionPassWord.h"

#include "missions/DoorManager.h"
#include "platform/runtime/Log.h"

FACILITY_REGISTER(MissionPassWord, eng::Component) {
    d.Field("passwordMission", &MissionPassWord::passwordMission);
    d.Field("password", &MissionPassWord::password);
    d.Field("instructionPaper", &MissionPassWord::instructionPaper);
    d.Field("doorPassWord", &MissionPassWord::doorPassWord);
    d.Field("txtPassWord", &MissionPassWord::txtPassWord);
    d.Op("EventCheckMission", &MissionPassWord::EventCheckMission);
}

void MissionPassWord::OnFirstActivate() {
    if (passwordMission.size() != kCodeLength)
        eng::Log::ErrorF("MissionPassWord on ", Object().Path(), ": the code \"", passwordMission, "\" has ",
                         passwordMission.size(), " characters, not ", kCodeLength, "; it can never be typed");
}

void MissionPassWord::EventCheckMission(std::string strNumber) {
    if (isSolved) return;
    password += strNumber;
    // A key of several characters may carry the entry past five: judged all the same, so the
    // keypad never ends up too full to clear.
    if (password.size() >= kCodeLength) {
        // With 4 characters entered, a two-character key makes 6, which cannot equal a
        // five-character code, so the entry is cleared.
        if (password != passwordMission) {
            password.clear();
        } else {
            isSolved = true;
            eng::Log::Info("DONE");
            if (doorPassWord) doorPassWord->EventOpenDoor();
        }
    }
    // Comes after the judging, so a wrong entry shows as blank and a right one as OK instead of
    // the typed code.
    ShowEntry();
}

void MissionPassWord::ShowEntry() {
    if (txtPassWord) txtPassWord->text = isSolved ? "OK" : password;
}
