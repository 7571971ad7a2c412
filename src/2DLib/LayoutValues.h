#pragma once
// Small readers shared by the widgets' layout loaders.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Two words equal but for letter case (ASCII).
bool EqualsNoCase(std::string_view a, std::string_view b);
// A word a layout value may name, and what it stands for.
struct LayoutWord {
    const char* word;
    int32_t value;
};
// The value of the word the layout value is (any letter case); the fallback for any other.
int32_t PickLayoutWord(const char* value, std::initializer_list<LayoutWord> words, int32_t fallback);
// The file a loader reads: a name shorter than 5 characters (or none) means the default layout
// file.
std::string LayoutFileOrDefault(const char* file);
// Where a widget's loader reads: its file (as LayoutFileOrDefault gives it; a copy, since the
// name may be a member the widget's reset clears), its index (-1 means 0) and its section, the
// prefix and the index.
struct LayoutSection {
    std::string file;
    int32_t index;
    char name[32];
    const char* File() const { return file.c_str(); }
};
LayoutSection OpenLayoutSection(const char* file, const char* prefix, int32_t index);
// A string key of a layout section through the INI cache, up to 1,023 characters.
std::string ReadLayoutString(const char* section, const char* key, const char* fallback, const char* file);
// A key naming a layout file. A value in double quotes gives the text up to the next quote
// (NextListToken in quote mode with the delimiters given); any other value with a quote in it
// gives an empty name; values without quotes stand as they are.
std::string ReadLayoutFileKey(const char* section, const char* key, const char* file, const char* delimiters);
// Two numbers of a layout key as x and y (z 0), read as "%i %i" (any base) or "%d %d"; a number
// that does not parse keeps its value from `unparsed`.
struct Point3;
Point3 ReadLayoutPair(const char* section, const char* key, const char* fallback, const char* file,
                      bool anyBase, const Point3& unparsed);
