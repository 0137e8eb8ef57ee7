/*
 * Defines the text form of the service settings and reads it from a JSON file or a command-line
 * string. Each settings struct declares its keys with codecs that parse and check values;
 * Declarations gathers these once into sections, where each key can find its field in a whole
 * ServiceSettings. LoadFile and Configure both look keys up with FindKey and store values through
 * Apply. They differ on errors: LoadFile lists a bad key and goes on, while Configure works on a
 * copy and changes nothing if one item is bad.
 */
#include "platform/services/ServiceSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/content/AssetCache.h"
#include "platform/content/FieldCodec.h"
#include "platform/content/JsonDoc.h"
#include "platform/runtime/Log.h"
#include "platform/services/MaskSecret.h"

namespace eng {
namespace {

// Collects what a codec reports for one key.
class KeyContext final : public LoadContext {
  public:
    // Only the first report is kept, so Apply returns a single message for a key.
    void Error(const std::string&, const std::string& message) override {
        if (problem.empty()) problem = message;
    }
    void DeferObject(const std::string&, const std::string& pointer,
                     std::function<std::string(SceneObject*)>) override {
        // The resolver function is dropped unused, and the reference becomes an ordinary error for
        // the key.
        Error(pointer, "settings cannot name scene objects");
    }
    AssetCache& Assets() override { return assets_; }
    std::string problem;

  private:
    AssetCache assets_;
};

// An optional value that a word ("auto", "none") leaves unset; anything else is read by `inner`.
template <class T> class OptionalCodec final : public FieldCodec {
  public:
    OptionalCodec(const FieldCodec& inner, std::string word, std::string expected)
        : inner_(inner), word_(std::move(word)), expected_(std::move(expected)) {}
    bool Read(const Json& j, void* field, LoadContext& ctx, const std::string& pointer) const override {
        auto& v = *static_cast<std::optional<T>*>(field);
        // For kRevenue, "none" clears the field and 0.5 sets it to 0.5.
        if (j.is_string() && j.get<std::string>() == word_) {
            v.reset();
            return true;
        }
        T value{};
        // The inner codec reports into a throwaway context. Its message would not mention the
        // special word, so the mismatch is reported with expected_ instead. The field is written
        // only after a successful read.
        KeyContext quiet;
        if (!inner_.Read(j, &value, quiet, pointer)) return Mismatch(ctx, pointer, expected_, j);
        v = value;
        return true;
    }
    Json Write(const void* field) const override {
        auto& v = *static_cast<const std::optional<T>*>(field);
        return v ? inner_.Write(&*v) : Json(word_);
    }
    // Passing on the inner kind lets FromText turn command-line text into a flag or number for
    // this key, while the special word matches neither and stays text.
    FieldKind Kind() const override { return inner_.Kind(); }
    std::string Expected() const override { return expected_; }

  private:
    // Held by reference, so the inner codec must outlive this one; kRevenue relies on kDollars in
    // this way.
    const FieldCodec& inner_;
    std::string word_, expected_;
};

// A string of a required form; a key or token (`secret`) is never echoed in full.
class TextCodec final : public FieldCodec {
  public:
    TextCodec(std::string expected, bool (*ok)(std::string_view), bool secret)
        : expected_(std::move(expected)), ok_(ok), secret_(secret) {}
    bool Read(const Json& j, void* field, LoadContext& ctx, const std::string& pointer) const override {
        if (j.is_string() && ok_(j.get<std::string>())) {
            *static_cast<std::string*>(field) = j.get<std::string>();
            return true;
        }
        // A string meant as a secret takes the masked message below: a key mistyped as "1a2b3c4"
        // is shown as "1a…c4".
        if (!secret_ || !j.is_string()) return Mismatch(ctx, pointer, expected_, j);
        ctx.Error(pointer,
                  "expected " + expected_ + ", found a string \"" + MaskSecret(j.get<std::string>()) + "\"");
        return false;
    }
    Json Write(const void* field) const override { return *static_cast<const std::string*>(field); }
    FieldKind Kind() const override { return FieldKind::String; }
    std::string Expected() const override { return expected_; }

  private:
    std::string expected_;
    bool (*ok_)(std::string_view);
    bool secret_;
};

// Length and character test are template arguments, so each instance fits the plain function
// pointer TextCodec takes. Capitals need their own test because isxdigit and isalnum accept them:
// "1A2b3c4d" has eight hex digits but fails at the A.
template <size_t N, int (*Allowed)(int)> bool LowercaseOf(std::string_view t) {
    if (t.size() != N) return false;
    for (unsigned char c : t)
        if (!Allowed(c) || std::isupper(c)) return false;
    return true;
}
// Gives LowercaseOf one unambiguous function to name, since std::isxdigit also has an overload in
// <locale>.
int IsHex(int c) {
    return std::isxdigit(c);
}
int IsAlnum(int c) {
    return std::isalnum(c);
}
bool NotEmpty(std::string_view t) {
    return !t.empty();
}

// The key table keeps pointers to codecs, so they must live as long as the program: shared ones
// are globals here, and the word lists inside the Declare functions are static.
const RangeCodec<double> kShare(0, 1, "a number from 0 to 1");
const RangeCodec<double> kSeconds(0, HUGE_VAL, "a number of seconds, 0 or more");
// The upper limit is 2^53, up to which a double holds every whole number exactly; FromText passes
// command-line numbers through a double.
const RangeCodec<uint64_t> kSeed(0, 9007199254740992.0, "a whole number, 0 or more");
const RangeCodec<int64_t> kMillionths(0, 9e15, "a whole number of millionths, 0 or more");
const OptionalCodec<bool> kAutoFlag(CodecFor<bool>(), "auto", "true, false or \"auto\"");
const RangeCodec<double> kDollars(0, HUGE_VAL, "a number of dollars, 0 or more");
const OptionalCodec<double> kRevenue(kDollars, "none", "a number of dollars, 0 or more, or \"none\"");
// The last argument marks the value as secret, which masks it in error messages. The ad unit id
// below is not marked, and its only condition is that it is not empty.
const TextCodec kAppKey("8 lowercase hexadecimal characters", LowercaseOf<8, IsHex>, true);
const TextCodec kAppToken("12 lowercase letters and digits", LowercaseOf<12, IsAlnum>, true);
const TextCodec kAdUnit("an ad unit id", NotEmpty, false);
const WordsCodec<ShowMode> kShowMode({{"show", ShowMode::Show}, {"fail", ShowMode::Fail}});

} // namespace

// FindKey compares names exactly, so the lowercase spelling is part of the file and command-line
// format, and renaming a key breaks text that uses it.
void AdSettings::Declare(RecordBuilder<AdSettings>& d) {
    static const WordsCodec<RewardMode> reward(
        {{"grant", RewardMode::Grant}, {"close", RewardMode::Close}, {"fail", RewardMode::Fail}});
    d.Field("fill", &AdSettings::fill, kShare)
        .Field("latency", &AdSettings::latency, kSeconds)
        .Field("duration", &AdSettings::duration, kSeconds)
        .Field("reward", &AdSettings::reward, reward)
        .Field("interstitial", &AdSettings::interstitial, kShowMode)
        .Field("autoclose", &AdSettings::autoclose, kAutoFlag)
        .Field("revenue", &AdSettings::revenue, kRevenue)
        .Field("seed", &AdSettings::seed, kSeed)
        .Field("androidkey", &AdSettings::androidKey, kAppKey)
        .Field("ioskey", &AdSettings::iosKey, kAppKey);
}

// `paid` is a whole number of millionths, whereas the `revenue` key of the ads section is in
// dollars and can be left unset.
void AppOpenSettings::Declare(RecordBuilder<AppOpenSettings>& d) {
    d.Field("fill", &AppOpenSettings::fill, kShare)
        .Field("latency", &AppOpenSettings::latency, kSeconds)
        .Field("duration", &AppOpenSettings::duration, kSeconds)
        .Field("expiry", &AppOpenSettings::expiry, kSeconds)
        .Field("show", &AppOpenSettings::show, kShowMode)
        .Field("autoclose", &AppOpenSettings::autoclose, kAutoFlag)
        .Field("paid", &AppOpenSettings::paid, kMillionths)
        .Field("seed", &AppOpenSettings::seed, kSeed)
        .Field("allowtestunit", &AppOpenSettings::allowTestUnit)
        .Field("adunit", &AppOpenSettings::adUnit, kAdUnit);
}

// Words stand for flags here: form=none makes formRequired false, and update=error makes
// updateSucceeds false. `canrequest` is independent of the form's outcome;
// LocalConsent::CanRequestAds needs both this flag and a suitable status.
void ConsentSettings::Declare(RecordBuilder<ConsentSettings>& d) {
    static const WordsCodec<bool> form({{"required", true}, {"none", false}});
    static const WordsCodec<bool> update({{"ok", true}, {"error", false}});
    static const WordsCodec<ConsentAnswer> outcome({{"accept", ConsentAnswer::Accept},
                                                    {"reject", ConsentAnswer::Reject},
                                                    {"error", ConsentAnswer::Error}});
    d.Field("form", &ConsentSettings::formRequired, form)
        .Field("update", &ConsentSettings::updateSucceeds, update)
        .Field("outcome", &ConsentSettings::outcome, outcome)
        .Field("canrequest", &ConsentSettings::canRequestAds)
        .Field("string", &ConsentSettings::consentString)
        .Field("delay", &ConsentSettings::delay, kSeconds);
}

void AnalyticsSettings::Declare(RecordBuilder<AnalyticsSettings>& d) {
    static const WordsCodec<DependencyStatus> dependencies(
        {{"available", DependencyStatus::Available},
         {"missing", DependencyStatus::UnavailableMissing},
         {"updating", DependencyStatus::UnavailableUpdating},
         {"other", DependencyStatus::UnavailableOther}});
    d.Field("collection", &AnalyticsSettings::collection)
        .Field("dependencies", &AnalyticsSettings::dependencies, dependencies)
        .Field("delay", &AnalyticsSettings::delay, kSeconds);
}

// `outcome` picks the branch a fetch takes when it is not answered from the cache. `throttle`
// matters only for throttled, where it is added to the time of the answer to give
// throttledEndTime.
void RemoteConfigSettings::Declare(RecordBuilder<RemoteConfigSettings>& d) {
    static const WordsCodec<FetchOutcome> outcome({{"success", FetchOutcome::Success},
                                                   {"throttled", FetchOutcome::Throttled},
                                                   {"failure", FetchOutcome::Failure},
                                                   {"cancelled", FetchOutcome::Cancelled}});
    d.Field("delay", &RemoteConfigSettings::delay, kSeconds)
        .Field("outcome", &RemoteConfigSettings::outcome, outcome)
        .Field("throttle", &RemoteConfigSettings::throttle, kSeconds);
}

// With session=failure LocalAttribution stops before the attribution and the deep link, so
// `deeplink` has an effect only with session=success. An empty one sends no deep-link callback.
void AttributionSettings::Declare(RecordBuilder<AttributionSettings>& d) {
    static const WordsCodec<bool> session({{"success", true}, {"failure", false}});
    d.Field("token", &AttributionSettings::appToken, kAppToken)
        .Field("delay", &AttributionSettings::delay, kSeconds)
        .Field("session", &AttributionSettings::sessionSucceeds, session)
        .Field("deeplink", &AttributionSettings::deeplink);
}

void SocialSettings::Declare(RecordBuilder<SocialSettings>& d) {
    static const WordsCodec<bool> init({{"ok", true}, {"fail", false}});
    d.Field("init", &SocialSettings::initSucceeds, init).Field("delay", &SocialSettings::delay, kSeconds);
}

// LocalServices::ApplyDevice acts on this value; android also installs the host bridge.
void DeviceSettings::Declare(RecordBuilder<DeviceSettings>& d) {
    static const WordsCodec<PlatformKind> platform(
        {{"android", PlatformKind::Android}, {"ios", PlatformKind::IOS}, {"desktop", PlatformKind::Desktop}});
    d.Field("platform", &DeviceSettings::platform, platform);
}

namespace {

// A declared key of one section, addressed from the whole settings.
struct Key {
    std::string name;
    // Not owned; it points at one of the long-lived codecs.
    const FieldCodec* codec;
    // Finds the field in whichever ServiceSettings it is given, so one table serves both the live
    // settings and the copy Configure works on.
    std::function<void*(ServiceSettings&)> address;
};
struct Section {
    std::string name;
    std::vector<Key> keys;
};

// Runs R's Declare on a fresh builder and turns each entry into a key that starts from the whole
// settings. For consent.delay, the lambda first picks all.consent, then the entry's own address
// function finds the delay inside it.
template <class R> Section Declared(const char* name, R ServiceSettings::*member) {
    RecordBuilder<R> b;
    R::Declare(b);
    Section s{name, {}};
    // The address function is copied into the lambda because the builder is gone once this
    // returns.
    for (auto& e : b.entries)
        s.keys.push_back({e.name, e.codec, [member, address = e.address](ServiceSettings& all) {
                              return address(all.*member);
                          }});
    return s;
}

// Built on first use and not changed afterwards, so the pointers that FindSection and FindKey
// return into it stay valid. The order here is also the order in which messages list the sections.
const std::vector<Section>& Declarations() {
    static const std::vector<Section> sections = {
        Declared("ads", &ServiceSettings::ads),
        Declared("appopen", &ServiceSettings::appOpen),
        Declared("consent", &ServiceSettings::consent),
        Declared("analytics", &ServiceSettings::analytics),
        Declared("remoteconfig", &ServiceSettings::remoteConfig),
        Declared("attribution", &ServiceSettings::attribution),
        Declared("social", &ServiceSettings::social),
        Declared("device", &ServiceSettings::device),
    };
    return sections;
}

const Section* FindSection(std::string_view name) {
    for (auto& s : Declarations())
        if (s.name == name) return &s;
    return nullptr;
}

// Null means either an unknown section or an unknown key; UnknownKey works out which for the
// message.
const Key* FindKey(std::string_view section, std::string_view name) {
    if (const Section* s = FindSection(section))
        for (auto& k : s->keys)
            if (k.name == name) return &k;
    return nullptr;
}

// Reads `value` into the key; empty, or what the key's codec reported.
std::string Apply(const Key& key, ServiceSettings& s, const Json& value) {
    // A codec may return false, report a message, or do both. A message counts as failure even if
    // Read returned true, and a false without a message falls back to the codec's expected text.
    // An empty result therefore means a read that succeeded without complaint.
    KeyContext ctx;
    if (key.codec->Read(value, key.address(s), ctx, "") || !ctx.problem.empty()) return ctx.problem;
    return "expected " + key.codec->Expected();
}

// Command-line text as the JSON the key's codec reads: a flag or a number when it reads as one for
// that kind of key, else the text itself (so a hex key of digits stays a string).
Json FromText(const std::string& text, FieldKind kind) {
    // Text that is none of these four words, such as "auto", falls through and is returned as a
    // string for the codec to judge.
    if (kind == FieldKind::Bool) {
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
    }
    if (kind == FieldKind::Int || kind == FieldKind::Float) {
        double v = 0;
        // The whole text has to be a finite number. "3s" stops at the s and stays a string, which
        // leaves the error message to the codec.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(v)) {
            // A whole value for an Int key becomes a JSON integer, so "1e3" gives 1000, while
            // "2.5" stays a double for the codec to check. The limit keeps the cast inside the
            // int64_t range.
            if (kind == FieldKind::Int && std::floor(v) == v && std::fabs(v) < 9e18)
                return static_cast<int64_t>(v);
            return v;
        }
    }
    return text;
}

bool KnownSection(std::string_view section) {
    return FindSection(section) != nullptr;
}

std::string KeysOf(std::string_view section) {
    std::string list;
    if (const Section* s = FindSection(section))
        for (auto& k : s->keys)
            list += (list.empty() ? "" : ", ") + k.name;
    return list;
}

std::string SectionList() {
    std::string list;
    for (auto& s : ServiceSettings::Sections())
        list += (list.empty() ? "" : ", ") + s;
    return list;
}

// An unknown section is reported first, since there are no keys to list for it. LoadFile passes an
// empty name when only the section is in question.
std::string UnknownKey(std::string_view section, std::string_view name) {
    if (!KnownSection(section))
        return "unknown section \"" + std::string(section) + "\" (sections: " + SectionList() + ")";
    return "unknown key \"" + std::string(name) + "\" (" + std::string(section) +
           " keys: " + KeysOf(section) + ")";
}

// Narrows the view without copying, so the result is valid only as long as the caller's text. Text
// of nothing but spaces gives an empty view.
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
    for (auto& s : Declarations())
        out.push_back(s.name);
    return out;
}

// Values go straight into *this, key by key, so the good keys of a file take effect even when
// others are reported.
std::vector<std::string> ServiceSettings::LoadFile(const std::string& path) {
    std::vector<std::string> problems;
    std::error_code ec;
    // A missing file is the normal case: every default stands.
    if (!std::filesystem::exists(path, ec)) return problems;
    // Read by the content reader: its line and column for malformed text, and a key written twice.
    JsonDoc doc;
    std::vector<ContentError> errors;
    // Reported errors are listed whether or not the parse succeeded, but values are applied only
    // if it did.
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
                if (auto err = Apply(*key, *this, body[k].ToJson()); !err.empty())
                    problems.push_back(where + err);
            }
        }
    }
    // Problems are both logged here and returned, so a caller that logs them again would repeat
    // them.
    for (auto& p : problems)
        Log::Error("settings: " + p);
    return problems;
}

// Items are split at commas, so a value cannot contain one. A key without a section belongs to
// ads: "fill=0.5, consent.form=none" sets ads.fill to 0.5 and consent.formRequired to false.
std::string ServiceSettings::Configure(std::string_view text) {
    // Items are applied to a copy that replaces *this only at the end, so an error in the third
    // item also discards the first two. If a key appears twice, the later value stands.
    ServiceSettings next = *this;
    size_t start = 0;
    // start may equal the size after a trailing comma; that gives one more empty item, which is
    // skipped. The last item sets start to size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item =
            Trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty()) continue;
        // Splitting at the first equals sign lets the value contain further ones, as a deep link
        // may.
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) return "\"" + std::string(item) + "\": expected KEY=VALUE";
        std::string_view name = Trim(item.substr(0, eq));
        std::string_view section = "ads";
        // Copied before the section is cut off, so messages name the key in full, as in
        // "consent.delay".
        std::string label(name);
        if (auto dot = name.find('.'); dot != std::string_view::npos) {
            section = name.substr(0, dot);
            name = name.substr(dot + 1);
        }
        const Key* key = FindKey(section, name);
        if (!key) return label + ": " + UnknownKey(section, name);
        Json value = FromText(std::string(Trim(item.substr(eq + 1))), key->codec->Kind());
        if (auto err = Apply(*key, next, value); !err.empty()) return label + ": " + err;
    }
    *this = next;
    return {};
}

} // namespace eng
