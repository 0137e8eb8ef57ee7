// The shipped key bindings name operations the game declares: a renamed operation would leave its
// key silently dead, since a call that matches no button presses nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/content/ComponentRegistry.h"

namespace {

TEST(BindingsContentTest, EveryCallWithoutAWildcardNamesADeclaredOperation) {
    std::ifstream in(std::string(FACILITY_SOURCE_DIR) + "/content/input/bindings.json");
    ASSERT_TRUE(in);
    nlohmann::json table = nlohmann::json::parse(in);
    int checked = 0;
    for (const auto& action : table.at("actions"))
        for (const auto& c : action.at("calls")) {
            std::string call = c.get<std::string>();
            if (call.find('*') != std::string::npos) continue;
            SCOPED_TRACE(call);
            std::string name = call.substr(0, call.find('('));
            size_t dot = name.find('.');
            ASSERT_NE(dot, std::string::npos);
            const eng::ClassInfo* info = eng::ComponentRegistry::Get().Find(name.substr(0, dot));
            ASSERT_TRUE(info) << "no component class " << name.substr(0, dot);
            EXPECT_TRUE(info->FindOp(name.substr(dot + 1))) << "no operation " << name;
            ++checked;
        }
    EXPECT_GT(checked, 0);
}

} // namespace
