#pragma once
// A keypad puzzle: the keys of the keypad type one by one; five characters equal to the code solve
// it. The instruction paper lying in the level shows how to read the code. Standing outside the
// chapter's missions it records no progress; the content may give it a door to open.
#include <string>

#include "platform/content/Declaration.h"
#include "platform/content/Template.h"
#include "platform/media/Text3D.h"

class DoorManager;

class MissionPassWord : public eng::Component {
    FACILITY_DECLARE(MissionPassWord)
  public:
    // Characters of a code.
    static constexpr std::size_t kCodeLength = 5;

    // The code to type (content).
    std::string passwordMission;
    // What has been typed since the last clear.
    std::string password;
    // The paper shown on the HUD when the paper item is used (content).
    eng::TemplatePtr instructionPaper;
    // Opened once the code is right; none for a keypad that only says "DONE" (content).
    eng::Ref<DoorManager> doorPassWord;
    // The keypad's little screen: what has been typed, or "OK" once solved; none for a keypad
    // without one (content).
    eng::Ref<eng::Text3D> txtPassWord;

    // One key typed. An entry reaching five or more characters is judged: the code solves the
    // keypad, anything else clears it for a new try. Once solved, keys change nothing.
    void EventCheckMission(std::string strNumber);
    bool IsSolved() const { return isSolved; }

    void OnFirstActivate() override;

  private:
    void ShowEntry();
    bool isSolved = false;
};
