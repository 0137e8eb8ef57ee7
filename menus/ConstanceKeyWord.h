#pragma once
// String constants shared across the game: hint keys, the parts of the progress event's name, and
// the English wording of chapter 1's tutorial bubbles (the shown text comes from the string table).
struct ConstanceKeyWord {
    static constexpr const char* KeyMap = "MAP";
    static constexpr const char* Key_ = "_";
    static constexpr const char* KeyStart = "START";

    static constexpr const char* KeyHintMission1_1 = "Miss_1-1";
    static constexpr const char* KeyHintMission1_2 = "Miss_1-2";
    static constexpr const char* KeyHintMission1_3 = "Miss_1-3";
    static constexpr const char* KeyHintMission2 = "Miss_2";
    static constexpr const char* KeyHintMission3 = "Miss_3";
    static constexpr const char* KeyHintMission4 = "Miss_4";
    static constexpr const char* KeyHintMission5 = "Miss_5";
    static constexpr const char* KeyHintMission6 = "Miss_6";

    static constexpr const char* Tut1 = "Look, there seems to be something ahead!";
    static constexpr const char* Tut2 = "Looks like it's necessary to use a drone with this thing";
    static constexpr const char* Tut3 = "Find 2 Batteries for this Remote";
    static constexpr const char* Tut4 = "The Last One And Can Start Play. Where Are You, Little Battery?";
    static constexpr const char* Tut5 =
        "Okay! Let's control the drone to go to the door opening button and see what happens.";
    static constexpr const char* TutSortDisk =
        "Do not return to the previous room. Let's complete its mission";
};
