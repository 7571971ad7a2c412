#include "fleet/NewGameCommands.h"

#include "fleet/Fleet.h"
#include "world/World.h"

namespace {

// The pirates' reach by difficulty: target choice and pursuit (squared) and the lookout.
struct PirateRanges {
    uint16_t acquisition2;
    uint16_t pursuit2;
    uint16_t scanHalfWidth;
};
constexpr PirateRanges kEasyRanges{3600, 4900, 60};
constexpr PirateRanges kNormalRanges{10000, 12100, 100};
constexpr PirateRanges kHardRanges{19600, 22500, 140};
constexpr uint32_t kMostPirateBands = 5;

}  // namespace

// p2 the pirates' difficulty (1 easy, 3 hard, anything else normal); p4 how fast standing
// grows by trade (0 fast, 2 slow, anything else normal). The pirate bands of an older set-up
// are given up.
CommandResult CmdSetDifficulty(GameCommand& cmd) {
    g_Fleet.ReleasePirateBands();
    const PirateRanges& r = cmd.p2 == 1 ? kEasyRanges : cmd.p2 == 3 ? kHardRanges : kNormalRanges;
    g_Fleet.m_acquisitionRange2 = r.acquisition2;
    g_Fleet.m_pursuitRange2 = r.pursuit2;
    g_Fleet.m_scanHalfWidth = r.scanHalfWidth;
    g_World.m_standingFactor = cmd.p4 == 0 ? 1.2f : cmd.p4 == 2 ? 0.8f : 1.0f;
    return kDone;
}

// p1 the destination slot; the four bytes of p2 its id and set-up choices.
CommandResult CmdSetExpeditionTarget(GameCommand& cmd) {
    if (cmd.p1 >= CWorld::kDestinationCount)
        return Refuse(CommandRefusal::BadParameter);
    g_World.m_destinations[cmd.p1].Init(static_cast<uint8_t>(cmd.p2), static_cast<uint8_t>(cmd.p2 >> 8),
                                        static_cast<uint8_t>(cmd.p2 >> 16),
                                        static_cast<uint8_t>(cmd.p2 >> 24));
    return kDone;
}

// p1 the band, p2 the seed of its home, p3 the band count (at most 5). Another count makes a
// fresh band array first; the band then gets a new ship waiting at home.
CommandResult CmdCreatePirateBand(GameCommand& cmd) {
    if (cmd.p3 > kMostPirateBands)
        return Refuse(CommandRefusal::BadParameter);
    // Without traders no world was built (a new game that could not start): no bands either.
    if (g_World.GetTraderCount() == 0)
        return Refuse(CommandRefusal::NotAllowed);
    if (cmd.p3 != g_Fleet.GetPirateBandCount() || g_Fleet.m_bands.empty())
        g_Fleet.MakePirateBands(static_cast<uint16_t>(cmd.p3));
    if (cmd.p1 < g_Fleet.GetPirateBandCount())
        g_Fleet.m_bands[cmd.p1].CreateShip(cmd.p2);
    return kDone;
}

// p1 the band, p2 its waiting convoy, p3 the strength to arm to, p4 1 to send it out as scrap.
CommandResult CmdPirateBandSail(GameCommand& cmd) {
    if (cmd.p1 >= g_Fleet.GetPirateBandCount())
        return Refuse(CommandRefusal::NoSuchRecord);
    if (cmd.p2 > 0xFFFF || !g_Fleet.m_bands[cmd.p1].TakeConvoy(static_cast<uint16_t>(cmd.p2),
                                                               static_cast<int32_t>(cmd.p3), cmd.p4))
        return Refuse(CommandRefusal::NoSuchRecord);
    return kDone;
}
