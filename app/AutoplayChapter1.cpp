/*
 * Plays the first chapter one frame at a time: Step reads the scene afresh, settles on a single
 * goal, hands it to the bot's Use or to the walker, and returns. The tests follow the order of the
 * chapter, so a goal further down is reached only once those above it no longer hold. Progress is
 * read from the scene's own missions, doors and items; what is kept between frames is the counts
 * last logged and the time of the last drone press. Report runs early in Step and turns risen
 * counts into event lines.
 */
#include "app/AutoplayChapter1.h"

#include <cmath>
#include <limits>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "core/GameManager.h"
#include "core/InfoPlayer.h"
#include "creatures/ToaTau.h"
#include "missions/DoorManager.h"
#include "missions/ItemMissionBoxWood.h"
#include "missions/ItemMissionFlycam.h"
#include "missions/ItemMissionSort.h"
#include "missions/MissionBoxWood.h"
#include "missions/MissionFlycam.h"
#include "missions/MissionSort.h"
#include "player/ControlPlayer.h"
#include "player/ItemControlFycam.h"
#include "player/PlayerManager.h"

using namespace eng;

namespace {
// The item in the player's hands, if any.
template <class T> T* Carried(AutoplaySight& w) {
    if (!PlayerManager::ins || !PlayerManager::ins->posItemPickUp) return nullptr;
    // An item counts as carried when its transform hangs below the pick-up point, so this follows
    // the scene's hierarchy and needs no record of what the bot tapped.
    Transform& hold = PlayerManager::ins->posItemPickUp->GetTransform();
    for (T* item : w.All<T>())
        if (item->GetTransform().IsChildOf(hold)) return item;
    return nullptr;
}

} // namespace

// Compares the scene's counts with those kept from the last call and logs what has risen. An event
// also counts as progress, so these lines hold off the stall check while the chapter advances.
void AutoplayChapter1::Report() {
    AutoplaySight& w = bot_.Hands().Sight();
    World& world = bot_.Host().World();
    auto note = [&](const std::string& key, int value, const std::string& text) {
        // The first value seen under a key is stored without a line, and so is a drop, which lets
        // the next rise be told from the lower value. A battery count read as 0, 1, 1 logs one
        // event, at the step to 1.
        auto it = counts_.find(key);
        if (it != counts_.end() && it->second != value && value > it->second) bot_.Event(text);
        counts_[key] = value;
    };
    if (auto* m = w.First<MissionFlycam>())
        note("battery", m->countMission,
             "picked battery " + std::to_string(m->countMission) + "/" + std::to_string(m->finishMission));
    if (auto* m = w.First<MissionSort>())
        note("disk", m->countMission,
             "sorted disk " + std::to_string(m->countMission) + "/" + std::to_string(m->finishMisiion));
    if (auto* m = w.First<MissionBoxWood>()) {
        note("box", m->countBox,
             "carried box " + std::to_string(m->countBox) + "/" + std::to_string(m->finishMission));
        note("placed", m->countFinishMission,
             "placed box " + std::to_string(m->countFinishMission) + "/" + std::to_string(m->finishMission));
    }
    // The remote has no counter, so its absence from the scene stands for 1.
    note("remote", w.First<ItemControlFycam>() ? 0 : 1, "took the remote");
    note("dronedoor", AutoplaySight::DoorOpen(world, "Level/Room1/DroneDoorWay/DroneDoor"),
         "the drone opened the door");
    note("diskdoor", AutoplaySight::DoorOpen(world, "Level/DiskRoom/ExitDoorWay/ExitDoor"),
         "the disk room's door is open");
    note("mission", InfoPlayer::ins ? InfoPlayer::ins->indexMissionNow : 0, "mission started");
}

// Use and the walker need many frames for one errand, so the same branch has to win again each
// frame until the scene changes. Returning after a goal keeps two goals from steering the body in
// one frame.
void AutoplayChapter1::Step() {
    AutoplaySight& w = bot_.Hands().Sight();
    World& world = bot_.Host().World();
    AutoplayHands& hands = bot_.Hands();
    AutoplayWalker& walker = bot_.Walker();
    Report();
    bot_.WatchCreatures();
    SceneObject* body = hands.Body();
    if (!body || !PlayerManager::ins) {
        bot_.Goal("wait for the player");
        return;
    }
    vec3 at = body->GetTransform().Position();
    auto* control = body->GetComponent<ControlPlayer>();
    // The words "ride along" matter: Run compares the goal with them and leaves it out of the goal
    // named when the player dies.
    if (control && (!control->canMove || !control->isControl)) {
        // Riding, or a cut-scene holds the player.
        bot_.Goal("ride along");
        hands.Stop();
        return;
    }

    if (auto* remote = w.First<ItemControlFycam>()) {
        bot_.Goal("take the remote");
        bot_.Use(remote->Object());
        return;
    }
    if (auto* battery = w.Nearest<ItemMissionFlycam>(at, [](auto&) { return true; })) {
        bot_.Goal("pick a battery");
        bot_.Use(battery->Object());
        return;
    }
    if (!AutoplaySight::DoorOpen(world, "Level/Room1/DroneDoorWay/DroneDoor")) {
        bot_.Goal("fly the drone into the door");
        SceneObject* door = world.FindByPath("Level/Room1/DroneDoorWay/DroneDoor");
        SceneObject* stand = world.FindByPath("Level/Room1/TutDoor");
        if (!door || !stand) return;
        // The spot is one unit short of TutDoor along z, and the drone is not flown until the body
        // is within reach of it.
        if (!walker.WalkTo(stand->GetTransform().Position() - vec3(0, 0, 1.0f), 0.6f)) return;
        bool looking = hands.LookTowards(door->GetTransform().Position() + vec3(0, 1.2f, 0), 2);
        // At least four seconds pass between presses, and the time is noted only when a press went
        // through. The start value of -100 lets the first press go at once, even at time 0.
        if (looking && bot_.Now() - flownAt_ > 4 && hands.Press("PlayerManager.EventMoveFlyCam")) {
            flownAt_ = bot_.Now();
            bot_.Event("flew the drone at the door");
        }
        return;
    }

    // The disk room.
    auto* sort = w.First<MissionSort>();
    // The open exit door ends this part, whatever disks or cards are still in the scene.
    if (sort && !AutoplaySight::DoorOpen(world, "Level/DiskRoom/ExitDoorWay/ExitDoor")) {
        bool inside = at.z > 55.2f;
        if (!inside) {
            bot_.Goal("run to the disk room");
            bot_.Walker().WalkInto("Level/DiskRoom/MissionSort", 0.3f);
            return;
        }
        // Full hands come first, since a disk already held has to be put down before another is
        // fetched. The slot is known by having none of the four flags set.
        if (Carried<ItemMissionSort>(w)) {
            bot_.Goal("put the disk into the machine");
            if (auto* slot = w.Nearest<ItemMissionSort>(
                    at, [](auto& i) { return !i.isDisk && !i.isButton && !i.isKeyCard && !i.isKeyOpenDoor; }))
                bot_.Use(slot->Object());
            return;
        }
        // The key card is in the pocket (the HUD shows it).
        if (GameManager::ins && GameManager::ins->isKeyCard) {
            bot_.Goal("put the key card into the reader");
            if (auto* r = w.Nearest<ItemMissionSort>(at, [](auto& i) { return i.isKeyOpenDoor; }))
                bot_.Use(r->Object());
            return;
        }
        // Loose disks go before the card, and the card before the button, so the machine is
        // started only when neither is left to take.
        if (auto* disk = w.Nearest<ItemMissionSort>(at, [&](auto& i) { return i.isDisk; })) {
            bot_.Goal("pick a disk");
            bot_.Use(disk->Object());
            return;
        }
        if (auto* card = w.Nearest<ItemMissionSort>(at, [](auto& i) { return i.isKeyCard; })) {
            bot_.Goal("take the key card");
            bot_.Use(card->Object());
            return;
        }
        auto* button = w.Nearest<ItemMissionSort>(at, [](auto& i) { return i.isButton; });
        // The button is left alone while the machine runs; the frames then fall through to the
        // wait below.
        if (button && !sort->IsMachineRun()) {
            bot_.Goal("start the machine");
            bot_.Use(button->Object());
            return;
        }
        bot_.Goal("wait for the machine");
        hands.Stop();
        return;
    }

    // The box room.
    auto* boxes = w.First<MissionBoxWood>();
    if (boxes && boxes->countFinishMission < boxes->finishMission) {
        if (at.z < 79.5f) {
            bot_.Goal("walk to the box room");
            bot_.Walker().WalkInto("Level/BoxRoom/MissionBoxWood", 0.3f);
            return;
        }
        if (auto* held = Carried<ItemMissionBoxWood>(w)) {
            bot_.Goal("put the " + held->Object().Name() + " on its spot");
            // Box and spot are paired by id: a held item with id 2 goes to the nearest entry with
            // id 2 that is neither an item to pick nor a tutorial one.
            int id = held->id;
            if (auto* spot = w.Nearest<ItemMissionBoxWood>(
                    at, [&](auto& i) { return !i.isItemPick && !i.isTut && i.id == id; }))
                bot_.Use(spot->Object());
            return;
        }
        if (auto* item =
                w.Nearest<ItemMissionBoxWood>(at, [&](auto& i) { return i.isItemPick && !i.isPick; })) {
            bot_.Goal("pick up " + item->Object().Name());
            bot_.Use(item->Object());
            return;
        }
        bot_.Goal("wait for the boxes");
        hands.Stop();
        return;
    }

    // The train: the board offer is answered with the panels; declined, walk to a car and pick it
    // to climb aboard.
    bot_.Goal("board the train");
    // With no car in the scene the goal is still set, so a stall line would name it.
    if (auto* car = w.Nearest<ToaTau>(at, [](auto&) { return true; })) bot_.Use(car->Object());
}
