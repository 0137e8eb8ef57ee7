#pragma once
// The colour mission's fixture: the chapter-2 scene with the lab's colour room built
// (testkit::CoreBuilder, PlayerBuilder, Chapter2Builder, ColorRoomBuilder). A test picks the
// monsters' colours by overriding MonsterColours.
#include <gtest/gtest.h>

#include <vector>

#include "tests/testkit/Chapter2Builder.h"
#include "tests/testkit/ColorRoomBuilder.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"

namespace colortest {

using eng::vec3;
using testkit::ColorController;
using testkit::MonsterRig;

class ColorFixture : public ::testing::Test,
                     public testkit::CoreBuilder,
                     public testkit::PlayerBuilder,
                     public testkit::Chapter2Builder,
                     public testkit::ColorRoomBuilder {
  protected:
    ColorFixture()
        : PlayerBuilder(static_cast<CoreBuilder&>(*this)), Chapter2Builder(*this, *this),
          ColorRoomBuilder(*this, *this, *this) {}
    void SetUp() override {
        CoreBuilder::Build();
        PlayerBuilder::Build();
        Chapter2Builder::Build();
        ColorRoomBuilder::Build(MonsterColours());
    }
    void TearDown() override {
        PlayerBuilder::Clear();
        CoreBuilder::Clear();
    }

    virtual std::vector<int> MonsterColours() const { return {4, 0}; }
};

} // namespace colortest
