// How the ship menu draws itself and places its widgets: the dispatch by view and page, the
// group and member list, the cargo table, the crew and deck pages, the route page, the spyglass
// picture of foreign ships and the own ship's picture, the menu row and the page widgets.
#include "gamescreen/SideMenuShip.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "common/GameTime.h"
#include "common/Goods.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/Captain.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "gamescreen/SideMenuShipPaint.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "shell/GameApp.h"
#include "world/NameGenerator.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

using namespace ship_menu_paint;

namespace {

constexpr uint32_t kHoveredRow = 0xFF0020CCu;
constexpr uint32_t kPressedRow = 0xFF003C8Cu;
// The top byte of these colours is the opacity and the rest is white: 0x80 is 128 of 255, about
// half, and 0x64 in the next constant is 100 of 255, about 39 percent.
constexpr uint32_t kHalfOpaque = 0x80FFFFFFu;
constexpr uint32_t kPirateFlag = 0x64FFFFFFu;
// Frames of the deck picture set.
constexpr int32_t kDeckSpeedIcon = 0;
constexpr int32_t kDeckScale = 1;
constexpr int32_t kDeckScaleEnd = 2;
constexpr int32_t kDeckHoveredCell = 3;
constexpr int32_t kDeckPicture = 5;
// The gun frames form two banks, indexed by adding the weapon kind. Kind 2 is frame 8 in the upper
// row and frame 14 in the lower one. Each bank has room for six kinds before the next constant
// begins, so a seventh kind would need these bases moved.
constexpr int32_t kDeckUpperGun = 6;
constexpr int32_t kDeckLowerGun = 12;
constexpr int32_t kDeckEmptySlot = 18;
// Frames of the morale set.
constexpr int32_t kWagesFrame = 5;
// The spyglass steps this often.
constexpr uint32_t kSpyglassStepMs = 150;
// The route page shows this many rows.
constexpr int32_t kRouteRowsShown = 6;
// This serves both as an index into the cargo and as a limit: goods from this number on are
// counted in kWeaponUnits and shown without a barrel or load icon.
constexpr int32_t kHandWeapon = 20;
constexpr int32_t kWeaponUnits = 10;

// Keeps a null name away from the "%s" conversions, where a null pointer is undefined behaviour.
const char* OrEmpty(const char* text) { return text ? text : ""; }

// Either sign is enough: the ship's own state, or a set attack flag on a ship in some other state.
bool IsPirateShip(const CShip& ship) { return ship.m_state == kShipStatePirate || ship.m_attackFlag != 0; }

// The rows a table shows: its row count, and one more while a row is partly scrolled out.
int32_t VisibleRows(const CChartLayout& table, const CScrollListHelper& list) {
    // With 8 rows and a remainder of 5 pixels, 9 rows are touched: the first has lost its top 5
    // pixels and the ninth shows through at the bottom. A negative row count is treated as zero.
    return std::max(table.GetRows(), 0) + (list.GetRemainder() > 0 ? 1 : 0);
}

}  // namespace

// ---- dispatch ----

DodRect CSideMenu_Ship::MenuRect() const {
    // The menu in screen coordinates. Dirty rectangles and widget placement use this one, while
    // the drawing code uses m_drawRect, which follows the origin of the current draw call.
    return {m_position.x, m_position.y, m_position.x + m_size.x, m_position.y + m_size.y};
}

// Converts a widget's screen position into the current drawing target by way of its offset inside
// the menu. A widget at 830 in a menu at 800 has the offset 30, so with m_drawRect.left at 0 it is
// drawn at 30.
int32_t CSideMenu_Ship::WidgetX(const CDrawable& widget) const {
    // The slide texture draws the menu at its own origin.
    return widget.GetX() - m_position.x + m_drawRect.left;
}

int32_t CSideMenu_Ship::WidgetY(const CDrawable& widget) const {
    return widget.GetY() - m_position.y + m_drawRect.top;
}

void CSideMenu_Ship::Draw(intptr_t target, Point3 origin) {
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    const DodRect rect{x, y, x + m_size.x, y + m_size.y};
    // A hidden menu, or one wholly outside the clipping region, leaves before any render state is
    // touched, so nothing needs restoring on this path.
    if (!m_shown || !dod_IsRectInClippingRegion(&rect))
        return;
    const bool shadow = m_shadow;
    // The base draws the parchment, or the slide; the shadow comes last, over the pages.
    m_shadow = false;
    CMenuBase::Draw(target, origin);
    // Must be put back before the test at the end of the method, which decides from this same
    // field whether the shadow is drawn.
    m_shadow = shadow;
    if (m_menuState == kMenuOpen) {
        // Every page method and WidgetX/WidgetY measure from m_drawRect, so it has to be set
        // before DrawPage runs.
        m_drawRect = rect;
        // The old destination and constant colour are kept and put back after the page, so that
        // whatever is drawn next does not inherit this menu's target or a colour left by a page.
        const intptr_t oldDest = dod_SetRenderDest(target);
        const uint32_t oldColour = dod_GetConstantColor();
        DrawPage(target);
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(oldDest);
    }
    if (m_shadow)
        DrawFrame(target, &s_textures[2], 0, x, y);
}

void CSideMenu_Ship::DrawPage(intptr_t target) {
    const DodRect& rect = m_drawRect;
    switch (m_view) {
    case VIEW_SHIPS:
        // The header describes the ship under the mouse; with no row hovered its place stays empty
        // and only the list is drawn.
        if (const uint16_t ship = HoveredShip(); ship != kNone16)
            DrawInfoHeader(target, rect, ship);
        DrawShipList(target);
        break;
    case VIEW_OWN_SHIP: DrawOwnShip(target); break;
    case VIEW_OWN_CONVOY:
        DrawConvoyHeader(target, rect);
        if (m_tab == TAB_SHIPS)
            DrawShipList(target);
        else if (m_tab == TAB_GOODS)
            DrawGoodsPage(target);
        else if (m_tab == TAB_AUTOTRADE)
            DrawRoutePage(target);
        break;
    case VIEW_FOREIGN_SHIP: {
        const uint16_t ship = FirstShip();
        // The details are refreshed on every draw while the ship can be inspected. Otherwise
        // m_info keeps what was last stored in it, and the header shows that.
        if (!m_notInspectable)
            FillShipInfo(&m_info, ship);
        DrawShipHeader(target, rect, m_info);
        DrawShipPicture(target, rect, ship);
        break;
    }
    case VIEW_FOREIGN_CONVOY:
        DrawConvoyHeader(target, rect);
        if (m_tab == TAB_SPYGLASS)
            DrawShipPicture(target, rect, CurrentMemberShip());
        else if (m_tab == TAB_SHIPS)
            DrawShipList(target);
        break;
    default: break;
    }
}

void CSideMenu_Ship::DrawOwnShip(intptr_t target) {
    const DodRect& rect = m_drawRect;
    const uint16_t index = FirstShip();
    // The index is looked up anew on each draw, so a ship that is no longer live leaves the page
    // empty instead of reaching the class lookups below.
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return;
    // The ship's picture stands on the menu's bottom edge.
    CPackedTexture* picture = m_layout.ownShipTex[ship->Class()];
    // Drawn before the tab's contents, so that texts and icons of the page lie on top of the
    // picture.
    const TexRect size = FrameRect(picture, 0);
    DrawFrame(target, picture, 0, rect.left + (rect.right - rect.left - size.width) / 2,
              rect.bottom - size.height);
    switch (m_tab) {
    case TAB_GOODS:
        DrawInfoHeader(target, rect, index);
        DrawGoodsPage(target);
        break;
    case TAB_CREW: DrawCrewPage(target); break;
    case TAB_DECK: DrawDeckPage(target); break;
    case TAB_TRADING: DrawInfoHeader(target, rect, index); break;
    case TAB_AUTOTRADE:
        DrawInfoHeader(target, rect, index);
        DrawRoutePage(target);
        break;
    default: break;
    }
}

// ---- the group and member list ----

Point3 CSideMenu_Ship::TableOrigin(const CChartLayout& table) const {
    // The table stores its position relative to the menu; adding m_drawRect turns it into a
    // position on the current target.
    Point3 at{};
    table.GetPosition(&at);
    return {m_drawRect.left + at.x, m_drawRect.top + at.y, 0};
}

void CSideMenu_Ship::DrawShipList(intptr_t target) {
    const uint16_t* ships = nullptr;
    // The count bounds every access to the ships array below. With no ships not even the column
    // headings are drawn.
    const int32_t count = static_cast<int32_t>(GetSelectedShips(&ships, nullptr, true));
    if (count == 0)
        return;
    const DodRect& rect = m_drawRect;
    const CChartLayout& table = m_pageTable;
    const Point3 origin = TableOrigin(table);
    const int32_t x = origin.x;
    const int32_t y = origin.y;
    const CSGLFont& head = FontOrFirst(table.GetHeadFont());
    const CSGLFont& font = FontOrFirst(table.GetFont());
    Point3 column[3]{};
    for (int32_t c = 0; c < 3; ++c)
        table.GetColumnPos(c, &column[c]);
    // The headings are drawn before the clip is set, because the clip begins below them. Column
    // positions are relative to the menu, not to the table, so rect.left is added and not x.
    DrawTextIn(target, head, rect.left + column[0].x, y, "Ship", kLeftAligned, kBlack);
    DrawTextIn(target, head, rect.left + column[1].x, y, "Type", kLeftAligned, kBlack);

    const int32_t pitch = table.GetRowHeight() + table.GetRowSpacing();
    const int32_t rowsTop = y + (table.GetHeadFont() != -1 ? table.GetHeadHeight() : 0);
    // Cuts off the parts of the first and last row that scrolling has pushed out, so that they
    // don't run into the headings or past the table's lower edge.
    const ScopedClip clip({x, rowsTop, x + table.GetWidth(), y + table.GetHeight()});
    const int32_t first = std::max(m_memberList.GetFirstRow(), 0);
    // Limited by the number of ships, since the table may have more room than there are entries,
    // and the extra partly visible row may not exist.
    const int32_t end = std::min(first + VisibleRows(table, m_memberList), count);
    const uint32_t plain = m_goodsBtn.GetTextColour();
    for (int32_t row = first; row < end; ++row) {
        const CShip* ship = g_Fleet.GetLiveShip(ships[row]);
        if (!ship)
            continue;
        // With a pitch of 20 and a remainder of 5, the first visible row starts 5 pixels above
        // rowsTop and the next one 15 below it. The place depends on the row number alone, so a
        // skipped ship leaves a gap and later rows stay where the mouse expects them.
        const int32_t top = rowsTop + (row - first) * pitch - m_memberList.GetRemainder();
        // The pressed row's colour wins over the hovered one's.
        const uint32_t colour = row == m_pressedRow ? kPressedRow : row == m_hoverRow ? kHoveredRow : plain;
        DrawTextIn(target, font, rect.left + column[0].x, top, ship->m_name, kLeftAligned, colour);
        DrawTextIn(target, font, rect.left + column[1].x, top,
                   CNameGenerator::GetShipClassName(ship->Class()), kLeftAligned, colour);
        DrawShipMarker(target, rect.left + column[2].x, top, ships[row]);
    }
}

// ---- the cargo table ----

void CSideMenu_Ship::DrawGoodsPage(intptr_t target) {
    if (m_goodsRows <= 0)
        return;
    const DodRect& rect = m_drawRect;
    const CChartLayout& table = m_goodsTable;
    const Point3 origin = TableOrigin(table);
    const int32_t x = origin.x;
    const int32_t y = origin.y;
    const ScopedClip clip({x, y, x + table.GetWidth(), y + table.GetHeight()});
    const CSGLFont& font = FontOrFirst(table.GetFont());
    const int32_t rowHeight = table.GetRowHeight();
    const int32_t pitch = rowHeight + table.GetRowSpacing();
    // A table without a heading font has no heading line, so its rows start directly at the
    // table's top.
    const int32_t headHeight = table.GetHeadFont() != -1 ? table.GetHeadHeight() : 0;
    const int32_t column0Right = x + table.GetColumnWidth(0);
    const int32_t nameX = column0Right + table.GetColumnSpacing(0);
    Point3 column2{};
    table.GetColumnPos(2, &column2);
    const int32_t coinWidth = FrameRect(g_CurrencySignTexture, 0).width;
    // The price is right-aligned to this x and the coin begins at it, so the two together end at
    // the right edge of column 2.
    const int32_t priceRight = rect.left + column2.x + table.GetColumnWidth(2) - coinWidth;

    // Rows from the first visible one, shifted up by the list's scroll position.
    const int32_t first = std::max(m_goodsList.GetFirstRow(), 0);
    const int32_t visible = VisibleRows(table, m_goodsList);
    // Only the partly scrolled remainder is left over: at a pitch of 20 and a scroll position of
    // 65 the first row is 3, and 60 - 65 puts it 5 pixels above its normal place.
    const int32_t top = y + headHeight + first * pitch - std::max(m_goodsList.GetPosition(), 0);
    // Two counters run side by side: row numbers the entries that exist, including those scrolled
    // out above, while drawn numbers the lines already painted and sets their height on the page.
    int32_t row = 0;
    int32_t drawn = 0;
    // Both lambdas read drawn by reference, so raising it at the end of an entry moves the icon
    // and text positions to the next line.
    const auto rowTop = [&] { return top + drawn * pitch; };
    const auto textTop = [&] { return rowTop() + (rowHeight - font.GetCellHeight()) / 2; };
    char text[32];
    for (int32_t i = 0; i < kGoodsCount && drawn < visible; ++i) {
        const int32_t good = GoodsDisplayOrder[i];
        // The order of the tests matters: row is raised only for a good that is in stock, because
        // the earlier conditions cut the expression short. With first at 2, the first two stocked
        // goods are counted and skipped, and the third is drawn.
        if (good >= kGoodsCount || m_goodsAmount[good] <= 0 || row++ < first)
            continue;
        const int32_t amount = m_goodsAmount[good];
        if (good < kHandWeapon) {
            const bool barrel = g_GoodIsBarrel[good] != 0;
            CPackedTexture* icon = barrel ? m_layout.fassTex : m_layout.lastTex;
            const TexRect size = FrameRect(icon, 0);
            // The icon ends at the right edge of column 0 and the number is right-aligned to the
            // icon's left edge, so numbers of any length grow to the left and icons stay in line.
            const int32_t iconX = column0Right - size.width;
            DrawFrame(target, icon, 0, iconX, rowTop() + (rowHeight - size.height) / 2);
            // Integer division shows whole barrels or loads only. A good with less than one of
            // them still gets its row, with the number 0.
            std::snprintf(text, sizeof text, "%i", amount / (barrel ? kUnitsPerBarrel : kUnitsPerLoad));
            DrawTextIn(target, font, iconX, textTop(), text, kRightAligned, kBlack);
        } else {
            // Ten stored units make one weapon, so an amount of 25 is shown as 2.
            std::snprintf(text, sizeof text, "%i", amount / kWeaponUnits);
            DrawTextIn(target, font, column0Right, textTop(), text, kRightAligned, kBlack);
        }
        DrawTextIn(target, font, nameX, textTop(), g_GoodNames[good], kLeftAligned, kBlack);
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(m_goodsPrice[good]));
        DrawTextIn(target, font, priceRight, textTop(), text, kRightAligned, kBlack);
        DrawFrame(target, g_CurrencySignTexture, 0, priceRight,
                  rowTop() + (rowHeight - FrameRect(g_CurrencySignTexture, 0).height) / 2);
        ++drawn;
    }
    // The packets and the traveller of a single ship follow the goods.
    const CShip* ship = m_view == VIEW_OWN_SHIP ? g_Fleet.GetLiveShip(FirstShip()) : nullptr;
    if (!ship)
        return;
    // The row number is raised even when the packets lie above the visible part, so that the
    // traveller's row after them is compared with the right number. Without packets the first test
    // stops there and no number is used up.
    if (ship->m_passengerLoads > 0 && row++ >= first && drawn < visible) {
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(ship->m_passengerLoads));
        DrawTextIn(target, font, column0Right, textTop(), text, kRightAligned, kBlack);
        DrawTextIn(target, font, nameX, textTop(), ship->m_passengerLoads == 1 ? "Packet" : "Packets",
                   kLeftAligned, kBlack);
        ++drawn;
    }
    // The last possible row, so neither counter needs to move on after it.
    if (ship->m_travellerFlag && row >= first && drawn < visible)
        DrawTextIn(target, font, nameX, textTop(), "Traveller", kLeftAligned, kBlack);
}

// ---- the crew page ----

void CSideMenu_Ship::DrawCrewPage(intptr_t target) {
    const DodRect& rect = m_drawRect;
    const uint16_t index = FirstShip();
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return;
    const ShipMenuLayout& l = m_layout;
    const CSGLFont& font = FontOrFirst(m_pageTable.GetFont());
    const CSGLFont& head = FontOrFirst(l.shipInfoHeadFontId);
    char text[160];

    // Morale 0..4 and the crew with its range.
    const int8_t morale = static_cast<int8_t>(static_cast<uint16_t>(ship->m_readiness) >> 8);
    const int32_t frame = std::clamp<int32_t>(morale, 0, 4);
    const TexRect moraleIcon = FrameRect(l.moralHeuerTex, frame);
    const int32_t mx = rect.left + l.moral2DPos.x;
    const int32_t my = rect.top + l.moral2DPos.y;
    DrawFrame(target, l.moralHeuerTex, frame, mx, my);
    std::snprintf(text, sizeof text, "%u (%u - %u)", static_cast<uint32_t>(ship->m_crew),
                  static_cast<uint32_t>(g_MinCrewByClass[ship->Class()]),
                  static_cast<uint32_t>(ship->GetMaxCrew()));
    // Half the difference of the heights centres the text beside the icon: a 24-pixel icon and a
    // 14-pixel font put the text 5 pixels below the icon's top.
    DrawTextIn(target, head, mx + moraleIcon.width + 4, my + (moraleIcon.height - head.GetCellHeight()) / 2,
               text, kLeftAligned, kBlack);

    // The wages of a week.
    const TexRect wagesIcon = FrameRect(l.moralHeuerTex, kWagesFrame);
    const int32_t wx = rect.left + l.heuer2DPos.x;
    const int32_t wy = rect.top + l.heuer2DPos.y;
    DrawFrame(target, l.moralHeuerTex, kWagesFrame, wx, wy);
    std::snprintf(text, sizeof text, "%u (%s)", static_cast<uint32_t>(ship->GetWages() * 7), "Week");
    DrawTextIn(target, font, wx + wagesIcon.width + 4, wy + (wagesIcon.height - font.GetCellHeight()) / 2,
               text, kLeftAligned, kBlack);

    // Marker and name on the top line.
    const int32_t nameX = rect.left + l.textXOffset;
    const int32_t top = TopLine(rect);
    // The marker's return value is the room it takes, and the name starts behind it.
    const int32_t marker = DrawShipMarker(target, nameX, top, index);
    DrawTextIn(target, head, nameX + marker, top, ship->m_name, kLeftAligned, kBlack);

    // Hand weapons beside the arrows: the swords of the cargo after ">", the crew's before "<".
    const int32_t arrowsY = WidgetY(m_weaponsRightBtn) + m_weaponsRightBtn.GetHeight() / 2;
    const TexRect store = FrameRect(l.lagerTex, 0);
    // A fixed 40 pixels to the right of the arrow is the right edge of the store icon, and the
    // number stands to the left of that icon. The crew's side starts 40 pixels left of the other
    // arrow, with the icon first and the number after it.
    const int32_t cargoEnd = WidgetX(m_weaponsRightBtn) + m_weaponsRightBtn.GetWidth() + 40;
    std::snprintf(text, sizeof text, "%i", ship->m_cargo[kHandWeapon] / kWeaponUnits);
    DrawTextIn(target, font, cargoEnd - store.width, arrowsY - font.GetCellHeight() / 2, text, kRightAligned,
               kBlack);
    DrawFrame(target, l.lagerTex, 0, cargoEnd - store.width, arrowsY - store.height / 2);
    const TexRect arms = FrameRect(l.waffenTex, 0);
    const int32_t crewStart = WidgetX(m_weaponsLeftBtn) - 40;
    DrawFrame(target, l.waffenTex, 0, crewStart, arrowsY - arms.height / 2);
    std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(ship->m_armedCrew));
    DrawTextIn(target, font, crewStart + arms.width, arrowsY - font.GetCellHeight() / 2, text, kLeftAligned,
               kBlack);

    // The captain: his three skills centred 5 pixels above "dismiss captain", his name above.
    const CCaptain* captain =
        ship->m_captain < g_Fleet.GetCaptainCapacity() ? g_Fleet.GetCaptain(ship->m_captain) : nullptr;
    if (!captain)
        return;
    // Maps the picture order of bonusTex to the order of m_skills: picture 0 stands beside skill
    // 1, picture 1 beside skill 0 and picture 2 beside skill 2.
    static constexpr int32_t kSkillOrder[3] = {1, 0, 2};
    char skills[3][8];
    int32_t width = 0;
    int32_t height = font.GetCellHeight();
    // The first pass only formats and measures, because the line can't be centred before its full
    // width is known. With icons 16 wide and numbers 8 wide it is 3 * (16 + 2 + 8) + 2 * 10 = 98.
    // The division by 50 drops the rest, so a skill of 149 reads 2.
    for (int32_t i = 0; i < 3; ++i) {
        std::snprintf(skills[i], sizeof skills[i], "%u",
                      static_cast<uint32_t>(captain->m_skills[kSkillOrder[i]] / 50));
        const TexRect icon = FrameRect(l.bonusTex, i);
        width += icon.width + 2 + font.GetTextWidth(skills[i]) + (i < 2 ? 10 : 0);
        height = std::max(height, icon.height);
    }
    const int32_t skillsY = WidgetY(m_dismissCaptainBtn) - 5 - height;
    int32_t x = rect.left + (rect.right - rect.left - width) / 2;
    // The second pass must use the same spacing as the measuring pass, 2 after an icon and 10
    // after a number, or the line would be off centre. The 10 added after the last number has no
    // effect.
    for (int32_t i = 0; i < 3; ++i) {
        const TexRect icon = FrameRect(l.bonusTex, i);
        x += DrawFrame(target, l.bonusTex, i, x, skillsY + (height - icon.height) / 2) + 2;
        DrawTextIn(target, font, x, skillsY + (height - font.GetCellHeight()) / 2, skills[i], kLeftAligned,
                   kBlack);
        x += font.GetTextWidth(skills[i]) + 10;
    }
    const uint32_t age = CaptainAge(g_World.GetTick(), captain->m_birthTick);
    std::snprintf(text, sizeof text, "%s %s %s (%u %s)", "Captain",
                  OrEmpty(g_NameGenerator.GetFirstName(captain->m_firstName)),
                  OrEmpty(g_NameGenerator.GetFamilyName(captain->m_familyName)), age, "Years");
    DrawTextIn(target, font, (rect.left + rect.right) / 2, skillsY - font.GetCellHeight(), text, kCentred,
               kBlack);
}

// ---- the deck page ----

int32_t CSideMenu_Ship::KnotsMarkX(const DodRect& rect, int32_t cell) const {
    const int32_t scaleX =
        rect.left + m_layout.knoten2DPos.x + FrameRect(m_layout.deckTex, kDeckSpeedIcon).width;
    const int32_t mark = FrameRect(m_layout.sailingTex, 0).width;
    const int32_t scale = FrameRect(m_layout.deckTex, kDeckScale).width;
    // Spreads five marks evenly over the scale, the first flush left and the last flush right. For
    // a scale of 100 and a mark of 12 the gap is (100 - 60) / 4 = 10 and the step 22, so cell 4
    // starts at 88 and ends at 100.
    return scaleX + cell * (mark + (scale - 5 * mark) / 4);
}

DodRect CSideMenu_Ship::KnotsRect(const DodRect& rect) const {
    const TexRect icon = FrameRect(m_layout.deckTex, kDeckSpeedIcon);
    const TexRect scale = FrameRect(m_layout.deckTex, kDeckScale);
    const TexRect mark = FrameRect(m_layout.sailingTex, 0);
    const TexRect hovered = FrameRect(m_layout.deckTex, kDeckHoveredCell);
    const int32_t x = rect.left + m_layout.knoten2DPos.x;
    const int32_t y = rect.top + m_layout.knoten2DPos.y;
    const int32_t height = std::max({icon.height, scale.height, mark.height, hovered.height});
    // Marks are centred on the scale and may stick out above and below it. Half the excess is
    // rounded up so that an odd pixel is still covered: a scale of 20 and a mark of 25 give 3
    // pixels on each side.
    const int32_t overhang = (height - scale.height + 1) / 2;
    // The hovered picture may be wider than a mark, in which case the last cell reaches past the
    // end of the scale.
    const int32_t right =
        std::max(x + icon.width + scale.width, KnotsMarkX(rect, 4) + std::max(mark.width, hovered.width));
    return {x, y - overhang, right, y + scale.height + overhang};
}

void CSideMenu_Ship::DrawDeckPage(intptr_t target) {
    const DodRect& rect = m_drawRect;
    const uint16_t index = FirstShip();
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return;
    const ShipMenuLayout& l = m_layout;
    const CSGLFont& head = FontOrFirst(l.shipInfoHeadFontId);

    // Marker and name; the info line 10 pixels below the name.
    int32_t x = rect.left + l.textXOffset;
    int32_t y = TopLine(rect);
    const int32_t marker = DrawShipMarker(target, x, y, index);
    DrawTextIn(target, head, x + marker, y, ship->m_name, kLeftAligned, kBlack);
    y += head.GetCellHeight() + 10;
    ShipInfo info;
    FillShipInfo(&info, index);
    // No cell is drawn for a chosen speed equal to the current one, which gets its full mark
    // further down. DrawSymbolLine takes x and y by address; neither is read again after this
    // call.
    DrawSymbolLine(target, &x, &y, info, -1);

    // The speed scale: the chosen cell at half opacity, the hovered cell, the scale's end, the
    // current cell.
    const int32_t sx = rect.left + l.knoten2DPos.x;
    const int32_t sy = rect.top + l.knoten2DPos.y;
    const TexRect scale = FrameRect(l.deckTex, kDeckScale);
    const int32_t scaleX = sx + DrawFrame(target, l.deckTex, kDeckSpeedIcon, sx, sy);
    DrawFrame(target, l.deckTex, kDeckScale, scaleX, sy);
    const int32_t markY = sy + (scale.height - FrameRect(l.sailingTex, 0).height) / 2;
    // Values of 5 and above mean that no cell applies, and the same holds for the hovered and
    // current cells. While the choice differs from the current speed, both marks are visible, one
    // faint and one full.
    if (m_knotsChosen < 5 && m_knotsChosen != m_knotsCurrent)
        DrawFrame(target, l.sailingTex, 0, KnotsMarkX(rect, m_knotsChosen), markY, kHalfOpaque);
    if (m_knotsHover < 5 && m_knotsHover != m_knotsChosen)
        DrawFrame(target, l.deckTex, kDeckHoveredCell, KnotsMarkX(rect, m_knotsHover),
                  sy + (scale.height - FrameRect(l.deckTex, kDeckHoveredCell).height) / 2);
    DrawFrame(target, l.deckTex, kDeckScaleEnd, scaleX + scale.width, sy);
    // Drawn last and fully opaque, so the current speed stays readable when the mouse is over its
    // cell.
    if (m_knotsCurrent < 5)
        DrawFrame(target, l.sailingTex, 0, KnotsMarkX(rect, m_knotsCurrent), markY);

    // The deck and its 24 gun slots: the upper row holds slots 0, 1, 4, 5, ..., the lower row
    // 2, 3, 6, 7, ...
    const int32_t deckX = rect.left + l.deck2DPos.x;
    const int32_t deckY = rect.top + l.deck2DPos.y;
    const int32_t step = GunSlotStep(FrameRect(l.deckTex, kDeckPicture).width);
    DrawFrame(target, l.deckTex, kDeckPicture, deckX, deckY);
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        // Bit 1 of the slot number picks the row, and bit 0 the left or right slot of a pair. Slot
        // 6 is in the lower row, column 6 / 4 * 2 + 0 = 2; slot 13 is in the upper row, column 7.
        // The 24 slots thus fill columns 0 to 11 in both rows.
        const bool upper = (slot & 2) == 0;
        const int32_t column = slot / 4 * 2 + (slot & 1);
        DrawGunSlot(target, deckX + 13 + column * step, deckY + (upper ? l.deckTopLine : l.deckBottomLine),
                    ship->m_weaponSlots[slot], upper);
    }
}

void CSideMenu_Ship::DrawGunSlot(intptr_t target, int32_t x, int32_t y, uint8_t kind, bool upper) {
    CPackedTexture* deck = m_layout.deckTex;
    // The empty slot has a single picture for both rows and takes no recoil. In the upper row its
    // height is subtracted so that it ends on the line, as the guns there do.
    if (kind == kSlotEmpty) {
        DrawFrame(target, deck, kDeckEmptySlot, x, upper ? y - FrameRect(deck, kDeckEmptySlot).height : y);
        return;
    }
    // The remaining slot values are not weapon kinds and have no gun picture. Without this test
    // they would run past the bank into unrelated frames.
    if (kind >= kShipWeaponKinds)
        return;
    // Each row has one recoil value, so all its guns move together. Upper pictures are anchored at
    // their lower edge, which lets guns of different heights share one line.
    if (upper) {
        // Hangs above the line, lowered by the recoil.
        const int32_t frame = kDeckUpperGun + kind;
        DrawFrame(target, deck, frame, x, y - FrameRect(deck, frame).height + m_recoil[0]);
    } else {
        // Stands below the line, raised by the recoil.
        DrawFrame(target, deck, kDeckLowerGun + kind, x, y - m_recoil[1]);
    }
}

// Uses the menu's place on the screen and not m_drawRect, which belongs to the last drawing
// target.
void CSideMenu_Ship::InvalidateKnots() { g_ScreenList.AddDirtyRect(KnotsRect(MenuRect())); }

// ---- the route page ----

void CSideMenu_Ship::DrawRoutePage(intptr_t target) {
    const CChartLayout& table = m_routeTable;
    const Point3 origin = TableOrigin(table);
    const int32_t x = origin.x;
    const int32_t y = origin.y;
    const CSGLFont& title = FontOrFirst(0);
    DrawTextIn(target, title, x + 4, y, "Automatic trade", kLeftAligned, kBlack);
    DrawTextIn(target, title, WidgetX(m_activeBtn) - 2, WidgetY(m_activeBtn), "active", kRightAligned,
               kBlack);

    // The route's owner: the ship, or the convoy's leader.
    uint16_t ownerIndex = FirstShip();
    // The first ship stays the owner if the convoy can't be found.
    if (m_view == VIEW_OWN_CONVOY)
        if (const CConvoy* convoy = g_Fleet.GetLiveConvoy(m_shownConvoy))
            ownerIndex = convoy->m_leader;
    const CShip* owner = g_Fleet.GetLiveShip(ownerIndex);
    if (!owner)
        return;
    const uint16_t current = owner->m_routeStop;
    const uint32_t stops = g_TradeRoutePool.GetCount();
    // The ring is listed from the stop carrying the start mark, else from the current stop.
    uint16_t start = current;
    uint16_t s = current;
    // The pool's stop count bounds the walk, so a chain that never leads back to the current stop
    // still ends. A missing stop ends the method, and no numbers are drawn. After a full turn
    // without a mark, start remains the current stop.
    for (uint32_t n = 0; n < stops; ++n) {
        const TradeRouteStop* stop = g_TradeRoutePool.GetStop(s);
        if (!stop)
            return;
        if (stop->m_flags == TradeRouteStop::kBalance) {
            start = s;
            break;
        }
        s = stop->m_next;
        if (s == current)
            break;
    }
    const CSGLFont& font = FontOrFirst(1);
    const int32_t pitch = table.GetRowHeight() + table.GetRowSpacing();
    const int32_t numberRight = x + table.GetColumnWidth(0);
    char text[16];
    s = start;
    // Lists the ring once from start, again bounded by the stop count. The walk has to begin at
    // the first stop even when the list is scrolled, because the stops can be reached only through
    // m_next.
    for (uint32_t row = 0; row < stops; ++row) {
        const TradeRouteStop* stop = g_TradeRoutePool.GetStop(s);
        if (!stop)
            break;
        const int32_t shown = static_cast<int32_t>(row) - m_routeFirstRow;
        if (shown >= 0 && shown < kRouteRowsShown) {
            std::snprintf(text, sizeof text, "%i ", static_cast<int32_t>(row) + 1);
            DrawTextIn(target, font, numberRight, y + (shown + 1) * pitch, text, kRightAligned,
                       s == current ? kRed : kBlack);
        }
        s = stop->m_next;
        if (s == start)
            break;
    }
}

// ---- the spyglass and the ship pictures ----

CPackedTexture* CSideMenu_Ship::SpyglassPicture(const CShip& ship) const {
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(ship.m_convoy);
    // Ships in a convoy marked temporary are pictured as single ships.
    const bool inConvoy = convoy && !(convoy->m_flags & CONVOY_TEMPORARY);
    return inConvoy ? m_layout.convoyShipTex[ship.Class()] : m_layout.singleShipTex[ship.Class()];
}

DodRect CSideMenu_Ship::MaskRect(const DodRect& rect) const {
    const TexRect mask = FrameRect(m_layout.maskeTex, 0);
    // The mask is centred across the menu and stands on its bottom edge. Drawing and invalidating
    // both use this rectangle, so the repainted area always matches the picture's window.
    const int32_t left = rect.left + (rect.right - rect.left - mask.width) / 2;
    return {left, rect.bottom - mask.height, left + mask.width, rect.bottom};
}

void CSideMenu_Ship::DrawShipPicture(intptr_t target, const DodRect& rect, uint16_t index) {
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return;
    const DodRect mask = MaskRect(rect);
    {
        // The picture, moved by the spyglass, seen through the mask.
        const ScopedClip clip(mask);
        CPackedTexture* picture = SpyglassPicture(*ship);
        const TexRect size = FrameRect(picture, 0);
        // Centred on the mask and then shifted by the spyglass offset. The mask goes over it at a
        // fixed place, so only the ship seems to move.
        DrawFrame(target, picture, 0, (mask.left + mask.right - size.width) / 2 + m_spyX,
                  (mask.top + mask.bottom - size.height) / 2 + m_spyY);
        DrawFrame(target, m_layout.maskeTex, 0, mask.left, mask.top);
        // Painted after the mask, and without the spyglass offset, so the translucent flag stays
        // still in the middle while the ship sways behind it.
        if (IsPirateShip(*ship)) {
            const TexRect flag = FrameRect(m_layout.piratTex, 0);
            DrawFrame(target, m_layout.piratTex, 0, (mask.left + mask.right - flag.width) / 2,
                      (mask.top + mask.bottom - flag.height) / 2, kPirateFlag);
        }
    }
    // Stands outside the block above, so the text is not cut to the mask's rectangle.
    if (m_view == VIEW_FOREIGN_CONVOY && !m_departureText.empty())
        DrawTextIn(target, FontOrFirst(m_pageTable.GetFont()), rect.left + m_layout.textXOffset, mask.top,
                   m_departureText.c_str(), kLeftAligned, kBlack);
}

void CSideMenu_Ship::InvalidateSpyglass() { g_ScreenList.AddDirtyRect(MaskRect(MenuRect())); }

void CSideMenu_Ship::AnimateSpyglass(CPackedTexture* picture) {
    const uint32_t now = g_FrameTime;
    // The signed difference keeps the comparison right when the millisecond counter wraps: with
    // now at 5 and the next time just below 2^32 the difference is a small positive number, and
    // the step is due.
    if (m_notInspectable || static_cast<int32_t>(now - m_spyNextTime) < 0)
        return;
    const TexRect size = FrameRect(picture, 0);
    const TexRect mask = FrameRect(m_layout.maskeTex, 0);
    // The largest offset to either side. If the picture is 100 pixels larger than the mask, e is
    // 50 - 25 = 25 and f is 50 - 12 = 38, less than the 50 at which the picture's edge would show.
    // A picture smaller than the mask gives 0 and so no lasting range.
    const int32_t e = std::max((size.width - mask.width) / 2 - (size.width - mask.width) / 4, 0);
    const int32_t f = std::max((size.height - mask.height) / 2 - (size.height - mask.height) / 8, 0);
    InvalidateSpyglass();
    const int32_t x = m_spyX + m_spyStepX;
    const int32_t y = m_spyY + m_spyStepY;
    // Outside the range (or still, before the first step) the glass takes a new step; from the
    // outer half of the range a step that points further out turns back.
    if (x < -e || x > e || y < -f || y > f || (m_spyStepX == 0 && m_spyStepY == 0)) {
        // Sideways the step is -1, 0 or 1. Vertically the remainders 0, 1 and 2 become -1, 1 and
        // 1, so a new step is never zero in both directions and the glass can't come to rest.
        m_spyStepX = g_UiRandom.Next() % 3 - 1;
        const int32_t r = g_UiRandom.Next() % 3;
        m_spyStepY = r == 1 ? 1 : r - 1;
        // With e at 25, an x of 26 lies in the outer half, so a new step of 1 becomes -1. The next
        // position then moves back inside or stays at the edge instead of pushing further out.
        if ((x > e / 2 && m_spyStepX > 0) || (x < -e / 2 && m_spyStepX < 0))
            m_spyStepX = -m_spyStepX;
        if ((y > f / 2 && m_spyStepY > 0) || (y < -f / 2 && m_spyStepY < 0))
            m_spyStepY = -m_spyStepY;
    }
    // The position was computed with the old step and is held to the range here; a newly chosen
    // step first counts at the next tick.
    m_spyX = std::clamp(x, -e, e);
    m_spyY = std::clamp(y, -f, f);
    m_spyNextTime = now + kSpyglassStepMs;
}

// ---- the menu row and the page widgets ----

void CSideMenu_Ship::OnMoved() {
    // Goods, crew, deck, convoy build (convoy show in the same place), convoy dissolve and
    // automatic trade, left to right with equal gaps across the side menu's width. The anchor
    // keeps the area's height; every side menu is as wide as the area.
    CViperButton* const row[6] = {&m_goodsBtn,       &m_crewBtn,           &m_deckBtn,
                                  &m_konvoiBuildBtn, &m_konvoiDissolveBtn, &m_autoTradeBtn};
    int32_t sum = 0;
    for (const CViperButton* button : row)
        sum += button->GetWidth();
    // Six buttons have seven gaps, counting those at both ends. A width of 284 and buttons of 24
    // pixels each give (284 - 144) / 7 = 20.
    const int32_t gap = (m_size.x - sum) / 7;
    const Point3 at = GetRowPos();
    int32_t x = at.x + gap;
    for (CViperButton* button : row) {
        button->SetPosition(x, at.y, button->GetZ());
        // The show button shares this place but is not in the row array. Its own width therefore
        // plays no part in the spacing.
        if (button == &m_konvoiBuildBtn)
            m_konvoiShowBtn.SetPosition(x, at.y, m_konvoiShowBtn.GetZ());
        x += button->GetWidth() + gap;
    }
}

void CSideMenu_Ship::AttachWidgets(bool attach) {
    CScreen* top = g_ScreenList.GetTopScreen();
    CDrawable* const buttons[] = {&m_goodsBtn,      &m_crewBtn,           &m_deckBtn,     &m_konvoiBuildBtn,
                                  &m_konvoiShowBtn, &m_konvoiDissolveBtn, &m_autoTradeBtn};
    CDrawable* const pageWidgets[] = {
        &m_tradeToggles[0],   &m_tradeToggles[1], &m_tradeToggles[2], &m_tradeToggles[3],
        &m_dismissCaptainBtn, &m_crewMinusBtn,    &m_crewPlusBtn,     &m_sailorsBox,
        &m_dismissSailorsBtn, &m_pirateBtn,       &m_weaponsLeftBtn,  &m_weaponsRightBtn,
        &m_boardBtn,          &m_fireBtn,         &m_activeBtn,       &m_autoTradeAnim};
    CScrollListHelper* const lists[3] = {&m_memberList, &m_goodsList, &m_routeList};
    if (!attach) {
        // The flag makes repeated calls harmless in both directions. Children are removed from the
        // screen that is on top now, so detaching belongs to the time when the screen used for
        // attaching is still the top one.
        if (!m_widgetsAttached)
            return;
        if (top) {
            for (CDrawable* widget : buttons)
                top->RemoveChild(widget);
            for (CDrawable* widget : pageWidgets)
                top->RemoveChild(widget);
            for (int32_t k = 0; k < kRouteRowCount; ++k) {
                top->RemoveChild(&m_routeTownBtns[k]);
                top->RemoveChild(&m_routeGoodsBtns[k]);
            }
        }
        for (CScrollListHelper* list : lists)
            list->GetScrollbar().RemoveFromScreen();
        // Cleared even when there was no top screen, so the next attach starts afresh.
        m_widgetsAttached = false;
        return;
    }
    // Without a top screen the flag stays false, and a later call can still attach the widgets.
    if (m_widgetsAttached || !top)
        return;
    m_widgetsAttached = true;
    const int32_t mx = m_position.x;
    const int32_t my = m_position.y;
    const int32_t w = m_size.x;
    const int32_t h = m_size.y;
    // Places a widget and makes it a child of the top screen unless it is one already, which
    // prevents double entries. The position is set in either case, so a widget that was already
    // there is moved too.
    const auto add = [top](CDrawable* widget, int32_t x, int32_t y) {
        widget->SetPosition(x, y, widget->GetZ());
        if (top->FindChild(widget) < 0)
            top->AddChildXYZ(widget, 0, 0, widget->GetZ());
    };
    Point3 route{};
    m_routeTable.GetPosition(&route);
    const int32_t routeX = mx + route.x;
    const int32_t pitch = m_routeTable.GetRowHeight() + m_routeTable.GetRowSpacing();

    // The automatic trade animation and "active".
    const CShip* first = g_Fleet.GetLiveShip(FirstShip());
    // The animation depends on the first selected ship alone, and a missing ship hides it.
    m_autoTradeAnim.SetVisible(first && (first->m_flags & SHIP_AUTO_ROUTE));
    add(&m_autoTradeAnim, routeX + 200, my + 90);
    add(&m_activeBtn, routeX + 204, my + 90);

    // The route rows, hidden at first; the town buttons are dragged along five rows.
    const int32_t townX = routeX + m_routeTable.GetColumnWidth(0) + m_routeTable.GetColumnSpacing(0);
    const int32_t goodsX = townX + m_routeTable.GetColumnWidth(1) + m_routeTable.GetColumnSpacing(1);
    for (int32_t k = 0; k < kRouteRowCount; ++k) {
        // Row k lies k + 1 pitches down, as the numbers in DrawRoutePage do, which leaves the
        // first line for the title and "active".
        const int32_t y = my + 90 + (k + 1) * pitch;
        add(&m_routeTownBtns[k], townX, y);
        m_routeTownBtns[k].SetTrack(5 * pitch);
        add(&m_routeGoodsBtns[k], goodsX, y);
        m_routeTownBtns[k].SetVisible(false);
        m_routeGoodsBtns[k].SetVisible(false);
    }

    // The seven menu buttons.
    OnMoved();
    for (CDrawable* button : buttons)
        add(button, button->GetX(), button->GetY());

    // The three scroll bars at the right edge, each along its table's rows, hidden at first.
    const CChartLayout* const tables[3] = {&m_pageTable, &m_goodsTable, &m_routeTable};
    for (int32_t i = 0; i < 3; ++i) {
        const CChartLayout& table = *tables[i];
        Point3 at{};
        table.GetPosition(&at);
        const int32_t step = table.GetRowHeight() + table.GetRowSpacing();
        const int32_t head = table.GetHeadFont() != -1 ? table.GetHeadHeight() : 0;
        int32_t top0 = my + at.y + head;
        int32_t rows = table.GetRows();
        if (i == 2) {
            // The route bar starts one row lower and is one row shorter.
            top0 += step;
            rows -= 1;
        }
        CKVScrollbar& bar = lists[i]->GetScrollbar();
        // Puts the middle of the bar 6 pixels inside the menu's right edge. A bar 16 wide starts
        // 14 pixels before the edge.
        const int32_t x = mx + w - bar.GetWidth() / 2 - 6;
        // The step of one table row makes the bar scroll in units of the pitch. The lower limit of
        // 0 keeps the rectangle from turning upside down for the route table, whose row count has
        // just been lowered by one.
        bar.Setup({x, top0, x + bar.GetWidth(), top0 + std::max(rows, 0) * step}, 0, step, top);
        bar.SetVisible(false);
    }

    // The trading toggles, centred.
    const int32_t toggleHeight = m_tradeToggles[kToggleTownShip].GetHeight();
    const auto centredX = [&](const CDrawable& widget) { return mx + (w - widget.GetWidth()) / 2; };
    // Kept as a double so that the fractions add up and are cut only when a toggle is placed. With
    // a height of 25 and a start at 100 the toggles lie at 100, 132, 165 and 202; cutting after
    // each addition would put the third at 164.
    double ty = my + (h - 3 * toggleHeight) / 2;
    add(&m_tradeToggles[kToggleTownShip], centredX(m_tradeToggles[kToggleTownShip]),
        static_cast<int32_t>(ty));
    ty += 1.3 * toggleHeight;
    add(&m_tradeToggles[kToggleShipOffice], centredX(m_tradeToggles[kToggleShipOffice]),
        static_cast<int32_t>(ty));
    ty += 1.3 * toggleHeight;
    add(&m_tradeToggles[kToggleTownOffice], centredX(m_tradeToggles[kToggleTownOffice]),
        static_cast<int32_t>(ty));
    ty += 1.5 * toggleHeight;
    add(&m_tradeToggles[kToggleWeapons], centredX(m_tradeToggles[kToggleWeapons]), static_cast<int32_t>(ty));

    // The crew controls.
    const int32_t pirateY = my + h - 10 - m_pirateBtn.GetHeight();
    add(&m_pirateBtn, centredX(m_pirateBtn), pirateY);
    add(&m_dismissCaptainBtn, centredX(m_dismissCaptainBtn), pirateY - 5 - m_dismissCaptainBtn.GetHeight());
    const int32_t boxX = mx + m_layout.matrosenEntlassen2DPos.x;
    const int32_t boxY = my + m_layout.matrosenEntlassen2DPos.y;
    add(&m_sailorsBox, boxX, boxY);
    add(&m_crewMinusBtn, boxX - 4 - m_crewMinusBtn.GetWidth(), boxY);
    // The sailors' row is built outwards from the box, with 4 pixels to the minus and plus buttons
    // and 20 more before the dismiss button, so a wider box pushes the right-hand buttons along.
    const int32_t plusX = boxX + m_sailorsBox.GetWidth() + 4;
    add(&m_crewPlusBtn, plusX, boxY);
    add(&m_dismissSailorsBtn, plusX + m_crewPlusBtn.GetWidth() + 20, boxY);
    const int32_t arrowsY = boxY - 33;
    // The arrows stand 4 pixels to either side of the menu's middle, and DrawCrewPage takes the
    // places of the weapon icons from them.
    add(&m_weaponsRightBtn, mx + w / 2 + 4, arrowsY);
    add(&m_weaponsLeftBtn, mx + w / 2 - 4 - m_weaponsLeftBtn.GetWidth(), arrowsY);

    // The deck buttons at the right, one head-font line below the top line.
    const int32_t boardY = TopLine(MenuRect()) + FontOrFirst(m_layout.shipInfoHeadFontId).GetCellHeight();
    add(&m_boardBtn, mx + w - 16 - m_boardBtn.GetWidth(), boardY);
    add(&m_fireBtn, mx + w - 16 - m_fireBtn.GetWidth(), boardY + m_boardBtn.GetHeight() + 5);

    // Up to here all widgets have been attached whatever the view and tab are, and none has been
    // enabled or disabled.
    EnableButtons();
}
