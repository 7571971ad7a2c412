#include "world/NameGenerator.h"

CNameGenerator g_NameGenerator;

// The name lists are read with the generator; until then every name is empty.
const char* CNameGenerator::GetFirstName(uint8_t /*index*/) const { return ""; }
const char* CNameGenerator::GetFamilyName(uint8_t /*index*/) const { return ""; }
