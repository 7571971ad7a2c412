#pragma once
// The animation players of the tile kinds: they step through a kind's frame sets on the game
// clock, mark the frames they move to dirty and choose the next set by the sets' parameters
// (0 frame time, 1 play back, 2 idle step or next set, 3 one-in-n start chance, 4 idle time
// after the set, 5 group, 6 next group, 7 repeat base, 8 repeat range). A start chance of 0 is
// taken as 1: such a set starts at every chance.
#include <cstdint>

#include "townview/SpriteFrameSet.h"

class CTileGraphics;

// Modes a step reports.
constexpr uint8_t kAnimIdle = 0;
constexpr uint8_t kAnimStepped = 1;
constexpr uint8_t kAnimEnded = 2;
constexpr uint8_t kAnimStarted = 3;
constexpr uint8_t kAnimBackwards = 0x80;
// Flags of the choosing players.
constexpr uint8_t kAnimSetMask = 0x3F;
constexpr uint8_t kAnimHidden = 0x40;
constexpr uint8_t kAnimIdleFlag = 0x80;

// The running step on one set; the kinds also use it alone as a plain loop.
struct CAnimState {
    uint32_t m_nextTime = 0;
    uint8_t m_frame = 0;
    uint8_t m_mode = 0;

    void Reset();
    // Marks the current frame dirty.
    void DrawStill(const CSpriteFrameSet& set, int32_t x, int32_t y, uint32_t strip,
                   const CTileGraphics& graphics);
    // One step on the set; the mode (0: no frame changed).
    uint8_t Step(const CSpriteFrameSet& set, int32_t x, int32_t y, uint32_t strip,
                 const CTileGraphics& graphics);
    // Starts a set at frame 0 (mode 3: the next step marks it).
    void Start(const CSpriteFrameSet& set);
};

// Plays a set, then the set its parameter 2 names (or, with parameter 3 = n > 0, with chance
// 1 in n a random one).
struct CAnimStateLoop {
    CAnimState m_state;
    uint8_t m_flags = 0;

    void Reset();
    void DrawStill(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                   const CTileGraphics& graphics);
    uint8_t Step(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                 const CTileGraphics& graphics);
    uint32_t CurrentSet() const { return m_flags & kAnimSetMask; }
    bool IsHidden() const { return (m_flags & kAnimHidden) != 0; }
};

// Waits idle, starting a random set with chance 1 in n (parameter 3 of the current set).
struct CAnimStateRandom {
    CAnimState m_state;
    uint8_t m_flags = 0;

    void Reset();
    void DrawStill(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                   const CTileGraphics& graphics);
    uint8_t Step(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                 const CTileGraphics& graphics);
    uint32_t CurrentSet() const { return m_flags & kAnimSetMask; }
    bool IsHidden() const { return (m_flags & kAnimHidden) != 0; }
};

// As the random player, choosing among the sets of the next group (parameter 5 = group).
struct CAnimStateGroup {
    CAnimState m_state;
    uint8_t m_flags = 0;
    uint8_t m_nextGroup = 0;

    void Reset();
    void DrawStill(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                   const CTileGraphics& graphics);
    uint8_t Step(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                 const CTileGraphics& graphics);
    uint32_t CurrentSet() const { return m_flags & kAnimSetMask; }
    bool IsHidden() const { return (m_flags & kAnimHidden) != 0; }
};

// As the group player; a started set plays parameter 7 + random(parameter 8) times.
struct CAnimStateRepeat {
    CAnimState m_state;
    uint8_t m_flags = 0;
    uint8_t m_nextGroup = 0;
    uint8_t m_repeat = 1;

    void Reset();
    void DrawStill(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                   const CTileGraphics& graphics);
    uint8_t Step(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                 const CTileGraphics& graphics);
    uint32_t CurrentSet() const { return m_flags & kAnimSetMask; }
    bool IsHidden() const { return (m_flags & kAnimHidden) != 0; }
};

// The cell the view's running pass is at; the passes set it before a tile's drawing or tick.
void SetTilePassCell(uint32_t column, uint32_t row);
void GetTilePassCell(uint32_t* column, uint32_t* row);
// Whether the owner of the running pass's cell (the figure layer's owner byte) works the
// business of that workforce type in the shown town.
bool IsTileOwnerWorking(uint32_t type);
// The owner byte of the running pass's cell (its figure layer's); 255 without one.
uint32_t TilePassOwner();
