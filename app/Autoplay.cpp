#include "app/Autoplay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/AutoplayChapter1.h"
#include "app/AutoplayChapter2.h"
#include "app/GameHost.h"
#include "core/InfoPlayer.h"
#include "core/ItemMissionManager.h"
#include "core/LoadingGame.h"
#include "creatures/ChuotTui.h"
#include "creatures/ControlPigster.h"
#include "creatures/KanguroChpater1.h"
#include "creatures/PigsterCantin.h"
#include "platform/content/SceneLoader.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/runtime/App.h"
#include "platform/services/LocalServices.h"
#include "player/PlayerManager.h"

using namespace eng;

namespace {
float Flat(const vec3& a, const vec3& b) {
    return glm::length(vec2(a.x - b.x, a.z - b.z));
}

std::string Fixed(double v, int digits = 1) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

// The chapters the bot has a plan for, by scene name.
int ChapterOf(const std::string& scene) {
    return scene == "Game1" ? 1 : scene == "Game2" ? 2 : 0;
}
} // namespace

Autoplay::Autoplay(GameHost& host, std::function<bool()> frame, std::ostream& out, AutoplayOptions options)
    : host_(host), frame_(std::move(frame)), out_(out), options_(options), hands_(host),
      walker_(host, hands_), rng_(uint32_t(options.seed)),
      chapter1_(std::make_unique<AutoplayChapter1>(*this)),
      chapter2_(std::make_unique<AutoplayChapter2>(*this)) {}

Autoplay::~Autoplay() = default;

void Autoplay::Goal(const std::string& goal) {
    goal_ = goal;
}

double Autoplay::Now() const {
    return host_.World().Time().unscaledTime;
}

std::string Autoplay::Where() {
    std::string mission = "the menu";
    int chapter = ChapterOf(scene_);
    if (chapter && InfoPlayer::ins)
        mission = "chapter " + std::to_string(chapter) + " · mission " +
                  std::to_string(InfoPlayer::ins->indexMissionNow);
    else if (!scene_.empty() && scene_ != "MenuGame")
        mission = "scene " + scene_;
    return mission;
}

void Autoplay::Event(const std::string& text) {
    progressAt_ = Now();
    out_ << "[t=" << Fixed(Now()) << " s] " << Where() << " · " << text << std::endl;
}

void Autoplay::NoteScene() {
    std::string scene = host_.Loader().CurrentName();
    std::string key = ChapterOf(scene) && InfoPlayer::ins && scene == scene_ ? Where() : "";
    if (key != missionKey_) {
        if (!missionKey_.empty()) missions_[missionKey_].seconds += Now() - missionSince_;
        missionKey_ = key;
        missionSince_ = Now();
    }
    auto forget = [&] {
        tries_.clear();
        hands_.Sight().Forget();
        walker_.Forget();
        useTarget_ = nullptr;
        hands_.Stop();
    };
    if (scene == scene_) {
        if (!ChapterOf(scene)) return;
        // The same chapter loaded afresh (a retry or a revive): the body seen before is gone. One the
        // bot did not ask for is said, since it sets the chapter back without a death in the log.
        if (sawBody_ && !body_) {
            sawBody_ = false;
            forget();
            // What the plan counted belongs to the chapter before.
            if (ChapterOf(scene) == 1) chapter1_ = std::make_unique<AutoplayChapter1>(*this);
            bool asked = retryPressed_ || revivePressed_;
            retryPressed_ = revivePressed_ = false;
            Event("chapter " + std::to_string(ChapterOf(scene)) + " loaded again" +
                  (asked ? "" : ", not by the bot's retry or revive"));
        }
        if (!sawBody_) {
            body_ = hands_.Body();
            sawBody_ = body_.Get() != nullptr;
        }
        return;
    }
    std::string before = scene_;
    int was = ChapterOf(before);
    scene_ = scene;
    body_ = nullptr;
    sawBody_ = false;
    forget();
    if (was && ChapterOf(scene) != was) {
        progressAt_ = Now();
        out_ << "[t=" << Fixed(Now()) << " s] chapter " << was << " done; now in \"" << scene << "\""
             << std::endl;
    }
    if (ChapterOf(scene)) {
        Event("chapter " + std::to_string(ChapterOf(scene)) + " started");
    } else if (scene != "MenuGame" && scene != "Boot" && !scene.empty()) {
        // A chapter without a plan (reached by playing on, or continued from the menu): the bot has
        // played every chapter it knows.
        out_ << "[t=" << Fixed(Now()) << " s] no plan for \"" << scene
             << "\" yet: every chapter the bot knows is played" << std::endl;
        done_ = true;
    } else if (scene == "MenuGame") {
        Event("at the menu");
        // Only the win panel ends the run at the menu; back there any other way, the bot continues.
        if (was && won_) done_ = true;
        if (was && !won_) Event("back at the menu before the end; continuing");
    }
}

bool Autoplay::Answer() {
    // A full-screen ad: watched to its end, then closed with its close button (the window's panel).
    if (auto ad = host_.Services().Showing()) {
        hands_.Stop();
        if (!ad->closesItself && ad->secondsLeft <= 0 && Now() - pressedAt_ > 0.5) {
            host_.Services().CloseAdByUser();
            pressedAt_ = Now();
            Event(ad->placement.empty() ? std::string("closed the video")
                                        : "closed the video (" + ad->placement + ")");
        }
        return true;
    }
    std::vector<std::string> ops = hands_.ClickableOps();
    auto has = [&](const std::string& op) { return std::find(ops.begin(), ops.end(), op) != ops.end(); };
    auto startsWith = [&](const std::string& prefix) -> std::string {
        for (auto& op : ops)
            if (op.rfind(prefix, 0) == 0) return op;
        return "";
    };
    // A person takes a moment between taps.
    bool ready = Now() - pressedAt_ > 0.4;
    auto press = [&](const std::string& op, const std::string& text) {
        // The same button again only once the first tap has had time to act (a video loading, say).
        if (!ready || (op == lastOp_ && Now() - pressedAt_ < 3)) return true;
        hands_.Stop();
        if (hands_.Press(op)) {
            // The same button pressed again is no progress: a player tapping an offer that never plays.
            bool again = op == lastOp_;
            pressedAt_ = Now();
            lastOp_ = op;
            ++tries_[op];
            if (!text.empty() && !again) Event(text);
        }
        return true;
    };

    // Any of the lose panel's buttons tells it is up; its give-up button is never the way on.
    bool lose = has("EndGame.EventRetry") || has("EndGame.EventRevive") || has("EndGame.EventEndGame");
    if (lose && !losePanel_) {
        losePanel_ = true;
        losePanelAt_ = Now();
        revivePressed_ = false;
        retryPressed_ = false;
        ++deaths_;
        tries_.clear();
        if (!missionKey_.empty()) ++missions_[missionKey_].deaths;
        Event("died, going for: " + playGoal_);
    }
    if (!lose && losePanel_) {
        losePanel_ = false;
        if (revivePressed_ && !retryPressed_) {
            ++revives_;
            Event("revived");
        }
    }
    if (lose) {
        hands_.Stop();
        if (Now() - losePanelAt_ < 1) return true;
        if (has("EndGame.EventRevive") && !revivePressed_) {
            revivePressed_ = true;
            return press("EndGame.EventRevive", "revive: watching the video");
        }
        if (has("EndGame.EventRetry") && (!has("EndGame.EventRevive") || Now() - losePanelAt_ > 8)) {
            retryPressed_ = true;
            return press("EndGame.EventRetry", "retry");
        }
        return true;
    }
    if (has("EndGame.EventNoThankWin")) {
        press("EndGame.EventNoThankWin", "win panel answered");
        if (lastOp_ == "EndGame.EventNoThankWin") won_ = true;
        return true;
    }
    if (scene_ == "MenuGame") {
        hands_.Stop();
        if (Now() - pressedAt_ < 3) return true;
        bool saved = InfoPlayer::indexMissionPlayer > 0 || InfoPlayer::indexChapterPlayer > 1;
        if (saved && has("LoadGameManager.EventLoadGame"))
            return press("LoadGameManager.EventLoadGame", "continue");
        if (has("LoadGameManager.EventNewGame")) return press("LoadGameManager.EventNewGame", "new game");
        return true;
    }
    std::string tutorial = startsWith("TutorialAction.");
    if (!tutorial.empty()) return press(tutorial, "tutorial answered");
    // A video offer tried twice without playing is declined; the player goes on without it.
    if (has("OnboardNow.EventGetVideo") && tries_["OnboardNow.EventGetVideo"] < 2)
        return press("OnboardNow.EventGetVideo", "board offer taken");
    if (has("OnboardNow.EventGetVideo") && has("PopupManager.EventContinue"))
        return press("PopupManager.EventContinue",
                     "the board offer's video did not play; declined, walking to the train");
    if (has("PopupManager.EventContinue")) return press("PopupManager.EventContinue", "");
    return false;
}

void Autoplay::WatchCreatures() {
    SceneObject* body = hands_.Body();
    if (!body) return;
    vec3 at = walker_.Feet();
    auto see = [&](Component* c, const char* name, float keep) {
        if (!c || !c->Object().ActiveInHierarchy()) return;
        vec3 p = c->GetTransform().Position();
        float d = Flat(p, at);
        if (std::abs(p.y - at.y) > 3) return;
        if (d < keep) walker_.Avoid(p, keep);
        if (d < 8) {
            double& seen = chaseSeen_[&c->Object()];
            if (Now() - seen > 20) Event(std::string(name) + " close (" + Fixed(d) + " m)");
            seen = Now();
        }
    };
    AutoplaySight& w = hands_.Sight();
    for (auto* k : w.All<KanguroChpater1>())
        see(k, "kangaroo", 3.5f);
    for (auto* p : w.All<PigsterCantin>())
        see(p, "canteen pig", 4.0f);
    for (auto* p : w.All<ControlPigster>())
        see(p, "giant pig", 4.0f);
    for (auto* r : w.All<ChuotTui>())
        see(r, "ambush kangaroo", 3.0f);
}

bool Autoplay::UseAgain(SceneObject& item) {
    // Just tapped, the look ray still on it: a player keeps looking and taps again, rather than
    // looking away and coming back (which at a low frame rate eats the countdown).
    const std::string pick = "PlayerManager.PickItem";
    if (&item == useTarget_ && usePhase_ == 0 && useStand_ > 0 &&
        (Now() - pressedAt_ < 0.6 || hands_.CanPress(pick))) {
        hands_.Stop();
        bool looking = hands_.LookTowards(item.GetTransform().Position(), 2.5f);
        if (looking && Now() - pressedAt_ > 0.3 && hands_.CanPress(pick) && hands_.Press(pick)) {
            pressedAt_ = Now();
            usePhaseAt_ = Now();
            return true;
        }
        return false;
    }
    return Use(item);
}

bool Autoplay::Use(SceneObject& item) {
    const std::string pick = "PlayerManager.PickItem";
    if (&item != useTarget_) {
        useTarget_ = &item;
        usePhase_ = 0;
        useStand_ = 0;
        usePhaseAt_ = Now();
    }
    vec3 goal = item.GetTransform().Position();
    vec3 feet = walker_.Feet();
    auto nextStand = [&] {
        // Stand points: the floor nearest the item, then round it in eighths.
        vec3 p = goal;
        if (useStand_ > 0) {
            std::uniform_real_distribution<float> r(0.9f, 1.5f);
            p = goal + RotateYaw(vec3(0, 0, r(rng_)), 45.0f * float(useStand_) + 22.5f);
        }
        p.y = feet.y;
        NavigationSystem* nav = NavigationSystem::Of(host_.World());
        std::optional<vec3> on;
        if (nav && nav->Mesh().IsReady()) on = nav->Mesh().ClosestPoint(p, vec3(2, 3, 2));
        standAt_ = on ? *on : p;
        usePhase_ = 1;
        usePhaseAt_ = Now();
    };
    switch (usePhase_) {
    case 0:
        // Look away first: the game keeps the item the look ray last rested on.
        hands_.Stop();
        hands_.LookAt(hands_.Yaw(), useStand_ % 2 ? 70.0f : -70.0f, 5);
        if ((!hands_.CanPress(pick) && Now() - usePhaseAt_ > 0.1) || Now() - usePhaseAt_ > 1) nextStand();
        return false;
    case 1: {
        bool close = Flat(feet, goal) < 1.3f && useStand_ == 0;
        // A stand the body cannot get nearer (a bed in the way) is given up soon: a countdown may run.
        if (close || walker_.WalkTo(standAt_, 0.3f) || walker_.StillFor() > 4 || Now() - usePhaseAt_ > 15) {
            hands_.Stop();
            usePhase_ = 2;
            usePhaseAt_ = Now();
        }
        return false;
    }
    default: {
        hands_.Stop();
        // Among items packed close (a keypad's keys) the look comes in from the emptiest side: the
        // game keeps the first item the look ray slides onto.
        if (usePhase_ == 2) {
            usePhase_ = 3;
            preAim_ = PreAim(item);
        }
        if (usePhase_ == 3) {
            if (!preAim_) {
                usePhase_ = 4;
            } else if ((hands_.LookTowards(*preAim_, 1.2f) && !hands_.CanPress(pick) &&
                        Now() - usePhaseAt_ > 0.15) ||
                       Now() - usePhaseAt_ > 1.5) {
                // Settled off the items, or it will not settle: on to the item itself either way.
                usePhase_ = 4;
                usePhaseAt_ = Now();
            } else {
                return false;
            }
        }
        bool looking = hands_.LookTowards(goal, preAim_ ? 0.8f : 2.5f);
        if (looking && hands_.CanPress(pick) && Now() - pressedAt_ > 0.3) {
            if (hands_.Press(pick)) {
                pressedAt_ = Now();
                // Should the press not take, the next try comes from another side.
                ++useStand_;
                usePhase_ = 0;
                usePhaseAt_ = Now();
                return true;
            }
        }
        if (Now() - usePhaseAt_ > 2) {
            ++useStand_;
            nextStand();
        }
        return false;
    }
    }
}

std::optional<vec3> Autoplay::PreAim(SceneObject& item) {
    vec3 goal = item.GetTransform().Position();
    std::vector<vec3> near;
    for (auto* other : hands_.Sight().All<ItemMissionManager>())
        if (&other->Object() != &item && glm::length(other->GetTransform().Position() - goal) < 0.4f)
            near.push_back(other->GetTransform().Position());
    auto eye = hands_.Eye();
    if (near.empty() || !eye) return std::nullopt;
    vec3 view = goal - *eye;
    view.y = 0;
    if (glm::length(view) < 1e-3f) return std::nullopt;
    vec3 right = glm::normalize(vec3(view.z, 0, -view.x)), up(0, 1, 0);
    std::optional<vec3> best;
    float bestRoom = -1;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 45.0f * kDeg2Rad;
        vec3 p = goal + (right * std::cos(a) + up * std::sin(a)) * 0.2f;
        float room = 1e9f;
        for (const vec3& n : near)
            room = std::min(room, glm::length(n - p));
        if (room > bestRoom) bestRoom = room, best = goal + (p - goal) * 1.5f;
    }
    return best;
}

void Autoplay::Summary(std::ostream& out) {
    if (!missionKey_.empty()) {
        missions_[missionKey_].seconds += Now() - missionSince_;
        missionSince_ = Now();
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    out << "autoplay summary: game time " << Fixed(Now()) << " s, wall time " << Fixed(wall) << " s, deaths "
        << deaths_ << " (revived " << revives_ << ")" << std::endl;
    for (auto& [key, m] : missions_)
        out << "  " << key << ": " << Fixed(m.seconds) << " s, " << m.deaths
            << (m.deaths == 1 ? " death" : " deaths") << std::endl;
}

int Autoplay::Run() {
    wallStart_ = std::chrono::steady_clock::now();
    progressAt_ = Now();
    while (!done_) {
        if (App::QuitRequested()) break;
        hands_.NextFrame();
        NoteScene();
        if (done_) break;
        bool answered = Answer();
        if (!answered) {
            if (ChapterOf(scene_)) {
                if (ChapterOf(scene_) == 1)
                    chapter1_->Step();
                else
                    chapter2_->Step();
                if (goal_ != "ride along") playGoal_ = goal_;
            } else {
                goal_ = "wait for the scene";
                hands_.Stop();
            }
        } else {
            goal_ = "answer the panel";
        }
        if (!frame_()) {
            Summary(out_);
            return 3;
        }
        if (Now() > options_.limitSeconds) {
            std::string line = "autoplay: still playing after the limit of " +
                               Fixed(options_.limitSeconds, 0) + " s of game time, in " + Where() +
                               ", goal: " + goal_;
            out_ << line << std::endl;
            std::cerr << line << std::endl;
            Summary(out_);
            return 1;
        }
        if (Now() - progressAt_ > options_.stallSeconds) {
            std::ostringstream line;
            line << "autoplay: no progress for " << Fixed(Now() - progressAt_, 0) << " s of game time in "
                 << Where() << " (scene \"" << scene_ << "\"), goal: " << goal_ << ", ";
            if (SceneObject* body = hands_.Body()) {
                vec3 at = body->GetTransform().Position();
                line << "standing at (" << Fixed(at.x) << ", " << Fixed(at.y) << ", " << Fixed(at.z) << ")";
            } else {
                line << "with no player in the scene";
            }
            out_ << line.str() << std::endl;
            std::cerr << line.str() << std::endl;
            Summary(out_);
            return 1;
        }
    }
    Summary(out_);
    return 0;
}
