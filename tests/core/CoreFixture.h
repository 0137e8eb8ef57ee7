#pragma once
// The core, menus and monetisation tests' fixture: a fresh world with the engine's services and the
// game's boot objects on demand (testkit::CoreBuilder).
#include <gtest/gtest.h>

#include "tests/testkit/CoreBuilder.h"

namespace coretest {

using testkit::FakeAds;
using testkit::FakeAnalytics;
using testkit::RecordingLoader;

class CoreFixture : public ::testing::Test, public testkit::CoreBuilder {
  protected:
    void SetUp() override { CoreBuilder::Build(); }
    void TearDown() override { CoreBuilder::Clear(); }
};

} // namespace coretest
