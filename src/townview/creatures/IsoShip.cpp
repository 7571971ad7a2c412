/*
 * Shows the fleet's ships on the town view: hull, shadow, marker, status icon, labels and course
 * arrow. A figure keeps the ship's index and looks the record up again at each use, so most steps
 * have a branch for a ship that is gone. Tick compares the record with what is shown and marks
 * dirty areas; the drawing steps later paint from the same state. The area functions and the
 * drawing code work out positions separately, so a change to one needs the same change in the
 * other. Sprites, height offsets and the marker bob belong to the class and last until UnloadKind.
 */
#include "townview/creatures/IsoShip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "battle/BattleShip.h"
#include "battle/SeaBattle.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "townview/LightningView.h"
#include "townview/ShownBattle.h"
#include "townview/creatures/CreatureOps.h"
#include "world/World.h"

// Pixels from a ship's map point up to the line its marker, icon and labels are placed from, one
// value per ship type.
std::array<int32_t, CIsoShip::kShipTypes> CIsoShip::s_heightOffset{};
int32_t CIsoShip::s_bobOffset = 0;
bool CIsoShip::s_bobRising = true;
uint32_t CIsoShip::s_nextBob = 0;
// Kept only to notice a change of list: SyncSelection compares the address and never reads through
// it.
const std::vector<uint16_t>* CIsoShip::s_selection = nullptr;

namespace {

constexpr std::array<int32_t, CIsoShip::kShipTypes> kRippleLength = {52, 60, 40, 46};
// Indexed by the damage level, so DamageLevelOf's results 0 to 4 each need an entry; the lowest
// level is the darkest.
constexpr std::array<uint32_t, 5> kDamageGrey = {135, 165, 195, 225, 255};
constexpr uint32_t kMarkerStepMs = 20;
constexpr uint32_t kArrowStepMs = 40;
constexpr uint16_t kShipFlagIcon = 0x0001;
constexpr uint16_t kShipFlagCrewChanged = 0x0002;
constexpr uint16_t kShipFlagRecolour = 0x0400;
constexpr uint8_t kBattleFlagCrewLabel = 0x08;
constexpr int32_t kWideLabel = 104;

// Built on first use. Entry 0 is the marker and 1 to 3 are the icons; ReadRecord uses the same
// numbers as record types, so the order is part of the file format.
std::array<std::unique_ptr<CSpriteFrameSet>, 4>& FrameSets() {
    static std::array<std::unique_ptr<CSpriteFrameSet>, 4> sets = {
        std::make_unique<CSpriteFrameSet>(), std::make_unique<CSpriteFrameSet>(),
        std::make_unique<CSpriteFrameSet>(), std::make_unique<CSpriteFrameSet>()};
    return sets;
}

// The selection the ship side menu shows now (whole convoys); null without a menu.
const std::vector<uint16_t>* CurrentSelection() {
    return g_ShipMenu ? g_ShipMenu->GetSelectedShips() : nullptr;
}

// A null selection, as when no ship menu is open, selects nothing.
bool IsSelected(const std::vector<uint16_t>* selection, uint16_t ship) {
    return selection && std::find(selection->begin(), selection->end(), ship) != selection->end();
}

// Every ship figure of the view.
template <class F> void ForEachShip(F&& f) {
    CLightningView* view = CreatureView();
    if (!view)
        return;
    // A copy of the ids, so f may add or remove figures during the walk; an id that no longer
    // leads to a ship figure is passed over by the cast.
    const std::vector<uint16_t> ids = view->GetShipFigures();
    for (uint16_t id : ids)
        if (auto* ship = dynamic_cast<CIsoShip*>(view->GetCreature(id)))
            f(*ship);
}

// The right edge is the left plus w, not x + w / 2, so an odd width keeps its last pixel: w = 13
// spans x - 6 to x + 7.
DodRect Centred(int32_t x, int32_t top, int32_t w, int32_t h) {
    return {x - w / 2, top, x - w / 2 + w, top + h};
}

}  // namespace

CSpriteFrameSet& CIsoShip::ShipMarkerSprite() { return *FrameSets()[0]; }
// Icon numbers 0 to 2 sit one place up, behind the marker; others are clamped to the nearest icon.
CSpriteFrameSet& CIsoShip::Icon(int k) { return *FrameSets()[size_t(std::clamp(k, 0, 2) + 1)]; }

// ---- the rules ----

uint32_t CIsoShip::MarkerColourOf(const CShip& ship) {
    // The first match wins: the current player's own ship is blue even in state 16, which
    // otherwise gives dark grey.
    if (ship.m_owner == CurrentSession().m_currentPlayer)
        return 0xFF0000FFu;
    if (ship.m_state == 16)
        return 0xFF282828u;
    // Red needs a trader record, an owner index below the trader count and no flags set on the
    // trader; everyone else falls through to white.
    if (const CTrader* owner = g_World.GetTrader(ship.m_owner);
        owner && ship.m_owner < g_World.GetTraderCount() && owner->m_flags == 0)
        return 0xFFFF0000u;
    return 0xFFFFFFFFu;
}

// A ship shows an icon by its own state or flag, or because its convoy's leader carries the flag.
// A convoy or leader that can't be found counts as no icon.
bool CIsoShip::IsIconShown(const CShip& ship) {
    const uint16_t s = ship.m_state;
    if (s == 6 || s == 7 || s == 10 || s == 11 || (ship.m_flags & kShipFlagIcon))
        return true;
    if (ship.m_convoy == kNone16)
        return false;
    const CConvoy* convoy = g_Fleet.GetConvoy(ship.m_convoy);
    const CShip* leader = convoy ? g_Fleet.GetShip(convoy->m_leader) : nullptr;
    return leader && (leader->m_flags & kShipFlagIcon);
}

// Icon 2 is the remainder: it stands for ships that show an icon through the flag, their own or
// the leader's, and not through a state.
int CIsoShip::IconOf(const CShip& ship) {
    if (ship.m_state == 6 || ship.m_state == 7)
        return 0;
    if (ship.m_state == 10 || ship.m_state == 11)
        return 1;
    return 2;
}

// Maps the hull's percentage to five levels: up to 10 % is 0, 11 to 20 % is 1, and from 41 % on it
// is 4. For instance 40 of 100 gives 39 / 10 = 3. A ship without a maximum counts as undamaged,
// which also avoids dividing by zero.
uint8_t CIsoShip::DamageLevelOf(int32_t hull, int32_t maxHull) {
    if (maxHull <= 0)
        return 4;
    // Widened to 64 bits, since hull * 100 could overflow 32.
    const int64_t pct = int64_t{hull} * 100 / maxHull;
    return uint8_t(std::clamp<int64_t>((pct - 1) / 10, 0, 4));
}

// ---- the kind's files ----

void CIsoShip::UnloadKind() {
    s_selection = nullptr;
    // The sprites were loaded with textures of the kind's sets, so they are cleared before the
    // kind table.
    for (auto& set : FrameSets())
        set->Clear();
    s_bobOffset = 0;
    s_nextBob = 0;
    s_bobRising = true;
    s_heightOffset.fill(0);
    KindTable().Clear();
}

// The file's own parameters choose its slot: type, variant and an optional height offset. The
// order in which files load therefore doesn't matter for the sets.
bool CIsoShip::LoadKindFile(const char* name) {
    std::vector<uint32_t> params;
    if (!ReadLcrParamBlock(name, params) || params.size() < 2)
        return false;
    // Type and variant index the twenty sets: anything else refuses the file.
    if (params[0] >= kShipTypes || params[1] >= kVariants)
        return false;
    CreatureKindTable& table = KindTable();
    // The table is brought to full size first, so that any slot can be filled whichever file comes
    // first.
    while (table.Count() < kSetCount)
        table.Append();
    const uint32_t slot = params[0] * kVariants + params[1];
    // The offset belongs to the type, not the variant: the last loaded file that carries one
    // decides for all variants of the type.
    if (params.size() > 2)
        s_heightOffset[params[0]] = int32_t(params[2]);
    return LoadCreatureFile(name, *table.Get(slot), KindTextureFlags());
}

// Takes the marker and icon sprites out of the file, using the texture of the set being loaded.
bool CIsoShip::ReadRecord(LetCursor& cursor, CreatureAnimSet& set) {
    const uint32_t type = cursor.ReadU32();
    if (cursor.Failed())
        return false;
    // Unknown record types are skipped whole, which keeps the cursor at the start of the next
    // record.
    if (type >= FrameSets().size())
        return SkipLetRecord(cursor);
    CSpriteFrameSet& target = *FrameSets()[type];
    // A later file with the same record type replaces the sprite instead of adding frames to it.
    target.Clear();
    target.Load(cursor, set.texture, -1);
    return !cursor.Failed();
}

// Null means nothing to draw, and callers rely on that. The m_hasPicture test is needed because a
// ship without a picture has set index 0, which is a real set.
const CreatureAnimSet* CIsoShip::GetSet() const {
    const CreatureAnimSet* set = m_hasPicture ? KindTable().Get(m_setIndex) : nullptr;
    return set && !set->directions.empty() ? set : nullptr;
}

// ---- placing and moving ----

const CShip* CIsoShip::Ship() const { return g_Fleet.GetShip(m_ship); }

bool CIsoShip::IsOwnShip() const {
    const CShip* ship = Ship();
    return ship && ship->m_owner == CurrentSession().m_currentPlayer;
}

// The parameter packs the ship's index in the low 16 bits and its type in the next 8: 0x00020015
// is ship 21 of type 2. A type out of range still makes a figure, with marker and labels but no
// hull.
void CIsoShip::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    m_ship = uint16_t(parameter & 0xFFFF);
    const uint32_t type = (parameter >> 16) & 0xFF;
    m_hasPicture = type < kShipTypes;
    m_setIndex = uint8_t(m_hasPicture ? type * kVariants + kShownVariant : 0);
    if (const CShip* ship = Ship())
        m_markerColour = MarkerColourOf(*ship);
    // Positions are 16.16 fixed point; the cast through int16_t keeps the sign of the whole part.
    startX = int32_t(int16_t(uint32_t(x) >> 16));
    startY = int32_t(int16_t(uint32_t(y) >> 16));
    // The slice links cover the largest slice count among the type's sets.
    m_x = x;
    m_y = y;
    m_direction = direction;
    m_frame = 0;
    m_id = id;
    uint32_t slices = 1;
    if (m_hasPicture)
        for (uint32_t v = 0; v < kVariants; ++v)
            if (const CreatureAnimSet* set = KindTable().Get(type * kVariants + v))
                slices = std::max(slices, set->maxSlices);
    m_sliceLinks.assign(slices, CreatureSliceLink{});
    if (const CreatureAnimSet* set = GetSet())
        CreatureEndMove(*this, *set, nullptr);
    if (CLightningView* view = CreatureView())
        view->AddShipFigure(id);
    // A ship placed while its convoy is already selected gets its marker here, because
    // SyncSelection acts only when the list changes.
    if (IsSelected(CurrentSelection(), m_ship)) {
        m_markerState = kMarkerShown;
        m_markerAlpha = 255;
    }
    UpdateIcon();
    InvalidateDecorations();
    // Without a battle ship the crew label has no area and is never drawn.
    if (CSeaBattle* battle = shown_battle::Get())
        m_battleShip = battle->FindBattleShip(m_ship);
}

// Takes whole map pixels, not the fixed-point values that Place gets. The old area is marked
// before the fields change and the new one after, so both are repainted.
void CIsoShip::SetPosition(int32_t x, int32_t y, uint8_t heading, uint8_t variant) {
    if (x == MapX() && y == MapY() && heading == m_direction && variant == m_setIndex % kVariants)
        return;
    ++m_redraws;
    InvalidateMinimapMarker();
    InvalidateDecorations();
    const CreatureAnimSet* set = GetSet();
    // The bob is dropped on a move. The hull's bobbed area must be marked while the offsets still
    // hold, as they are gone afterwards.
    if (m_bobX != 0 || m_bobY != 0) {
        if (set)
            CreatureInvalidate(*this, *set, nullptr);
        m_bobX = m_bobY = 0;
    }
    DodRect old{};
    if (set)
        CreatureBeginMove(*this, *set, &old);
    // Shifted as unsigned, so that negative coordinates are handled too.
    m_x = int32_t(uint32_t(x) << 16);
    m_y = int32_t(uint32_t(y) << 16);
    m_direction = heading;
    // Taking off the remainder leaves the type's first set, so the type survives the change.
    m_setIndex = uint8_t(m_setIndex - m_setIndex % kVariants + kShownVariant);
    if (set)
        CreatureEndMove(*this, *set, &old);
    InvalidateDecorations();
    InvalidateMinimapMarker();
}

// Marks the arrow's area before and after it takes its new ends. With fades 0 the arrow keeps its
// strength until it is replaced or the ship is recoloured.
void CIsoShip::SetCourseArrow(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, uint8_t fades) {
    m_arrow.Invalidate();
    m_arrow.Set(fromX, fromY, toX, toY);
    m_arrow.Invalidate();
    m_arrowFades = fades;
    // Tick takes off 10 per step, so a fading arrow is gone after six steps.
    m_arrowAlpha = 60;
    m_arrowNextTime = FrameClock::Now() + kArrowStepMs;
}

// Starts one blink, run by Tick: alpha climbs 50, 80, 110, 140, 170, turns at 160 or more, then
// falls 140, 110, 80, 50, 20 and the marker goes off.
void CIsoShip::BlinkMarker() {
    m_markerState = kMarkerFadingIn;
    AddViewDirtyRect(MarkerRect());
    m_markerAlpha = 50;
    m_nextStepTime = FrameClock::Now() + kMarkerStepMs;
}

// Without a frame the result is an empty rectangle at the ship's position.
void CIsoShip::GetFrameRect(DodRect* rect) const {
    const CreatureAnimSet* set = GetSet();
    const CreatureFrame* frame = set ? set->Frame(m_direction, m_frame) : nullptr;
    if (!frame) {
        *rect = {MapX(), MapY(), MapX(), MapY()};
        return;
    }
    const int32_t left = MapX() + frame->dx + m_bobX;
    const int32_t top = MapY() + frame->dy + m_bobY;
    *rect = {left, top, left + int32_t(frame->width), top + int32_t(frame->height)};
}

// ---- the areas ----

void CIsoShip::ScreenAnchor(int32_t* x, int32_t* y) const {
    // Turns the bobbed map position into screen coordinates; without a view the map coordinates
    // are returned as they are.
    const CLightningView* view = CreatureView();
    *x = MapX() + m_bobX - (view ? view->m_scrollX - view->GetX() : 0);
    *y = MapY() + m_bobY - (view ? view->m_scrollY - view->GetY() : 0);
}

// Covers the marker at every height of its bob, so it doesn't depend on the current offset.
// BobMarkers lets the offset reach amplitude + 1, hence the extra pixel row.
DodRect CIsoShip::MarkerRect() const {
    const FrameRect* frame = ShipMarkerSprite().GetFrame(0);
    if (!frame)
        return {};
    int32_t x = 0, y = 0;
    ScreenAnchor(&x, &y);
    const int32_t amplitude = int32_t(ShipMarkerSprite().GetParam(0)) + 1;
    const int32_t bottom = y - HeightOffset(ShipType());
    return {x - frame->w / 2, bottom - frame->h - amplitude, x - frame->w / 2 + frame->w, bottom + 1};
}

// Sized by icon 0 whichever icon is shown, so the three icons need the same frame size for the
// area to fit.
DodRect CIsoShip::IconRect() const {
    const FrameRect* frame = Icon(0).GetFrame(0);
    if (!frame)
        return {};
    int32_t x = 0, y = 0;
    ScreenAnchor(&x, &y);
    return Centred(x, y - HeightOffset(ShipType()) + frame->h, frame->w, frame->h);
}

// Empty for ships of other owners, which is also what keeps DrawOwnLabel from naming them.
DodRect CIsoShip::LabelRect() const {
    const CShip* ship = Ship();
    if (!ship || !IsOwnShip())
        return {};
    int32_t x = 0, y = 0;
    ScreenAnchor(&x, &y);
    const bool wide = (ship->m_flags & (kShipFlagIcon | kShipFlagRecolour)) != 0;
    // The text with a pixel's margin and the frame round it.
    const int32_t width = wide ? kWideLabel : g_Fonts[0].GetTextWidth(ship->m_name) + 4;
    return Centred(x, y - HeightOffset(ShipType()) - 2, width, g_Fonts[0].GetCellHeight() + 4);
}

// Same top and height as the box in DrawCrewLabel but six pixels wider, three on each side.
DodRect CIsoShip::CrewLabelRect() const {
    if (!m_battleShip)
        return {};
    int32_t x = 0, y = 0;
    ScreenAnchor(&x, &y);
    const CShip* ship = Ship();
    char text[16];
    std::snprintf(text, sizeof text, "%u", unsigned(ship ? ship->m_crew : 0));
    const int32_t h = g_Fonts[0].GetCellHeight();
    const int32_t top = y - HeightOffset(ShipType()) + h * 4 / 3;
    return {x - (g_Fonts[0].GetTextWidth(text) + 10) / 2, top,
            x + (g_Fonts[0].GetTextWidth(text) + 10 + 1) / 2, top + h + 4};
}

// Parts that don't apply return empty rectangles and are left out.
void CIsoShip::InvalidateDecorations() const {
    for (const DodRect& r : {MarkerRect(), IconRect(), LabelRect(), CrewLabelRect()})
        if (r.right > r.left && r.bottom > r.top)
            AddViewDirtyRect(r);
}

// The town map lies outside the view, so its marker goes to the screen list directly.
void CIsoShip::InvalidateMinimapMarker() const {
    DodRect rect{};
    if (g_TownMap && g_TownMap->IsVisible() && g_TownMap->GetShipMarkerRect(*this, &rect))
        g_ScreenList.AddDirtyRect(rect);
}

void CIsoShip::Invalidate() {
    if (const CreatureAnimSet* set = GetSet())
        CreatureInvalidate(*this, *set, nullptr);
    InvalidateDecorations();
}

// Marks the icon's area only when it appears or disappears, so it is cheap enough to call on every
// tick.
void CIsoShip::UpdateIcon() {
    const CShip* ship = Ship();
    const uint8_t shown = ship && IsIconShown(*ship) ? 1 : 0;
    if (shown == m_iconShown)
        return;
    m_iconShown = shown;
    AddViewDirtyRect(IconRect());
}

// ---- the frame step ----

void CIsoShip::Bob() {
    const CShip* ship = Ship();
    const uint32_t now = FrameClock::Now();
    InvalidateDecorations();
    // The old place is marked before the offsets change; the second call marks the new one.
    Invalidate();
    // A random walk of at most one pixel per axis, held within 2 pixels sideways and 1 up or down.
    m_bobX = std::clamp(m_bobX + g_UiRandom.Next() % 3 - 1, -2, 2);
    m_bobY = std::clamp(m_bobY + g_UiRandom.Next() % 3 - 1, -1, 1);
    Invalidate();
    // A ripple beside the hull, by the heading.
    const int32_t w = g_UiRandom.Next();
    // The remainder keeps the index inside the table for any type.
    const int32_t length = kRippleLength[ShipType() % kShipTypes];
    const int32_t b = w % length;
    // The heading has 256 steps to a full turn, so 64 is a right angle. There the sine is 1 and
    // the cosine 0: with w = 40 and length 52, e = 0 + 32 - 5 = 27 and h = 0.
    const double phi = double(m_direction) * 2.0 * 3.14159265358979323846 / 256.0;
    const int32_t e = (w % 10) + int32_t(0.8 * b * std::sin(phi)) - 5;
    const int32_t h = int32_t(b * std::cos(phi) * double(g_IsoAspect) * 0.8);
    if (CLightningView* view = CreatureView()) {
        // The clock's lowest bit picks the spot or its mirror image through the ship's centre.
        if (now & 1)
            view->MakeRipple(MapX() + m_bobX + e, MapY() + m_bobY - h);
        else
            view->MakeRipple(MapX() + m_bobX - e, MapY() + m_bobY + h);
    }
    // The next bob comes after a random wait of under four seconds, so ships don't move in step.
    m_nextStepTime = now + uint32_t(g_UiRandom.Next() % 4000);
    (void)ship;
}

bool CIsoShip::Tick() {
    const uint32_t now = FrameClock::Now();
    const CShip* ship = Ship();
    // 1. The marker's blink.
    if ((m_markerState == kMarkerFadingIn || m_markerState == kMarkerFadingOut) && now > m_nextStepTime) {
        if (m_markerState == kMarkerFadingIn) {
            m_markerAlpha = uint8_t(std::min(255, m_markerAlpha + 30));
            if (m_markerAlpha >= 160)
                m_markerState = kMarkerFadingOut;
        } else {
            m_markerAlpha = uint8_t(std::max(0, m_markerAlpha - 30));
            if (m_markerAlpha <= 30)
                m_markerState = kMarkerOff;
        }
        AddViewDirtyRect(MarkerRect());
        m_nextStepTime = now + kMarkerStepMs;
    }
    // The blink above needs no ship record; everything below does.
    if (!ship)
        return true;
    // 2. The damage tint.
    const uint8_t level = DamageLevelOf(ship->m_hull, ship->m_maxHull);
    if (level != m_damageLevel) {
        m_damageLevel = level;
        Invalidate();
    }
    // 3. The crew label of a shown battle.
    if (m_battleShip) {
        const uint8_t bit = (m_battleShip->m_flags & kBattleFlagCrewLabel) ? 1 : 0;
        // The number can change while the label stays on, so the crew flag asks for a repaint as
        // well.
        if (bit != m_crewLabelBit || (ship->m_flags & kShipFlagCrewChanged))
            AddViewDirtyRect(CrewLabelRect());
        m_crewLabelBit = bit;
    }
    // 4. A ship that changed hands takes its new colour; its arrow goes.
    if (ship->m_flags & kShipFlagRecolour) {
        m_markerColour = MarkerColourOf(*ship);
        InvalidateMinimapMarker();
        if (m_arrowAlpha > 0) {
            m_arrow.Invalidate();
            m_arrowAlpha = 0;
        }
        InvalidateDecorations();
    }
    // 5. Bobbing in port.
    const uint16_t s = ship->m_state;
    // State 11 shows an icon but doesn't bob.
    const bool bobs = s == 0 || s == 1 || (s >= 6 && s <= 10);
    if (bobs && now > m_nextStepTime)
        Bob();
    // 6. and 7.
    UpdateIcon();
    if (m_arrowAlpha > 0 && m_arrowFades && now > m_arrowNextTime) {
        // Late ticks catch up: 100 ms past the due time makes 100 / 40 + 1 = 3 steps, taking 30
        // off the alpha.
        const int32_t steps = int32_t((now - m_arrowNextTime) / kArrowStepMs) + 1;
        m_arrowAlpha = uint16_t(std::max(0, int32_t(m_arrowAlpha) - steps * 10));
        m_arrowNextTime += kArrowStepMs;
        // After a long gap the schedule restarts from now, otherwise the steps already counted
        // would be taken again.
        if (m_arrowNextTime <= now)
            m_arrowNextTime = now + kArrowStepMs;
        m_arrow.Invalidate();
    }
    return true;
}

// Areas are marked first, while position, set and links are still there to work them out.
void CIsoShip::OnRemove() {
    InvalidateMinimapMarker();
    if (m_arrowAlpha > 0)
        m_arrow.Invalidate();
    InvalidateDecorations();
    if (const CreatureAnimSet* set = GetSet()) {
        CreatureInvalidate(*this, *set, nullptr);
        CreatureUnlinkSlices(*this, *set);
    }
    // From here on ForEachShip no longer reaches this figure.
    if (CLightningView* view = CreatureView())
        view->RemoveShipFigure(m_id);
}

// ---- class-wide steps ----

void CIsoShip::BobMarkers() {
    // One offset serves all markers, so they rise and fall together. The sprite's parameter 0 is
    // the amplitude, parameter 1 the time between steps in milliseconds.
    const uint32_t now = FrameClock::Now();
    if (now < s_nextBob)
        return;
    std::vector<DodRect> before;
    ForEachShip([&](CIsoShip& ship) {
        if (ship.m_markerState != kMarkerOff)
            AddViewDirtyRect(ship.MarkerRect());
    });
    const int32_t amplitude = int32_t(ShipMarkerSprite().GetParam(0));
    const int32_t old = s_bobOffset;
    // The turn is decided on the old value, so amplitude 3 runs 0, 1, 2, 3, 4, 3, 2, 1, 0.
    // MarkerRect must allow for the 4.
    if (s_bobRising) {
        ++s_bobOffset;
        if (old >= amplitude)
            s_bobRising = false;
    } else {
        --s_bobOffset;
        if (old == 1)
            s_bobRising = true;
    }
    s_nextBob = now + ShipMarkerSprite().GetParam(1);
    ForEachShip([&](CIsoShip& ship) {
        if (ship.m_markerState != kMarkerOff)
            AddViewDirtyRect(ship.MarkerRect());
    });
}

void CIsoShip::SyncSelection() {
    const std::vector<uint16_t>* selection = CurrentSelection();
    // A list counts as new by its address; closing the menu gives null, which takes the markers
    // off.
    if (selection == s_selection)
        return;
    s_selection = selection;
    ForEachShip([&](CIsoShip& ship) {
        const bool selected = IsSelected(selection, ship.m_ship);
        const bool marked = ship.m_markerState != kMarkerOff;
        // A selected ship that is just blinking counts as marked and is left alone, while a
        // blinking ship outside the new selection loses its marker.
        if (selected == marked)
            return;
        AddViewDirtyRect(ship.MarkerRect());
        ship.InvalidateMinimapMarker();
        ship.m_markerState = selected ? kMarkerShown : kMarkerOff;
        // The owner may have changed since the colour was last set.
        if (selected)
            if (const CShip* record = ship.Ship())
                ship.m_markerColour = MarkerColourOf(*record);
        ship.m_markerAlpha = 255;
        ship.UpdateIcon();
    });
}

// ---- drawing ----

void CIsoShip::DrawSlice(uint8_t slice) {
    if (const CreatureAnimSet* set = GetSet()) {
        // The hull is tinted through the constant colour, with the same grey in all three
        // channels: level 2 gives 195, or 0xFFC3C3C3.
        const uint32_t v = kDamageGrey[std::min<uint32_t>(m_damageLevel, 4)];
        const uint32_t old = dod_SetConstantColor(0xFF000000u | v << 16 | v << 8 | v);
        // The bob is added to the position only for the drawing call. It must be taken off again,
        // or it would build up with each slice.
        const int32_t x = m_x, y = m_y;
        m_x += int32_t(uint32_t(m_bobX) << 16);
        m_y += int32_t(uint32_t(m_bobY) << 16);
        CreatureDrawOwnSlice(*this, *set, slice);
        m_x = x, m_y = y;
        dod_SetConstantColor(old);
    }
    // Called even when this ship has no picture, so that the figures linked behind it in the slice
    // still get drawn.
    CreatureDrawNextSlice(*this, slice);
}

void CIsoShip::DrawShadow(uint8_t slice) {
    if (const CreatureAnimSet* set = GetSet()) {
        const int32_t x = m_x, y = m_y;
        m_x += int32_t(uint32_t(m_bobX) << 16);
        m_y += int32_t(uint32_t(m_bobY) << 16);
        CreatureDrawShadowOnce(*this, *set);
        m_x = x, m_y = y;
    }
    // As with the hull, the chain goes on whether or not this ship cast a shadow.
    CreatureDrawNextShadow(*this, slice);
}

// Draws each ship's slices in one go, without following the slice links to other figures and
// without setting the damage tint.
void CIsoShip::DrawToWater() {
    ForEachShip([](CIsoShip& ship) {
        const CreatureAnimSet* set = ship.GetSet();
        if (!set)
            return;
        const uint32_t count = set->SliceCount(ship.m_direction, ship.m_frame);
        const int32_t x = ship.m_x, y = ship.m_y;
        ship.m_x += int32_t(uint32_t(ship.m_bobX) << 16);
        ship.m_y += int32_t(uint32_t(ship.m_bobY) << 16);
        for (uint32_t i = 0; i < count; ++i)
            CreatureDrawOwnSlice(ship, *set, uint8_t(i));
        ship.m_x = x, ship.m_y = y;
    });
}

void CIsoShip::DrawCourseArrow() {
    ForEachShip([](CIsoShip& ship) {
        if (ship.m_arrowAlpha == 0)
            return;
        // White with the arrow's alpha in the top byte, capped at 255 because the field is 16 bits
        // wide.
        const uint32_t old =
            dod_SetConstantColor(uint32_t(std::min<uint16_t>(ship.m_arrowAlpha, 255)) << 24 | 0xFFFFFFu);
        ship.m_arrow.Draw();
        dod_SetConstantColor(old);
    });
}

// Draws a translucent white box with a black one-pixel frame, filled one pixel inside so that the
// frame doesn't blend with it.
void CIsoShip::DrawOwnLabel(intptr_t target) {
    ForEachShip([target](CIsoShip& ship) {
        const DodRect r = ship.LabelRect();
        if (r.right <= r.left)
            return;
        const uint32_t old = dod_SetConstantColor(0xC8FFFFFFu);
        dod_FillSolidRect(r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2);
        dod_SetConstantColor(0xFF000000u);
        dod_FillSolidRect(r.left, r.top, r.right - r.left, 1);
        dod_FillSolidRect(r.left, r.bottom - 1, r.right - r.left, 1);
        dod_FillSolidRect(r.left, r.top, 1, r.bottom - r.top);
        dod_FillSolidRect(r.right - 1, r.top, 1, r.bottom - r.top);
        // The ship's name in black, centred in its box.
        if (const CShip* record = ship.Ship()) {
            const CSGLFont& font = g_Fonts[0];
            const int32_t w = font.GetTextWidth(record->m_name);
            const int32_t h = font.GetCellHeight();
            // Centred from both edges, as a wide label's box doesn't follow the length of the
            // name.
            font.DrawText(target, (r.left + r.right - w) / 2, (r.top + r.bottom - h) / 2, record->m_name, 1);
        }
        dod_SetConstantColor(old);
    });
}

// Leaves the constant colour black; the caller has to restore it, as DrawOverlay does.
void CIsoShip::DrawCrewLabel(intptr_t target, int32_t x, int32_t top) const {
    if (!m_battleShip || !(m_battleShip->m_flags & kBattleFlagCrewLabel))
        return;
    const CShip* record = Ship();
    if (!record)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%u", unsigned(record->m_crew));
    const CSGLFont& font = g_Fonts[0];
    const int32_t w = font.GetTextWidth(text), h = font.GetCellHeight();
    // Its top 4/3 of a text line below the label line, centred on the ship.
    const int32_t left = x - (w + 4) / 2, boxTop = top + h * 4 / 3;
    dod_SetConstantColor(0xC8FFFFFFu);
    dod_FillSolidRect(left + 1, boxTop + 1, w + 2, h + 2);
    dod_SetConstantColor(0xFF000000u);
    dod_FillSolidRect(left, boxTop, w + 4, 1);
    dod_FillSolidRect(left, boxTop + h + 3, w + 4, 1);
    dod_FillSolidRect(left, boxTop, 1, h + 4);
    dod_FillSolidRect(left + w + 3, boxTop, 1, h + 4);
    font.DrawText(target, left + 2, boxTop + 2, text, 1);
}

// Draws crew label, icon and marker in that order, so the marker ends up on top where they
// overlap.
void CIsoShip::DrawOverlay(intptr_t target) {
    ForEachShip([target](CIsoShip& ship) {
        int32_t x = 0, y = 0;
        ship.ScreenAnchor(&x, &y);
        const int32_t top = y - HeightOffset(ship.ShipType());
        // Saved once for all three parts, which each set their own colour.
        const uint32_t old = dod_GetConstantColor();
        ship.DrawCrewLabel(target, x, top);
        if (ship.m_iconShown) {
            // Without a ship record the icon last shown falls back to number 2.
            const CSpriteFrameSet& icon = Icon(ship.Ship() ? IconOf(*ship.Ship()) : 2);
            if (const FrameRect* frame = icon.GetFrame(0); frame && icon.m_texture) {
                dod_SetConstantColor(0xFFFFFFFFu);
                dod_SetRenderSource(reinterpret_cast<intptr_t>(icon.m_texture));
                dod_DrawBitmapRect(frame->x, frame->y, x - frame->w / 2, top + frame->h, frame->w, frame->h);
            }
        }
        if (ship.m_markerState != kMarkerOff) {
            const CSpriteFrameSet& marker = ShipMarkerSprite();
            if (const FrameRect* frame = marker.GetFrame(0); frame && marker.m_texture) {
                // The marker colour's own alpha is dropped in favour of the blink's.
                dod_SetConstantColor(uint32_t(ship.m_markerAlpha) << 24 | (ship.m_markerColour & 0xFFFFFFu));
                dod_SetRenderSource(reinterpret_cast<intptr_t>(marker.m_texture));
                // The marker's lower edge rests on the line at offset 0 and rises with the bob,
                // while the icon hangs below the line.
                dod_DrawBitmapRect(frame->x, frame->y, x - frame->w / 2, top - s_bobOffset - frame->h,
                                   frame->w, frame->h);
            }
        }
        dod_SetConstantColor(old);
    });
}
