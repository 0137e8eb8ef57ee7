#pragma once
// The whole game in-process on the shipped content, from a fresh data folder, booted to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameHost.h"
#include "core/LoadGameManager.h"
#include "core/MenuManager.h"
#include "platform/runtime/Log.h"
#include "tests/platform/runtime/ScratchFolder.h"

namespace gamerun {

class GameHostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Log::SetEcho(false);
        HostOptions options;
        options.dataDir = data.string();
        options.contentDir = std::string(FACILITY_SOURCE_DIR) + "/content";
        host = std::make_unique<GameHost>(options);
        ASSERT_TRUE(host->Boot());
        Run(6.7f);
        ASSERT_NE(host->World().FindObjectOfType<LoadGameManager>(), nullptr);
    }
    void TearDown() override { host.reset(); }
    void Run(float seconds) { host->World().RunFor(seconds); }

    // The menu's new game, run until chapter 1 plays, past its opening (about 3.7 s without the HUD).
    void StartNewGame() {
        host->World().FindObjectOfType<LoadGameManager>()->EventNewGame();
        Run(10.9f);
        ASSERT_NE(MenuManager::ins, nullptr);
    }

    testkit::ScratchFolder scratch{"facility-host-"};
    const std::filesystem::path data = scratch.path;
    std::unique_ptr<GameHost> host;
};

} // namespace gamerun
