#pragma once
// Chapter scenes built in a CoreBuilder's world: a controller with three missions (each counting its
// replays, each with a revive point), the HUD, the audio service with a cue table, the hint line, a
// player and the end panels; the recording loader builds one for "Game1" and "Game2" and counts the
// loads of "MenuGame".
#include <map>
#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/EndGame.h"
#include "core/HintManager.h"
#include "core/MenuManager.h"
#include "core/PlayerHandle.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/media/LocalizedText.h"
#include "platform/media/Text.h"
#include "platform/media/UiGroup.h"
#include "tests/testkit/CoreBuilder.h"

namespace testkit {

// A mission that counts how often the chapter start replays it.
struct CountingMission : MissionManager {
    int replays = 0;
    void OnCreate() override {
        ActionFinishMission.Add(this, [this] { ++replays; });
    }
};

// The player as the chapter start sees it.
struct FakePlayer : eng::Component, PlayerHandle {
    float height = 2;
    std::vector<eng::vec3> placed;
    eng::Ref<eng::SceneObject> droneControls;
    float BodyHeight() const override { return height; }
    void PlaceBody(const eng::vec3& p) override {
        placed.push_back(p);
        GetTransform().SetPosition(p);
    }
    eng::SceneObject* DroneControls() const override { return droneControls.Get(); }
    void OnCreate() override { Register(this); }
    void OnDestroy() override { Unregister(this); }
};

// What one chapter scene holds, for the test to look at.
struct Chapter {
    GameManager* game = nullptr;
    std::vector<CountingMission*> missions;
    MenuManager* menu = nullptr;
    AudioManager* audio = nullptr;
    HintManager* hint = nullptr;
    FakePlayer* player = nullptr;
    EndGame* endGame = nullptr;
};

struct ChapterBuilder {
    explicit ChapterBuilder(CoreBuilder& core) : core_(&core) {}

    // The loader's scene builders, in the core's world (built first).
    void Build() {
        last = {};
        menuLoads = 0;
        for (auto& name : {"Game1", "Game2"})
            core_->loader->builders[name] = [this] { last = BuildChapter(); };
        core_->loader->builders["MenuGame"] = [this] {
            ++menuLoads;
            if (LoadingGame::ins) LoadingGame::ins->HideLoading();
        };
    }

    // The clips of the cue table, one per cue, named after it.
    static eng::AudioClipPtr Clip(const std::string& name) {
        static std::map<std::string, eng::AudioClipPtr> clips;
        auto& c = clips[name];
        if (!c) c = eng::AudioClip::Silence(name, 0.5f);
        return c;
    }

    AudioManager& MakeAudio() {
        auto& fx = core_->Object("Fx").AddComponent<eng::AudioSource>();
        auto& music = core_->Object("Music").AddComponent<eng::AudioSource>();
        auto& mission = core_->Object("Mission").AddComponent<eng::AudioSource>();
        auto& extra = core_->Object("Extra").AddComponent<eng::AudioSource>();
        return core_->Make<AudioManager>("Audio", [&](AudioManager& a) {
            a.audioSoundFx = &fx;
            a.audioMusic = &music;
            a.audioMission = &mission;
            a.allAudioExtra = {&extra};
            a.allSounds = {{TypeSound::ClickUI, Clip("ClickUI")},
                           {TypeSound::Win, Clip("Win")},
                           {TypeSound::Lose, Clip("Lose")},
                           {TypeSound::PickItem, Clip("PickItem")}};
        });
    }

    // A chapter scene in the current scene; missions' revive points stand at x = 10, 20, 30.
    Chapter BuildChapter(int missionCount = 3) {
        Chapter c;
        c.audio = &MakeAudio();
        auto& hud = core_->Object("HUD");
        auto& group = hud.AddComponent<eng::UiGroup>();
        auto& win = core_->Object("PanelWin", &hud, false);
        auto& lose = core_->Object("PanelLose", &hud, false);
        auto& shop = core_->Object("PanelShop", &hud, false);
        auto& noti = core_->Object("NotiShop", &hud);
        c.menu = &core_->Make<MenuManager>("Menu", [&](MenuManager& m) {
            m.panelWin = &win;
            m.panelLose = &lose;
            m.panelShop = &shop;
            m.notiShop = &noti;
            m.canvasGroup = &group;
        });
        auto& hintLine = core_->Object("Hint", &hud);
        hintLine.AddComponent<eng::Text>();
        auto& binding = hintLine.AddComponent<eng::LocalizedText>();
        c.hint = &core_->Make<HintManager>("HintManager", [&](HintManager& h) {
            h.localizeStringEvent = &binding;
            h.tableReference = "hint";
        });
        c.player = &core_->Make<FakePlayer>("Player");
        c.endGame = &core_->Make<EndGame>("EndPanels");
        std::vector<eng::Ref<MissionManager>> list;
        for (int i = 0; i < missionCount; ++i) {
            auto& revive = core_->Object("Revive" + std::to_string(i));
            revive.GetTransform().SetPosition({10.0f * (i + 1), 1, 5});
            auto& m = core_->Make<CountingMission>("Mission" + std::to_string(i),
                                                   [&](CountingMission& mm) { mm.posRevive = &revive; });
            c.missions.push_back(&m);
            list.emplace_back(&m);
        }
        auto& popups = core_->Object("Popups");
        c.game = &core_->Make<GameManager>("GameManager", [&](GameManager& g) {
            g.missionManagers = list;
            g.popupManager = &popups;
        });
        return c;
    }

    // The store as the case starts it, then the boot and the menu.
    void StartAt(int storedChapter, int storedMission) {
        eng::PrefsStore::Main().SetInt("indexChapterPlayer", storedChapter);
        eng::PrefsStore::Main().SetInt("indexMissionPlayer", storedMission);
        core_->BootToMenu();
    }
    // Plays chapter `chapter` from mission `mission`, as the menu would start it, until it has started.
    Chapter& Play(int chapter, int mission) {
        InfoPlayer::ins->indexChapterNow = chapter;
        InfoPlayer::ins->indexMissionNow = mission;
        auto load = SceneChange::Start("Game" + std::to_string(chapter));
        EXPECT_TRUE(load.IsValid());
        FinishChange();
        return last;
    }
    // Runs the bar to its end, the swap, and the new scene's start.
    void FinishChange() { core_->RunFor(LoadingGame::kFillSeconds + GameManager::kStartDelay + 0.1f); }
    int Stored(const char* key, int def) const { return eng::PrefsStore::Main().GetInt(key, def); }

    CoreBuilder* core_;
    Chapter last;
    int menuLoads = 0;
};

} // namespace testkit
