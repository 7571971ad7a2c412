// The ship menu's figures: the summary of a ship or convoy (foreign figures carry the error of
// a look through the spyglass), the status words and icon, the line of symbols, the marker
// icons, the gun rating, the value stack, the four header lines, and the cached values the menu
// refreshes every frame.
#include "gamescreen/SideMenuShip.h"

#include "2DLib/ScreenList.h"
#include "battle/SeaBattleList.h"
#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/SideMenuShipPaint.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

using namespace ship_menu_paint;

namespace {

// The three tints colour the convoy picture in DrawShipMarker, tested in this order: pirate, own,
// another human player. A convoy that fits none of them is drawn in plain white.
constexpr uint32_t kPirateTint = 0xFF282828u;
constexpr uint32_t kOwnTint = 0xFF0000FFu;
constexpr uint32_t kHumanTint = 0xFFFF0000u;
// A condition up to this is written in red.
constexpr int32_t kPoorCondition = 39;
// Loads are shown in barrels.
constexpr int32_t kBarrel = 200;
// The game screen's status pictures.
constexpr int32_t kOrlogTex = 0;
constexpr int32_t kKonvoiTex = 1;
constexpr int32_t kPirateTex = 2;
constexpr int32_t kAngebotenTex = 3;
constexpr int32_t kGildeTex = 4;
constexpr int32_t kAusbauTex = 5;
constexpr int32_t kAusliegTex = 6;
// The side menus' shared pictures.
constexpr int32_t kShadowPicture = 2;
constexpr int32_t kSeparatorPicture = 3;
// Room between the parts of a header line.
constexpr int32_t kGap = 4;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// The second test matters when the session's player number is no valid trader index: a ship whose
// owner holds that same number is then not taken for an own one, and its figures stay inexact.
bool IsLocalOwner(uint32_t owner) { return owner == LocalPlayer() && owner < g_World.GetTraderCount(); }

// The attack flag counts as much as the state, so a ship that still has a valid trader as owner
// can be a pirate here. Callers that look up the owner therefore ask this question first.
bool IsPirateShip(const CShip& ship) { return ship.m_state == kShipStatePirate || ship.m_attackFlag != 0; }

// A captain index at or beyond the fleet's captain capacity means that the ship has none.
bool HasCaptain(const CShip& ship) { return ship.m_captain < g_Fleet.GetCaptainCapacity(); }

// A live convoy that is not a town attack.
const CConvoy* SailingConvoyOf(const CShip& ship) {
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(ship.m_convoy);
    return convoy && !(convoy->m_flags & CONVOY_TEMPORARY) ? convoy : nullptr;
}

// Rounds up to full barrels of 200: 1 becomes 200, 200 stays 200, 201 becomes 400. Zero and
// negative weights give 0. The remainder is held in 64 bits so that the addition can't overflow
// near the top of the int32 range.
uint32_t RoundUpToBarrel(int32_t value) {
    if (value <= 0)
        return 0;
    const int64_t rest = value % kBarrel;
    return static_cast<uint32_t>(rest == 0 ? value : value + (kBarrel - rest));
}

// Saturates instead of wrapping, so an oversized sum shows as the largest int32 value and not as a
// negative one.
int32_t ToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Any town index from kTownCount up stands for a ship outside a town, which also keeps the name
// lookup within its range.
std::string TownOrSea(uint8_t town) { return town < kTownCount ? GetTownName(town) : "at sea"; }

// The index is not checked; pass one of the status picture constants above.
CPackedTexture* StatusPicture(int32_t which) { return g_ShipStatusTextures[which]; }

}  // namespace

// ---- deviation of foreign figures ----

int64_t CSideMenu_Ship::DeviationOf(int64_t value, int32_t percent) {
    // In 64 bits: value x 65536 x percent passes 32 bits for values of about a thousand. The
    // shift takes the whole part toward minus infinity.
    const int64_t t = value * 65536 * percent / 100;
    // Because of this rounding small values react to one sign only. For a value of 7, +10 percent
    // gives 45875 >> 16 = 0, while -10 percent gives -45875 >> 16 = -1.
    return t >> 16;
}

// The percentage comes from the index alone, starting at -10, so the same ship shows the same
// error on each redraw and the figure doesn't flicker. A result below zero is raised to 0.
int32_t CSideMenu_Ship::DeviateStrength(int32_t strength, uint32_t index) {
    const int32_t p = static_cast<int32_t>(index % kStrengthModulus) - 10;
    return ToInt32(std::max<int64_t>(Deviate(strength, p), 0));
}

// The percentage starts at -20. The upper bound is applied before the lower one, so the result is
// at least 1 even when maxCrew is 0. UpdateConvoySums passes INT64_MAX, which amounts to no upper
// bound.
uint32_t CSideMenu_Ship::DeviateCrew(uint32_t crew, uint32_t index, int64_t maxCrew) {
    const int32_t p = static_cast<int32_t>(index % kCrewModulus) - 20;
    return static_cast<uint32_t>(std::max<int64_t>(std::min(Deviate(crew, p), maxCrew), 1));
}

// The error is taken on whole barrels and the part below a barrel is kept. With a load of 2050 and
// p = -10, DeviationOf(10, -10) is -1, so 2050 + 200 = 2250 is shown: a negative percentage raises
// the figure. The clamp keeps the result between empty and the capacity.
uint32_t CSideMenu_Ship::DeviateLoad(uint32_t load, uint32_t index, uint32_t capacity) {
    const int32_t p = static_cast<int32_t>(index % kLoadModulus) - 35;
    const int64_t shown = int64_t{load} - int64_t{kBarrel} * DeviationOf(load / kBarrel, p);
    return static_cast<uint32_t>(std::clamp<int64_t>(shown, 0, capacity));
}

// Condition is a percentage, so the altered value is held within 0 to 100.
int32_t CSideMenu_Ship::DeviateCondition(int32_t condition, uint32_t index) {
    const int32_t p = static_cast<int32_t>(index % kConditionModulus) - 10;
    return static_cast<int32_t>(std::clamp<int64_t>(Deviate(condition, p), 0, 100));
}

int32_t CSideMenu_Ship::ConditionOf(const CShip& ship) {
    // A ship without a maximum hull has no condition to speak of.
    if (ship.m_maxHull == 0)
        return 0;
    // The product is formed in 64 bits because hull times 100 can exceed an int32. The division
    // drops the fraction: a hull of 199 out of 200 reads as 99.
    return ToInt32(int64_t{ship.m_hull} * 100 / ship.m_maxHull);
}

// ---- the summary ----

void CSideMenu_Ship::FillShipInfo(ShipInfo* info, uint16_t index) const {
    // For a ship that is no longer live the structure is left untouched, so the caller sees
    // whatever it held before. Callers should pass an initialised one.
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!info || !ship)
        return;
    info->name = ship->m_name;
    info->gunStrength = ship->m_weaponStrength;
    info->crew = ship->m_crew;
    info->capacity = static_cast<uint32_t>(std::max(ship->m_capacity, 0));
    info->goodsLoad = static_cast<uint32_t>(std::max(ship->m_cargoLoad, 0));
    // Only the extra weight is rounded up to barrels; the goods load keeps its exact amount and
    // loses its fraction when it is printed.
    info->extraLoad = RoundUpToBarrel(ship->m_extraWeight);
    info->captain = HasCaptain(*ship) ? 1 : 0;
    info->ship = index;
    // The local player's own ships keep the exact figures. For the others strength, crew and goods
    // load are altered below, while capacity, extra load and captain stay exact.
    if (IsLocalOwner(ship->m_owner))
        return;
    info->gunStrength = DeviateStrength(info->gunStrength, index);
    info->crew = DeviateCrew(info->crew, index, ship->GetMaxCrew());
    // This needs the capacity stored above, since it is the upper limit of the altered load.
    info->goodsLoad = DeviateLoad(info->goodsLoad, index, info->capacity);
}

// ---- status ----

std::string CSideMenu_Ship::DayText(uint32_t days) {
    char text[40];
    std::snprintf(text, sizeof text, "%u %s", days, days == 1 ? "day" : "days");
    return text;
}

// Sets all three outputs on each call. The days may stay empty and the icon null, and for a free
// state without a case of its own the place stays empty too, so callers must test before they
// draw. The day counts are the menu's cached m_repairDays and m_travelDays, so they belong to the
// ship the update methods last looked at, not necessarily to the one passed in.
void CSideMenu_Ship::GetStatusText(std::string* place, std::string* days, CPackedTexture** icon,
                                   const CShip& ship) const {
    place->clear();
    days->clear();
    *icon = nullptr;
    const ShipMenuLayout& l = m_layout;
    switch (ship.m_state) {
    // States 6 and 7 share the town and the remaining repair days and differ only in the icon. A
    // negative count is shown as 0 days, since DayText takes an unsigned number.
    case 6:
    case 7:
        *place = TownOrSea(ship.m_currentTown);
        *days = DayText(static_cast<uint32_t>(std::max(m_repairDays, 0)));
        *icon = ship.m_state == 6 ? l.repairTex : StatusPicture(kAusbauTex);
        return;
    case 8:
    case 9:
        *place = TownOrSea(ship.m_currentTown);
        *icon = StatusPicture(kAusliegTex);
        return;
    case 10:
        *place = "Auction";
        *icon = StatusPicture(kGildeTex);
        return;
    case 11:
        *place = "Offered";
        *icon = StatusPicture(kAngebotenTex);
        return;
    case 13:
    case 14: {
        // A convoy member sails on its leader's course.
        const CShip* course = &ship;
        // Both lookups may fail, and then the ship's own route decides. The leader is consulted
        // only for the question whether there is a route; the destination further down is read
        // from the ship itself.
        if (const CConvoy* convoy = g_Fleet.GetLiveConvoy(ship.m_convoy))
            if (const CShip* leader = g_Fleet.GetLiveShip(convoy->m_leader))
                course = leader;
        if (!course->m_route) {
            *place = "at sea";
            *icon = l.anchorTex;
            return;
        }
        // With a route, states 13 and 14 read like the other sailing states: destination, days and
        // sailing icon.
        [[fallthrough]];
    }
    case 2:
    case 3:
    case 16:
    case 19:
        *place = TownOrSea(ship.m_destTown);
        // A ship that makes no speed gets its destination without a number of days.
        if (ship.m_speedFigure > 0)
            *days = DayText(static_cast<uint32_t>(std::max(m_travelDays, 0)));
        *icon = l.sailingTex;
        return;
    case 15:
        *place = "Sunk";
        *icon = l.sunkenTex;
        return;
    case 17:
        *place = "Expedition";
        *icon = l.sailingTex;
        return;
    case 18:
        *place = "Sea battle";
        *icon = l.sailingTex;
        return;
    default: break;
    }
    // Reached by the states without a case above. Those below kFirstFreeShipState are shown as
    // lying at anchor in their current town.
    if (ship.m_state >= kFirstFreeShipState)
        return;
    *place = TownOrSea(ship.m_currentTown);
    *icon = l.anchorTex;
}

// ---- rating, value stack and marker ----

CSideMenu_Ship::RatingBalls CSideMenu_Ship::RatingOf(int32_t strength) {
    RatingBalls balls;
    // No strength gives no balls at all, whereas the smallest positive strength gives one small
    // ball: the root is 0 and x becomes 1.
    if (strength <= 0)
        return balls;
    // Below 9 the root would be of a negative number: those strengths read as 9.
    strength = std::max(strength, 9);
    const double root = std::sqrt(1.4 * (static_cast<double>(strength) - 9.0));
    // Doubling, cutting off and halving rounds x down to a half step. Strength 50 gives a root of
    // about 7.58, so 2 x 8.58 = 17.15 is cut to 17 and x is 8.5: one large ball worth 5, three
    // small ones and a half.
    const double x = std::trunc(2.0 * (root + 1.0)) / 2.0;
    balls.large = static_cast<int32_t>(std::min(std::trunc(x / 5.0), 5.0));
    // Five large balls are the maximum, reached from strength 421 on. Leaving here keeps small
    // balls from being added to the full row.
    if (balls.large == 5)
        return balls;
    const double rest = x - 5.0 * balls.large;
    balls.small = static_cast<int32_t>(std::trunc(rest));
    balls.half = rest - balls.small >= 0.5;
    return balls;
}

// Returns the width of five large balls whatever the strength, so the space taken by the rating
// doesn't change from ship to ship.
int32_t CSideMenu_Ship::DrawRating(intptr_t target, Point3 position, int32_t strength) {
    const TexRect big = FrameRect(m_layout.kugelBigTex, 0);
    const TexRect small = FrameRect(m_layout.kugelSmallTex, 0);
    const int32_t width = 5 * big.width;
    const RatingBalls balls = RatingOf(strength);
    // Centred as if every drawn ball were a large one.
    const int32_t drawn = std::max(balls.large, balls.small + (balls.half ? 1 : 0));
    int32_t x = position.x + (width - drawn * big.width) / 2;
    // Small balls are shifted down by half the height difference so that they sit on the middle
    // line of the large ones.
    const int32_t smallY = position.y + (big.height - small.height) / 2;
    for (int32_t i = 0; i < balls.large; ++i)
        x += DrawFrame(target, m_layout.kugelBigTex, 0, x, position.y);
    for (int32_t i = 0; i < balls.small; ++i)
        x += DrawFrame(target, m_layout.kugelSmallTex, 0, x, smallY);
    // The half ball is the left half of the small picture, drawn where the next small ball would
    // begin.
    if (balls.half)
        DrawFramePart(target, m_layout.kugelSmallTex, 0, 0, x, smallY, small.width / 2, small.height, kWhite);
    return width;
}

int32_t CSideMenu_Ship::ValueStackCount(uint32_t value) {
    if (value == 0)
        return 0;
    // The sixth step ends at 93259, not at 93250 as the pattern would have it.
    static constexpr uint32_t kLimits[] = {3250, 9250, 21250, 39250, 63250, 93259, 129250};
    // The limits are exclusive: 3249 gives one icon and 3250 two. A value that reaches the last
    // limit of 129250 passes all seven steps and gives eight. The limits must stay in rising order
    // because the first one above the value ends the search.
    int32_t count = 1;
    for (const uint32_t limit : kLimits) {
        if (value < limit)
            return count;
        ++count;
    }
    return count;
}

// The x passed in is the right edge of the stack. Each further icon lies a third of an icon width
// to the left of the one before and covers part of it.
void CSideMenu_Ship::DrawValueStack(intptr_t target, int32_t x, int32_t y, uint32_t value) {
    const TexRect icon = FrameRect(m_layout.warenwertTex, 0);
    const int32_t count = ValueStackCount(value);
    for (int32_t i = 0; i < count; ++i)
        DrawFrame(target, m_layout.warenwertTex, 0, x - icon.width - i * icon.width / 3, y);
}

// Draws up to two pictures side by side and returns their total width, which DrawNameLine uses to
// place the name behind them. A ship that isn't live draws nothing and gives 0.
int32_t CSideMenu_Ship::DrawShipMarker(intptr_t target, int32_t x, int32_t y, uint16_t index) {
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return 0;
    const int32_t start = x;
    // The automatic route is looked up through any live convoy, even a temporary one, while the
    // convoy picture below leaves temporary ones out.
    const CConvoy* anyConvoy = g_Fleet.GetLiveConvoy(ship->m_convoy);
    const CShip* leader = anyConvoy ? g_Fleet.GetLiveShip(anyConvoy->m_leader) : nullptr;
    // The mark appears if the ship itself or the leader of its convoy follows an automatic route,
    // so members show it without carrying the flag.
    if ((ship->m_flags & SHIP_AUTO_ROUTE) || (leader && (leader->m_flags & SHIP_AUTO_ROUTE)))
        x += DrawFrame(target, m_layout.autoTradeTex, 0, x, y);
    if (const CConvoy* convoy = SailingConvoyOf(*ship)) {
        // The pirate test comes first because an attacking ship can still have a trader as owner.
        // The owner is checked against the trader count before GetTrader is asked, so an index out
        // of range stays white.
        uint32_t tint = kWhite;
        if (IsPirateShip(*ship))
            tint = kPirateTint;
        else if (IsLocalOwner(ship->m_owner))
            tint = kOwnTint;
        else if (ship->m_owner < g_World.GetTraderCount() && g_World.GetTrader(ship->m_owner)->IsHuman())
            tint = kHumanTint;
        // The convoy's leader gets a different picture from the other members, both in the same
        // tint.
        x += DrawFrame(target, StatusPicture(convoy->m_leader == index ? kOrlogTex : kKonvoiTex), 0, x, y,
                       tint);
    } else if (IsPirateShip(*ship)) {
        x += DrawFrame(target, StatusPicture(kPirateTex), 0, x, y);
    }
    return x - start;
}

// ---- the line of symbols ----

int32_t CSideMenu_Ship::PageFontId() const { return m_pageTable.GetFont(); }

// The tallest of the four icons sets the height, so the numbers of all columns begin on one line
// even where an icon is lower.
int32_t CSideMenu_Ship::SymbolIconRowHeight() const {
    const ShipMenuLayout& l = m_layout;
    int32_t height = 0;
    for (const CPackedTexture* icon : {l.knotenTex, l.zustandTex, l.crewSmallTex, l.weaponsTex})
        height = std::max(height, FrameRect(icon, 0).height);
    return height;
}

// The column is as wide as the wider of icon and number, and both are centred in it. The returned
// width holds no spacing; the caller adds that itself.
int32_t CSideMenu_Ship::SymbolColumn(intptr_t target, int32_t x, int32_t y, CPackedTexture* icon,
                                     const char* number, uint32_t colour) {
    const TexRect rect = FrameRect(icon, 0);
    const CSGLFont& font = FontOrFirst(PageFontId());
    const int32_t width = std::max(rect.width, font.GetTextWidth(number));
    DrawFrame(target, icon, 0, x + (width - rect.width) / 2, y);
    DrawTextIn(target, font, x + width / 2, y + SymbolIconRowHeight(), number, kCentred, colour);
    return width;
}

// Moves *x to the right edge of the gun rating, without spacing after it, and only reads *y.
// Callers that add further columns must put the spacing in first and can go on using the same y.
void CSideMenu_Ship::DrawSymbolLine(intptr_t target, int32_t* x, int32_t* y, const ShipInfo& info,
                                    int32_t separatorX) {
    const ShipMenuLayout& l = m_layout;
    const CSGLFont& font = FontOrFirst(PageFontId());
    const int32_t spacing = l.shipInfoSymbolSpacing;
    const int32_t numberY = *y + SymbolIconRowHeight();
    char text[24];

    // The lowest four bits of the speed figure are dropped: 85 is shown as 5. A ship that is gone
    // reads 0.
    const CShip* ship = g_Fleet.GetLiveShip(info.ship);
    std::snprintf(text, sizeof text, "%i", ship ? ship->m_speedFigure >> 4 : 0);
    *x += SymbolColumn(target, *x, *y, l.knotenTex, text, kBlack) + spacing;

    // The condition is not part of the ship info but the cached value of UpdateCondition or
    // UpdateConvoySums, so one of these must have run for the ship or convoy being drawn.
    std::snprintf(text, sizeof text, "%i", m_condition);
    *x += SymbolColumn(target, *x, *y, l.zustandTex, text, m_condition <= kPoorCondition ? kRed : kBlack) +
          spacing;

    // The crew: below the icon the captain's mark (with a captain) and the number, centred
    // together.
    {
        std::snprintf(text, sizeof text, "%u", info.crew);
        const TexRect icon = FrameRect(l.crewSmallTex, 0);
        const int32_t mark = info.captain ? FrameRect(l.kaptainTex, 0).width : 0;
        // Mark and number are measured as one block, so that the pair stays centred below the icon
        // with or without a captain.
        const int32_t below = mark + font.GetTextWidth(text);
        const int32_t width = std::max(icon.width, below);
        DrawFrame(target, l.crewSmallTex, 0, *x + (width - icon.width) / 2, *y);
        int32_t at = *x + (width - below) / 2;
        if (info.captain)
            at += DrawFrame(target, l.kaptainTex, 0, at, numberY);
        DrawTextIn(target, font, at, numberY, text, kLeftAligned, kBlack);
        *x += width + spacing;
    }

    // The gun rating 2 pixels below the numbers, the gun icon centred over it.
    {
        const TexRect icon = FrameRect(l.weaponsTex, 0);
        // Must match the width DrawRating works with, five large balls, or the rating would no
        // longer be centred under its icon.
        const int32_t ratingWidth = 5 * FrameRect(l.kugelBigTex, 0).width;
        const int32_t width = std::max(icon.width, ratingWidth);
        DrawFrame(target, l.weaponsTex, 0, *x + (width - icon.width) / 2, *y);
        DrawRating(target, {*x + (width - ratingWidth) / 2, numberY + 2, 0}, info.gunStrength);
        *x += width;
    }

    // A negative separatorX means no separator; DrawShipHeader passes -1 for that.
    if (separatorX >= 0)
        DrawFrame(target, &s_textures[kSeparatorPicture], 0, separatorX, numberY + font.GetCellHeight() + 4);
}

// ---- the header lines ----

int32_t CSideMenu_Ship::TopLine(const DodRect& rect) const {
    return rect.top + FrameRect(&s_textures[kShadowPicture], 0).height / 2;
}

// Returns the y of the line below the name, from which both headers go on.
int32_t CSideMenu_Ship::DrawNameLine(intptr_t target, const DodRect& rect, const ShipInfo& info) {
    const CSGLFont& head = FontOrFirst(m_layout.shipInfoHeadFontId);
    const int32_t x = rect.left + m_layout.textXOffset;
    const int32_t y = TopLine(rect);
    const int32_t marker = DrawShipMarker(target, x, y, info.ship);
    DrawTextIn(target, head, x + marker, y, info.name.c_str(), kLeftAligned, kBlack);
    return y + head.GetCellHeight();
}

void CSideMenu_Ship::DrawOwnShipHeader(intptr_t target, const DodRect& rect, const ShipInfo& info) {
    const CShip* ship = g_Fleet.GetLiveShip(info.ship);
    // Anything but a live ship of the local player gets the foreign header, which needs no status
    // line and copes with a missing ship itself.
    if (!ship || !IsLocalOwner(ship->m_owner)) {
        DrawShipHeader(target, rect, info);
        return;
    }
    const CSGLFont& font = FontOrFirst(PageFontId());
    int32_t y = DrawNameLine(target, rect, info);

    // Days, status icon and place: a ship under way reads days, sailing icon, destination.
    std::string place;
    std::string days;
    CPackedTexture* icon = nullptr;
    GetStatusText(&place, &days, &icon, *ship);
    const TexRect iconRect = FrameRect(icon, 0);
    // The line is as high as the taller of icon and text, and each is centred in it, so a change
    // of status icon doesn't push them out of line.
    const int32_t lineHeight = std::max(iconRect.height, font.GetCellHeight());
    const int32_t textY = y + (lineHeight - font.GetCellHeight()) / 2;
    int32_t x = rect.left + m_layout.textXOffset;
    if (!days.empty()) {
        DrawTextIn(target, font, x, textY, days.c_str(), kLeftAligned, kBlack);
        x += font.GetTextWidth(days.c_str()) + kGap;
    }
    if (icon)
        x += DrawFrame(target, icon, 0, x, y + (lineHeight - iconRect.height) / 2) + kGap;
    DrawTextIn(target, font, x, textY, place.c_str(), kLeftAligned, kBlack);
    y += lineHeight;

    x = rect.left + m_layout.textXOffset;
    // Passing the left edge switches on the separator below the symbols. The call leaves x behind
    // the rating, where the barrel follows after one spacing.
    DrawSymbolLine(target, &x, &y, info, rect.left);
    DrawCargoBarrel(target, x + m_layout.shipInfoSymbolSpacing, y, info);
}

void CSideMenu_Ship::DrawCargoBarrel(intptr_t target, int32_t x, int32_t y, const ShipInfo& info) {
    const ShipMenuLayout& l = m_layout;
    const TexRect barrel = FrameRect(l.megaFassTex, 0);
    DrawFrame(target, l.megaFassTex, 0, x, y);
    // The fill from the bottom: the extra load, the goods above it. A ship without capacity
    // shows an empty barrel with its numbers.
    const int64_t capacity = info.capacity;
    // Measured on the lower of the two pictures, so the fill can't reach past either of them.
    const int64_t height = std::min(barrel.height, FrameRect(l.megaFassWhiteTex, 0).height);
    // With a height of 60, a capacity of 20000, an extra load of 4000 and goods of 10000, extra is
    // 12 and goods 30, so the fills begin at rows 48 and 18. The goods are limited to the room the
    // extra load leaves, so an overloaded ship shows a full barrel and no more.
    const int64_t extra = capacity > 0 ? std::min<int64_t>(height * info.extraLoad / capacity, height) : 0;
    const int64_t goods =
        capacity > 0 ? std::min<int64_t>(height * info.goodsLoad / capacity, height - extra) : 0;
    const int32_t bottom = static_cast<int32_t>(height);
    const int32_t extraTop = bottom - static_cast<int32_t>(extra);
    const int32_t goodsTop = extraTop - static_cast<int32_t>(goods);
    // The source row and the offset on the screen are the same, so each fill is the matching slice
    // of the picture and keeps the barrel's outline.
    DrawFramePart(target, l.megaFassWhiteTex, 0, extraTop, x, y + extraTop, barrel.width, bottom - extraTop,
                  l.weaponsCrewColor);
    DrawFramePart(target, l.megaFassWhiteTex, 0, goodsTop, x, y + goodsTop, barrel.width, extraTop - goodsTop,
                  l.goodsColor);

    const CSGLFont& font = FontOrFirst(PageFontId());
    const int32_t textX = x + barrel.width + kGap;
    char text[24];
    // The sum is formed in 64 bits; two large 32-bit loads could otherwise wrap round and hide an
    // overload. It is shown by the red capacity number, since the fill stops at the rim.
    const bool overloaded = int64_t{info.capacity} < int64_t{info.goodsLoad} + info.extraLoad;
    std::snprintf(text, sizeof text, "%u", info.capacity / kBarrel);
    DrawTextIn(target, font, textX, y, text, kLeftAligned, overloaded ? kRed : kBlack);
    std::snprintf(text, sizeof text, "%u", info.goodsLoad / kBarrel);
    DrawTextIn(target, font, textX, y + (barrel.height - font.GetCellHeight()) / 2, text, kLeftAligned,
               kBlack);
    std::snprintf(text, sizeof text, "%u", info.extraLoad / kBarrel);
    DrawTextIn(target, font, textX, y + barrel.height - font.GetCellHeight(), text, kLeftAligned, kBlack);
}

void CSideMenu_Ship::DrawShipHeader(intptr_t target, const DodRect& rect, const ShipInfo& info) {
    const ShipMenuLayout& l = m_layout;
    const CSGLFont& font = FontOrFirst(PageFontId());
    int32_t y = DrawNameLine(target, rect, info);
    if (const CShip* ship = g_Fleet.GetLiveShip(info.ship)) {
        // The owner: a pirate's name, else rank title, first name and family name.
        std::string owner;
        // Ships without a valid trader and attacking ships take a pirate's name. This test also
        // guards GetTrader below against an index out of range.
        if (ship->m_owner >= g_World.GetTraderCount() || ship->m_attackFlag) {
            CSeaBattleList::GetPirateName(owner, info.ship);
        } else {
            const CTrader* trader = g_World.GetTrader(ship->m_owner);
            const uint8_t home = trader->m_homeTown;
            // Rank is held per town and the one in the trader's home town counts. Without a valid
            // home town the lowest index, 0, is used.
            const uint8_t rank = home < kTownCount ? trader->m_socialRank[home] : 0;
            const char* title = CTrader::GetSocialRankTitle(rank, (trader->m_male & 1) != 0);
            char text[160];
            // A missing title or name is replaced by empty text because a null pointer must not
            // reach %s. Names too long for the buffer are cut off.
            std::snprintf(text, sizeof text, "%s %s %s", title ? title : "",
                          trader->m_firstName ? trader->m_firstName : "",
                          trader->m_familyName ? trader->m_familyName : "");
            owner = text;
        }
        std::string place;
        std::string days;
        CPackedTexture* icon = nullptr;
        GetStatusText(&place, &days, &icon, *ship);
        // The status is fetched only for the icon's height, which sets the height of the owner's
        // line. Neither place, days nor icon is drawn for a foreign ship.
        const int32_t lineHeight = FrameRect(icon, 0).height;
        DrawTextIn(target, font, rect.left + l.textXOffset, y + (lineHeight - font.GetCellHeight()) / 2,
                   owner.c_str(), kLeftAligned, kBlack);
        y += std::max(lineHeight, font.GetCellHeight());
    }
    int32_t x = rect.left + l.textXOffset;
    DrawSymbolLine(target, &x, &y, info, -1);
    char text[24];
    std::snprintf(text, sizeof text, "%u", info.goodsLoad / kBarrel);
    x += l.shipInfoSymbolSpacing;
    x += SymbolColumn(target, x, y, l.lagerTex, text, kBlack);
    // For a foreign convoy one more column gives the number of listed ships.
    if (m_view == VIEW_FOREIGN_CONVOY) {
        std::snprintf(text, sizeof text, "%u", ListedCount());
        x += l.shipInfoSymbolSpacing;
        SymbolColumn(target, x, y, l.sailingTex, text, kBlack);
    }
}

// For a ship that isn't live the info keeps its initial values, and the header is drawn with
// those.
void CSideMenu_Ship::DrawInfoHeader(intptr_t target, const DodRect& rect, uint16_t ship) {
    ShipInfo info;
    FillShipInfo(&info, ship);
    DrawOwnShipHeader(target, rect, info);
}

void CSideMenu_Ship::DrawConvoyHeader(intptr_t target, const DodRect& rect) {
    // A convoy out of sight keeps the figures of the last fill.
    const uint16_t member = CurrentMemberShip();
    const CShip* ship = g_Fleet.GetLiveShip(member);
    // m_info is a member so that it outlives the frame: when the ship is gone or can't be
    // inspected, the assignments are skipped and the earlier figures are drawn again.
    if (ship && !m_notInspectable) {
        m_info.name = std::string("Convoy ") + ship->m_name;
        // The shown member stands for the convoy: its index decides marker, status, speed and
        // owner line, while the amounts are the cached convoy sums.
        m_info.ship = member;
        m_info.crew = m_sumCrew;
        m_info.gunStrength = m_sumGunStrength;
        m_info.capacity = m_sumCapacity;
        m_info.goodsLoad = m_sumGoods;
        m_info.extraLoad = m_sumExtraLoad;
        m_info.captain = HasCaptain(*ship) ? 1 : 0;
    }
    if (m_view == VIEW_OWN_CONVOY)
        DrawOwnShipHeader(target, rect, m_info);
    else
        DrawShipHeader(target, rect, m_info);
}

// ---- the cached values ----

uint16_t CSideMenu_Ship::FirstShip() const {
    const uint16_t* ships = nullptr;
    // An empty selection gives kNone16. Callers pass the result on to GetLiveShip and stop if that
    // finds nothing.
    return GetSelectedShips(&ships, nullptr, true) > 0 ? ships[0] : kNone16;
}

uint16_t CSideMenu_Ship::CurrentMemberShip() const {
    const uint16_t* ships = nullptr;
    const uint32_t count = GetSelectedShips(&ships, nullptr, true);
    if (count == 0)
        return kNone16;
    // A member position past the end, as after the list has become shorter, falls back to the
    // first ship.
    return ships[m_currentMember < count ? m_currentMember : 0];
}

uint16_t CSideMenu_Ship::HoveredShip() const {
    // The hovered row is the ship's position in the list.
    const uint16_t* ships = nullptr;
    const uint32_t count = GetSelectedShips(&ships, nullptr, true);
    // The sign is tested before the cast, as a row of -1 would turn into a huge unsigned number.
    return m_hoverRow >= 0 && static_cast<uint32_t>(m_hoverRow) < count ? ships[m_hoverRow] : kNone16;
}

uint32_t CSideMenu_Ship::ListedCount() const { return GetSelectedShips(nullptr, nullptr, true); }

void CSideMenu_Ship::InvalidateInfoLine() {
    // The header lines lie above the page table.
    const DodRect menu = MenuRect();
    Point3 table{};
    m_pageTable.GetPosition(&table);
    // The table's position is relative to the menu. If it is 0 or less there is no usable border,
    // and the whole menu is redrawn; the result is also kept from reaching below the menu.
    const int32_t bottom = table.y > 0 ? menu.top + table.y : menu.bottom;
    g_ScreenList.AddDirtyRect({menu.left, menu.top, menu.right, std::min(bottom, menu.bottom)});
}

void CSideMenu_Ship::InvalidateGoodsTable() {
    const DodRect menu = MenuRect();
    DodRect table{};
    m_goodsTable.GetRect(&table);
    // The table's rectangle is relative to the menu, so the menu's corner is added to get screen
    // coordinates.
    g_ScreenList.AddDirtyRect(
        {menu.left + table.left, menu.top + table.top, menu.left + table.right, menu.top + table.bottom});
}

// Covers the ship list and the single ship views. The convoy views return early because there
// UpdateConvoySums sets both the condition and the repair days.
void CSideMenu_Ship::UpdateCondition() {
    uint16_t index = FirstShip();
    if (m_view == VIEW_SHIPS) {
        if (const uint16_t hovered = HoveredShip(); hovered != kNone16)
            index = hovered;
    } else if (m_view != VIEW_OWN_SHIP && m_view != VIEW_FOREIGN_SHIP) {
        return;
    }
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return;
    int32_t condition = ConditionOf(*ship);
    // The error is applied before the comparison, so the cache holds the figure as shown and a
    // hidden change that doesn't alter it causes no redraw.
    if (!IsLocalOwner(ship->m_owner))
        condition = DeviateCondition(condition, index);
    if (condition != m_condition) {
        m_condition = condition;
        InvalidateInfoLine();
    }
    // The days are asked for only while the ship is in state 6 or 7, and the town index is checked
    // because it selects an entry of g_Towns.
    if ((ship->m_state == 6 || ship->m_state == 7) && ship->m_currentTown < kTownCount) {
        const int32_t days = g_Towns[ship->m_currentTown].GetRepairDays(index, false);
        if (days != m_repairDays) {
            m_repairDays = days;
            InvalidateInfoLine();
        }
    }
}

void CSideMenu_Ship::UpdateTravelDays() {
    uint16_t index = FirstShip();
    if (m_view == VIEW_SHIPS) {
        if (const uint16_t hovered = HoveredShip(); hovered != kNone16)
            index = hovered;
    }
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return;
    const uint16_t state = ship->m_state;
    // In other states the cached number of days is left as it is.
    if (state != 2 && state != 3 && state != 13 && state != 14)
        return;
    // Rounds the clock down to the start of the day, so the number holds through the day and drops
    // when a new one begins. With arrival at day 5.5 and the clock at 3.9, 5.5 - 3 = 2.5 gives 2
    // days.
    const uint32_t today = g_World.GetTick() / kTicksPerDay * kTicksPerDay;
    // An arrival that is already past gives 0; the comparison keeps the subtraction from running
    // below zero.
    const int32_t days =
        ship->m_arrivalTick > today ? static_cast<int32_t>((ship->m_arrivalTick - today) / kTicksPerDay) : 0;
    if (days != m_travelDays) {
        m_travelDays = days;
        InvalidateInfoLine();
    }
}

// Refreshes the figures DrawConvoyHeader shows. Crew, strength and extra load count only the given
// owner's ships, while the condition is the average over all live ships listed.
void CSideMenu_Ship::UpdateConvoySums(uint8_t owner) {
    const uint16_t* ships = nullptr;
    const uint32_t count = GetSelectedShips(&ships, nullptr, true);
    uint32_t crew = 0;
    int64_t strength = 0;
    uint32_t extra = 0;
    int64_t conditions = 0;
    uint32_t counted = 0;
    bool changed = false;
    uint16_t last = kNone16;
    for (uint32_t i = 0; i < count; ++i) {
        const CShip* ship = g_Fleet.GetLiveShip(ships[i]);
        if (!ship)
            continue;
        last = ships[i];
        // A ship's change flags force a redraw even if the sums compared below come out the same.
        changed = changed || ship->m_changeFlags != 0;
        conditions += ConditionOf(*ship);
        ++counted;
        if (ship->m_owner != owner)
            continue;
        extra += RoundUpToBarrel(ship->m_extraWeight);
        strength += ship->m_weaponStrength;
        crew += ship->m_crew;
    }
    // The average drops its fraction, and a list without a live ship gives 0 instead of dividing
    // by it.
    int32_t condition = counted > 0 ? static_cast<int32_t>(conditions / counted) : 0;
    int32_t gunStrength = ToInt32(strength);
    if (!IsLocalOwner(owner)) {
        // The shown member's index fixes the percentages for the whole convoy, so the errors
        // change when another member is chosen.
        const uint32_t member = CurrentMemberShip();
        condition = DeviateCondition(condition, member);
        gunStrength = DeviateStrength(gunStrength, member);
        crew = DeviateCrew(crew, member, INT64_MAX);
    }
    // The repair days are taken from the last live ship of the list, of whichever owner.
    if (const CShip* ship = g_Fleet.GetLiveShip(last); ship && ship->m_currentTown < kTownCount)
        m_repairDays = g_Towns[ship->m_currentTown].GetRepairDays(last, false);
    // The comparison has to come before the assignments below, which overwrite the old figures.
    if (changed || condition != m_condition || crew != m_sumCrew || gunStrength != m_sumGunStrength ||
        extra != m_sumExtraLoad)
        InvalidateInfoLine();
    m_condition = condition;
    m_sumCrew = crew;
    m_sumGunStrength = gunStrength;
    m_sumExtraLoad = extra;
}

void CSideMenu_Ship::UpdateConvoyGoods(uint8_t owner) {
    const uint16_t* ships = nullptr;
    const uint32_t count = GetSelectedShips(&ships, nullptr, true);
    // A negative row count marks the table as not yet filled and forces a full count. Otherwise
    // the table is rebuilt only when one of the owner's ships reports a change of cargo or owner,
    // which spares the work on most frames.
    bool due = m_goodsRows < 0;
    for (uint32_t i = 0; i < count && !due; ++i) {
        const CShip* ship = g_Fleet.GetLiveShip(ships[i]);
        due = ship && ship->m_owner == owner &&
              (ship->m_changeFlags & (SHIP_CHANGED_CARGO | SHIP_CHANGED_OWNER));
    }
    if (!due)
        return;
    const int32_t oldRows = m_goodsRows;
    int64_t amounts[kGoodsCount] = {};
    double values[kGoodsCount] = {};
    int32_t rows = 0;
    int64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const CShip* ship = g_Fleet.GetLiveShip(ships[i]);
        if (!ship || ship->m_owner != owner)
            continue;
        for (int32_t good = 0; good < kGoodsCount; ++good) {
            const int32_t amount = ship->m_cargo[good];
            if (amount <= 0)
                continue;
            // Counts each kind of good once, at the first ship that carries it. This holds because
            // only positive amounts are added, so a good already seen is above 0.
            if (amounts[good] == 0)
                ++rows;
            // The price per barrel or load, weighted by the amounts.
            values[good] += static_cast<double>(ship->m_avgPrice[good]) * GoodUnitSize(good) * amount;
            amounts[good] += amount;
            sum += amount;
        }
    }
    for (int32_t good = 0; good < kGoodsCount; ++good) {
        m_goodsAmount[good] = ToInt32(amounts[good]);
        // Divides the weighted sum by the amount. With a unit size of 200, 10 at a price of 2 and
        // 30 at 4 give (4000 + 24000) / 40 = 700. Goods not carried get 0 and no division.
        m_goodsPrice[good] =
            amounts[good] > 0 ? ToInt32(static_cast<int64_t>(values[good] / amounts[good])) : 0;
    }
    // For a foreign convoy only the total is altered; the amounts per good stay as counted. The
    // percentage hangs on the convoy index and not on a ship, so it stays the same whichever
    // member is shown.
    if (!IsLocalOwner(owner) && count > 0) {
        const CShip* first = g_Fleet.GetLiveShip(ships[0]);
        const int32_t p = static_cast<int32_t>((first ? first->m_convoy : 0u) % kLoadModulus) - 35;
        sum = std::max<int64_t>(Deviate(sum, p), 0);
    }
    // Clamped to the unsigned range, and the deviation above has already removed negative totals.
    m_sumGoods = static_cast<uint32_t>(std::min<int64_t>(sum, UINT32_MAX));
    m_goodsRows = rows;
    // The list is told of a new row count only while the goods tab is open and the number has
    // really changed.
    if (m_tab == TAB_GOODS && rows != oldRows)
        m_goodsList.SetRowCount(rows);
    InvalidateGoodsTable();
}

void CSideMenu_Ship::UpdateGoodsTable() {
    const CShip* ship = g_Fleet.GetLiveShip(FirstShip());
    // The counterpart of UpdateConvoyGoods for a single ship, with the same rule: a negative row
    // count forces a fill, after that a cargo change is needed.
    if (!ship || (m_goodsRows >= 0 && !(ship->m_changeFlags & SHIP_CHANGED_CARGO)))
        return;
    const int32_t oldRows = m_goodsRows;
    ship->GetCargoPrices(m_goodsPrice);
    int32_t rows = 0;
    for (int32_t good = 0; good < kGoodsCount; ++good) {
        m_goodsAmount[good] = ship->m_cargo[good];
        if (ship->m_cargo[good] > 0)
            ++rows;
    }
    // Travellers and passenger loads take one extra row each below the goods, however many there
    // are.
    rows += (ship->m_travellerFlag ? 1 : 0) + (ship->m_passengerLoads ? 1 : 0);
    m_goodsRows = rows;
    InvalidateGoodsTable();
    if (m_tab == TAB_GOODS && rows != oldRows)
        m_goodsList.SetRowCount(rows);
}
