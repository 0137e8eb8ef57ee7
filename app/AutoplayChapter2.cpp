/*
 * Plays the second chapter, one goal a frame, in the order syringes, lab, key-card door, jester
 * run, tower lanes. Syringes and Lab return true when they have taken the frame and false when
 * their part is over or absent, and Step goes on to the next part only on false. Progress comes
 * from the scene's missions and doors; the code read off the paper is remembered, because the
 * paper is put away before the keypad is typed. Report logs what has changed before a goal is
 * chosen.
 */
#include "app/AutoplayChapter2.h"

#include <cctype>
#include <limits>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "core/GameManager.h"
#include "creatures/RoomJester2.h"
#include "creatures/TuThapControler.h"
#include "missions/DoorKeyCard.h"
#include "missions/DoorManager.h"
#include "missions/ItemLightMissonColor.h"
#include "missions/ItemMissionColor.h"
#include "missions/ItemMissionKimTiem.h"
#include "missions/ItemMissionPassWord.h"
#include "missions/MissionColor.h"
#include "missions/MissionKimTiem.h"
#include "missions/MissionPassWord.h"
#include "platform/media/Text.h"
#include "player/ControlPlayer.h"
#include "player/ItemControlFycam.h"
#include "player/PlayerManager.h"

using namespace eng;

namespace {
// A plain prefix test on the scene path: "Level/Store" also matches a path that merely starts with
// those letters, so new level names must not share a start.
bool Under(const SceneObject& o, const char* prefix) {
    return o.Path().rfind(prefix, 0) == 0;
}

// The two column colours that mix potion `c` (the machine's own rule, as its buttons show it).
std::pair<int, int> Columns(int c) {
    // Colours outside 3 to 5 need the same colour in both columns: 1 gives {1, 1}, while 4 gives
    // {0, 2}.
    switch (c) {
    case 3:
        return {0, 1};
    case 4:
        return {0, 2};
    case 5:
        return {1, 2};
    default:
        return {c, c};
    }
}

// Report and the steps below look the doors up by these same paths, so a renamed door is changed
// here once.
constexpr const char* kStoreDoor = "Level/Store/StoreDoorWay/StoreDoor";
constexpr const char* kCabinetDoor = "Level/Cabinet/CabinetDoorWay/CabinetDoor";
constexpr const char* kCardDoor = "Level/Vestibule/KeyCardDoorWay/KeyCardDoor";
} // namespace

void AutoplayChapter2::Report() {
    AutoplaySight& w = bot_.Hands().Sight();
    World& world = bot_.Host().World();
    // A chapter continued or revived mid-way puts its level in order in its first moments: that
    // is no doing of the bot's, so it is only noted.
    SceneObject* body = bot_.Hands().Body();
    // A new body marks a fresh load. Autoplay does not rebuild this plan on a reload as it does
    // the first chapter's, so the counts from before are still held here.
    if (body != body_) {
        body_ = body;
        bodySince_ = bot_.Now();
    }
    bool settling = bot_.Now() - bodySince_ < 1.5;
    // Values are stored even while settling, so whatever the level restores in the first 1.5
    // seconds becomes the base from which later rises are told.
    auto note = [&](const std::string& key, int value, const std::string& text) {
        auto it = counts_.find(key);
        if (it != counts_.end() && value > it->second && !settling) bot_.Event(text);
        counts_[key] = value;
    };
    note("remote", w.First<ItemControlFycam>() ? 0 : 1, "took the remote");
    if (auto* m = w.First<MissionKimTiem>()) {
        note("start", m->isMissionStart, "the doctor asks for the syringes");
        note("picked", int(m->countItemKimTiem),
             "picked syringe " + std::to_string(int(m->countItemKimTiem)));
        note("put", m->countKimTiemPut,
             "delivered syringe " + std::to_string(m->countKimTiemPut) + "/" +
                 std::to_string(int(m->allFinishMission)));
    }
    note("store", AutoplaySight::DoorOpen(world, kStoreDoor), "the store's door is open");
    note("cabinet", AutoplaySight::DoorOpen(world, kCabinetDoor),
         "typed the code; the cabinet's door is open");
    if (auto* m = w.First<MissionColor>()) {
        note("potion", m->IsPotionReady(), "potion " + std::to_string(m->idColorNow) + " in the bottle");
        note("monster", m->countItemKimTiem,
             "monster done " + std::to_string(m->countItemKimTiem) + "/" +
                 std::to_string(m->allFinishMission));
    }
    note("card", GameManager::ins && GameManager::ins->isKeyCard, "took the key card");
    note("carddoor", AutoplaySight::DoorOpen(world, kCardDoor), "the key-card door is open");
    if (auto* room = w.First<RoomJester2>()) note("towers", room->isStartMission, "in the tower room");
}

// Sees the syringe part through: doctor, then a loop of fetching and delivering, with the doors
// opened when the syringes left lie behind them. True means the frame is spent and Step must not
// choose another goal.
bool AutoplayChapter2::Syringes() {
    AutoplaySight& w = bot_.Hands().Sight();
    World& world = bot_.Host().World();
    AutoplayHands& hands = bot_.Hands();
    auto* mission = w.First<MissionKimTiem>();
    // Either the mission's flag or a full delivery count ends this part.
    if (!mission || mission->isFinishMission || mission->countKimTiemPut >= int(mission->allFinishMission))
        return false;
    vec3 at = bot_.Walker().Feet();
    if (!mission->isMissionStart) {
        bot_.Goal("walk to the doctor");
        bot_.Walker().WalkInto("Level/DoctorRoom/MissionKimTiem", 0.4f);
        return true;
    }
    // The paper on the screen: read, then put away.
    if (hands.CanPress("DestroyUI.EventDestroy")) {
        bot_.Goal("read the paper");
        hands.Stop();
        if (code_.empty()) {
            for (Text* t : world.FindObjectsOfType<Text>()) {
                if (!t->Object().ActiveInHierarchy() ||
                    t->Object().Path().find("InstructionPaper") == std::string::npos)
                    continue;
                std::string digits;
                // The cast is needed because isdigit is undefined for negative values, which bytes
                // of non-ASCII text can be where char is signed.
                for (char c : t->text)
                    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
                // Digits are joined across other characters and kept only at the exact length:
                // with a length of 4, "12-34" would give 1234, while a text with a fifth digit is
                // passed over.
                if (digits.size() == MissionPassWord::kCodeLength) code_ = digits;
            }
            if (!code_.empty()) bot_.Event("read the code " + code_ + " off the paper");
        }
        if (!code_.empty() && hands.Press("DestroyUI.EventDestroy")) bot_.Event("put the paper away");
        return true;
    }
    // A cleared canPick is taken to mean the hands are full, so delivery comes before looking for
    // another syringe.
    if (PlayerManager::ins && !PlayerManager::ins->canPick) {
        bot_.Goal("carry the syringe to the tray");
        if (auto* tray = w.Nearest<ItemMissionKimTiem>(at, [](auto& i) { return i.isMonster; }))
            bot_.Use(tray->Object());
        return true;
    }
    bool store = AutoplaySight::DoorOpen(world, kStoreDoor),
         cabinet = AutoplaySight::DoorOpen(world, kCabinetDoor);
    // Syringes behind a closed door are left out; otherwise the nearest one could be out of reach
    // and the bot would keep walking at the door.
    auto* syringe = w.Nearest<ItemMissionKimTiem>(at, [&](auto& i) {
        if (!i.isKimTiem || i.isPick) return false;
        if (Under(i.Object(), "Level/Store")) return store;
        if (Under(i.Object(), "Level/Cabinet")) return cabinet;
        return true;
    });
    if (syringe) {
        bot_.Goal("pick the syringe " + syringe->Object().Name());
        bot_.Use(syringe->Object());
        return true;
    }
    // The same search without the door test, to learn whether the store is worth opening at all.
    bool inStore = w.Nearest<ItemMissionKimTiem>(at, [](auto& i) {
        return i.isKimTiem && !i.isPick && Under(i.Object(), "Level/Store");
    }) != nullptr;
    if (inStore && !store) {
        bot_.Goal("press the store's door button");
        if (auto* button = w.Nearest<ItemMissionKimTiem>(at, [](auto& i) { return i.isDoor; }))
            bot_.Use(button->Object());
        return true;
    }
    // Reached when no syringe can be picked and none is waiting behind the store's door, so the
    // cabinet is what remains to open.
    if (!cabinet) {
        if (code_.empty()) {
            bot_.Goal("read the paper on the desk");
            if (auto* paper = w.Nearest<ItemMissionPassWord>(at, [](auto& i) { return i.isItemPick; }))
                bot_.Use(paper->Object());
            return true;
        }
        auto* pad = w.First<MissionPassWord>();
        if (!pad) return true;
        size_t typed = pad->password.size();
        // What the pad shows decides the next key. For a code 4071, "40" on the pad gives typed 2
        // and next "7"; "45" does not match, so typing starts over at "4". A full entry also
        // counts as 0, which keeps the substring on a real digit.
        if (typed >= code_.size() || pad->password != code_.substr(0, typed)) typed = 0;
        std::string next = code_.substr(typed, 1);
        bot_.Goal("type " + next + " on the keypad (" + std::to_string(typed) + "/" +
                  std::to_string(code_.size()) + ")");
        if (auto* key =
                w.Nearest<ItemMissionPassWord>(at, [&](auto& i) { return !i.isItemPick && i.key == next; }))
            bot_.Use(key->Object());
        return true;
    }
    // The doors are open, the hands are free and nothing is left to pick, yet the count is still
    // short: the mission has to catch up.
    bot_.Goal("wait for the syringes");
    hands.Stop();
    return true;
}

// Serves the monsters one by one: mix the potion, fill the syringe, inject, then set the lamp.
// Each call works out the stage from the mission's flags, so the order of the tests below is the
// order of work read backwards.
bool AutoplayChapter2::Lab() {
    AutoplaySight& w = bot_.Hands().Sight();
    AutoplayHands& hands = bot_.Hands();
    auto* mission = w.First<MissionColor>();
    if (!mission || mission->isFinishMission) return false;
    vec3 at = bot_.Walker().Feet();
    // The target is 1.5 units past the mission object along z, so that the body ends up inside the
    // room instead of at its edge.
    if (at.z < 2.5f) {
        bot_.Goal("walk into the lab");
        if (SceneObject* door = bot_.Host().World().FindByPath("Level/Lab/MissionColor"))
            bot_.Walker().WalkTo(door->GetTransform().Position() + vec3(0, 0, 1.5f), 0.3f);
        return true;
    }
    // A monster injected and counting down with its lamp still wrong: the switch first.
    for (auto* m : w.All<ItemMissionColor>()) {
        // Leaves the monsters that are injected, not finished and not yet counted; one whose lamp
        // already shows its colour is passed over next.
        if (!m->isMonster || !m->isDaTiem || m->isFinish || m->IsCounted()) continue;
        if (m->indexLight == m->idColorMonster) continue;
        bot_.Goal("turn the lamp of " + m->Object().Parent()->Name() + " to colour " +
                  std::to_string(m->idColorMonster));
        // The switch is found by the monster it points to, not by distance alone. The lamp is
        // compared again each frame, so the tapping ends once its colour is right.
        if (auto* sw =
                w.Nearest<ItemLightMissonColor>(at, [&](auto& s) { return s.itemMissionColor.Get() == m; }))
            bot_.UseAgain(sw->Object());
        return true;
    }
    // Monsters are taken by lowest z, not by distance from the player, so the choice holds while
    // the bot walks between machine and monster and a half-mixed potion keeps its purpose.
    ItemMissionColor* next = nullptr;
    for (auto* m : w.All<ItemMissionColor>())
        if (m->isMonster && !m->isDaTiem &&
            (!next || m->GetTransform().Position().z < next->GetTransform().Position().z))
            next = m;
    if (!next) {
        bot_.Goal("wait for the countdowns");
        hands.Stop();
        return true;
    }
    std::string name = next->Object().Parent() ? next->Object().Parent()->Name() : next->Object().Name();
    // Tested before the potion, since a syringe ready to inject needs no further visit to the
    // machine.
    if (mission->isCanTiem) {
        bot_.Goal("inject " + name);
        bot_.Use(next->Object());
        return true;
    }
    if (mission->IsPotionReady()) {
        // A ready potion of another colour is of no use to the chosen monster, so the machine is
        // reset and mixed anew.
        if (mission->idColorNow == next->idColorMonster) {
            bot_.Goal("fill the syringe at the bottle");
            if (auto* bottle = w.Nearest<ItemMissionColor>(at, [](auto& i) { return i.isBinhThuoc; }))
                bot_.Use(bottle->Object());
        } else {
            bot_.Goal("empty the machine");
            if (auto* reset = w.Nearest<ItemMissionColor>(at, [](auto& i) { return i.isButtonReset; }))
                bot_.Use(reset->Object());
        }
        return true;
    }
    // The mix is complete but the potion is not ready, so no more buttons are pressed.
    if (mission->isFinishMakeColor) {
        bot_.Goal("wait for the potion");
        hands.Stop();
        return true;
    }
    auto [c1, c2] = Columns(next->idColorMonster);
    // Column 1 comes first, until color1 holds its colour. For potion 4 the pair is {0, 2}: colour
    // 0 in column 1, and once that is set, colour 2 in column 2.
    int column = mission->color1 != c1 ? 1 : 2;
    int colour = column == 1 ? c1 : c2;
    bot_.Goal("mix colour " + std::to_string(next->idColorMonster) + " for " + name + ": column " +
              std::to_string(column) + " colour " + std::to_string(colour));
    if (auto* b = w.Nearest<ItemMissionColor>(at, [&](auto& i) {
            // Any idColumn other than 1 counts as the second column, whatever its number.
            return i.isButton && i.idColor == colour && (i.idColumn == 1) == (column == 1);
        }))
        bot_.Use(b->Object());
    return true;
}

// Chooses the goal for one frame. The guards come first, because the parts below rely on a body
// that is present and free to move.
void AutoplayChapter2::Step() {
    AutoplaySight& w = bot_.Hands().Sight();
    World& world = bot_.Host().World();
    AutoplayHands& hands = bot_.Hands();
    Report();
    bot_.WatchCreatures();
    SceneObject* body = hands.Body();
    if (!body || !PlayerManager::ins) {
        bot_.Goal("wait for the player");
        return;
    }
    auto* control = body->GetComponent<ControlPlayer>();
    if (control && (!control->canMove || !control->isControl)) {
        bot_.Goal("ride along");
        hands.Stop();
        return;
    }
    auto* syringes = w.First<MissionKimTiem>();
    auto* remote = w.First<ItemControlFycam>();
    // The remote is fetched only before the doctor's mission starts; one still lying there later
    // is ignored.
    if (remote && syringes && !syringes->isMissionStart) {
        bot_.Goal("take the remote");
        bot_.Use(remote->Object());
        return;
    }
    // The order matters: Lab is not asked until Syringes returns false.
    if (Syringes() || Lab()) return;
    vec3 at = bot_.Walker().Feet();
    // Revived or continued past the door, the player is already through it.
    SceneObject* cardDoor = world.FindByPath(kCardDoor);
    bool through = cardDoor && at.z > cardDoor->GetTransform().Position().z + 0.3f;
    if (!AutoplaySight::DoorOpen(world, kCardDoor) && !through) {
        // The card may not be in the scene yet, in which case the bot stands still and looks again
        // next frame.
        if (GameManager::ins && !GameManager::ins->isKeyCard) {
            bot_.Goal("take the key card");
            if (auto* card = w.Nearest<ItemMissionColor>(at, [](auto& i) { return i.isKeyCard; }))
                bot_.Use(card->Object());
            else
                hands.Stop();
            return;
        }
        bot_.Goal("put the key card into the reader");
        if (auto* reader = w.First<DoorKeyCard>()) bot_.Use(reader->Object());
        return;
    }
    auto* room = w.First<RoomJester2>();
    SceneObject* finish = world.FindByPath("Level/JesterRooms/Finish");
    // The crossing waits for the room's own start flag; until then the bot keeps heading for a
    // point two units past the door.
    if (room && finish && room->isStartMission) {
        Towers(*finish);
        return;
    }
    bot_.Goal("run past the jester to the tower room");
    if (SceneObject* door = world.FindByPath("Level/JesterRooms/TowerDoorPoint"))
        bot_.Walker().WalkTo(door->GetTransform().Position() + vec3(0, 0, 2.0f), 0.5f);
}

// Works across the lanes in x measured from the finish's parent, or from the world origin if it
// has none, while z is held level with the finish. No stage is stored: it is worked out from the
// position each frame, so a body pushed back simply resumes from where it stands.
void AutoplayChapter2::Towers(SceneObject& finish) {
    // The towers run up their four lanes: go up the west strip level with the finish, then cross
    // one lane at a time, waiting in the narrow gap between lanes until the next lane is clear.
    AutoplaySight& w = bot_.Hands().Sight();
    AutoplayWalker& walker = bot_.Walker();
    vec3 at = walker.Feet();
    vec3 goal = finish.GetTransform().Position();
    vec3 origin = finish.GetTransform().Parent() ? finish.GetTransform().Parent()->Position() : vec3(0);
    // Lane centres lie 3 apart and band is the half-width kept free, so the first lane spans -5.9
    // to -3.1 and the second -2.9 to -0.1. That leaves a gap only 0.2 wide round -3.0.
    const float lanes[] = {-4.5f, -1.5f, 1.5f, 4.5f};
    const float band = 1.4f, towerSpeed = 4.0f;
    float x = at.x - origin.x;
    // West of -6.1 the walk is only along z, at x = -7.1, well clear of the first lane.
    if (x < lanes[0] - band - 0.2f && std::abs(at.z - goal.z) > 0.4f) {
        bot_.Goal("walk up the west strip");
        walker.WalkTo(vec3(origin.x + lanes[0] - band - 1.2f, at.y, goal.z), 0.3f);
        return;
    }
    // The next lane to cross and the gap beyond it.
    int next = 0;
    // A lane counts as crossed 0.1 before its band ends. Standing at x = -3.0 is past -3.2, so the
    // first lane is done and the second is next.
    while (next < 4 && x > lanes[next] + band - 0.1f)
        ++next;
    if (next == 4) {
        bot_.Goal("step into the finish");
        walker.WalkTo(goal, 0.3f);
        return;
    }
    // Once inside a lane the bot goes on even if a tower is coming, since stopping there would
    // leave it in the tower's path.
    bool inBand = std::abs(x - lanes[next]) < band;
    // A tower belongs to a lane when it is within 0.6 of its centre. With the player at z = 0, one
    // between -5.8 and 1.4 blocks the crossing: 4.4 is the way it covers in 1.1 seconds at speed
    // 4.
    auto clear = [&](float lane) {
        for (auto* t : w.All<TuThapControler>()) {
            vec3 p = t->GetTransform().Position();
            if (std::abs(p.x - origin.x - lane) > 0.6f) continue;
            // Coming up from behind within the time the crossing takes, or still alongside.
            if (p.z < at.z + band && p.z > at.z - band - towerSpeed * 1.1f) return false;
        }
        return true;
    };
    // Past the last lane the target is 6.5, beyond the 5.8 at which that lane counts as crossed;
    // otherwise it is the middle of the gap, such as -3.0 after the first.
    float beyond = next == 3 ? lanes[3] + band + 0.6f : (lanes[next] + lanes[next + 1]) * 0.5f;
    if (inBand || clear(lanes[next])) {
        bot_.Goal("cross lane " + std::to_string(next + 1));
        walker.WalkTo(vec3(origin.x + beyond, at.y, goal.z), 0.08f, false);
        return;
    }
    bot_.Goal("wait for lane " + std::to_string(next + 1) + " to clear");
    // The first wait is at -6.2, just outside the first band; later ones are in the gaps. The
    // tolerance of 0.08 must stay below the gap's half-width of 0.1, or the bot could halt inside
    // a lane.
    float here = next == 0 ? lanes[0] - band - 0.3f : (lanes[next - 1] + lanes[next]) * 0.5f;
    if (!walker.WalkTo(vec3(origin.x + here, at.y, goal.z), 0.08f, false)) return;
    bot_.Hands().Stop();
}
