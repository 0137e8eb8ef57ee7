// Every class with a shared instance (`ins`): set when created, a second copy handled by the class's
// rule, cleared when the instance is destroyed, and never left pointing at a destroyed copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/GameManagerGame1.h"
#include "core/HintManager.h"
#include "core/InfoPlayer.h"
#include "core/LoadingGame.h"
#include "core/MenuManager.h"
#include "menus/SettingControler.h"
#include "menus/TutorialAction.h"
#include "monetisation/ManagerAds.h"
#include "player/CameraShake.h"
#include "player/PlayerManager.h"
#include "tests/core/CoreFixture.h"

namespace coretest {
namespace {

// Kept boot objects keep the first copy (a later boot scene's copy is ignored); a scene's managers
// answer for the newest copy.
enum class Second { Ignored, Replaces };

struct SharedInstance {
    const char* name;
    Second second;
    std::function<eng::Component*()> ins;
    std::function<eng::Component&(const std::string&)> make;
};

class SharedInstanceTest : public CoreFixture {
  protected:
    template <class T> SharedInstance Of(const char* name, Second second) {
        return {name, second, [] { return static_cast<eng::Component*>(T::ins); },
                [this](const std::string& object) -> eng::Component& { return Make<T>(object); }};
    }
};

TEST_F(SharedInstanceTest, SetWhenCreatedSecondCopyByRuleClearedWhenDestroyed) {
    const SharedInstance classes[] = {
        Of<InfoPlayer>("InfoPlayer", Second::Ignored),
        Of<LoadingGame>("LoadingGame", Second::Ignored),
        Of<ManagerAds>("ManagerAds", Second::Ignored),
        Of<GameManager>("GameManager", Second::Replaces),
        Of<GameManagerGame1>("GameManagerGame1", Second::Replaces),
        Of<MenuManager>("MenuManager", Second::Replaces),
        Of<HintManager>("HintManager", Second::Replaces),
        Of<AudioManager>("AudioManager", Second::Replaces),
        Of<SettingControler>("SettingControler", Second::Replaces),
        Of<TutorialAction>("TutorialAction", Second::Replaces),
        Of<PlayerManager>("PlayerManager", Second::Replaces),
        Of<CameraShake>("CameraShake", Second::Replaces),
    };
    for (const SharedInstance& c : classes) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.ins(), nullptr) << "nothing left over from an earlier case";
        eng::Component& first = c.make(std::string(c.name) + "1");
        Frames(1); // some set it at their first activation
        EXPECT_EQ(c.ins(), &first) << "set when created";

        eng::Component& second = c.make(std::string(c.name) + "2");
        Frames(1);
        eng::Component& kept = c.second == Second::Ignored ? first : second;
        eng::Component& other = c.second == Second::Ignored ? second : first;
        EXPECT_EQ(c.ins(), &kept) << "a second copy";

        world->Destroy(other.Object());
        Frames(1);
        EXPECT_EQ(c.ins(), &kept) << "destroying the copy that is not the instance leaves it";
        world->Destroy(kept.Object());
        Frames(1);
        EXPECT_EQ(c.ins(), nullptr) << "cleared when the instance is destroyed";
    }
}

} // namespace
} // namespace coretest
