// The lab as the level places it: every usable object wired to the colour mission, the mission
// played through by the look ray and the pick button (mixing each monster's potion, injecting it,
// setting its light), the closing scene and the key card; then the two deaths of the lab: a wrong
// potion, and a light left wrong.
#include <functional>

#include "creatures/ClusteredLighting.h"
#include "creatures/TiviFlicker.h"
#include "creatures/YeuTinhXanh.h"
#include "missions/ItemLightMissonColor.h"
#include "missions/ItemMissionColor.h"
#include "missions/MissionColor.h"
#include "platform/content/Template.h"
#include "platform/physics/SphereCollider.h"
#include "tests/missions/Chapter2Fixture.h"

namespace ch2test {
namespace {

// Loads the real lab and the syringe in the hand from their content templates, adds the few links
// that the scene normally makes, and plays through the look ray and the pick button. The helpers
// build on each other: LookAt aims, Pick aims and presses, and MakePotion and InjectAndSetLight
// are made of picks. A potion has to be made before a monster can be injected, and the light set
// before its countdown ends.
class LabTemplateTest : public Chapter2Fixture {
  protected:
    // Away from the fixture's own rooms.
    const vec3 kAt{40, 0, -10};

    void SetUp() override {
        Chapter2Fixture::SetUp();
        // Both the saved and the current mission start at 1, so that finishing the lab can be seen
        // as a step to 2 and a death as no change.
        InfoPlayer::SaveIndexMissionPlayer(1);
        InfoPlayer::ins->indexMissionNow = 1;
        txtColor = &Object("TxtMissionColorThuoc", uiColor).AddComponent<eng::Text>();
        txtColor->SetText("Potions");
        game2->txtMissionColorThuoc = txtColor;
        uiColor->SetActive(true);
        auto& level = Object("Level");
        level.GetTransform().SetPosition(kAt);
        // Clears the log so that the error check below covers only the loading of the two
        // templates.
        eng::Log::ClearRecent();
        lab = eng::Instantiate("templates/game2/lab.json", level, assets);
        ASSERT_NE(lab, nullptr);
        hand = eng::Instantiate("templates/game2/lab_hand_syringe.json", camera->Object(), assets);
        ASSERT_NE(hand, nullptr);
        ExpectNoErrors();
        mission = lab->FindChild("MissionColor")->GetComponent<MissionColor>();
        ASSERT_NE(mission, nullptr);
        // What the scene sets.
        mission->doctorMission = doctor;
        // The syringe comes from a different template than the mission, so the lab file cannot
        // hold this link and the test makes it, as it does for the doctor.
        mission->kimTiemColor = hand->FindChild("Syringe")->GetComponent<eng::MeshRenderer>();
        game2->missionManagers.push_back(mission);
        world->Tick();
    }

    static void ExpectNoErrors() {
        for (auto& line : eng::Log::Recent())
            if (line.level == eng::LogLevel::Error) ADD_FAILURE() << "logged: " << line.text;
    }
    // Adds the offset only, which is enough because the lab is placed under an unrotated level at
    // kAt.
    vec3 Local(const vec3& p) const { return kAt + p; }

    // Stands the player at lab point `at` (floor) and looks at `target` through the look ray,
    // after looking away so the ray leaves the item looked at before.
    ItemMissionManager* LookAt(const vec3& at, eng::SceneObject& target) {
        player->PlaceBody(Local(at) + vec3(0, kStandY, 0));
        auto& view = camera->GetTransform();
        // Almost straight up, where there is nothing to use. The small z keeps the direction from
        // being parallel to the up axis, for which a look rotation is not defined.
        view.SetRotation(eng::LookRotation(vec3(0, 1, 0.001f)));
        world->Tick();
        world->Tick();
        // Aims at the centre of the box collider where there is one, since an object's origin may
        // lie at its edge or outside it. Returns null when the ray ends on no item.
        vec3 aim = target.GetTransform().Position();
        if (auto* b = target.GetComponent<eng::BoxCollider>())
            aim = target.GetTransform().TransformPoint(b->center);
        view.SetRotation(eng::LookRotation(glm::normalize(aim - view.Position())));
        world->Tick();
        world->Tick();
        return player->isRay ? player->itemMissionManager.Get() : nullptr;
    }
    // Looks at `target` from `at` and presses the pick button; fails when the ray finds another item.
    void Pick(const vec3& at, eng::SceneObject& target) {
        SCOPED_TRACE(target.Path());
        ItemMissionManager* found = LookAt(at, target);
        // A failed assertion here leaves only this helper; the calling test goes on. The trace
        // above adds the target's path to the message so the failed pick can be found.
        ASSERT_NE(found, nullptr) << "the look ray finds no item";
        ASSERT_EQ(&found->Object(), &target) << "the look ray finds " << found->Object().Path();
        player->PickItem();
    }
    eng::SceneObject& At(const std::string& path) {
        eng::SceneObject* o = lab->FindChild(path);
        if (!o) ADD_FAILURE() << "no " << path << " in the lab";
        // Falls back to the lab itself so that callers can use the reference without a check; the
        // failure has been recorded by then.
        return o ? *o : *lab;
    }
    // Where the player stands for the machine, and beside monster i's bed.
    static vec3 AtMachine() { return {-4, 0, 6.4}; }
    // The item's parent is the bed, and its local z is used as lab z. A bed at z 5 puts the player
    // at x 3, z 4.8. Needs the mission to be loaded.
    vec3 AtMonster(int i) {
        float z = mission->itemMissionColorIsMonster[i]->Object().Parent()->GetTransform().LocalPosition().z;
        return {3.0f, 0, z - 0.2f};
    }
    // Potions 0 to 2 are pure and need the same button in both columns; 3 to 5 mix two different
    // ones. Potion 4 gives 0 and 2, so MakePotion presses Button0 in the first column and Button2
    // in the second.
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
    // Mixes `potion` at the machine and takes it from the bottle (closing the offer).
    void MakePotion(int potion) {
        auto [c1, c2] = PartsOf(potion);
        Pick(AtMachine(), At("PotionMachine/Column1/Button" + std::to_string(c1)));
        Pick(AtMachine(), At("PotionMachine/Column2/Button" + std::to_string(c2)));
        // The bottle can be taken only once the mixing time has run out. Taking it opens an offer,
        // which is closed before the test goes on.
        RunFor(MissionColor::kMixSeconds + 0.1f);
        ASSERT_TRUE(mission->IsPotionReady());
        Pick(AtMachine(), At("PotionMachine/Bottle"));
        EXPECT_TRUE(PopupOpen(MissionColor::kPopupAutoTiem));
        ClosePopups();
        ASSERT_TRUE(mission->isCanTiem);
    }
    // Injects monster i with the held potion and sets its light to `light` by its switch.
    void InjectAndSetLight(int i, int light) {
        ItemMissionColor& m = *mission->itemMissionColorIsMonster[i];
        Pick(AtMonster(i), m.Object());
        ASSERT_TRUE(m.isDaTiem);
        eng::SceneObject& lightSwitch = *m.Object().Parent()->FindChild("Switch");
        // Each press moves the light on, so six presses are enough to come round to any of the six
        // colours; the limit ends the loop if the switch does not respond. The check after it
        // reports a light that was never reached.
        for (int k = 0; k < 6 && m.indexLight != light; ++k)
            Pick(AtMonster(i), lightSwitch);
        EXPECT_EQ(m.indexLight, light);
    }
    // Ticks until the condition holds or the time is up, and asks once more at the end, so a
    // condition met in the last frame still counts.
    bool Await(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < FramesFor(seconds) && !done(); ++i)
            world->Tick();
        return done();
    }

    eng::AssetCache assets{FACILITY_SOURCE_DIR "/content"};
    eng::SceneObject* lab = nullptr;
    eng::SceneObject* hand = nullptr;
    MissionColor* mission = nullptr;
    eng::Text* txtColor = nullptr;
};

// A check of the content, with no play: first each object in the lab tree, then the mission's
// lists and every monster.
TEST_F(LabTemplateTest, EveryUsableObjectIsWiredAndEveryMonsterCanBeSolved) {
    std::function<void(eng::SceneObject&)> walk = [&](eng::SceneObject& o) {
        auto items = o.GetComponents<ItemMissionManager>();
        // Looks from both sides, so an object on the action layer without an item fails, and so
        // does an item on another layer, which the look ray would not find.
        if (o.Layer() == PlayerManager::kActionLayer || !items.empty()) {
            SCOPED_TRACE(o.Path());
            EXPECT_EQ(o.Layer(), PlayerManager::kActionLayer);
            EXPECT_EQ(items.size(), 1u);
            auto colliders = o.GetComponents<eng::Collider>();
            ASSERT_FALSE(colliders.empty());
            for (auto* c : colliders)
                EXPECT_FALSE(c->isTrigger) << "the look ray passes through triggers";
        }
        for (int i = 0; i < o.ChildCount(); ++i)
            walk(*o.Child(i));
    };
    walk(*lab);
    // Six potions come from three buttons per column: three pure ones and three mixtures.
    ASSERT_EQ(mission->dataColors.size(), 6u);
    EXPECT_EQ(mission->aniButtonSelect1.size(), 3u);
    EXPECT_EQ(mission->aniButtonSelect2.size(), 3u);
    EXPECT_LT(mission->timeSelectLight, 10) << "two digits on the countdown";
    EXPECT_EQ(mission->allFinishMission, static_cast<int>(mission->itemMissionColorIsMonster.size()));
    EXPECT_EQ(mission->aniMonster.size(), mission->itemMissionColorIsMonster.size());
    ASSERT_TRUE(mission->posRevive);
    EXPECT_FALSE(mission->keyCard->ActiveSelf());
    EXPECT_FALSE(mission->camTut->ActiveSelf());
    EXPECT_FALSE(mission->cameraFinishMission->ActiveSelf());
    // These cameras have to outrank the player's, or switching them on would not change the view.
    for (auto* cam : {mission->camTut.Get(), mission->cameraFinishMission.Get()})
        EXPECT_GT(cam->GetComponent<eng::Camera>()->priority, camera->priority) << cam->Path();
    for (size_t i = 0; i < mission->itemMissionColorIsMonster.size(); ++i) {
        ItemMissionColor& m = *mission->itemMissionColorIsMonster[i];
        SCOPED_TRACE(m.Object().Path());
        // The monster's colour is used as an index into its light materials, so it must lie inside
        // the list.
        ASSERT_LT(m.idColorMonster, static_cast<int>(m.materialLightMonster.size()));
        ASSERT_TRUE(m.yeuTinhXanh);
        YeuTinhXanh& body = *m.yeuTinhXanh;
        ASSERT_TRUE(body.cameraAttack);
        EXPECT_FALSE(body.cameraAttack->ActiveSelf());
        EXPECT_GT(body.cameraAttack->GetComponent<eng::Camera>()->priority, camera->priority);
        // The player injects from outside the monster's volume.
        auto* volume = body.Object().GetComponent<eng::SphereCollider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger);
        float gap = eng::FlatDistance(body.GetTransform().Position(), Local(AtMonster(static_cast<int>(i))));
        // The standing point used by the tests must keep the player's whole body, plus half a
        // unit, outside the monster's trigger sphere.
        EXPECT_GT(gap, volume->radius + cc->radius + 0.5f);
        EXPECT_LT(volume->radius, player->rayLength);
        EXPECT_TRUE(m.kimTiem);
        EXPECT_FALSE(m.kimTiem->Object().Parent()->ActiveSelf());
    }
    EXPECT_NE(lab->FindChild("LightDensity")->GetComponent<ClusteredLighting>(), nullptr);
    EXPECT_FALSE(lab->FindChild("LightDensity")->GetComponent<ClusteredLighting>()->isShowOverlay);
    EXPECT_NE(lab->FindChild("TvWest")->GetComponent<TiviFlicker>(), nullptr);
}

// For each monster, makes the matching potion, injects it, sets the matching light and lets the
// countdown run out. The count has to rise by one each time with the game still running.
TEST_F(LabTemplateTest, TheMissionIsPlayedThroughByTheLookRayToTheKeyCard) {
    const int n = static_cast<int>(mission->itemMissionColorIsMonster.size());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("monster " + std::to_string(i));
        ItemMissionColor& m = *mission->itemMissionColorIsMonster[i];
        MakePotion(m.idColorMonster);
        InjectAndSetLight(i, m.idColorMonster);
        RunFor(mission->timeSelectLight + 0.1f);
        EXPECT_TRUE(m.isFinish);
        EXPECT_EQ(mission->countItemKimTiem, i + 1);
        EXPECT_EQ(txtColor->text, std::to_string(i + 1) + "/" + std::to_string(n));
        ASSERT_TRUE(game2->isGamePlay);
        EXPECT_FALSE(m.yeuTinhXanh->IsAttacking());
    }
    EXPECT_TRUE(mission->isFinishMission);
    // The ending is awaited in its order: the closing camera, then the key card, then the move to
    // the next mission. Each wait has its own limit, so a failure shows which step did not come.
    ASSERT_TRUE(Await([&] { return mission->cameraFinishMission->ActiveSelf(); }, 2));
    ASSERT_TRUE(Await([&] { return mission->keyCard->ActiveSelf(); }, 10));
    ASSERT_TRUE(Await([&] { return InfoPlayer::ins->indexMissionNow == 2; }, 3));
    EXPECT_EQ(Stored("indexMissionPlayer"), 2);
    EXPECT_EQ(Hint(), "Miss_6");
    EXPECT_FALSE(uiColor->ActiveSelf());
    EXPECT_TRUE(Controls());
    EXPECT_TRUE(At("ExitLights/Lamp0").ActiveSelf());
    EXPECT_FALSE(At("ExitLights/Flicker").ActiveSelf());
    Pick({2.6f, 0, 1.9f}, At("KeyCardTable/KeyCard"));
    EXPECT_TRUE(game2->isKeyCard);
    EXPECT_FALSE(mission->keyCard->ActiveSelf());
    ExpectNoErrors();
}

TEST_F(LabTemplateTest, AWrongPotionWakesTheMonsterAndTheLosePanelOpens) {
    ItemMissionColor& m = *mission->itemMissionColorIsMonster[0];
    // The next colour, wrapping from 5 to 0, so it is a valid potion but never the right one.
    int wrong = (m.idColorMonster + 1) % 6;
    MakePotion(wrong);
    Pick(AtMonster(0), m.Object());
    // Play stops with the injection itself. The attack follows after its own delay and the lose
    // panel after another, which is why time is run in two parts.
    EXPECT_FALSE(game2->isGamePlay);
    RunFor(MissionColor::kWrongAttackDelay + 0.1f);
    EXPECT_TRUE(m.yeuTinhXanh->IsAttacking());
    RunFor(MissionColor::kWrongLoseDelay);
    EXPECT_TRUE(panelLose->ActiveSelf());
    EXPECT_TRUE(Await([&] { return m.yeuTinhXanh->HasStruck(); }, 15)) << "the monster comes for the player";
    EXPECT_EQ(Stored("indexMissionPlayer"), 1);
    ExpectNoErrors();
}

// The potion is right and only the light is wrong, so nothing happens until the countdown ends.
// Then the monster attacks, and the lose panel opens only after it has struck.
TEST_F(LabTemplateTest, ALightLeftWrongSetsTheMonsterOnThePlayer) {
    ItemMissionColor& m = *mission->itemMissionColorIsMonster[0];
    MakePotion(m.idColorMonster);
    InjectAndSetLight(0, (m.idColorMonster + 1) % 6);
    RunFor(mission->timeSelectLight + 0.1f);
    EXPECT_TRUE(m.yeuTinhXanh->IsAttacking());
    EXPECT_FALSE(game2->isGamePlay);
    EXPECT_FALSE(panelGamePlay->ActiveSelf());
    ASSERT_TRUE(Await([&] { return m.yeuTinhXanh->HasStruck(); }, 15))
        << "the sinking monster reaches the player";
    EXPECT_TRUE(m.yeuTinhXanh->cameraAttack->ActiveSelf());
    EXPECT_TRUE(Await([&] { return panelLose->ActiveSelf(); }, YeuTinhXanh::kLoseDelay + 0.2f));
    // The injection alone does not count as progress; a monster is counted only when its light is
    // right as well.
    EXPECT_EQ(mission->countItemKimTiem, 0);
    ExpectNoErrors();
}

} // namespace
} // namespace ch2test
