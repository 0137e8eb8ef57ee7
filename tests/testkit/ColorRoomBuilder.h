/*
 * Builds the potion-mixing mission in a scene that the other builders have already set up, then
 * plays it for a test. Build drops the fields of an earlier run, creates the mission, its controls
 * and its monsters inactive, links them, activates them together and runs past the chapter start.
 * The pointers it keeps lead into the current world and are of no use once that world is gone.
 * Press, Mix, TakePotion, SetLight and Solve then act on the same components in the order a player
 * would, letting game time pass where the mission needs it.
 */
#pragma once
// In a Chapter2Builder's scene, the colour mission at index 1: a machine with three colour buttons per
// column, the reset button and the bottle; two sleeping monsters 2 m either side of x = 0 at z 6
// (colours 4 and 0 by default), each with its light switch, countdown label, stuck syringe, and a
// monster body 1 m above the floor; the closing scene's camera, key card, corridor lights and the
// doctor of the syringe mission. Every trigger of the monsters leads to a state of its own name.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "creatures/YeuTinhXanh.h"
#include "menus/AutoTiemMonster.h"
#include "missions/ColorSymbol.h"
#include "missions/ItemLightMissonColor.h"
#include "missions/ItemMissionColor.h"
#include "missions/MissionColor.h"
#include "tests/testkit/Chapter2Builder.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"

namespace testkit {

// Parsed once, on the first call, and then shared by the buttons, the bottle and the monsters. The
// two triggers move an animator to another state; the three bools have no transition and are only
// stored, so a test reads them back with GetBool.
inline eng::AnimatorControllerPtr ColorController() {
    static eng::AnimatorControllerPtr controller = [] {
        std::string error;
        auto c = eng::AnimatorController::Parse(eng::Json::parse(R"({
            "parameters": {"Nam": "trigger", "NgoiDay": "trigger", "Select": "bool", "Run": "bool",
                           "Attack": "bool"},
            "states": [{"name": "Start"}, {"name": "Nam"}, {"name": "NgoiDay"}],
            "transitions": [
                {"from": "any", "to": "Nam", "trigger": "Nam"},
                {"from": "any", "to": "NgoiDay", "trigger": "NgoiDay"}
            ]})"),
                                                "colour test controller", error);
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The check
        // runs only when the static is first set, so a parse error is reported in the first test
        // that asks for the controller.
        EXPECT_TRUE(c) << error;
        return c;
    }();
    return controller;
}

// A monster of the lab and what belongs to it.
struct MonsterRig {
    ItemMissionColor* item = nullptr;
    ItemLightMissonColor* lightSwitch = nullptr;
    eng::Animator* animator = nullptr;
    eng::Text3D* txtTime = nullptr;
    eng::MeshRenderer* light = nullptr;
    eng::MeshRenderer* syringe = nullptr;
    YeuTinhXanh* body = nullptr;
    eng::Animator* bodyAnimator = nullptr;
    eng::SceneObject* cameraAttack = nullptr;
};

struct ColorRoomBuilder {
    // Colours per column, so a button's colour index runs from 0 to 2.
    static constexpr int kColumnColours = 3;
    // Seconds given to the mission as its timeSelectLight. Solve waits on the same constant, so
    // changing it here keeps both in step.
    static constexpr float kTimeSelectLight = 5;

    ColorRoomBuilder(CoreBuilder& core, PlayerBuilder& player, Chapter2Builder& chapter2)
        : core_(&core), player_(&player), chapter2_(&chapter2) {}

    // The mission with a monster of each of `colours`, at the chapter's mission index 1, past the
    // chapter start. A second Build starts from a fresh builder's fields.
    void Build(const std::vector<int>& colours) {
        *this = ColorRoomBuilder(*core_, *player_, *chapter2_);
        // The player builder must have made its audio object before Build is called.
        player_->audio->allSounds.push_back({TypeSound::DoorReady, player_->Clip("DoorReady")});
        txtColor = &core_->Object("TxtMissionColorThuoc", chapter2_->uiColor).AddComponent<eng::Text>();
        txtColor->SetText("Potions");
        chapter2_->game2->txtMissionColorThuoc = txtColor;
        BuildColorMission(colours);
        // Appending gives index 1 only if the list already holds exactly one mission. It has to
        // follow BuildColorMission, which sets `color`.
        chapter2_->game2->missionManagers.push_back(color);
        // The extra 0.1 s carries the run past the frame on which the delay ends.
        core_->RunFor(GameManager::kStartDelay + 0.1f);
    }

    // Each call makes a new material, so two potions never share one even if their colours were
    // equal.
    static eng::MaterialPtr Colour(float r, float g, float b) {
        auto m = std::make_shared<eng::Material>();
        m->color = eng::vec4(r, g, b, 1);
        return m;
    }

    eng::Animator& ColorAnimated(eng::SceneObject& o) {
        auto& a = o.AddComponent<eng::Animator>();
        a.controller = ColorController();
        return a;
    }

    // Makes an object the player can use, still inactive so that `kind` can set its role before
    // any hook runs. The caller activates it later. `color` must be set first, since the item
    // takes its mission from it.
    ItemMissionColor& Usable(const std::string& name, const vec3& at,
                             std::function<void(ItemMissionColor&)> kind,
                             eng::SceneObject* parent = nullptr) {
        auto& o = core_->Object(name, parent, false);
        o.GetTransform().SetPosition(at);
        o.SetLayer(PlayerManager::kActionLayer);
        o.AddComponent<eng::BoxCollider>().size = vec3(0.3f);
        auto& it = o.AddComponent<ItemMissionColor>();
        it.missionColor = color;
        kind(it);
        return it;
    }

    void BuildColorMission(const std::vector<int>& colours) {
        // The index is the potion number: 0 to 2 are the plain colours, 3 to 5 the mixtures.
        // PartsOf must follow the same order; for example "AC" is potion 4, made from colours 0
        // and 2.
        const char* symbols[] = {"A", "B", "C", "AB", "AC", "BC"};
        for (int i = 0; i < 6; ++i) {
            // Red rises by 0.1 per potion, so potion 4 has red 0.4 and can be told from its
            // neighbours.
            potions.push_back(Colour(0.1f * i, 0.2f, 0.3f));
            DataColor data;
            data.sprColors = eng::TexturePath("potion" + std::to_string(i));
            data.materialColor = potions.back();
            data.symbol = symbols[i];
            colours_.push_back(data);
        }
        // Kept inactive until everything it refers to exists; it is activated near the end of this
        // method.
        auto& m = core_->Object("MissionColor", nullptr, false);
        m.GetTransform().SetPosition(vec3(0, 1, 3));
        auto& volume = m.AddComponent<eng::BoxCollider>();
        volume.size = vec3(3, 3, 1);
        volume.isTrigger = true;
        color = &m.AddComponent<MissionColor>();
        color->dataColors = colours_;
        color->timeSelectLight = kTimeSelectLight;
        // One finish per monster built, so the count follows the list given to Build.
        color->allFinishMission = static_cast<int>(colours.size());
        color->posRevive = &core_->Object("ReviveColor");
        color->camTut = &core_->Object("CamTut", nullptr, false);
        color->cameraFinishMission = &core_->Object("CameraFinishMission", nullptr, false);
        color->doctorMission = chapter2_->doctor;
        color->jesterStartMission3 = &core_->Object("JesterStart", nullptr, false);
        for (int i = 0; i < 2; ++i)
            color->lightHanhLang.emplace_back(
                &core_->Object("CorridorLight" + std::to_string(i), nullptr, false));
        color->lightHanhLangNhay = &core_->Object("CorridorFlicker");
        color->chuotTuiHanhLang1 = &core_->Object("CorridorKangaroo");

        auto& machine = core_->Object("Machine");
        display = &core_->Object("Display", &machine).AddComponent<eng::SpriteRenderer>();
        display->enabled = false;
        color->spriteColor = display;
        bottleMesh = &core_->Object("BottleMesh", &machine).AddComponent<eng::MeshRenderer>();
        bottleMesh->enabled = false;
        tubeMesh = &core_->Object("TubeMesh", &machine).AddComponent<eng::MeshRenderer>();
        tubeMesh->enabled = false;
        color->meshBinhThuoc = bottleMesh;
        color->meshVoiThuoc = tubeMesh;
        auto& bottleSymbolObject = core_->Object("BottleSymbol", &machine);
        bottleSymbolText = &bottleSymbolObject.AddComponent<eng::Text3D>();
        bottleSymbol = &bottleSymbolObject.AddComponent<ColorSymbol>();
        bottleSymbol->missionColor = color;
        bottleSymbol->txtSymbol = bottleSymbolText;
        color->symbolBinhThuoc = bottleSymbol;
        // Hangs under the camera when the player has one, otherwise at the root. The parent is
        // inactive, so the syringe below it stays hidden although its own object is active.
        handSyringeParent =
            &core_->Object("HandSyringe", player_->camera ? &player_->camera->Object() : nullptr, false);
        handSyringe = &core_->Object("Syringe", handSyringeParent).AddComponent<eng::MeshRenderer>();
        color->kimTiemColor = handSyringe;

        // Columns count from 1 in idColumn and from 0 in the arrays, hence the `column - 1` below.
        for (int column = 1; column <= 2; ++column) {
            for (int c = 0; c < kColumnColours; ++c) {
                // Colour c sits at x = c - 1, that is -1, 0 or 1. The column plays no part in the
                // position, so the two buttons of one colour share a spot.
                auto& b = Usable("Button" + std::to_string(column) + std::to_string(c), vec3(-1 + c, 1, 2),
                                 [&](ItemMissionColor& it) {
                                     it.isButton = true;
                                     it.idColumn = column;
                                     it.idColor = c;
                                 });
                // Pushed in colour order, so index c means the same button here, in `buttons` and
                // in the mission's own animator list.
                buttonAnimators[column - 1].push_back(&ColorAnimated(b.Object()));
                (column == 1 ? color->aniButtonSelect1 : color->aniButtonSelect2)
                    .push_back(eng::AnimatorRef(buttonAnimators[column - 1].back()));
                buttons[column - 1].push_back(&b);
            }
        }
        reset = &Usable("Reset", vec3(1.5f, 1, 2), [](ItemMissionColor& it) { it.isButtonReset = true; });
        bottle = &Usable("Bottle", vec3(0, 1, 2), [](ItemMissionColor& it) { it.isBinhThuoc = true; });
        bottleAnimator = &ColorAnimated(bottle->Object());
        color->aniBinhThuoc = eng::AnimatorRef(bottleAnimator);
        // Not among the objects activated below, so this method leaves the key card inactive.
        keyCardItem = &Usable("KeyCard", vec3(0, 1, 4), [](ItemMissionColor& it) { it.isKeyCard = true; });
        color->keyCard = &keyCardItem->Object();

        for (size_t i = 0; i < colours.size(); ++i)
            AddMonster(static_cast<int>(i), colours[i]);

        // Activation comes last, when the references are complete, and the mission goes before the
        // items that point to it.
        m.SetActive(true);
        for (auto& row : buttons)
            for (auto* b : row)
                b->Object().SetActive(true);
        reset->Object().SetActive(true);
        bottle->Object().SetActive(true);
        for (auto& rig : monsters) {
            rig.item->Object().SetActive(true);
            rig.lightSwitch->Object().SetActive(true);
            rig.body->Object().SetActive(true);
        }
    }

    void AddMonster(int i, int colour) {
        MonsterRig rig;
        std::string n = std::to_string(i);
        // Monster 0 stands at x = -2 and monster 1 at x = 2; a third would land at x = 6.
        vec3 at(-2.0f + 4.0f * i, 0, 6);
        rig.item = &Usable("Monster" + n, at + vec3(0, 1, 0), [&](ItemMissionColor& it) {
            it.isMonster = true;
            it.idColorMonster = colour;
        });
        auto& o = rig.item->Object();
        rig.animator = &ColorAnimated(o);
        rig.item->aniMonster = eng::AnimatorRef(rig.animator);
        rig.txtTime = &core_->Object("Time" + n, &o).AddComponent<eng::Text3D>();
        rig.item->txtTime = rig.txtTime;
        rig.light = &core_->Object("Light" + n, &o).AddComponent<eng::MeshRenderer>();
        rig.item->meshLight = rig.light;
        // The light's materials are the potions in the same order, so a light index equals a
        // potion number. SetLight and Solve rely on this.
        rig.item->materialLightMonster = potions;
        auto& stuck = core_->Object("Stuck" + n, &o, false);
        rig.syringe = &core_->Object("Syringe" + n, &stuck).AddComponent<eng::MeshRenderer>();
        rig.item->kimTiem = rig.syringe;

        auto& b = core_->Object("Body" + n, nullptr, false);
        b.GetTransform().SetPosition(at + vec3(0, 1, 0));
        rig.bodyAnimator = &ColorAnimated(b);
        // Holds the body's animation still from the start.
        rig.bodyAnimator->speed = 0;
        rig.cameraAttack = &core_->Object("AttackCamera" + n, nullptr, false);
        rig.body = &b.AddComponent<YeuTinhXanh>();
        rig.body->ani = eng::AnimatorRef(rig.bodyAnimator);
        rig.body->offsetPlayer = 1.5f;
        rig.body->speedMove = 3;
        rig.body->speedRotate = 6;
        rig.body->posPlayerLook = &core_->Object("Look" + n, &b);
        rig.body->cameraAttack = rig.cameraAttack;
        rig.body->audioYeuTinh = &b.AddComponent<eng::AudioSource>();
        rig.body->clipAttack = player_->Clip("monster cry");
        rig.item->yeuTinhXanh = rig.body;

        auto& s = core_->Object("Switch" + n, nullptr, false);
        s.SetLayer(PlayerManager::kActionLayer);
        s.AddComponent<eng::BoxCollider>().size = vec3(0.2f);
        rig.lightSwitch = &s.AddComponent<ItemLightMissonColor>();
        rig.lightSwitch->itemMissionColor = rig.item;

        // The mission's two lists and `monsters` grow together, so index i names the same monster
        // in each. Calls must therefore come in the order 0, 1 and so on.
        color->aniMonster.push_back(eng::AnimatorRef(rig.animator));
        color->itemMissionColorIsMonster.emplace_back(rig.item);
        monsters.push_back(rig);
    }

    // Presses column `column`'s button for colour `c`.
    void Press(int column, int c) { Chapter2Builder::Use(*buttons[column - 1][c]); }
    // Mixes (c1, c2) and waits for the potion.
    void Mix(int c1, int c2) {
        Press(1, c1);
        Press(2, c2);
        // The extra 0.05 s lets the frames step past the end of the mixing time.
        core_->RunFor(MissionColor::kMixSeconds + 0.05f);
    }
    // Mixes (c1, c2) and takes the potion from the bottle, closing the offer it opens.
    void TakePotion(int c1, int c2) {
        Mix(c1, c2);
        Chapter2Builder::Use(*bottle);
        // An open popup can hold the game clock, and the timed waits that follow need it running.
        chapter2_->ClosePopups();
    }
    // Sets monster i's light to colour `c` by its switch.
    void SetLight(int i, int c) {
        auto& m = *monsters[i].item;
        // Bounds the presses by the number of materials, six here. A light already at `c` gets no
        // press, and a colour that is never reached ends the loop without a failure, so the caller
        // has to check indexLight itself.
        int n = static_cast<int>(m.materialLightMonster.size());
        for (int k = 0; k < n && m.indexLight != c; ++k)
            Chapter2Builder::Use(*monsters[i].lightSwitch);
    }
    // The right potion for monster i, its light set, and the countdown run out.
    void Solve(int i) {
        // For a monster of colour 4, PartsOf gives {0, 2}: button 0 of column 1 and button 2 of
        // column 2 are pressed, the potion is taken and used on the monster, and its light is then
        // switched to index 4.
        int want = monsters[i].item->idColorMonster;
        auto [c1, c2] = PartsOf(want);
        TakePotion(c1, c2);
        Chapter2Builder::Use(*monsters[i].item);
        SetLight(i, want);
        core_->RunFor(kTimeSelectLight + 0.05f);
    }
    // The two buttons that give a potion. A plain colour is the same button in both columns, so 1
    // gives {1, 1}. The argument must be 0 to 5; any other value comes back as a pair that matches
    // no button.
    static std::pair<int, int> PartsOf(int potion) {
        switch (potion) {
        case 3:
            return {0, 1};
        case 4:
            return {0, 2};
        case 5:
            return {1, 2};
        default:
            return {potion, potion};
        }
    }
    // Runs until `done` holds; false after `seconds` of player_->game time.
    bool Await(const std::function<bool()>& done, float seconds) {
        // `done` is asked before each tick, so a condition that already holds costs no frame.
        for (int i = 0; i < player_->FramesFor(seconds) && !done(); ++i)
            core_->world->Tick();
        // Asked once more, so that a change made by the last tick still counts. `done` should have
        // no side effects, as it may be called twice with no tick between.
        return done();
    }
    bool LoseShown() const { return player_->panelLose->ActiveSelf(); }
    // `column` is 1 or 2, as in Press. This reads the animator's parameter, not its state.
    bool Selected(int column, int c) const { return buttonAnimators[column - 1][c]->GetBool("Select"); }

    // Pointers rather than references, because Build assigns a fresh builder over this one and
    // reference members would forbid that. The three builders must outlive this object.
    CoreBuilder* core_;
    PlayerBuilder* player_;
    Chapter2Builder* chapter2_;
    MissionColor* color = nullptr;
    std::vector<DataColor> colours_;
    std::vector<eng::MaterialPtr> potions;
    eng::Text* txtColor = nullptr;
    eng::SpriteRenderer* display = nullptr;
    eng::MeshRenderer* bottleMesh = nullptr;
    eng::MeshRenderer* tubeMesh = nullptr;
    eng::Text3D* bottleSymbolText = nullptr;
    ColorSymbol* bottleSymbol = nullptr;
    eng::SceneObject* handSyringeParent = nullptr;
    eng::MeshRenderer* handSyringe = nullptr;
    // Indexed by column - 1, then by colour.
    std::vector<ItemMissionColor*> buttons[2];
    std::vector<eng::Animator*> buttonAnimators[2];
    ItemMissionColor* reset = nullptr;
    ItemMissionColor* bottle = nullptr;
    eng::Animator* bottleAnimator = nullptr;
    ItemMissionColor* keyCardItem = nullptr;
    std::vector<MonsterRig> monsters;
};

} // namespace testkit
