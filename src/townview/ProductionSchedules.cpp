// The production kinds with a schedule of their own: the corn and hemp farms' fields timed in
// world ticks, the fisherman's boat, the large well's variants, the smelting furnace, the pitch
// distillery and pottery, and the sawmill's two channels.
#include <algorithm>

#include "2DLib/GraphicsArchives.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "files/ArchiveFileImage.h"
#include "townview/LightningView.h"
#include "townview/ProductionTiles.h"
#include "townview/PublicTiles.h"
#include "townview/TileFile.h"
#include "townview/creatures/Creature.h"
#include "world/World.h"

namespace {

constexpr uint32_t kTicksPerDay = 256;

uint32_t Rand() { return static_cast<uint32_t>(g_UiRandom.Next()); }

uint32_t WorldTick() { return g_World.GetTick(); }

// Days per stage below 1 count as 1.
uint32_t Days(const ProductionKindData& data) { return std::max<uint32_t>(data.daysPerStage, 1); }

// The farms' parameter block: the count, the texture flags and the days per stage; values the
// file lacks keep their defaults, values beyond them are passed over.
void ReadFarmParams(LetCursor& cursor, CTileGraphics& graphics, uint32_t* days) {
    const uint32_t n = cursor.ReadU32();
    // If the file is too short for n values, none is read and the defaults stay.
    if (!cursor.Fits(n, 4))
        return;
    if (n > 0)
        graphics.m_textureFlags = cursor.ReadU32();
    if (n > 1)
        *days = std::max<uint32_t>(cursor.ReadU32(), 1);
    // The product is 64 bits wide so that a large count cannot wrap. With n = 5, two values are
    // read and 12 bytes skipped.
    cursor.Skip(uint64_t(n > 2 ? n - 2 : 0) * 4);
}

// Each record gives the record type in the file, the set it fills, and a flag that is true for the
// sets read through List() as several animations. Set numbers used in the tile methods must agree
// with these tables.
constexpr ProductionRecord kCornRecords[] = {{2, 0, false}, {3, 1, true}, {4, 2, true}};
constexpr ProductionRecord kHempRecords[] = {{2, 0, false}, {3, 1, true}};
constexpr ProductionRecord kFisherRecords[] = {{2, 0, false}, {3, 1, false}};
constexpr ProductionRecord kWellRecords[] = {{2, 0, false}};
constexpr ProductionRecord kSmeltingRecords[] = {{2, 0, true}, {3, 1, true}, {4, 2, false}};
constexpr ProductionRecord kPitchRecords[] = {{2, 0, false}, {3, 1, true}, {4, 2, false}};
constexpr ProductionRecord kPotteryRecords[] = {{2, 0, false}, {3, 1, true}};
// The sawmill's sets S0..S5 come from the record types 2, 3, 4, 7, 5 and 6.
constexpr ProductionRecord kSawmillRecords[] = {{2, 0, false}, {3, 1, false}, {4, 2, false},
                                                {7, 3, false}, {5, 4, false}, {6, 5, false}};

// The length is deduced from the array, so a kind's count follows its table when records are
// added.
template <size_t N> constexpr uint32_t Count(const ProductionRecord (&)[N]) { return uint32_t(N); }

constexpr ProductionKind kCorn{83, 8, false, false, true, kCornRecords, Count(kCornRecords)};
constexpr ProductionKind kHemp{84, 20, false, false, true, kHempRecords, Count(kHempRecords)};
constexpr ProductionKind kFisher{87, 4, true, true, true, kFisherRecords, Count(kFisherRecords)};
constexpr ProductionKind kWell{95, kAlwaysWorks, true, true, false, kWellRecords, Count(kWellRecords)};
constexpr ProductionKind kSmelting{96, 13, true, false, true, kSmeltingRecords, Count(kSmeltingRecords)};
constexpr ProductionKind kPitch{97, 18, true, false, true, kPitchRecords, Count(kPitchRecords)};
constexpr ProductionKind kPottery{99, 16, false, false, true, kPotteryRecords, Count(kPotteryRecords)};
constexpr ProductionKind kSawmill{100, 10, true, false, true, kSawmillRecords, Count(kSawmillRecords)};

// The workers' animation that switches the smelting furnace to its second set.
constexpr uint32_t kFurnaceSwitchAnimation = 5;

}  // namespace

// Each kind's data is static and so shared by its tiles: days read from a file for one farm apply
// to all farms of that kind. The well has two blocks and switches between them.
ProductionKindData CGrainFarmTile::s_data;
ProductionKindData CBauernhofHanf::s_data;
ProductionKindData CFishermansHouseTile::s_data;
ProductionKindData CLargeWellTile::s_variants[2];
ProductionKindData CSmeltingWorksTile::s_data;
ProductionKindData CPitchDistilleryTile::s_data;
ProductionKindData CPotteryTile::s_data;
ProductionKindData CSawmillTile::s_data;

// ---- corn farm ----

CGrainFarmTile::CGrainFarmTile() : CProductionTile(s_data, kCorn) {
    // A random stage from fallow to the last, and a stage tick up to D - 1 days away.
    const uint32_t n = Set(0).GetFrameCount();
    // With 6 frames the draw gives 0 to 6, hence stage -1 to 5. The added 1 also keeps the modulus
    // above zero for an empty set, which leaves the stage at -1.
    m_stage = static_cast<int8_t>(int32_t(Rand() % (n + 1)) - 1);
    // With 3 days per stage the tick lies 0, 256 or 512 ticks ahead. Days() never returns 0, so
    // the modulus is valid.
    m_nextStageTick = WorldTick() + Rand() % Days(s_data) * kTicksPerDay;
    m_player.Reset();
}

void CGrainFarmTile::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    ReadFarmParams(cursor, graphics, &m_data->daysPerStage);
}

// Runs the field's cycle through m_stage. With 6 frames, -1 is fallow, 0 to 3 grow by the clock, 4
// waits for its tick and then for the harvest animations, and 5 stays for one period before the
// field falls back to -1. Only the fallow and ripe stages are ended by the player rather than by
// the tick.
void CGrainFarmTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    const CSpriteFrameSet& stages = Set(0);
    const FrameSetList& a = List(1);
    const FrameSetList& b = List(2);
    const int32_t n = int32_t(stages.GetFrameCount());
    const uint32_t now = WorldTick();
    const uint32_t period = Days(*m_data) * kTicksPerDay;
    if (m_stage == -1) {
        // Fallow: field work over A until the player waits at A's last-but-one animation.
        m_player.Step(a, x, y, strip, *m_graphics);
        // With 5 animations in A, this waits for number 3 to be current and no longer playing.
        // Signed arithmetic keeps the subtraction from wrapping when A has fewer than two.
        if (!IsPlaying(m_player) && int64_t(m_player.CurrentSet()) == int64_t(a.size()) - 2) {
            m_stage = 0;
            MarkFrame(stages, 0, x, y, strip);
            m_nextStageTick = now + period;
            // From stage 0 on, the player is drawn from B, so a position reached in A must not be
            // carried over.
            m_player.Reset();
        }
        return;
    }
    if (m_stage == n - 2) {
        // Ripe: the harvest over B starts at the stage tick.
        if (now < m_nextStageTick)
            return;
        m_player.Step(b, x, y, strip, *m_graphics);
        // The stage moves on as soon as B's last animation becomes current, not when it ends. The
        // player is left running, and the code for the other stages below plays that animation
        // out.
        if (int64_t(m_player.CurrentSet()) == int64_t(b.size()) - 1) {
            m_stage = static_cast<int8_t>(n - 1);
            MarkFrame(stages, uint32_t(m_stage), x, y, strip);
            m_nextStageTick = now + period;
        }
        return;
    }
    if (!m_player.IsHidden() && m_player.Step(b, x, y, strip, *m_graphics) == kAnimEnded) {
        m_player.DrawStill(b, x, y, strip, *m_graphics);
        m_player.Reset();
    }
    if (now >= m_nextStageTick) {
        MarkFrame(stages, uint32_t(m_stage), x, y, strip);
        // With 6 frames, stage 2 becomes 3 and stage 5 becomes -1. The old frame is marked before
        // the change and the new one after it; fallow has no frame to mark.
        m_stage = m_stage + 1 > n - 1 ? int8_t(-1) : int8_t(m_stage + 1);
        if (m_stage >= 0)
            MarkFrame(stages, uint32_t(m_stage), x, y, strip);
        // Counted from now, not from the missed tick, so a tile stepped late advances one stage
        // and does not rush through several.
        m_nextStageTick = now + period;
    }
}

// Stopping throws away the growth: the field starts again from fallow. The stage is cleared last
// because it selects both the player's list and the frame to mark. Once the player is hidden and
// the stage is -1, further calls do nothing.
void CGrainFarmTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden() && m_stage == -1)
        return;
    m_player.DrawStill(m_stage != -1 ? List(2) : List(1), x, y, strip, *m_graphics);
    if (m_stage >= 0)
        MarkFrame(Set(0), uint32_t(m_stage), x, y, strip);
    m_stage = -1;
}

void CGrainFarmTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (!AnimationsOn() || !IsTileOwnerWorking(m_kind.workforce))
        return;
    // The stage frame goes first so that the workers appear on top of the field.
    if (m_stage != -1)
        DrawSetFrame(Set(0), uint32_t(m_stage), x, y, strip);
    if (!m_player.IsHidden())
        DrawPlayer(m_player, m_stage == -1 ? List(1) : List(2), x, y, strip);
}

// ---- hemp farm ----

CBauernhofHanf::CBauernhofHanf() : CProductionTile(s_data, kHemp) {
    // The tick is due at once, so the first working step already moves the stage instead of
    // waiting a period.
    m_nextStageTick = WorldTick();
    m_player.Reset();
}

void CBauernhofHanf::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    ReadFarmParams(cursor, graphics, &m_data->daysPerStage);
}

void CBauernhofHanf::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    const CSpriteFrameSet& stages = Set(0);
    m_player.Step(List(1), x, y, strip, *m_graphics);
    const uint32_t now = WorldTick();
    // 0xFF means that no stage has been set since the last stop; the first one then starts without
    // waiting for the tick.
    if (now < m_nextStageTick && m_stage != 0xFF)
        return;
    MarkFrame(stages, m_stage, x, y, strip);
    const uint32_t next = m_stage == 0xFF ? 0u : m_stage + 1u;
    // With 4 frames, stage 3 leads to 4 and so back to 0. Unlike the corn farm there is no fallow
    // stage between rounds. An empty set also gives 0.
    m_stage = static_cast<uint8_t>(next >= stages.GetFrameCount() ? 0 : next);
    MarkFrame(stages, m_stage, x, y, strip);
    m_nextStageTick = now + Days(*m_data) * kTicksPerDay;
}

void CBauernhofHanf::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    m_player.DrawStill(List(1), x, y, strip, *m_graphics);
    MarkFrame(Set(0), m_stage, x, y, strip);
    // Set only after the old frame has been marked. The next working step then begins at stage 0
    // whatever the tick says.
    m_stage = 0xFF;
}

void CBauernhofHanf::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    DrawPlayer(m_player, List(1), x, y, strip);
    DrawSetFrame(Set(0), m_stage, x, y, strip);
}

// ---- fisherman's house ----

CFishermansHouseTile::CFishermansHouseTile() : CProductionTile(s_data, kFisher) { ParkLoop(m_a, Set(0)); }

// The boat is a creature of the view, not part of the tile, so it has to be taken out when the
// house goes.
CFishermansHouseTile::~CFishermansHouseTile() { RemoveBoat(); }

// The view may have dropped the boat already, so the stored pointer is only compared with the
// registry's entry and never followed here. Both fields are cleared in any case, which makes a
// second call harmless, such as the destructor's after StopWorking.
void CFishermansHouseTile::RemoveBoat() {
    // Handed back only while the view's registry still holds it under its id.
    if (m_boat && g_TownView && g_TownView->GetCreature(m_boatId) == m_boat)
        g_TownView->OnCreatureRemoved(m_boat);
    m_boat = nullptr;
    m_boatId = 0;
}

void CFishermansHouseTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    // A parked m_a is this tile's sign of not working, and StopWorking and DrawFrames test it too.
    // The check has to come before StepLoop moves the loop on, so the boat appears when work
    // starts.
    if (!m_boat && IsEnded(m_a) && g_TownView) {
        // The building's map position: its screen position plus the view's map offset.
        const int32_t mapX = x - g_TownView->GetX() + g_TownView->m_scrollX;
        // With y = 420, a view at 20 and a scroll of 600, the boat starts from map row 1000.
        const int32_t mapY = y - g_TownView->GetY() + g_TownView->m_scrollY;
        m_boat = g_TownView->SpawnFishingBoat(mapX, mapY);
        m_boatId = m_boat ? m_boat->m_id : 0;
    }
    StepLoop(m_a, Set(0), x, y, strip);
    StepLoop(m_b, Set(1), x, y, strip);
}

void CFishermansHouseTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    if (IsEnded(m_a))
        return;
    // The current frame has to be marked before ParkLoop changes the loop's state.
    MarkFrame(Set(0), m_a.m_frame, x, y, strip);
    ParkLoop(m_a, Set(0));
    MarkFrame(Set(1), m_b.m_frame, x, y, strip);
    RemoveBoat();
}

void CFishermansHouseTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (IsEnded(m_a))
        return;
    DrawSetFrame(Set(0), m_a.m_frame, x, y, strip);
    DrawSetFrame(Set(1), m_b.m_frame, x, y, strip);
}

// ---- large well ----

CLargeWellTile::CLargeWellTile() : CProductionTile(s_variants[0], kWell) { SelectVariant(0); }

// Points data and graphics at the same variant; changing one without the other would mix the two
// wells. Any number above 0 selects variant 1, and an empty variant gets the one slot that
// kWellRecords needs.
void CLargeWellTile::SelectVariant(uint32_t variant) {
    m_variant = variant < 2 ? variant : 1;
    m_data = &s_variants[m_variant];
    if (m_data->slots.empty())
        m_data->slots.resize(1);
    SetGraphics(&m_data->graphics);
}

void CLargeWellTile::SetKey(uint32_t key) { SelectVariant(key == kLargeWellKeyA ? 0 : 1); }

bool CLargeWellTile::LoadFile(const char* name) {
    if (!name)
        return false;
    CArchiveFileImage image;
    if (!image.Create(GetArchiveContainer(), name))
        return false;
    // The parameter block follows the 36 bytes of the header; a missing parameter 1 is 0.
    LetCursor cursor(image.Data(), image.Size());
    cursor.Skip(36);
    const uint32_t n = cursor.ReadU32();
    // Parameter 0 is read and dropped so that the next value is parameter 1.
    cursor.ReadU32();
    const uint32_t key = n > 1 ? cursor.ReadU32() : 0;
    // A failed read selects variant 1, as does any key other than A. The choice must precede
    // ReadTileData, which fills whatever m_graphics points to.
    SelectVariant(!cursor.Failed() && key == kLargeWellKeyA ? 0 : 1);
    return ReadTileData(image.Data(), image.Size(), *m_graphics);
}

// Clears both variants, not just the selected one, because they are shared by all large wells.
void CLargeWellTile::ReleaseGraphics() {
    s_variants[0].Clear();
    s_variants[1].Clear();
}

// The well never asks whether its owner is working. Its sound is requested even with animations
// off or sets absent; only the loop depends on those.
void CLargeWellTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    if (CBuildingOverlay::Tick(x, y, strip, *m_graphics))
        return;
    RequestTileSound(x, y, m_kind.category);
    if (SetsPresent() && AnimationsOn())
        StepWorking(x, y, strip);
}

void CLargeWellTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    StepLoop(m_loop, Set(0), x, y, strip);
}

void CLargeWellTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (AnimationsOn())
        DrawSetFrame(Set(0), m_loop.m_frame, x, y, strip);
}

// ---- smelting works ----

CSmeltingWorksTile::CSmeltingWorksTile() : CProductionTile(s_data, kSmelting) { m_player.Reset(); }

// An index beyond the list falls back to its first set, and an empty list to Set(0), so callers
// always get a set to draw.
const CSpriteFrameSet& CSmeltingWorksTile::Furnace() const {
    const FrameSetList& f = List(0);
    if (f.empty())
        return Set(0);
    return *f[m_furnaceIndex < f.size() ? m_furnaceIndex : 0];
}

void CSmeltingWorksTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    const FrameSetList& f = List(0);
    m_player.Step(List(1), x, y, strip, *m_graphics);
    // With fewer than two furnace sets there is nothing to switch to.
    if (f.size() >= 2 && m_player.CurrentSet() == kFurnaceSwitchAnimation && m_player.m_state.m_frame == 0) {
        // Furnace() depends on m_furnaceIndex, so the old set's frame is marked before the index
        // changes and the new set's after it. The switch happens while the workers show the first
        // frame of animation 5.
        MarkFrame(Furnace(), m_furnace.m_frame, x, y, strip);
        m_furnaceIndex = 1;
        MarkFrame(*f[1], m_furnace.m_frame, x, y, strip);
        m_furnace.Start(*f[1]);
    } else if (m_furnace.Step(Furnace(), x, y, strip, *m_graphics) == kAnimEnded) {
        // The second set plays through once, then the furnace returns to the first until the
        // workers reach the switch animation again.
        m_furnaceIndex = 0;
        m_furnace.Start(Furnace());
    }
    StepLoop(m_c, Set(2), x, y, strip);
}

// The hidden player stands for the whole tile being stopped. The furnace and loop C keep their
// frames, so they go on from there when work resumes.
void CSmeltingWorksTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    m_player.DrawStill(List(1), x, y, strip, *m_graphics);
    MarkFrame(Furnace(), m_furnace.m_frame, x, y, strip);
    MarkFrame(Set(2), m_c.m_frame, x, y, strip);
}

void CSmeltingWorksTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    // The order is the layering: furnace at the back, workers over it, set C in front.
    DrawSetFrame(Furnace(), m_furnace.m_frame, x, y, strip);
    DrawPlayer(m_player, List(1), x, y, strip);
    DrawSetFrame(Set(2), m_c.m_frame, x, y, strip);
}

// ---- pitch distillery: loop player over B, loops A and C ----

CPitchDistilleryTile::CPitchDistilleryTile() : CProductionTile(s_data, kPitch) { m_player.Reset(); }

// The three animations run independently of each other. Only the player can be hidden, so
// StopWorking and DrawFrames ask it on behalf of both loops.
void CPitchDistilleryTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    m_player.Step(List(1), x, y, strip, *m_graphics);
    StepLoop(m_a, Set(0), x, y, strip);
    StepLoop(m_c, Set(2), x, y, strip);
}

void CPitchDistilleryTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    m_player.DrawStill(List(1), x, y, strip, *m_graphics);
    MarkFrame(Set(0), m_a.m_frame, x, y, strip);
    MarkFrame(Set(2), m_c.m_frame, x, y, strip);
}

void CPitchDistilleryTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    // Here the workers are drawn first and both loops cover them, unlike in the smelting works,
    // where the furnace lies behind.
    DrawPlayer(m_player, List(1), x, y, strip);
    DrawSetFrame(Set(0), m_a.m_frame, x, y, strip);
    DrawSetFrame(Set(2), m_c.m_frame, x, y, strip);
}

// ---- pottery: loop player over B, loop A ----

CPotteryTile::CPotteryTile() : CProductionTile(s_data, kPottery) { m_player.Reset(); }

void CPotteryTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    m_player.Step(List(1), x, y, strip, *m_graphics);
    StepLoop(m_a, Set(0), x, y, strip);
}

// Loop A has no stopped state of its own; it is simply no longer stepped and keeps its frame for
// the next start.
void CPotteryTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    m_player.DrawStill(List(1), x, y, strip, *m_graphics);
    MarkFrame(Set(0), m_a.m_frame, x, y, strip);
}

void CPotteryTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    DrawPlayer(m_player, List(1), x, y, strip);
    DrawSetFrame(Set(0), m_a.m_frame, x, y, strip);
}

// ---- sawmill ----

CSawmillTile::CSawmillTile() : CProductionTile(s_data, kSawmill) {}

// Set 3 is the one asked for because DrawFrames takes the resting yard from it.
bool CSawmillTile::SetsPresent() const { return HasSet(3); }

// Set number and animation state must change together, since stepping and drawing look up the set
// by channel.set. The caller passes a set from 0 to 5, not kIdle.
void CSawmillTile::StartChannel(Channel& channel, uint8_t set) {
    channel.set = set;
    channel.state.Start(Set(set));
}

bool CSawmillTile::StepChannel(Channel& channel, int32_t x, int32_t y, uint32_t strip) {
    return channel.state.Step(Set(channel.set), x, y, strip, *m_graphics) == kAnimEnded;
}

void CSawmillTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    if (CBuildingOverlay::Tick(x, y, strip, *m_graphics) || !HasSet(0))
        return;
    const bool working = IsTileOwnerWorking(m_kind.workforce);
    if (working)
        RequestTileSound(x, y, m_kind.category);
    // StepWorking only starts idle channels; the stepping is done below. StopWorking leaves both
    // idle, so nothing below runs after it.
    if (working && AnimationsOn())
        StepWorking(x, y, strip);
    else
        StopWorking(x, y, strip);
    // Playing channels step in every case.
    if (m_a.set != kIdle && StepChannel(m_a, x, y, strip))
        m_a.set = kIdle;
    if (m_b.set != kIdle && StepChannel(m_b, x, y, strip)) {
        // Channel B runs as a chain: 2 or 5 leads to 4, 4 leads to 3, 4 or 5, and the end of 3
        // makes it idle.
        switch (m_b.set) {
        case 2:
        case 5: StartChannel(m_b, 4); break;
        case 4: {
            // While A plays set 1, B always goes on to 3. A has been stepped first, so if it ended
            // in this very tick, the draw below decides instead.
            if (m_a.set == 1) {
                StartChannel(m_b, 3);
                break;
            }
            const uint32_t r = Rand() % 12;
            // Of the 12 values, 0 gives set 3, 11 gives set 5, and the ten between repeat set 4.
            StartChannel(m_b, r == 0 ? 3 : r == 11 ? 5 : 4);
            break;
        }
        default: m_b.set = kIdle; break;
        }
    }
}

void CSawmillTile::StepWorking(int32_t, int32_t, uint32_t) {
    const uint32_t now = FrameClock::Now();
    // For an idle channel m_nextTime is the earliest time of the next draw, not a frame change.
    if (m_a.set == kIdle && now >= m_a.state.m_nextTime) {
        // One draw in 20 starts set 0. A 1 starts set 1, but only while B plays set 5. Otherwise A
        // waits 20 frame times: at 100 per frame, until now + 2000.
        const uint32_t r = Rand() % 20;
        if (r == 0)
            StartChannel(m_a, 0);
        else if (r == 1 && m_b.set == 5)
            StartChannel(m_a, 1);
        else
            m_a.state.m_nextTime = now + 20 * ProductionFrameTime(Set(0));
    }
    if (m_b.set == kIdle && now >= m_b.state.m_nextTime) {
        // Eight draws in ten start B's chain with set 2; 8 and 9 put it off by 20 frame times.
        const uint32_t r = Rand() % 10;
        if (r == 8 || r == 9)
            m_b.state.m_nextTime = now + 20 * ProductionFrameTime(Set(2));
        else
            StartChannel(m_b, 2);
    }
}

void CSawmillTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    for (Channel* channel : {&m_a, &m_b})
        if (channel->set != kIdle) {
            // The frame is marked while channel->set still names its set; after kIdle it could not
            // be found.
            MarkFrame(Set(channel->set), channel->state.m_frame, x, y, strip);
            channel->set = kIdle;
        }
}

void CSawmillTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (m_a.set != kIdle)
        DrawSetFrame(Set(m_a.set), m_a.state.m_frame, x, y, strip);
    if (m_b.set != kIdle) {
        DrawSetFrame(Set(m_b.set), m_b.state.m_frame, x, y, strip);
    } else {
        // The yard at rest.
        const uint32_t count = Set(3).GetFrameCount();
        // With 8 frames this is frame 7, the one B's chain ends on, so the yard does not jump when
        // B goes idle. The test keeps an empty set from wrapping below 0.
        DrawSetFrame(Set(3), count > 0 ? count - 1 : 0, x, y, strip);
    }
}
