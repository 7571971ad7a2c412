// The world commands of a new game that set the pirates' reach, the speed of standing and
// the expedition destinations.
#include <gtest/gtest.h>

#include <vector>

#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "session/CommandTable.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {

// Called before each case: the commands write into globals, and a value left by one case could
// make the next pass by chance.
void ResetAll() {
    ResetViews();
    ResetSimulation();
}

TEST(NewGameCommands, DifficultySetsPirateRangesAndStandingFactor) {
    // Both ranges are squares, so distances compare without a root: pirates 1 gives 60 * 60 = 3600
    // and 70 * 70 = 4900, while the scan half-width is the plain 60. Pirates outside 1 to 3 and
    // standing outside 0 to 2 fall back to the middle setting.
    struct Case {
        uint32_t pirates, standing;
        uint16_t acquisition2, pursuit2, scan;
        float factor;
    } cases[] = {
        {1, 0, 3600, 4900, 60, 1.2f},
        {2, 1, 10000, 12100, 100, 1.0f},
        {3, 2, 19600, 22500, 140, 0.8f},
        {0, 3, 10000, 12100, 100, 1.0f},
        {4, 0xFFFFFFFF, 10000, 12100, 100, 1.0f},
        {0x101, 0x102, 10000, 12100, 100, 1.0f},  // only the whole parameter counts
    };
    for (const Case& c : cases) {
        ResetAll();
        // Three bands and ranges of 1 are values no setting yields, so anything the command fails
        // to clear or write shows up below.
        g_Fleet.m_bands.resize(3);
        g_Fleet.m_acquisitionRange2 = g_Fleet.m_pursuitRange2 = g_Fleet.m_scanHalfWidth = 1;
        GameCommand cmd(CMD_SET_DIFFICULTY, 7, c.pirates, 1, c.standing);
        EXPECT_TRUE(ExecuteCommand(cmd).IsDone());
        SCOPED_TRACE(::testing::Message() << "pirates " << c.pirates << " standing " << c.standing);
        EXPECT_EQ(g_Fleet.GetPirateBandCount(), 0);
        EXPECT_EQ(g_Fleet.m_acquisitionRange2, c.acquisition2);
        EXPECT_EQ(g_Fleet.m_pursuitRange2, c.pursuit2);
        EXPECT_EQ(g_Fleet.m_scanHalfWidth, c.scan);
        EXPECT_EQ(g_World.m_standingFactor, c.factor);
    }
}

// Slot i starts at i * kSaveSize in the result, which lets two images be compared whole or slot by
// slot.
std::vector<uint8_t> DestinationImages() {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    for (const CExpeditionDestination& d : g_World.m_destinations)
        d.Save(w);
    return bytes;
}

TEST(NewGameCommands, ExpeditionTargetSetsUpOneDestination) {
    ResetAll();
    const std::vector<uint8_t> before = DestinationImages();
    // Id 7, type 1, wanted-good choices 2 and 1.
    GameCommand cmd(CMD_SET_EXPEDITION_TARGET, 11, 0x01020107u);
    EXPECT_TRUE(ExecuteCommand(cmd).IsDone());
    CExpeditionDestination expected;
    expected.Init(7, 1, 2, 1);
    std::vector<uint8_t> want, got;
    ByteWriter ww(want), wg(got);
    expected.Save(ww);
    g_World.m_destinations[11].Save(wg);
    EXPECT_EQ(got, want);
    EXPECT_EQ(g_World.m_destinations[11].m_id, 7);
    // The other slots are untouched.
    const std::vector<uint8_t> after = DestinationImages();
    const size_t slot = CExpeditionDestination::kSaveSize;
    // Slot 11 is the last one, so the eleven slots before it are all the others.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 11 * slot, before.begin()));
}

TEST(NewGameCommands, ExpeditionTargetBeyondTheSlotsChangesNothing) {
    // 12 is the first index past the end; 0xFFFFFFFF would slip through as -1 in a signed
    // comparison.
    for (uint32_t slot : {12u, 13u, 0xFFFFFFFFu}) {
        ResetAll();
        const std::vector<uint8_t> before = DestinationImages();
        GameCommand cmd(CMD_SET_EXPEDITION_TARGET, slot, 0x01020107u);
        EXPECT_EQ(ExecuteCommand(cmd), CommandResult::Refused(CommandRefusal::BadParameter)) << slot;
        EXPECT_EQ(DestinationImages(), before) << slot;
    }
}

}  // namespace
