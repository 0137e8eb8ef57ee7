/*
 * Starts the attribution service from the first instance and turns its reports into log lines.
 * OnFirstActivate builds the whole configuration and hands it over in one Start call; the
 * service's callbacks then reach the methods below, which print through Line and ReportLines.
 * Nothing from a report is stored or acted on. The device id and the raw JSON responses pass
 * through PersonalText before they are logged.
 */
#include "monetisation/AttributionManager.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/World.h"
#include "platform/services/MaskSecret.h"
#include "platform/services/Services.h"

AttributionManager* AttributionManager::ins_ = nullptr;

FACILITY_REGISTER(AttributionManager, eng::Component) {
    d.Field("appToken", &AttributionManager::appToken);
}

namespace {

// One "label value" line when the service sent the field; ids and responses only in full in debug.
void Line(const char* label, const eng::OptionalText& value, bool personal = false) {
    if (value) eng::Log::InfoF(label, personal ? eng::PersonalText(*value) : *value);
}

// The lines of an event's or a session's report, in the same order for each; events also carry
// their token and callback id, failures whether the service will retry.
template <class Data> void ReportLines(const char* title, const Data& d) {
    eng::Log::Info(title);
    Line("Message: ", d.message);
    Line("Timestamp: ", d.timestamp);
    Line("Adid: ", d.adid, true);
    // Decided at compile time for each data type, so one template serves reports with and without
    // these fields. The test names eventToken alone, so a type that has it must have callbackId
    // too.
    if constexpr (requires { d.eventToken; }) {
        Line("EventToken: ", d.eventToken);
        Line("CallbackId: ", d.callbackId);
    }
    Line("JsonResponse: ", d.jsonResponse, true);
    // This one is a plain value and not optional text, so it is logged directly and does not go
    // through Line.
    if constexpr (requires { d.willRetry; }) eng::Log::InfoF("WillRetry: ", d.willRetry);
}

} // namespace

void AttributionManager::OnCreate() {
    if (!ins_) {
        ins_ = this;
        GetWorld().KeepAcrossLoads(Object());
    }
}

void AttributionManager::OnDestroy() {
    // A later copy never became ins_, so its end must leave the pointer alone.
    if (ins_ == this) ins_ = nullptr;
}

void AttributionManager::OnFirstActivate() {
    // A later copy must not start the service a second time with callbacks bound to itself.
    if (ins_ != this) return;
    // A token set in the content wins; the settings only fill an empty one.
    if (appToken.empty()) appToken = eng::Services::Settings().attribution.appToken;
    eng::AttributionConfig config;
    config.appToken = appToken;
    config.environment = eng::AttributionEnvironment::Production;
    config.logLevel = eng::AttributionLogLevel::Verbose;
    config.logDelegate = [](std::string_view line) { eng::Log::Info(line); };
    // This callback and the ones below capture this, which is why OnCreate keeps the object across
    // scene loads.
    config.onAttributionChanged = {this,
                                   [this](const eng::AttributionData& d) { AttributionChangedCallback(d); }};
    config.onEventSuccess = {this, [this](const eng::EventSuccessData& d) { EventSuccessCallback(d); }};
    config.onEventFailure = {this, [this](const eng::EventFailureData& d) { EventFailureCallback(d); }};
    config.onSessionSuccess = {this, [this](const eng::SessionSuccessData& d) { SessionSuccessCallback(d); }};
    config.onSessionFailure = {this, [this](const eng::SessionFailureData& d) { SessionFailureCallback(d); }};
    config.onDeferredDeeplink = {this,
                                 [this](const eng::OptionalText& link) { DeferredDeeplinkCallback(link); }};
    // Start comes last, so a report made while the service starts already finds its handler.
    eng::Services::Attribution().Start(config);
}

// Fields the service did not send print no line, so the report's length varies.
void AttributionManager::AttributionChangedCallback(const eng::AttributionData& d) {
    eng::Log::Info("Attribution changed!");
    Line("Tracker name: ", d.trackerName);
    Line("Tracker token: ", d.trackerToken);
    Line("Network: ", d.network);
    Line("Campaign: ", d.campaign);
    Line("Adgroup: ", d.adgroup);
    Line("Creative: ", d.creative);
    Line("Click label: ", d.clickLabel);
    Line("ADID: ", d.adid, true);
}

void AttributionManager::EventSuccessCallback(const eng::EventSuccessData& d) {
    ReportLines("Event tracked successfully!", d);
}

void AttributionManager::EventFailureCallback(const eng::EventFailureData& d) {
    ReportLines("Event tracking failed!", d);
}

void AttributionManager::SessionSuccessCallback(const eng::SessionSuccessData& d) {
    ReportLines("Session tracked successfully!", d);
}

void AttributionManager::SessionFailureCallback(const eng::SessionFailureData& d) {
    ReportLines("Session tracking failed!", d);
}

void AttributionManager::DeferredDeeplinkCallback(const eng::OptionalText& deeplink) {
    eng::Log::Info("Deferred deeplink reported!");
    // Unlike Line, this also logs an absent link, so the log shows that the callback came without
    // one.
    if (deeplink)
        eng::Log::InfoF("Deeplink URL: ", *deeplink);
    else
        eng::Log::Info("Deeplink URL is null!");
}
