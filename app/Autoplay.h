#pragma once
// `facility --autoplay`: a bot that plays the game from the menu through every chapter it knows, with
// the inputs a player has (AutoplayHands) and a player's knowledge of the map (the chapter plans).
// It answers popups and tutorials through their buttons, flees creatures, and after a death uses the
// lose panel like a player. One line per event, a summary at the end; status 1 when it makes no
// progress for two minutes of game time, naming the mission, the goal and where it stood.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/AutoplayHands.h"
#include "app/AutoplayWalker.h"
#include "platform/runtime/Ref.h"

class GameHost;
class AutoplayChapter1;
class AutoplayChapter2;
namespace eng {
class SceneObject;
}

struct AutoplayOptions {
    uint64_t seed = 1;
    double stallSeconds = 120;  // game seconds without progress before giving up
    double limitSeconds = 7200; // game seconds in all
};

class Autoplay {
  public:
    Autoplay(GameHost& host, std::function<bool()> frame, std::ostream& out, AutoplayOptions options = {});
    ~Autoplay();

    // Plays until the last known chapter is done (0), it stalls (1) or the window closes (3).
    int Run();

    // For the chapter plans.
    AutoplayHands& Hands() { return hands_; }
    AutoplayWalker& Walker() { return walker_; }
    GameHost& Host() { return host_; }
    std::mt19937& Rng() { return rng_; }
    double Now() const;
    // Logs one event line and counts it as progress.
    void Event(const std::string& text);
    // What the bot is after now, for the stall line.
    void Goal(const std::string& goal);
    // Walks to `item`, looks at it and taps the pick button once the look ray rests on it. True in the
    // frame the button was tapped.
    bool Use(eng::SceneObject& item);
    // Use for an item tapped several times over (a lamp's switch): while the pick button still
    // shows for it, taps again at once.
    bool UseAgain(eng::SceneObject& item);
    // Sees the creatures of the scene and keeps away from the close ones.
    void WatchCreatures();

  private:
    bool Answer();
    void Frame();
    void NoteScene();
    void Summary(std::ostream& out);
    std::string Where();
    // Where to look first before looking at `item` when other items sit close round it.
    std::optional<eng::vec3> PreAim(eng::SceneObject& item);

    GameHost& host_;
    std::function<bool()> frame_;
    std::ostream& out_;
    AutoplayOptions options_;
    AutoplayHands hands_;
    AutoplayWalker walker_;
    std::mt19937 rng_;
    std::unique_ptr<AutoplayChapter1> chapter1_;
    std::unique_ptr<AutoplayChapter2> chapter2_;
    std::chrono::steady_clock::time_point wallStart_;

    std::string scene_;
    std::string goal_;
    // The last goal of play itself (not a ride or a panel), for the line of a death.
    std::string playGoal_;
    // The win panel was answered: the menu after it is the end of the run.
    bool won_ = false;
    double progressAt_ = 0;
    int deaths_ = 0;
    int revives_ = 0;
    bool losePanel_ = false;
    double losePanelAt_ = 0;
    bool revivePressed_ = false;
    bool retryPressed_ = false;
    double pressedAt_ = -1;
    std::string lastOp_;
    std::map<std::string, int> tries_;
    bool done_ = false;
    // Per mission: game seconds spent and deaths, by "chapter C · mission M".
    struct MissionFigures {
        double seconds = 0;
        int deaths = 0;
    };
    std::map<std::string, MissionFigures> missions_;
    std::string missionKey_;
    double missionSince_ = 0;
    std::map<const eng::SceneObject*, double> chaseSeen_;
    // The player's body in this chapter scene; gone while the scene stays, the chapter was reloaded.
    eng::Ref<eng::SceneObject> body_;
    bool sawBody_ = false;

    // The item being used and how far the use has come.
    const eng::SceneObject* useTarget_ = nullptr;
    int usePhase_ = 0;
    int useStand_ = 0;
    double usePhaseAt_ = 0;
    eng::vec3 standAt_{0};
    std::optional<eng::vec3> preAim_;
};
