#pragma once
// The additional-consent string the consent service stores as "IABTCF_AddtlConsent": a version, then
// '~'-separated sections, the first of them the consented ad technology providers split on '.'
// ("2~2878.1301~dv.33"). Only a string that parses and names a provider exactly counts for it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AdditionalConsent {
    int version = 0;
    std::vector<std::string> consented; // provider ids, digits only

    // The parsed string, or none when it is empty or malformed (no version, no consented section, an
    // id that is not digits).
    static std::optional<AdditionalConsent> Parse(std::string_view text);
    // Whether `text` parses and its consented list holds `provider` exactly.
    static bool Grants(std::string_view text, std::string_view provider);
};
