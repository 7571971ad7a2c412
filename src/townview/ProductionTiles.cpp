/*
 * Loads, steps and draws the animated production buildings. ReadRecord files the sets of a kind's
 * file into slots of data shared by every building of that kind, guided by the kind's constant
 * record table; the constructor has sized those slots before. Tick then picks StepWorking or
 * StopWorking, and Draw lays DrawFrames over the building picture, both leaving the animation
 * alone until SetsPresent holds. The kinds fill in these three methods over players and loops that
 * each object keeps for itself. MakeProductionTile turns a category number into a new object.
 */
#include "townview/ProductionTiles.h"

#include <algorithm>

#include "common/FrameClock.h"
#include "common/SessionLink.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "townview/PublicTiles.h"
#include "townview/TileFile.h"

namespace {

constexpr uint32_t kOtherOwnersTint = 0xA0A5A5A5u;

// Lives for the whole program, so Set can hand out a reference even when a slot holds nothing.
const CSpriteFrameSet& EmptySet() {
    static const CSpriteFrameSet empty;
    return empty;
}

// The record tables: the record type, its slot and whether it grows a list.
constexpr ProductionRecord kSheepRecords[] = {{2, 0, true}, {3, 1, true}, {4, 2, true}};
// Slot 0 is a single set here, yet it is stored as a list of at most one, so a player can run over
// it like over the longer lists.
constexpr ProductionRecord kCattleRecords[] = {{2, 0, false}, {3, 1, true}, {4, 2, true}, {5, 3, true}};
constexpr ProductionRecord kTwoSetRecords[] = {{2, 0, false}, {3, 1, false}};
constexpr ProductionRecord kListAndSetRecords[] = {{2, 0, true}, {3, 1, false}};
constexpr ProductionRecord kOneListRecords[] = {{2, 0, true}};
constexpr ProductionRecord kThreeSetRecords[] = {{2, 0, false}, {3, 1, false}, {4, 2, false}};

// Takes the length from the array type, so recordCount cannot drift from its table when a row is
// added.
template <size_t N> constexpr uint32_t Count(const ProductionRecord (&)[N]) { return uint32_t(N); }

// The values follow ProductionKind's field order: category, workforce, sound, soundFirst, tinted,
// records and their count. Sheep are category 85 with workforce 14, have a sound, ask for it after
// the set check and take the tint.
constexpr ProductionKind kSheep{85, 14, true, false, true, kSheepRecords, Count(kSheepRecords)};
constexpr ProductionKind kCattle{86, 9, true, false, true, kCattleRecords, Count(kCattleRecords)};
constexpr ProductionKind kBrewery{88, 5, true, false, true, kTwoSetRecords, Count(kTwoSetRecords)};
// The one kind in this table with soundFirst on: its sound is requested even while its sets are
// missing.
constexpr ProductionKind kApiary{89, 7, true, true, true, kListAndSetRecords, Count(kListAndSetRecords)};
constexpr ProductionKind kWeaving{90, 11, false, false, true, kTwoSetRecords, Count(kTwoSetRecords)};
constexpr ProductionKind kWorkshop{91, 6, true, false, true, kListAndSetRecords, Count(kListAndSetRecords)};
constexpr ProductionKind kVineyard{92, 15, false, false, true, kListAndSetRecords, Count(kListAndSetRecords)};
constexpr ProductionKind kHunting{93, 3, false, false, true, kOneListRecords, Count(kOneListRecords)};
constexpr ProductionKind kSalt{94, 12, false, false, true, kThreeSetRecords, Count(kThreeSetRecords)};
constexpr ProductionKind kBrickworks{98, 17, true, false, true, kOneListRecords, Count(kOneListRecords)};

}  // namespace

// ---- class-wide data ----

void ProductionKindData::Clear() {
    // Affects every building of the kind. The slot vector keeps its size, because only the
    // constructor grows it and ReadRecord indexes it without a range check.
    graphics.Clear();
    for (FrameSetList& slot : slots)
        FreeFrameSetList(slot);
    daysPerStage = 1;
}

ProductionKindData CSheepFarmTile::s_data;
ProductionKindData CCattleFarmTile::s_data;
ProductionKindData CBreweryTile::s_data;
ProductionKindData CApiaryTile::s_data;
ProductionKindData CWeavingMillTile::s_data;
ProductionKindData CWorkshopTile::s_data;
ProductionKindData CVineyardTile::s_data;
ProductionKindData CHuntingLodgeTile::s_data;
ProductionKindData CSaltWorksTile::s_data;
ProductionKindData CBrickworksTile::s_data;

// ---- the common frame ----

CProductionTile::CProductionTile(ProductionKindData& data, const ProductionKind& kind)
    : CTileBase(&data.graphics), m_data(&data), m_kind(kind) {
    // The slots needed are the highest slot number plus one, not the record count: the cattle
    // table ends at slot 3, which gives 4.
    uint32_t slots = 0;
    for (uint32_t i = 0; i < kind.recordCount; ++i)
        slots = std::max<uint32_t>(slots, kind.records[i].slot + 1u);
    // Grows only. Later buildings of the kind find the vector large enough and leave the sets
    // already loaded untouched.
    if (m_data->slots.size() < slots)
        m_data->slots.resize(slots);
}

// The data belongs to the kind, so releasing through one building takes the graphics from all of
// its kind.
void CProductionTile::ReleaseGraphics() { m_data->Clear(); }

// Reads one record: the base class gets the first chance at the type, then the kind's table, and a
// type neither of them takes is skipped.
void CProductionTile::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    // Failed is tested first, so a type from a failed read does not reach the base class or the
    // table.
    if (cursor.Failed() || ReadBaseRecord(type, cursor, graphics))
        return;
    for (uint32_t i = 0; i < m_kind.recordCount; ++i) {
        const ProductionRecord& record = m_kind.records[i];
        if (record.type != type)
            continue;
        FrameSetList& slot = m_data->slots[record.slot];
        // A single set's second record replaces it.
        if (!record.list)
            FreeFrameSetList(slot);
        // The set is appended in both cases; for a single set the slot has just been freed, so it
        // becomes entry 0, the one Set returns.
        AppendFrameSet(slot, cursor, graphics.m_texture);
        return;
    }
    SkipLetRecord(cursor);
}

bool CProductionTile::SetsPresent() const {
    for (uint32_t i = 0; i < m_kind.recordCount; ++i) {
        const ProductionRecord& record = m_kind.records[i];
        const FrameSetList& slot = List(record.slot);
        // A list passes with one entry, whatever its texture; a single set must have its texture
        // too. One missing slot stops the animation of the whole kind.
        if (slot.empty() || (!record.list && !slot[0]->m_texture))
            return false;
    }
    return true;
}

const FrameSetList& CProductionTile::List(uint8_t slot) const {
    static const FrameSetList none;
    // A slot beyond the vector reads as an empty list, so callers need no range check of their
    // own.
    return slot < m_data->slots.size() ? m_data->slots[slot] : none;
}

const CSpriteFrameSet& CProductionTile::Set(uint8_t slot) const {
    const FrameSetList& list = List(slot);
    return list.empty() ? EmptySet() : *list[0];
}

bool CProductionTile::HasSet(uint8_t slot) const { return Set(slot).m_texture != nullptr; }

// Without a town view the animations count as off, and Tick then takes the StopWorking path.
bool CProductionTile::AnimationsOn() { return g_TownView && g_TownView->GetDisplayOption(0) != 0; }

void CProductionTile::DrawSetFrame(const CSpriteFrameSet& set, uint32_t frame, int32_t x, int32_t y,
                                   uint32_t strip) const {
    // A strip number without a rectangle draws nothing.
    if (const TileRect* r = m_graphics->GetStrip(strip))
        set.DrawFrame(m_graphics->StripScreenX(strip, x), y, *r, frame);
}

void CProductionTile::MarkFrame(const CSpriteFrameSet& set, uint32_t frame, int32_t x, int32_t y,
                                uint32_t strip) const {
    InvalidateTileFrame(x, y, strip, set, *m_graphics, frame);
}

uint8_t CProductionTile::StepLoop(CAnimState& loop, const CSpriteFrameSet& set, int32_t x, int32_t y,
                                  uint32_t strip) const {
    // The mode is kept before the restart, so the caller still sees kAnimEnded in the step that
    // finished the round, although the loop is already running again.
    const uint8_t mode = loop.Step(set, x, y, strip, *m_graphics);
    if (mode == kAnimEnded)
        loop.Start(set);
    return mode;
}

void CProductionTile::ParkLoop(CAnimState& loop, const CSpriteFrameSet& set) {
    // A set of 8 frames parks at frame 7; an empty set parks at 0 instead of wrapping below zero.
    const uint32_t count = set.GetFrameCount();
    loop.m_nextTime = 0;
    loop.m_frame = static_cast<uint8_t>(count > 0 ? count - 1 : 0);
    loop.m_mode = kAnimEnded;
}

void CProductionTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    // 1. An unfinished or burning building shows its overlay only.
    if (CBuildingOverlay::Tick(x, y, strip, *m_graphics))
        return;
    // 3. and 4. The owner's work and the sound it keeps going.
    const bool working = m_kind.workforce == kAlwaysWorks || IsTileOwnerWorking(m_kind.workforce);
    // The two sound requests exclude each other through soundFirst, so a tick asks at most once.
    // This one comes before the set check and thus does not depend on loaded sets.
    if (working && m_kind.sound && m_kind.soundFirst)
        RequestTileSound(x, y, m_kind.category);
    // 2. Without its sets the kind does not animate.
    if (!SetsPresent())
        return;
    // Reached only with all sets present, so these kinds stay silent until their file is loaded.
    if (working && m_kind.sound && !m_kind.soundFirst)
        RequestTileSound(x, y, m_kind.category);
    // 5. and 6.
    if (working && AnimationsOn())
        StepWorking(x, y, strip);
    else
        StopWorking(x, y, strip);
}

void CProductionTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    if (!r)
        return;
    // Another owner's building while the own-buildings display is on: dimmed whole.
    const bool tint = m_kind.tinted && g_TownView && g_TownView->IsOwnBuildingsTinted() &&
                      TilePassOwner() != CurrentSession().m_currentPlayer;
    // The constant colour is state outside this object: the old value is kept here and put back at
    // the end, or whatever is drawn next would be tinted as well.
    const uint32_t old = tint ? dod_SetConstantColor(kOtherOwnersTint) : 0;
    // When the overlay draws itself it stands in for the building, so neither the strip nor the
    // animation follows. The tint covers either case.
    if (!CBuildingOverlay::Draw(*m_graphics, *r, m_graphics->StripScreenX(strip, x), y)) {
        DrawStrip(*m_graphics, x, y, strip);
        if (SetsPresent())
            DrawFrames(x, y, strip);
    }
    if (tint)
        dod_SetConstantColor(old);
}

void CProductionTile::DrawMaskedStrip(int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    // The overlay has precedence as in Draw, but no animation frames and no tint are applied in
    // this pass.
    if (r && !CBuildingOverlay::DrawMasked(*m_graphics, *r, m_graphics->StripScreenX(strip, x), y))
        DrawStripMasked(*m_graphics, x, y, strip);
}

void CProductionTile::SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) {
    SetState(done, total, x, y, burning, *this, *m_graphics);
}

uint32_t CProductionTile::GetBuiltHeight() const { return CBuildingOverlay::GetBuiltHeight(*m_graphics); }

// ---- sheep farm: random A, groups B and C ----

CSheepFarmTile::CSheepFarmTile() : CProductionTile(s_data, kSheep) {
    m_a.Reset();
    m_b.Reset();
    m_c.Reset();
}

void CSheepFarmTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    m_a.Step(List(0), x, y, strip, *m_graphics);
    m_b.Step(List(1), x, y, strip, *m_graphics);
    m_c.Step(List(2), x, y, strip, *m_graphics);
}

void CSheepFarmTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    // m_a answers for all three players, which are stepped and stopped together. Once it is hidden
    // there is nothing left to stop, and repeated idle ticks end here.
    if (m_a.IsHidden())
        return;
    m_a.DrawStill(List(0), x, y, strip, *m_graphics);
    m_b.DrawStill(List(1), x, y, strip, *m_graphics);
    m_c.DrawStill(List(2), x, y, strip, *m_graphics);
}

void CSheepFarmTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (m_a.IsHidden())
        return;
    // The order is the stacking order: a later player covers an earlier one where their frames
    // overlap.
    DrawPlayer(m_a, List(0), x, y, strip);
    DrawPlayer(m_b, List(1), x, y, strip);
    DrawPlayer(m_c, List(2), x, y, strip);
}

// ---- cattle farm: random over {X}, group B, random C and D ----

CCattleFarmTile::CCattleFarmTile() : CProductionTile(s_data, kCattle) {
    m_x.Reset();
    m_b.Reset();
    m_c.Reset();
    m_d.Reset();
}

void CCattleFarmTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    m_x.Step(List(0), x, y, strip, *m_graphics);
    m_b.Step(List(1), x, y, strip, *m_graphics);
    m_c.Step(List(2), x, y, strip, *m_graphics);
    m_d.Step(List(3), x, y, strip, *m_graphics);
}

void CCattleFarmTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    // m_x stands for all four players here and in DrawFrames, so a change that steps them
    // separately must revise both tests.
    if (m_x.IsHidden())
        return;
    m_x.DrawStill(List(0), x, y, strip, *m_graphics);
    m_b.DrawStill(List(1), x, y, strip, *m_graphics);
    m_c.DrawStill(List(2), x, y, strip, *m_graphics);
    m_d.DrawStill(List(3), x, y, strip, *m_graphics);
}

void CCattleFarmTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (m_x.IsHidden())
        return;
    DrawPlayer(m_x, List(0), x, y, strip);
    DrawPlayer(m_b, List(1), x, y, strip);
    DrawPlayer(m_c, List(2), x, y, strip);
    DrawPlayer(m_d, List(3), x, y, strip);
}

// ---- brewery: random over {B}, loop A ----

CBreweryTile::CBreweryTile() : CProductionTile(s_data, kBrewery) { m_player.Reset(); }

// The slots are crossed: the player runs over slot 1 and the plain loop over slot 0.
void CBreweryTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    m_player.Step(List(1), x, y, strip, *m_graphics);
    StepLoop(m_a, Set(0), x, y, strip);
}

void CBreweryTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    // StepLoop restarts a loop as soon as it ends, so an ended m_a means it was parked and the
    // stop work is already done.
    if (IsEnded(m_a))
        return;
    m_player.DrawStill(List(1), x, y, strip, *m_graphics);
    // Marking must precede parking, which overwrites m_frame. With 10 frames and frame 3 showing,
    // the area of frame 3 is marked and then m_frame becomes 9; in the other order frame 3 could
    // stay on the screen.
    MarkFrame(Set(0), m_a.m_frame, x, y, strip);
    ParkLoop(m_a, Set(0));
}

void CBreweryTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (IsEnded(m_a))
        return;
    DrawSetFrame(Set(0), m_a.m_frame, x, y, strip);
    // The loop shows whenever it is not parked, but the player is left out while its idle flag is
    // set.
    if (IsPlaying(m_player))
        DrawPlayer(m_player, List(1), x, y, strip);
}

// ---- the player-and-loop kinds ----

CApiaryTile::CApiaryTile() : CPlayerAndLoopTile(s_data, kApiary) {}
CWorkshopTile::CWorkshopTile() : CPlayerAndLoopTile(s_data, kWorkshop) {}
CVineyardTile::CVineyardTile() : CPlayerAndLoopTile(s_data, kVineyard) {}

// ---- weaving mill: loops A and B ----

CWeavingMillTile::CWeavingMillTile() : CProductionTile(s_data, kWeaving) {}

void CWeavingMillTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    StepLoop(m_a, Set(0), x, y, strip);
    StepLoop(m_b, Set(1), x, y, strip);
}

void CWeavingMillTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    // m_a speaks for both loops, which is valid because StepWorking steps both and this method
    // parks both.
    if (IsEnded(m_a))
        return;
    // Each loop is marked before it is parked, since parking replaces the frame number that is on
    // the screen.
    MarkFrame(Set(0), m_a.m_frame, x, y, strip);
    ParkLoop(m_a, Set(0));
    MarkFrame(Set(1), m_b.m_frame, x, y, strip);
    ParkLoop(m_b, Set(1));
}

void CWeavingMillTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (IsEnded(m_a))
        return;
    DrawSetFrame(Set(0), m_a.m_frame, x, y, strip);
    DrawSetFrame(Set(1), m_b.m_frame, x, y, strip);
}

// ---- the single-player kinds ----

CHuntingLodgeTile::CHuntingLodgeTile() : CSinglePlayerTile(s_data, kHunting) {}
CBrickworksTile::CBrickworksTile() : CSinglePlayerTile(s_data, kBrickworks) {}

// ---- salt works: random over {B}, loops A and C ----

CSaltWorksTile::CSaltWorksTile() : CProductionTile(s_data, kSalt) { m_player.Reset(); }

void CSaltWorksTile::StepWorking(int32_t x, int32_t y, uint32_t strip) {
    m_player.Step(List(1), x, y, strip, *m_graphics);
    StepLoop(m_a, Set(0), x, y, strip);
    StepLoop(m_c, Set(2), x, y, strip);
}

void CSaltWorksTile::StopWorking(int32_t x, int32_t y, uint32_t strip) {
    // The player's hidden state decides here, not a loop's mode as in the brewery. That is why the
    // loops are marked but not parked: they keep their frame and go on from it when work resumes.
    if (m_player.IsHidden())
        return;
    m_player.DrawStill(List(1), x, y, strip, *m_graphics);
    MarkFrame(Set(0), m_a.m_frame, x, y, strip);
    MarkFrame(Set(2), m_c.m_frame, x, y, strip);
}

void CSaltWorksTile::DrawFrames(int32_t x, int32_t y, uint32_t strip) {
    if (m_player.IsHidden())
        return;
    // An idle player is skipped while both loops are still drawn; they come after it and so lie on
    // top.
    if (IsPlaying(m_player))
        DrawPlayer(m_player, List(1), x, y, strip);
    DrawSetFrame(Set(0), m_a.m_frame, x, y, strip);
    DrawSetFrame(Set(2), m_c.m_frame, x, y, strip);
}

// ---- the factory ----

std::unique_ptr<CIsoAnim> MakeProductionTile(uint32_t category, uint32_t key) {
    // The key matters only to category 95; the other kinds ignore it.
    switch (category) {
    case 83: return std::make_unique<CGrainFarmTile>();
    case 84: return std::make_unique<CBauernhofHanf>();
    case 85: return std::make_unique<CSheepFarmTile>();
    case 86: return std::make_unique<CCattleFarmTile>();
    case 87: return std::make_unique<CFishermansHouseTile>();
    case 88: return std::make_unique<CBreweryTile>();
    case 89: return std::make_unique<CApiaryTile>();
    case 90: return std::make_unique<CWeavingMillTile>();
    case 91: return std::make_unique<CWorkshopTile>();
    case 92: return std::make_unique<CVineyardTile>();
    case 93: return std::make_unique<CHuntingLodgeTile>();
    case 94: return std::make_unique<CSaltWorksTile>();
    case 95: {
        // Held by its concrete type until the key is set, because the key picks the variant: 96
        // gives variant 0, any other value variant 1.
        auto well = std::make_unique<CLargeWellTile>();
        well->SetKey(key);
        return well;
    }
    case 96: return std::make_unique<CSmeltingWorksTile>();
    case 97: return std::make_unique<CPitchDistilleryTile>();
    case 98: return std::make_unique<CBrickworksTile>();
    case 99: return std::make_unique<CPotteryTile>();
    case 100: return std::make_unique<CSawmillTile>();
    // Categories outside 83 to 100 give null, so the caller has to test the result.
    default: return nullptr;
    }
}

uint32_t ProductionFrameTime(const CSpriteFrameSet& set) {
    // Parameter 0 of the set is its frame time. The result is at least 1, so a caller can add or
    // divide by it: 0 gives 1, 40 stays 40.
    const uint32_t t = set.GetParam(0);
    return t > 0 ? t : 1;
}
