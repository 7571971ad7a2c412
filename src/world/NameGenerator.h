#pragma once
// The name generator: the lists of first names (male and female) and family names that
// traders, captains and council members take their names from by index.
#include <cstdint>

class CNameGenerator {
public:
    // First name by index; bit 7 of the index selects the female list.
    const char* GetFirstName(uint8_t index) const;
    const char* GetFamilyName(uint8_t index) const;
};

extern CNameGenerator g_NameGenerator;
