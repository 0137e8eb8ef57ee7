// The additional-consent string: only a string that parses and lists the provider exactly is consent.
#include <gtest/gtest.h>

#include "monetisation/AdditionalConsent.h"

namespace {

TEST(AdditionalConsentTest, ConsentHoldsOnlyForTheExactProviderInTheConsentedList) {
    struct Case {
        const char* text;
        bool parses;
        bool grants;
    };
    const Case cases[] = {
        {"2~2878~dv.", true, true},
        {"2~1301.2878.3021~dv.33.89", true, true},
        {"1~2878", true, true},       // version 1 has no disclosed section
        {"2~~dv.2878", true, false},  // disclosed is not consented
        {"2~28781~dv.", true, false}, // a longer id holding the digits
        {"2~1287~dv.", true, false},
        {"2~12878.3~dv.", true, false},
        {"2~3.4.5~dv.", true, false}, // longer than 3 characters, without the provider
        {"", false, false},
        {"2878", false, false}, // no version section
        {"x~2878~dv.", false, false},
        {"0~2878", false, false},
        {"2~28a78~dv.", false, false},   // an id that is not digits
        {"2~2878..3~dv.", false, false}, // an empty id
        {"~2878~dv.", false, false},
        {"2~ 2878~dv.", false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AdditionalConsent::Parse(c.text).has_value(), c.parses);
        EXPECT_EQ(AdditionalConsent::Grants(c.text, "2878"), c.grants);
    }
    auto parsed = AdditionalConsent::Parse("2~1.22.333~dv.4");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->version, 2);
    EXPECT_EQ(parsed->consented, (std::vector<std::string>{"1", "22", "333"}));
}

} // namespace
