#pragma once
// The desktop stand-in for the consent service. Its settings decide whether a form is required and how
// it is answered; an accepted form stores the "string" setting as IABTCF_AddtlConsent in the saved
// store. Headless runs answer the form by the "outcome" setting; in the window the person answers the
// form the desktop layer draws (AnswerForm). Answers come `delay` unscaled seconds later (0: next frame).
#include <optional>

#include "platform/runtime/Clock.h"
#include "platform/services/Consent.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ServiceTimers.h"
#include "platform/store/PrefsStore.h"

namespace eng {

class LocalConsent : public Consent {
  public:
    // The key the consent framework's additional-consent string is stored under.
    static constexpr const char* kAddtlConsentKey = "IABTCF_AddtlConsent";
    // What a refused form stores: a well-formed string whose consented list is empty, so the refusal
    // is remembered at the next launch without counting as consent.
    static constexpr const char* kRefusedString = "2~~dv.";
    enum ErrorCode { kUpdateFailed = 1, kFormFailed = 2, kFormShowing = 3 };

    // `clock` and `store` must outlive it; `headless` makes it answer its own form.
    LocalConsent(const ConsentSettings& settings, const Clock& clock, bool headless, PrefsStore& store);

    void SetSettings(const ConsentSettings& settings) { settings_ = settings; }
    const ConsentSettings& Settings() const { return settings_; }
    void Update() { timers_.Update(); }

    void Reset() override;
    void RequestUpdate(const ConsentRequest& request, Done done) override;
    void LoadAndShowFormIfRequired(Done done) override;
    bool CanRequestAds() const override;
    ConsentStatus Status() const override { return status_; }

    // A form waits for an answer (window runs); the desktop layer draws it.
    bool FormShowing() const override { return form_.has_value(); }
    // The person's answer to the form; its completion follows on the next Update.
    void AnswerForm(ConsentAnswer answer) override;
    // Forms shown so far, and the last update request, for tests.
    int FormsShown() const { return formsShown_; }
    std::optional<ConsentRequest> LastRequest() const { return lastRequest_; }

  private:
    void Finish(ConsentAnswer answer);

    ConsentSettings settings_;
    ServiceTimers timers_;
    bool headless_;
    PrefsStore& store_;
    ConsentStatus status_ = ConsentStatus::Unknown;
    std::optional<Done> form_;
    uint64_t formTimer_ = 0;
    int formsShown_ = 0;
    std::optional<ConsentRequest> lastRequest_;
};

} // namespace eng
