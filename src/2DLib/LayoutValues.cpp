#include "2DLib/LayoutValues.h"

#include "2DLib/Timer2D.h"
#include "files/IniCache.h"

#include <cctype>
#include <cstring>

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int32_t PickLayoutWord(const char* value, std::initializer_list<LayoutWord> words, int32_t fallback) {
    if (value == nullptr)
        return fallback;
    for (const LayoutWord& w : words)
        if (EqualsNoCase(value, w.word))
            return w.value;
    return fallback;
}

std::string LayoutFileOrDefault(const char* file) {
    return file != nullptr && std::strlen(file) >= 5 ? file : kDefaultLayoutFile;
}

std::string ReadLayoutString(const char* section, const char* key, const char* fallback, const char* file) {
    char value[1024];
    g_IniCache.GetString(section, key, fallback, value, sizeof value, file);
    return value;
}
