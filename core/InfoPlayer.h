#pragma once
// The player's profile: how far the player has got, where the current play stands, the settings and
// the shop choices. Saved values are static (one copy per process) and mirrored one-to-one in the
// saved store; the current play lives in instance fields and is never saved.
#include <string>
#include <string_view>

#include "platform/content/Declaration.h"

class InfoPlayer : public eng::Component {
    FACILITY_DECLARE(InfoPlayer)
  public:
    // The shared instance: the first profile created; cleared when it is destroyed.
    static InfoPlayer* ins;

    // Number of playable chapters (content: 2, the scenes "Game1" and "Game2").
    int allChapter = 2;
    // Missions finished in the furthest chapter (0-based index of the next one); "indexMissionPlayer".
    static int indexMissionPlayer;
    // Furthest chapter reached, 1-based; "indexChapterPlayer".
    static int indexChapterPlayer;
    // Mission of the current play, 0-based: missions of the current chapter counted as done at its start.
    int indexMissionNow = 0;
    // Chapter of the current play, 1-based; its scene is "Game" + this number.
    int indexChapterNow = 1;
    // Revive marker; nothing sets it.
    bool isRevive = false;
    // Set when the main menu starts.
    bool isFirstGame = false;
    // Set when the player leaves a chapter for the menu from the pause panel.
    bool isLoadingMenu = false;
    // Display name of the game (content).
    std::string nameGame;
    // 0 = sound effects on, 1 = muted; "SettingSound".
    static int SettingSound;
    // 0 = music on, 1 = muted; "SettingMusic".
    static int SettingMusic;
    // Look sensitivity, the settings slider's value; "SettingSensitivity".
    static float SettingSensitivity;
    // 0 = the colour mission's symbols shown beside its colours, 1 = hidden; "SettingColorSymbol".
    static int SettingColorSymbol;
    // Selected drone id (shop entry id and child index of the drone model); "DronePlayer".
    static int DronePlayer;
    // Selected remote id; "RemotePlayer".
    static int RemotePlayer;
    // Index of the selected locale in the available-locales list; "IdLanguage".
    static int IdLanguage;
    // 1 once the shop entry rewarding the chapter-1 drone mission is unlocked; derived, never saved.
    static int RewardMissionFlycam;
    // 1 once the shop entry rewarding chapter 1 is unlocked; derived, never saved.
    static int RewardMissionPig;

    // Store keys of the saved values.
    static constexpr const char* kSettingSound = "SettingSound";
    static constexpr const char* kSettingMusic = "SettingMusic";
    static constexpr const char* kSettingSensitivity = "SettingSensitivity";
    static constexpr const char* kSettingColorSymbol = "SettingColorSymbol";
    static constexpr const char* kIndexMissionPlayer = "indexMissionPlayer";
    static constexpr const char* kIndexChapterPlayer = "indexChapterPlayer";
    static constexpr const char* kDronePlayer = "DronePlayer";
    static constexpr const char* kRemotePlayer = "RemotePlayer";
    static constexpr const char* kIdLanguage = "IdLanguage";
    static constexpr float kDefaultSensitivity = 0.5f;

    // "TutAction" + chapter + bubble, no separators: TutActionKey(2, 3) is "TutAction23".
    static std::string TutActionKey(int chapter, int bubble);
    // Shop type name + entry id, no separator: ShopVideoKey("Drone", 1) is "Drone1".
    static std::string ShopVideoKey(std::string_view typeName, int id);

    // Loads every saved value from the store into the statics and derives the reward flags.
    static void LoadSaved();
    // Sets the furthest mission and saves it in the same step.
    static void SaveIndexMissionPlayer(int value);
    // Sets the furthest chapter and saves it in the same step.
    static void SaveIndexChapterPlayer(int value);

    // `chapter` checked against [1, allChapter]: out-of-range values are clamped, with an error line
    // naming `what`. The stored value itself is never rewritten.
    int CheckedChapter(int chapter, std::string_view what) const;
    // The chapter scene of the current play: "Game" + indexChapterNow (checked).
    std::string ChapterSceneName() const;

    void OnCreate() override;
    void OnFirstActivate() override;
    void OnDestroy() override;

  private:
    // Waits for localisation, then selects locale IdLanguage.
    eng::Sequence SelectSavedLocale();
};
