#pragma once
// The chapter flow's fixture: the core's world with chapter scenes built in code and handed to the
// recording loader (testkit::CoreBuilder, testkit::ChapterBuilder).
#include <gtest/gtest.h>

#include "tests/core/CoreFixture.h"
#include "tests/testkit/ChapterBuilder.h"
#include "tests/testkit/CoreBuilder.h"

namespace coretest {

using testkit::Chapter;
using testkit::CountingMission;
using testkit::FakePlayer;

class ChapterFixture : public ::testing::Test, public testkit::CoreBuilder, public testkit::ChapterBuilder {
  protected:
    ChapterFixture() : ChapterBuilder(static_cast<CoreBuilder&>(*this)) {}
    void SetUp() override {
        CoreBuilder::Build();
        ChapterBuilder::Build();
    }
    void TearDown() override { CoreBuilder::Clear(); }
};

} // namespace coretest
