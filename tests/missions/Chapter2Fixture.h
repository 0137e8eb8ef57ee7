#pragma once
// The chapter-2 tests' fixture: the player scene with the chapter-2 pieces and the syringe mission
// built (testkit::CoreBuilder, testkit::PlayerBuilder, testkit::Chapter2Builder).
#include <gtest/gtest.h>

#include "tests/testkit/Chapter2Builder.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/PlayerBuilder.h"

namespace ch2test {

using eng::vec3;
using testkit::Chapter2Controller;

class Chapter2Fixture : public ::testing::Test,
                        public testkit::CoreBuilder,
                        public testkit::PlayerBuilder,
                        public testkit::Chapter2Builder {
  protected:
    Chapter2Fixture() : PlayerBuilder(static_cast<CoreBuilder&>(*this)), Chapter2Builder(*this, *this) {}
    void SetUp() override {
        CoreBuilder::Build();
        PlayerBuilder::Build();
        Chapter2Builder::Build();
    }
    void TearDown() override {
        PlayerBuilder::Clear();
        CoreBuilder::Clear();
    }
};

} // namespace ch2test
