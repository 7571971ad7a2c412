/*
 * Answers questions for the game screen from plain arguments, constant tables and the fleet and
 * world data, keeping no state between calls. Chat text is packed into command words, while speed
 * and display mode are table lookups. Cycling works in two steps: NextCycleShip walks the owner's
 * chain and asks IsCycleCandidate about each ship until one fits.
 */
#include "gamescreen/GameScreenRules.h"

#include "common/CommandTypes.h"
#include "fleet/Fleet.h"
#include "shell/DisplayModeTable.h"
#include "shell/OptionsScreen.h"
#include "world/World.h"

#include <algorithm>

std::vector<GameCommand> ChatTextCommands(uint32_t role, uint32_t trader, std::string_view text) {
    std::vector<GameCommand> out;
    size_t at = 0;
    for (;;) {
        // A text of 20 characters gives pieces of 14 and 6; one of 28 gives 14, 14 and 0.
        const size_t n = std::min(kChatPieceChars, text.size() - at);
        uint8_t bytes[16] = {};
        bytes[0] = static_cast<uint8_t>(role);
        bytes[1] = static_cast<uint8_t>(trader);
        std::copy_n(text.data() + at, n, bytes + 2);
        GameCommand cmd;
        cmd.type = CMD_CHAT_TEXT;
        uint32_t* words[4] = {&cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4};
        // Lowest byte first: role 2, trader 5 and "Hi" make p1 0x69480502. The OR needs p1..p4 to
        // start at zero.
        for (int i = 0; i < 16; ++i)
            *words[i / 4] |= uint32_t(bytes[i]) << (8 * (i % 4));
        out.push_back(cmd);
        at += n;
        // A short piece carries the terminating zero in the byte after its characters.
        if (n < kChatPieceChars)
            return out;
    }
}

int32_t SpeedOfTickLength(int64_t msPerTick) {
    for (int32_t speed = 0; speed < kGameSpeedCount; ++speed)
        if (int64_t(TickLengthOfSpeed(speed)) == msPerTick)
            return speed;
    return -1;
}

GraphicsConfig DisplayModeRequest(const GraphicsConfig& current, int32_t resolution, int32_t depth) {
    GraphicsConfig mode = current;
    if (resolution < 0 || resolution >= kResolutionCount)
        resolution = 0;
    if (depth < 0 || depth >= kDepthCount)
        depth = 0;
    mode.width = kResolutionWidths[resolution];
    mode.height = kResolutionHeights[resolution];
    mode.colourDepth = kDepthBits[depth];
    return mode;
}

namespace {
constexpr uint16_t kInPortBelow = 4;

// In port means states 0..3; at sea is one exact state, so other values fit neither kind.
bool InKindOfPlace(CycleKind kind, uint16_t state) {
    const bool inPort = kind == CycleKind::ShipInPort || kind == CycleKind::ConvoyInPort;
    return inPort ? state < kInPortBelow : state == kShipStateAtSea;
}
}  // namespace

bool IsCycleCandidate(CycleKind kind, uint16_t ship) {
    const CShip* s = g_Fleet.GetLiveShip(ship);
    if (!s)
        return false;
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(s->m_convoy);
    // A convoy number at or above the capacity marks a single ship. For convoys the convoy's state
    // decides, not the leader's.
    if (kind == CycleKind::ShipInPort || kind == CycleKind::ShipAtSea)
        return s->m_convoy >= g_Fleet.GetConvoyCapacity() && InKindOfPlace(kind, s->m_state);
    return convoy && convoy->m_leader == ship && InKindOfPlace(kind, convoy->m_state);
}

uint16_t NextCycleShip(CycleKind kind, uint16_t trader, uint16_t selected) {
    const CTrader* owner = trader < g_World.GetTraderCount() ? g_World.GetTrader(trader) : nullptr;
    if (!owner)
        return kNone16;
    std::vector<uint16_t> chain;
    for (uint16_t i : g_Fleet.ShipChain(owner->m_firstShip, &CShip::m_nextOfOwner))
        chain.push_back(i);
    // Start after the selected ship when it is a candidate of this kind, else at the start.
    size_t start = 0;
    // With chain 4, 7, 9 and 7 selected, start is 2 and the order is 9, 4, 7, so the selected ship
    // comes back only when no other fits.
    if (IsCycleCandidate(kind, selected)) {
        const auto it = std::find(chain.begin(), chain.end(), selected);
        if (it != chain.end())
            start = size_t(it - chain.begin()) + 1;
    }
    for (size_t k = 0; k < chain.size(); ++k) {
        const uint16_t ship = chain[(start + k) % chain.size()];
        if (IsCycleCandidate(kind, ship))
            return ship;
    }
    return kNone16;
}
