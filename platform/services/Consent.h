#pragma once
// The consent service: keeps the user's ad consent, asks for it with a form when required, and stores
// the consent framework's strings (IABTCF_*) where the platform keeps them. This base is the do-nothing
// service installed at boot: it never answers, and ads may not be requested.
#include <optional>

#include "platform/runtime/Event.h"
#include "platform/services/ServiceError.h"

namespace eng {

// A consent information request.
struct ConsentRequest {
    bool tagUnderAgeOfConsent = false;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
// How a consent form is answered: consent given, refused, or the form fails.
enum class ConsentAnswer { Accept, Reject, Error };

class Consent {
  public:
    // An answer: none on success, else the error.
    using Done = OwnedCallback<std::optional<ServiceError>>;

    virtual ~Consent() = default;

    // Forgets the stored consent (and the strings it stored), as on a fresh install.
    virtual void Reset() {}
    // Refreshes the consent information; `done` follows on the frame loop.
    virtual void RequestUpdate(const ConsentRequest& request, Done done) {}
    // Shows the consent form if one is required and calls `done` when it is dismissed (at once, on the
    // frame loop, if none is required).
    virtual void LoadAndShowFormIfRequired(Done done) {}
    // Whether ads may be requested with the consent held now.
    virtual bool CanRequestAds() const { return false; }
    virtual ConsentStatus Status() const { return ConsentStatus::Unknown; }

    // A desktop has no form of its own: while a form waits for the person, the game draws it and passes
    // the answer on. A phone's service draws its own form, so these stay false and do nothing there.
    virtual bool FormShowing() const { return false; }
    virtual void AnswerForm(ConsentAnswer answer) {}
};

} // namespace eng
