// The consent stand-in: update and form answers by the settings, the stored consent string, the window
// form that waits for the person.
#include <gtest/gtest.h>

#include "ServicesFixture.h"

namespace eng::test {
namespace {

class ConsentTest : public ServicesFixture {
  protected:
    LocalConsent& Consent() { return local->Consent(); }

    // Runs an update, then the form step, as the game does; returns the two answers.
    std::pair<std::optional<ServiceError>, std::optional<ServiceError>> RunFlow() {
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // an error. An outer value holding an empty inner one is therefore a success.
        std::optional<std::optional<ServiceError>> update, form;
        Consent().RequestUpdate({}, Consent::Done::Free([&](std::optional<ServiceError> e) { update = e; }));
        EXPECT_FALSE(update) << "never inside the call";
        FramesUntil([&] { return update.has_value(); }, 1000);
        // A failed update ends the flow before the form step, so the second answer stays empty. If
        // no answer came within 1000 frames, a default error stands in for it and the update still
        // counts as failed.
        if (!update || *update) return {update.value_or(ServiceError{}), std::nullopt};
        Consent().LoadAndShowFormIfRequired(
            Consent::Done::Free([&](std::optional<ServiceError> e) { form = e; }));
        FramesUntil([&] { return form.has_value(); }, 1000);
        // Checked on its own because the return below turns a form that never answered into an
        // empty error, which would read as success.
        EXPECT_TRUE(form.has_value());
        return {std::nullopt, form.value_or(std::nullopt)};
    }
    std::string Stored() { return PrefsStore::Main().GetString(LocalConsent::kAddtlConsentKey, "<none>"); }
};

TEST_F(ConsentTest, FlowsBySettings) {
    struct Case {
        const char* config;
        bool updateFails, formFails;
        ConsentStatus status;
        bool canRequestAds;
        std::string stored;
        int forms;
    };
    // A rejection still ends as Obtained, and ads stay allowed unless consent.canrequest says
    // otherwise. A form that ends in an error counts as shown, but it stores nothing and leaves
    // the status at Required.
    const std::vector<Case> cases = {
        {"", false, false, ConsentStatus::NotRequired, true, "<none>", 0},
        {"consent.form=required", false, false, ConsentStatus::Obtained, true, "2~2878~dv.", 1},
        {"consent.form=required,consent.string=1~99", false, false, ConsentStatus::Obtained, true, "1~99", 1},
        {"consent.form=required,consent.outcome=reject", false, false, ConsentStatus::Obtained, true,
         "2~~dv.", 1},
        {"consent.form=required,consent.outcome=reject,consent.canrequest=false", false, false,
         ConsentStatus::Obtained, false, "2~~dv.", 1},
        {"consent.form=required,consent.outcome=error", false, true, ConsentStatus::Required, false, "<none>",
         1},
        {"consent.update=error", true, false, ConsentStatus::Unknown, false, "<none>", 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.config);
        // Without this, the "2~~dv." stored by the reject cases would still be found in the two
        // error cases, which expect no stored string.
        PrefsStore::Main().DeleteAll();
        Start(c.config);
        auto [update, form] = RunFlow();
        EXPECT_EQ(update.has_value(), c.updateFails);
        EXPECT_EQ(form.has_value(), c.formFails);
        EXPECT_EQ(Consent().Status(), c.status);
        EXPECT_EQ(Consent().CanRequestAds(), c.canRequestAds);
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(Consent().FormsShown(), c.forms);
        local.reset();
    }
}

TEST_F(ConsentTest, StoredConsentSkipsTheFormUntilReset) {
    Start("consent.form=required");
    RunFlow();
    RunFlow();
    EXPECT_EQ(Consent().FormsShown(), 1) << "consent already stored";
    Consent().Reset();
    EXPECT_EQ(Stored(), "");
    EXPECT_EQ(Consent().Status(), ConsentStatus::Unknown);
    // Reset brings the form back but does not clear the count of forms, so this run takes it from
    // 1 to 2.
    RunFlow();
    EXPECT_EQ(Consent().FormsShown(), 2);
}

TEST_F(ConsentTest, AnswersAtTheNextFrameByDefaultOrAfterTheDelay) {
    for (auto [config, frames] : {std::pair{"", 1}, std::pair{"consent.delay=0.5", 30}}) {
        SCOPED_TRACE(config);
        Start(config);
        // With scaled time standing still, a delay counted on it would never end and FramesUntil
        // would return -1. Counted on unscaled time, 0.5 seconds take 30 frames.
        world->SetTimeScale(0); // the game pauses for the consent flow
        bool done = false;
        Consent().RequestUpdate({}, Consent::Done::Free([&](auto) { done = true; }));
        EXPECT_EQ(FramesUntil([&] { return done; }), frames);
        local.reset();
    }
}

TEST_F(ConsentTest, InTheWindowTheFormWaitsForThePerson) {
    Start("consent.form=required", /*headless=*/false);
    bool updated = false;
    Consent().RequestUpdate({true}, Consent::Done::Free([&](auto) { updated = true; }));
    Frames(1);
    ASSERT_TRUE(updated);
    EXPECT_TRUE(Consent().LastRequest()->tagUnderAgeOfConsent);
    std::optional<std::optional<ServiceError>> form;
    Consent().LoadAndShowFormIfRequired(Consent::Done::Free([&](auto e) { form = e; }));
    // Ten seconds of frames, to show that the form neither answers itself nor times out outside
    // headless mode.
    Frames(600);
    EXPECT_TRUE(Consent().FormShowing());
    EXPECT_FALSE(form);

    // An answer to this second request must carry kFormShowing. The first request keeps its own
    // callback, which AnswerForm completes below.
    Consent().LoadAndShowFormIfRequired(Consent::Done::Free([&](auto e) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->code, LocalConsent::kFormShowing);
    }));
    Consent().AnswerForm(ConsentAnswer::Accept);
    // The person's answer also reaches the callback through the frame loop, so one frame has to
    // run before form is looked at.
    Frames(1);
    ASSERT_TRUE(form);
    EXPECT_FALSE(*form);
    EXPECT_FALSE(Consent().FormShowing());
    EXPECT_EQ(Stored(), "2~2878~dv.");
}

} // namespace
} // namespace eng::test
