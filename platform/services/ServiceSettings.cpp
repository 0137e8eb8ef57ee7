#include "platform/services/ServiceSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/content/JsonDoc.h"
#include "platform/runtime/Log.h"
#include "platform/services/MaskSecret.h"

namespace eng {
namespace {

using json = Json;

// A value as written: from the file it keeps its JSON type; from the command line it is text that each
// key reads as its own kind (so a hex key of digits stays a string).
struct Value {
    const json* fromFile = nullptr;
    std::string text;

    std::optional<double> Number() const {
        if (fromFile)
            return fromFile->is_number() ? std::optional<double>(fromFile->get<double>()) : std::nullopt;
        double v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return v;
    }
    std::optional<bool> Bool() const {
        if (fromFile)
            return fromFile->is_boolean() ? std::optional<bool>(fromFile->get<bool>()) : std::nullopt;
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
        return std::nullopt;
    }
    std::optional<std::string> Text() const {
        if (fromFile)
            return fromFile->is_string() ? std::optional<std::string>(fromFile->get<std::string>())
                                         : std::nullopt;
        return text;
    }
    // The value as it appears in a message.
    std::string Shown(bool secret = false) const {
        std::string s =
            fromFile ? (fromFile->is_string() ? fromFile->get<std::string>() : fromFile->dump()) : text;
        if (secret) s = MaskSecret(s);
        return fromFile && !fromFile->is_string() ? s : "\"" + s + "\"";
    }
};

// Each setter returns empty on success or what was expected.
using Setter = std::function<std::string(ServiceSettings&, const Value&)>;

struct Key {
    const char* section;
    const char* name;
    Setter set;
};

std::string Expected(const std::string& what, const Value& v, bool secret = false) {
    return "expected " + what + ", got " + v.Shown(secret);
}

template <class Get> Setter Seconds(Get get) {
    return [get](ServiceSettings& s, const Value& v) -> std::string {
        auto n = v.Number();
        if (!n || !std::isfinite(*n) || *n < 0) return Expected("a number of seconds, 0 or more", v);
        get(s) = *n;
        return {};
    };
}

template <class Get> Setter Share(Get get) {
    return [get](ServiceSettings& s, const Value& v) -> std::string {
        auto n = v.Number();
        if (!n || !(*n >= 0 && *n <= 1)) return Expected("a number from 0 to 1", v);
        get(s) = *n;
        return {};
    };
}

template <class Get> Setter Seed(Get get) {
    return [get](ServiceSettings& s, const Value& v) -> std::string {
        auto n = v.Number();
        if (!n || *n < 0 || *n > 9007199254740992.0 || std::floor(*n) != *n)
            return Expected("a whole number, 0 or more", v);
        get(s) = static_cast<uint64_t>(*n);
        return {};
    };
}

template <class Get> Setter Flag(Get get) {
    return [get](ServiceSettings& s, const Value& v) -> std::string {
        auto b = v.Bool();
        if (!b) return Expected("true or false", v);
        get(s) = *b;
        return {};
    };
}

// A flag that may also be "auto" (left to the run mode).
template <class Get> Setter AutoFlag(Get get) {
    return [get](ServiceSettings& s, const Value& v) -> std::string {
        if (auto t = v.Text(); t && *t == "auto") {
            get(s).reset();
            return {};
        }
        auto b = v.Bool();
        if (!b) return Expected("true, false or \"auto\"", v);
        get(s) = *b;
        return {};
    };
}

// One of a fixed list of words, each mapped to a value.
template <class T, class Get> Setter Choice(std::vector<std::pair<const char*, T>> choices, Get get) {
    return [choices, get](ServiceSettings& s, const Value& v) -> std::string {
        auto t = v.Text();
        for (auto& [word, value] : choices)
            if (t && *t == word) {
                get(s) = value;
                return {};
            }
        std::string list;
        for (auto& c : choices)
            list += (list.empty() ? "" : " | ") + std::string(c.first);
        return Expected(list, v);
    };
}

// A key or token of `length` characters, each accepted by `allowed`; never echoed in full.
template <class Get> Setter Secret(size_t length, const char* form, int (*allowed)(int), Get get) {
    return [=](ServiceSettings& s, const Value& v) -> std::string {
        auto t = v.Text();
        bool ok = t && t->size() == length;
        for (size_t i = 0; ok && i < t->size(); ++i) {
            unsigned char c = static_cast<unsigned char>((*t)[i]);
            ok = allowed(c) && !std::isupper(c);
        }
        if (!ok) return Expected(form, v, true);
        get(s) = *t;
        return {};
    };
}

int IsHex(int c) {
    return std::isxdigit(c);
}
int IsAlnum(int c) {
    return std::isalnum(c);
}

const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {"ads", "fill", Share([](ServiceSettings& s) -> double& { return s.ads.fill; })},
        {"ads", "latency", Seconds([](ServiceSettings& s) -> double& { return s.ads.latency; })},
        {"ads", "duration", Seconds([](ServiceSettings& s) -> double& { return s.ads.duration; })},
        {"ads", "reward",
         Choice<RewardMode>(
             {{"grant", RewardMode::Grant}, {"close", RewardMode::Close}, {"fail", RewardMode::Fail}},
             [](ServiceSettings& s) -> RewardMode& { return s.ads.reward; })},
        {"ads", "interstitial",
         Choice<ShowMode>({{"show", ShowMode::Show}, {"fail", ShowMode::Fail}},
                          [](ServiceSettings& s) -> ShowMode& { return s.ads.interstitial; })},
        {"ads", "autoclose",
         AutoFlag([](ServiceSettings& s) -> std::optional<bool>& { return s.ads.autoclose; })},
        {"ads", "revenue",
         [](ServiceSettings& s, const Value& v) -> std::string {
             if (auto t = v.Text(); t && *t == "none") {
                 s.ads.revenue.reset();
                 return {};
             }
             auto n = v.Number();
             if (!n || !std::isfinite(*n) || *n < 0)
                 return Expected("a number of dollars, 0 or more, or \"none\"", v);
             s.ads.revenue = *n;
             return {};
         }},
        {"ads", "seed", Seed([](ServiceSettings& s) -> uint64_t& { return s.ads.seed; })},
        {"ads", "androidkey",
         Secret(8, "8 lowercase hexadecimal characters", IsHex,
                [](ServiceSettings& s) -> std::string& { return s.ads.androidKey; })},
        {"ads", "ioskey",
         Secret(8, "8 lowercase hexadecimal characters", IsHex,
                [](ServiceSettings& s) -> std::string& { return s.ads.iosKey; })},

        {"appopen", "fill", Share([](ServiceSettings& s) -> double& { return s.appOpen.fill; })},
        {"appopen", "latency", Seconds([](ServiceSettings& s) -> double& { return s.appOpen.latency; })},
        {"appopen", "duration", Seconds([](ServiceSettings& s) -> double& { return s.appOpen.duration; })},
        {"appopen", "expiry", Seconds([](ServiceSettings& s) -> double& { return s.appOpen.expiry; })},
        {"appopen", "show",
         Choice<ShowMode>({{"show", ShowMode::Show}, {"fail", ShowMode::Fail}},
                          [](ServiceSettings& s) -> ShowMode& { return s.appOpen.show; })},
        {"appopen", "autoclose",
         AutoFlag([](ServiceSettings& s) -> std::optional<bool>& { return s.appOpen.autoclose; })},
        {"appopen", "paid",
         [](ServiceSettings& s, const Value& v) -> std::string {
             auto n = v.Number();
             if (!n || *n < 0 || *n > 9e15 || std::floor(*n) != *n)
                 return Expected("a whole number of millionths, 0 or more", v);
             s.appOpen.paid = static_cast<int64_t>(*n);
             return {};
         }},
        {"appopen", "seed", Seed([](ServiceSettings& s) -> uint64_t& { return s.appOpen.seed; })},
        {"appopen", "allowtestunit", Flag([](ServiceSettings& s) -> bool& { return s.appOpen.allowTestUnit; })},
        {"appopen", "adunit",
         [](ServiceSettings& s, const Value& v) -> std::string {
             auto t = v.Text();
             if (!t || t->empty()) return Expected("an ad unit id", v);
             s.appOpen.adUnit = *t;
             return {};
         }},

        {"consent", "form",
         Choice<bool>({{"required", true}, {"none", false}},
                      [](ServiceSettings& s) -> bool& { return s.consent.formRequired; })},
        {"consent", "update",
         Choice<bool>({{"ok", true}, {"error", false}},
                      [](ServiceSettings& s) -> bool& { return s.consent.updateSucceeds; })},
        {"consent", "outcome",
         Choice<ConsentAnswer>({{"accept", ConsentAnswer::Accept},
                                {"reject", ConsentAnswer::Reject},
                                {"error", ConsentAnswer::Error}},
                               [](ServiceSettings& s) -> ConsentAnswer& { return s.consent.outcome; })},
        {"consent", "canrequest", Flag([](ServiceSettings& s) -> bool& { return s.consent.canRequestAds; })},
        {"consent", "string",
         [](ServiceSettings& s, const Value& v) -> std::string {
             auto t = v.Text();
             if (!t) return Expected("a string", v);
             s.consent.consentString = *t;
             return {};
         }},
        {"consent", "delay", Seconds([](ServiceSettings& s) -> double& { return s.consent.delay; })},

        {"analytics", "collection", Flag([](ServiceSettings& s) -> bool& { return s.analytics.collection; })},
        {"analytics", "dependencies",
         Choice<DependencyStatus>(
             {{"available", DependencyStatus::Available},
              {"missing", DependencyStatus::UnavailableMissing},
              {"updating", DependencyStatus::UnavailableUpdating},
              {"other", DependencyStatus::UnavailableOther}},
             [](ServiceSettings& s) -> DependencyStatus& { return s.analytics.dependencies; })},
        {"analytics", "delay", Seconds([](ServiceSettings& s) -> double& { return s.analytics.delay; })},

        {"remoteconfig", "delay",
         Seconds([](ServiceSettings& s) -> double& { return s.remoteConfig.delay; })},
        {"remoteconfig", "outcome",
         Choice<FetchOutcome>({{"success", FetchOutcome::Success},
                               {"throttled", FetchOutcome::Throttled},
                               {"failure", FetchOutcome::Failure},
                               {"cancelled", FetchOutcome::Cancelled}},
                              [](ServiceSettings& s) -> FetchOutcome& { return s.remoteConfig.outcome; })},
        {"remoteconfig", "throttle",
         Seconds([](ServiceSettings& s) -> double& { return s.remoteConfig.throttle; })},

        {"attribution", "token",
         Secret(12, "12 lowercase letters and digits", IsAlnum,
                [](ServiceSettings& s) -> std::string& { return s.attribution.appToken; })},
        {"attribution", "delay", Seconds([](ServiceSettings& s) -> double& { return s.attribution.delay; })},
        {"attribution", "session",
         Choice<bool>({{"success", true}, {"failure", false}},
                      [](ServiceSettings& s) -> bool& { return s.attribution.sessionSucceeds; })},
        {"attribution", "deeplink",
         [](ServiceSettings& s, const Value& v) -> std::
                                                    string {
                                                        auto t = v.Text();
                                                        if (!t)
                                                            return Expected("a link or an empty string", v);
                                                        s.attribution.deeplink = *t;
                                                        return {};
                                                    }},

        {"social", "init",
         Choice<bool>({{"ok", true}, {"fail", false}},
                      [](ServiceSettings& s) -> bool& { return s.social.initSucceeds; })},
        {"social", "delay", Seconds([](ServiceSettings& s) -> double& { return s.social.delay; })},

        {"device", "platform",
         Choice<PlatformKind>({{"android", PlatformKind::Android},
                               {"ios", PlatformKind::IOS},
                               {"desktop", PlatformKind::Desktop}},
                              [](ServiceSettings& s) -> PlatformKind& { return s.device.platform; })},
    };
    return keys;
}

const Key* FindKey(std::string_view section, std::string_view name) {
    for (auto& k : Keys())
        if (section == k.section && name == k.name) return &k;
    return nullptr;
}

bool KnownSection(std::string_view section) {
    for (auto& k : Keys())
        if (section == k.section) return true;
    return false;
}

std::string KeysOf(std::string_view section) {
    std::string list;
    for (auto& k : Keys())
        if (section == k.section) list += (list.empty() ? "" : ", ") + std::string(k.name);
    return list;
}

std::string SectionList() {
    std::string list;
    for (auto& s : ServiceSettings::Sections())
        list += (list.empty() ? "" : ", ") + s;
    return list;
}

std::string UnknownKey(std::string_view section, std::string_view name) {
    if (!KnownSection(section))
        return "unknown section \"" + std::string(section) + "\" (sections: " + SectionList() + ")";
    return "unknown key \"" + std::string(name) + "\" (" + std::string(section) +
           " keys: " + KeysOf(section) + ")";
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::vector<std::string> ServiceSettings::Sections() {
    std::vector<std::string> out;
    for (auto& k : Keys())
        if (out.empty() || out.back() != k.section) out.push_back(k.section);
    return out;
}

std::vector<std::string> ServiceSettings::LoadFile(const std::string& path) {
    std::vector<std::string> problems;
    std::error_code ec;
    // A missing file is the normal case: every default stands.
    if (!std::filesystem::exists(path, ec)) return problems;
    // Read by the content reader: its line and column for malformed text, and a key written twice.
    JsonDoc doc;
    std::vector<ContentError> errors;
    bool parsed = JsonDoc::Read(path, doc, errors);
    for (auto& e : errors)
        problems.push_back(e.Text());
    JsonDoc::Value root = doc.Root();
    if (parsed && !root.is_object()) problems.push_back(path + ": expected an object of sections");
    if (parsed && root.is_object()) {
        for (size_t i = 0; i < root.size(); ++i) {
            std::string section(root.Key(i));
            JsonDoc::Value body = root[i];
            if (!KnownSection(section)) {
                problems.push_back(path + ": " + UnknownKey(section, ""));
                continue;
            }
            if (!body.is_object()) {
                problems.push_back(path + ": " + section + ": expected an object of settings, got " +
                                   body.ToJson().dump());
                continue;
            }
            for (size_t k = 0; k < body.size(); ++k) {
                std::string name(body.Key(k));
                std::string where = path + ": " + section + "." + name + ": ";
                const Key* key = FindKey(section, name);
                if (!key) {
                    problems.push_back(where + UnknownKey(section, name));
                    continue;
                }
                json value = body[k].ToJson();
                if (auto err = key->set(*this, Value{&value, {}}); !err.empty()) problems.push_back(where + err);
            }
        }
    }
    for (auto& p : problems)
        Log::Error("settings: " + p);
    return problems;
}

std::string ServiceSettings::Configure(std::string_view text) {
    ServiceSettings next = *this;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item =
            Trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) continue;
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) return "\"" + std::string(item) + "\": expected KEY=VALUE";
        std::string_view name = Trim(item.substr(0, eq));
        std::string_view section = "ads";
        std::string label(name);
        if (auto dot = name.find('.'); dot != std::string_view::npos) {
            section = name.substr(0, dot);
            name = name.substr(dot + 1);
        }
        const Key* key = FindKey(section, name);
        if (!key) return label + ": " + UnknownKey(section, name);
        if (auto err = key->set(next, Value{nullptr, std::string(Trim(item.substr(eq + 1)))}); !err.empty())
            return label + ": " + err;
    }
    *this = next;
    return {};
}

} // namespace eng
