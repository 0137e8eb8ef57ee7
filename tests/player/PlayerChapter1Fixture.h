#pragma once
// The player's chapter-1 tests' fixture: the player scene with the chapter-1 pieces built
// (testkit::CoreBuilder, testkit::PlayerBuilder, testkit::Chapter1Builder).
#include <gtest/gtest.h>

#include "tests/testkit/Chapter1Builder.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"

namespace playertest {

using eng::vec2;
using eng::vec3;

class PlayerChapter1Fixture : public ::testing::Test,
                              public testkit::CoreBuilder,
                              public testkit::PlayerBuilder,
                              public testkit::Chapter1Builder {
  protected:
    PlayerChapter1Fixture()
        : PlayerBuilder(static_cast<CoreBuilder&>(*this)), Chapter1Builder(*this, *this) {}
    void SetUp() override {
        CoreBuilder::Build();
        PlayerBuilder::Build();
        Chapter1Builder::Build();
    }
    void TearDown() override {
        PlayerBuilder::Clear();
        CoreBuilder::Clear();
    }
};

} // namespace playertest
