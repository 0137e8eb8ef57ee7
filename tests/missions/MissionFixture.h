/*
 * Stacks four builders into one gtest fixture, building them in dependency order before a test and
 * clearing the player and the core after it.
 */
#pragma once
// The disk and box missions' fixture: the player's chapter-1 scene with the missions' room built
// (testkit::CoreBuilder, PlayerBuilder, Chapter1Builder, MissionRoomBuilder).
#include <gtest/gtest.h>

#include "tests/testkit/Chapter1Builder.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/MissionRoomBuilder.h"
#include "tests/testkit/PlayerBuilder.h"

namespace missiontest {

using eng::vec3;
using testkit::MissionController;

class MissionFixture : public ::testing::Test,
                       public testkit::CoreBuilder,
                       public testkit::PlayerBuilder,
                       public testkit::Chapter1Builder,
                       public testkit::MissionRoomBuilder {
  protected:
    // The cast picks the CoreBuilder base; a bare *this would match PlayerBuilder's copy
    // constructor just as well.
    MissionFixture()
        : PlayerBuilder(static_cast<CoreBuilder&>(*this)), Chapter1Builder(*this, *this),
          MissionRoomBuilder(*this, *this, *this) {}
    void SetUp() override {
        CoreBuilder::Build();
        PlayerBuilder::Build();
        Chapter1Builder::Build();
        MissionRoomBuilder::Build();
    }
    // Reverse of the build order, so the player is cleared while the core it was built on still
    // stands.
    void TearDown() override {
        PlayerBuilder::Clear();
        CoreBuilder::Clear();
    }
};

} // namespace missiontest
