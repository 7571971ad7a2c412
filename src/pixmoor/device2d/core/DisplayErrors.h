#pragma once
// Texts of the display layer's results, shown when creating the display's surfaces fails.
#include <cstdint>

// Position of the result in the result table; 0 for a result not in it.
int32_t LookupDirectDrawError(int32_t result);
// Shows "<call> returned  <name and description>" (or "... returned undefined error %d")
// through dod_MessageBox; without a call text only the table text.
void FormatDirectDrawError(int32_t result, const char* callText);
// The table text of a result ("DD_OK " for success), null for a result not in the table.
const char* DirectDrawErrorText(int32_t result);
