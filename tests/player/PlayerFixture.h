#pragma once
// The player, missions and menus tests' fixture: the core's world with the player's part of a
// chapter scene built on demand (testkit::CoreBuilder, testkit::PlayerBuilder).
#include <gtest/gtest.h>

#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"

namespace playertest {

using eng::vec2;
using eng::vec3;

inline eng::AnimatorControllerPtr RecordingController() {
    return testkit::PlayerController();
}

class PlayerFixture : public ::testing::Test, public testkit::CoreBuilder, public testkit::PlayerBuilder {
  protected:
    PlayerFixture() : PlayerBuilder(static_cast<CoreBuilder&>(*this)) {}
    void SetUp() override {
        CoreBuilder::Build();
        PlayerBuilder::Build();
    }
    void TearDown() override {
        PlayerBuilder::Clear();
        CoreBuilder::Clear();
    }
};

} // namespace playertest
