#pragma once
// The list of every component class content can place, as declared: its base, its fields (with the
// kind of value each takes, in the words error messages use) and its operations. For level authors
// and tools; docs/content-format.md says how to print it.
#include <string>

#include "platform/content/Declaration.h"

namespace eng {

class ClassCatalog {
  public:
    // [{"class", "base", "abstract", "fields": [{"name", "expects"}], "operations": [{"name", "arg"}]}],
    // sorted by class name.
    static Json Describe();
    // The same as readable text, one class per paragraph.
    static std::string Text();
};

} // namespace eng
