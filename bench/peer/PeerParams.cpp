/*
 * Turns command line arguments into run settings and back into text. One table ties the name of
 * each integer setting to its field and upper limit; Parse looks keys up in it and Describe walks
 * it, so a new count needs just a field and a row. The seed and the layout file name have no row
 * and are handled by name.
 */
#include "bench/peer/PeerParams.h"

#include <charconv>
#include <limits>
#include <sstream>

namespace peer {
namespace {

struct IntKey {
    const char* name;
    int PeerParams::*field;
    int max;
};

// Counts are capped where a run would no longer fit in memory or a lifetime.
constexpr IntKey kIntKeys[] = {
    {"n_scripted", &PeerParams::scripted, 10'000'000},
    {"n_timers", &PeerParams::timers, 10'000'000},
    {"n_triggers", &PeerParams::triggers, 1'000'000},
    {"n_triggers_on_path", &PeerParams::triggersOnPath, 1'000'000},
    {"n_rigid", &PeerParams::rigid, 1'000'000},
    {"n_agents", &PeerParams::agents, 1'000'000},
    {"n_rays", &PeerParams::rays, 1'000'000},
    {"frames", &PeerParams::frames, 100'000'000},
    {"warmup", &PeerParams::warmup, 100'000'000},
};

// Comparing p with end turns away trailing text such as 12x, and an empty value fails with an
// error code. A minus sign does parse, so -1 is stopped by the lower bound.
bool ReadWhole(const std::string& text, long long max, long long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= 0 && out <= max;
}

} // namespace

// Each field is written as soon as its argument passes, so after a failure the earlier arguments
// stay applied. A repeated key keeps its last value.
bool PeerParams::Parse(const std::vector<std::string>& args, std::string& error) {
    for (const std::string& arg : args) {
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
            error = "argument '" + arg + "' is not of the form --key=value";
            return false;
        }
        // The prefix test puts eq at 2 or later, so eq - 2 cannot wrap. For --seed=7, eq is 6: the
        // key is the 4 characters from index 2, the value is 7.
        const std::string key = arg.substr(2, eq - 2), value = arg.substr(eq + 1);
        if (key == "dump-layout") {
            if (value.empty()) {
                error = "--dump-layout needs a file name";
                return false;
            }
            dumpLayout = value;
            continue;
        }
        long long v = 0;
        if (key == "seed") {
            if (!ReadWhole(value, std::numeric_limits<uint32_t>::max(), v)) {
                error = "--seed=" + value + ": expected a whole number from 0 to 4294967295";
                return false;
            }
            seed = static_cast<uint32_t>(v);
            continue;
        }
        const IntKey* found = nullptr;
        for (const IntKey& k : kIntKeys)
            if (key == k.name) found = &k;
        if (!found) {
            error = "unknown parameter --" + key;
            return false;
        }
        if (!ReadWhole(value, found->max, v)) {
            error = "--" + key + "=" + value + ": expected a whole number from 0 to " +
                    std::to_string(found->max);
            return false;
        }
        this->*(found->field) = static_cast<int>(v);
    }
    // Checked after the loop so that the two counts may come in either order.
    if (triggersOnPath > triggers) {
        error = "--n_triggers_on_path=" + std::to_string(triggersOnPath) +
                " is more than --n_triggers=" + std::to_string(triggers);
        return false;
    }
    return true;
}

// Leaves dumpLayout out.
std::string PeerParams::Describe() const {
    std::ostringstream out;
    for (const IntKey& k : kIntKeys)
        out << "--" << k.name << '=' << this->*(k.field) << ' ';
    out << "--seed=" << seed;
    return out.str();
}

} // namespace peer
