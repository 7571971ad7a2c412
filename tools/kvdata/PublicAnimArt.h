#pragma once
// The moving parts of the animated public buildings, drawn small in the tile kit's palette: the
// shipyard's workers, carrier and flag, the tavern's chimney smoke, the bath house's steam, the
// arsenal's guard and brazier and the harbour master's lantern. Their frames share one atlas;
// each tile file gets the typed records its kind reads, placed on its picture.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "TownPlan.h"
#include "townview/LetWriter.h"

class PublicAnimAtlas {
public:
    // The atlas's name in the archive.
    static const char* Name();
    // Appends the records of the tile's moving parts (none for other tiles); the picture of the
    // tile lies at `pictureAt` of its own atlas.
    void AddRecords(const TileInfo& tile, Point pictureAt, std::vector<LetRecord>& records);
    bool Empty() const { return m_frames.empty(); }
    // The atlas of every frame added, with the tile palette.
    Canvas8 Compose() const;

private:
    struct Placed {
        Canvas8 frame;
        int x;
    };
    std::vector<Placed> m_frames;
    int m_width = 0;
    int m_height = 0;
};
