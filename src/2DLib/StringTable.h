#pragma once
// The game's texts by number (tooltips, "#id" captions), in CP1252. Each family of screens
// registers its texts; a number without a text reads as empty.
#include <cstdint>
#include <string>
#include <string_view>

// Stores (or replaces) the text of an id.
void SetStringText(int32_t id, std::string_view text);
// Copies the text of the id into the string; false (and the string left alone) when the id has
// no text.
bool FindStringText(int32_t id, std::string* text);
// Forgets every text.
void ClearStringTexts();
// A layout value: "#" and a number gives the text of that id (empty when it has none); any other
// value is the text itself.
std::string ResolveStringValue(const char* value);
