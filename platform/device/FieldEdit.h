#pragma once
// Reads and writes one declared field of a live component as JSON, through the field's own codec,
// so the inspector edits exactly what content can set (a rotation as Euler degrees, a colour as
// four numbers) and refuses what the codec would refuse.
#include <string>

#include "platform/content/Declaration.h"

namespace eng {

class FieldEdit {
  public:
    // The field's value as the state dump writes it.
    static Json Get(Component& c, const FieldInfo& field);
    // Sets the field from JSON; false with `error` (the codec's message) when the value does not fit.
    static bool Set(Component& c, const FieldInfo& field, const Json& value, std::string& error);
    // Whether the inspector edits this kind of field in place (bool, int, float, vector).
    static bool Editable(const FieldInfo& field);
};

} // namespace eng
