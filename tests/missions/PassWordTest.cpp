// The keypad: entries judged at five characters, a wrong one cleared, the right one solving it for
// good (and opening its door), keys of several characters, and the instruction paper's copies.
#include "core/DestroyUI.h"
#include "missions/ItemMissionPassWord.h"
#include "missions/MissionPassWord.h"
#include "tests/missions/Chapter2Fixture.h"

namespace ch2test {
namespace {

class PassWordTest : public Chapter2Fixture {
  protected:
    void SetUp() override {
        Chapter2Fixture::SetUp();
        door = &Door("KeypadDoor", vec3(4, 1.5f, 10));
        keypad = &Make<MissionPassWord>("Keypad", [&](MissionPassWord& m) {
            m.passwordMission = "40718";
            m.doorPassWord = door;
            m.txtPassWord = &Object("KeypadScreen").AddComponent<eng::Text3D>();
        });
    }
    void Type(const std::vector<std::string>& keys) {
        for (auto& k : keys)
            keypad->EventCheckMission(k);
    }
    DoorManager* door = nullptr;
    MissionPassWord* keypad = nullptr;
};

struct EntryCase {
    const char* name;
    std::vector<std::string> keys;
    std::string entry; // what stands typed afterwards
    bool solved;
};

class KeypadEntryTest : public PassWordTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(KeypadEntryTest, TypesAndJudges) {
    const auto& c = GetParam();
    Type(c.keys);
    EXPECT_EQ(keypad->password, c.entry);
    EXPECT_EQ(keypad->IsSolved(), c.solved);
    EXPECT_EQ(door->isOpen, c.solved);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "DONE"), c.solved ? 1 : 0);
    // The keypad's screen shows the entry, or that it is solved.
    EXPECT_EQ(keypad->txtPassWord->text, c.solved ? std::string("OK") : c.entry);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, KeypadEntryTest,
    ::testing::Values(
        EntryCase{"FourTyped", {"4", "0", "7", "1"}, "4071", false},
        EntryCase{"RightCode", {"4", "0", "7", "1", "8"}, "40718", true},
        EntryCase{"WrongFiveClears", {"1", "2", "3", "4", "5"}, "", false},
        EntryCase{"WrongFiveThenNewTry", {"1", "2", "3", "4", "5", "4", "0"}, "40", false},
        EntryCase{"WrongThenRight", {"9", "9", "9", "9", "9", "4", "0", "7", "1", "8"}, "40718", true},
        EntryCase{"KeysAfterTheRightCodeDoNothing", {"4", "0", "7", "1", "8", "3", "3"}, "40718", true},
        // A two-character key crossing five clears instead of leaving the keypad dead.
        EntryCase{"TwoCharacterKeyCrossingFive", {"40", "71", "89"}, "", false},
        EntryCase{"TwoCharacterKeysAfterAClear", {"40", "71", "89", "40", "71", "8"}, "40718", true},
        EntryCase{"ManyCharacterKeyWithTheCode", {"40718"}, "40718", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PassWordTest, KeysAndPaperAreUsedThroughThePick) {
    auto makeItem = [&](const std::string& name, const std::string& key, bool paper) -> ItemMissionPassWord& {
        auto& o = Box(name, vec3(0, 1, 5), vec3(0.2f), PlayerManager::kActionLayer);
        o.SetActive(false);
        auto& it = o.AddComponent<ItemMissionPassWord>();
        it.key = key;
        it.isItemPick = paper;
        it.missionPassWord = keypad;
        o.SetActive(true);
        return it;
    };
    auto& four = makeItem("Key4", "4", false);
    four.ActionPick.Invoke();
    EXPECT_EQ(keypad->password, "4");
    // A key switched off no longer types.
    four.Object().SetActive(false);
    four.ActionPick.Invoke();
    EXPECT_EQ(keypad->password, "4");

    std::string error;
    // The copy reads the button template it uses from the shipped content, as the game does.
    auto& assets = eng::AssetCache::Main();
    const std::string root = assets.Root();
    assets.SetRoot(std::string(FACILITY_SOURCE_DIR) + "/content");
    keypad->instructionPaper = eng::Template::Load(assets, "templates/game2/instruction_paper.json", error);
    ASSERT_TRUE(keypad->instructionPaper) << error;
    auto& paper = makeItem("Paper", "", true);
    const int before = menu->GetTransform().ChildCount();
    paper.ActionPick.Invoke();
    paper.ActionPick.Invoke();
    assets.SetRoot(root);
    ASSERT_EQ(menu->GetTransform().ChildCount(), before + 2);
    EXPECT_EQ(menu->GetTransform().Child(before)->Object().Name(), "InstructionPaper");
    EXPECT_EQ(keypad->password, "4");
    // The copy's close button removes that copy only.
    menu->GetTransform().Child(before)->Object().GetComponent<DestroyUI>()->EventDestroy();
    world->Tick();
    EXPECT_EQ(menu->GetTransform().ChildCount(), before + 1);
}

TEST_F(PassWordTest, ACodeOfTheWrongLengthIsReported) {
    Make<MissionPassWord>("BadKeypad", [](MissionPassWord& m) { m.passwordMission = "123"; });
    world->Tick();
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "has 3 characters"));
}

} // namespace
} // namespace ch2test
