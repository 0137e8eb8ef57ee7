#pragma once
// The set-ups the navigation suites share: a quiet log for every test, the test level's mesh built
// once per suite, and a scratch folder per test for caches.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/navigation/NavMesh.h"
#include "platform/runtime/Log.h"
#include "tests/platform/navigation/NavTestLevel.h"
#include "tests/platform/runtime/ScratchFolder.h"

namespace navtest {

// The log kept off the console and its recent lines cleared, so a test counts only its own.
struct QuietTest : ::testing::Test {
    void SetUp() override {
        eng::Log::SetEcho(false);
        eng::Log::ClearRecent();
    }
    void TearDown() override { eng::Log::SetEcho(true); }
};

// The test level's mesh, built once for the suite; a test only queries it.
struct LevelMeshSuite : ::testing::Test {
    static void SetUpTestSuite() {
        eng::Log::SetEcho(false);
        mesh_ = new eng::NavMesh();
        ASSERT_TRUE(mesh_->Build(TestLevel())) << mesh_->LastError();
    }
    static void TearDownTestSuite() {
        delete mesh_;
        mesh_ = nullptr;
        eng::Log::SetEcho(true);
    }
    inline static eng::NavMesh* mesh_ = nullptr;
};

// A fresh, empty folder for the test's caches.
struct ScratchFolderTest : QuietTest {
    testkit::ScratchFolder scratch{"fac_nav_"};
    const std::filesystem::path dir_ = scratch.path;
};

} // namespace navtest
