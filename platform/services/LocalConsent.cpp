/*
 * Simulates a consent flow: an update works out the status from the settings and the stored
 * string, a form is shown only while the status is Required, and an accept or reject is saved.
 * RequestUpdate must answer before LoadAndShowFormIfRequired is called, since an Unknown status
 * completes without a form. form_ holds the waiting callback and also marks the form as showing;
 * AnswerForm and the headless timer both end in Finish.
 */
#include "platform/services/LocalConsent.h"

#include "platform/runtime/Log.h"

namespace eng {

LocalConsent::LocalConsent(const ConsentSettings& settings, const Clock& clock, bool headless,
                           PrefsStore& store)
    : settings_(settings), timers_(clock), headless_(headless), store_(store) {}

void LocalConsent::Reset() {
    status_ = ConsentStatus::Unknown;
    // The store has no delete; an empty string reads as nothing stored.
    if (store_.HasKey(kAddtlConsentKey)) store_.SetString(kAddtlConsentKey, "");
    Log::Info("consent: stored consent reset");
}

void LocalConsent::RequestUpdate(const ConsentRequest& request, Done done) {
    lastRequest_ = request;
    // Apart from the delay, the settings are read when the timer fires, so a change made meanwhile
    // decides the answer.
    timers_.Post(settings_.delay, [this, done] {
        if (!settings_.updateSucceeds) {
            done(ServiceError{kUpdateFailed, "consent information update failed (settings)"});
            return;
        }
        if (!settings_.formRequired)
            status_ = ConsentStatus::NotRequired;
        else if (store_.GetString(kAddtlConsentKey, "").empty())
            status_ = ConsentStatus::Required;
        else
            status_ = ConsentStatus::Obtained;
        done(std::nullopt);
    });
}

void LocalConsent::LoadAndShowFormIfRequired(Done done) {
    if (form_) {
        timers_.Post(0, [done] { done(ServiceError{kFormShowing, "a consent form is already showing"}); });
        return;
    }
    if (status_ != ConsentStatus::Required) {
        timers_.Post(settings_.delay, [done] { done(std::nullopt); });
        return;
    }
    form_ = done;
    ++formsShown_;
    Log::Info("consent: showing the consent form");
    if (headless_) formTimer_ = timers_.Post(settings_.delay, [this] { Finish(settings_.outcome); });
}

void LocalConsent::AnswerForm(ConsentAnswer answer) {
    if (!form_) return;
    // Cancelling the pending timer lets the latest answer win, also over the automatic one of a
    // headless run.
    timers_.Cancel(formTimer_);
    formTimer_ = timers_.Post(0, [this, answer] { Finish(answer); });
}

void LocalConsent::Finish(ConsentAnswer answer) {
    if (!form_) return;
    // The callback is copied and the form cleared before it runs, so it may ask for another form
    // without getting kFormShowing.
    Done done = *form_;
    form_.reset();
    formTimer_ = 0;
    // An error stores nothing and leaves the status as it was, so the form can be asked for again.
    if (answer == ConsentAnswer::Error) {
        done(ServiceError{kFormFailed, "the consent form failed (settings)"});
        return;
    }
    store_.SetString(kAddtlConsentKey,
                     answer == ConsentAnswer::Accept ? settings_.consentString : kRefusedString);
    status_ = ConsentStatus::Obtained;
    Log::InfoF("consent: form answered: ", answer == ConsentAnswer::Accept ? "accept" : "reject");
    done(std::nullopt);
}

bool LocalConsent::CanRequestAds() const {
    return settings_.canRequestAds &&
           (status_ == ConsentStatus::NotRequired || status_ == ConsentStatus::Obtained);
}

} // namespace eng
