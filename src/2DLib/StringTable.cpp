/*
 * Keeps the texts in one map by number and turns layout values into the text to show: a "#"
 * reference is looked up in the map, and other values pass through unchanged.
 */
#include "2DLib/StringTable.h"

#include <charconv>
#include <cstring>
#include <map>

namespace {

std::map<int32_t, std::string>& Texts() {
    // Made at the first call, so it is ready even for callers that run during static
    // initialisation.
    static std::map<int32_t, std::string> texts;
    return texts;
}

}  // namespace

void SetStringText(int32_t id, std::string_view text) { Texts()[id] = std::string(text); }

bool FindStringText(int32_t id, std::string* text) {
    const auto it = Texts().find(id);
    if (it == Texts().end())
        return false;
    *text = it->second;
    return true;
}

void ClearStringTexts() { Texts().clear(); }

std::string ResolveStringValue(const char* value) {
    if (value == nullptr)
        return {};
    if (value[0] != '#')
        return value;
    // Only "#" with a whole number is a reference; anything else is shown as written.
    const char* first = value + 1;
    const char* last = value + std::strlen(value);
    int32_t id = 0;
    const auto [end, error] = std::from_chars(first, last, id);
    // "#12" is a reference, "#12a" is not, and a number too large for 32 bits is also shown as
    // written.
    if (error != std::errc() || end != last || first == last)
        return value;
    std::string text;
    FindStringText(id, &text);
    return text;
}
