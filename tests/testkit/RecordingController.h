#pragma once
// An animator controller that shows what code set on it: each trigger leads from any state to a
// state of its own name, each bool from the first state to a state of its own name while true and
// back while false. A test reads what was set from the state the animator is in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/AnimatorController.h"

namespace testkit {

inline eng::AnimatorControllerPtr RecordingController(const std::string& start,
                                                      const std::vector<std::string>& triggers,
                                                      const std::vector<std::string>& bools = {}) {
    eng::Json params = eng::Json::object();
    eng::Json states = eng::Json::array({eng::Json{{"name", start}}});
    eng::Json transitions = eng::Json::array();
    for (const std::string& t : triggers) {
        params[t] = "trigger";
        states.push_back(eng::Json{{"name", t}});
        transitions.push_back(eng::Json{{"from", "any"}, {"to", t}, {"trigger", t}});
    }
    for (const std::string& b : bools) {
        params[b] = "bool";
        states.push_back(eng::Json{{"name", b}});
        transitions.push_back(eng::Json{{"from", start}, {"to", b}, {"bool", b}});
        transitions.push_back(eng::Json{{"from", b}, {"to", start}, {"bool", b}, {"is", false}});
    }
    std::string error;
    auto c = eng::AnimatorController::Parse(
        eng::Json{{"parameters", params}, {"states", states}, {"transitions", transitions}},
        "recording test controller", error);
    EXPECT_TRUE(c) << error;
    return c;
}

} // namespace testkit
