#pragma once
// The cell of a clicked building, handed by the town view to the page or dialog it opens: the
// column and row of the tile's front cell. The receiver owns it.
#include <cstdint>

struct BuildingCellRecord {
    int32_t column = 0;
    int32_t row = 0;
};
