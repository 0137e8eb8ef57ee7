/*
 * Reads a consent string strictly: Split cuts it at '~' and then cuts the consented list at '.',
 * one bad id makes Parse refuse the whole string, and Grants searches the parsed list for an exact
 * id.
 */
#include "monetisation/AdditionalConsent.h"

#include <algorithm>
#include <cctype>

namespace {

bool AllDigits(std::string_view s) {
    // The cast matters because isdigit is undefined for negative char values.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(uint8_t(c)); });
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        // Empty pieces are kept: "1..2" gives "1", "" and "2", so Parse sees the gap and refuses
        // the string.
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

} // namespace

std::optional<AdditionalConsent> AdditionalConsent::Parse(std::string_view text) {
    auto sections = Split(text, '~');
    // The limit of four digits keeps std::stoi from overflowing.
    if (sections.size() < 2 || !AllDigits(sections[0]) || sections[0].size() > 4) return std::nullopt;
    AdditionalConsent out;
    out.version = std::stoi(std::string(sections[0]));
    if (out.version < 1) return std::nullopt;
    // An empty section is valid and means that nobody is consented. Splitting it would give one
    // empty id and refuse the string.
    if (!sections[1].empty()) {
        for (auto id : Split(sections[1], '.')) {
            if (!AllDigits(id)) return std::nullopt;
            out.consented.emplace_back(id);
        }
    }
    return out;
}

bool AdditionalConsent::Grants(std::string_view text, std::string_view provider) {
    auto parsed = Parse(text);
    return parsed &&
           std::find(parsed->consented.begin(), parsed->consented.end(), provider) != parsed->consented.end();
}
