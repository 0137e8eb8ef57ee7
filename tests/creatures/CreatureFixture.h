/*
 * Joins the core, player and creature builders into one test fixture. Each builder adds to what
 * the one before it built, so they build in that order and clear in reverse.
 */
#pragma once
// The creatures' tests' fixture: a player scene with the creatures' floor, panel and shake
// (testkit::CoreBuilder, PlayerBuilder, CreatureBuilder).
#include <gtest/gtest.h>

#include "tests/testkit/ContactCases.h"
#include "tests/testkit/CoreBuilder.h"
#include "tests/testkit/CreatureBuilder.h"
#include "tests/testkit/PlayerBuilder.h"

namespace creaturetest {

using eng::vec3;
using testkit::ContactCase;
using testkit::PigLayout;
using testkit::PigRig;
using testkit::TrainController;
using testkit::TrainRig;
using testkit::TriggerController;

class CreatureFixture : public ::testing::Test,
                        public testkit::CoreBuilder,
                        public testkit::PlayerBuilder,
                        public testkit::CreatureBuilder {
  protected:
    // Bases are constructed in the order they are declared, so CoreBuilder has to stay first: the
    // other two take references to the builders before them.
    CreatureFixture() : PlayerBuilder(static_cast<CoreBuilder&>(*this)), CreatureBuilder(*this, *this) {}
    void SetUp() override {
        CoreBuilder::Build();
        PlayerBuilder::Build();
        CreatureBuilder::Build();
    }
    void TearDown() override {
        CreatureBuilder::Clear();
        PlayerBuilder::Clear();
        CoreBuilder::Clear();
    }
};

} // namespace creaturetest
