#pragma once
// The invariant tier, for programmer mistakes: a component used before it has an object, a scene
// built without a world, a null reference dereferenced. In debug and sanitizer builds a broken
// invariant stops the run at once, printing the place, the condition and the message; release
// builds compile the check away, condition and message unevaluated. Content and saved data never
// reach this tier: their errors name file and place (ContentError) and the operation does nothing.
//
//   FACILITY_ASSERT(object_, "component ", TypeName(), " has no object");
#include <string>

#include "platform/runtime/Log.h"

#if !defined(NDEBUG) || defined(FACILITY_ASSERTS)
#define FACILITY_ASSERTS_ON 1
#endif

namespace eng {
// Writes "file:line: invariant failed: condition: message" to the log (and stderr), then aborts.
[[noreturn]] void InvariantFailed(const char* file, int line, const char* condition,
                                  const std::string& message);
} // namespace eng

#ifdef FACILITY_ASSERTS_ON
// The message is built from pieces, as Log::ErrorF builds a line, and only when the check fails.
#define FACILITY_ASSERT(condition, ...)                                                                      \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::eng::InvariantFailed(__FILE__, __LINE__, #condition, ::eng::Log::Join(__VA_ARGS__));           \
    } while (false)
#else
#define FACILITY_ASSERT(condition, ...)                                                                      \
    do {                                                                                                     \
    } while (false && (condition))
#endif
