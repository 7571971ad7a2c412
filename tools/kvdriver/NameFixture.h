#pragma once
// Name files for a game folder that has none of its own: a small set of invented names with the
// configuration that counts them, written into a folder of the caller's choice.
#include <string>

// Writes scripts/Namen.ini and the four name files below the folder; false with a reason when
// a file cannot be written.
bool WriteNameFixture(const std::string& folder, std::string* error);
