#pragma once
// What a deadly touch is checked against: who touches (the player or a crate) and the chapter's
// state (in play, or its end already started). Every creature and trap kills only in the first case.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace testkit {

struct ContactCase {
    const char* name;
    bool byPlayer;
    bool inPlay;
    bool endStarted;
    bool kills;
};

inline const std::vector<ContactCase>& StandardContactCases() {
    static const std::vector<ContactCase> cases = {
        {"the player, in play", true, true, false, true},
        {"not the player", false, true, false, false},
        {"not in play", true, false, false, false},
        {"chapter end started", true, true, true, false},
    };
    return cases;
}

// Runs `one` for every case in turn, traced by its name; `one` gets the case and its index.
inline void ForEachContactCase(const std::vector<ContactCase>& cases,
                               const std::function<void(const ContactCase&, size_t)>& one) {
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        one(cases[i], i);
    }
}

} // namespace testkit
