// The build menu's detail page: the cost record kept current while the page shows, its texts,
// the status line, and the drawing of the list's headline and the page.
#include "gamescreen/BuildMenu.h"

#include "2DLib/AnimButton.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "common/Goods.h"
#include "common/SessionLink.h"
#include "gamescreen/SideMenuShipPaint.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/BuildingTypes.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

using namespace ship_menu_paint;

namespace {

constexpr int32_t kTitleFont = 3;
// The page's lines use the counts' font: in the parchment body's wider font the longest
// status texts and the four columns do not fit the side menu's width.
constexpr int32_t kDetailFont = 0;
// Laid down first, one pixel right and below, so that it shows as an edge beside the black
// headline.
constexpr uint32_t kTitleShade = 0xFFEFD7C0u;
constexpr uint32_t kShortColour = 0xFF960000u;
constexpr uint32_t kStatusRed = 0xFFFF0000u;
constexpr int32_t kCurrencyTexture = 16014;
constexpr int32_t kBarrelTexture = 16030;
constexpr int32_t kLoadTexture = 16031;
// The shared shadow picture among the side menus' textures.
constexpr int32_t kShadowTexture = 2;
// Full covering is one well for this many citizens; the 50000 in StatusLine is this figure times
// 100 percent, so the two must change together.
constexpr int64_t kCitizensPerWell = 500;

const char* const kTabHeadlines[kBuildTabCount] = {"trading office", "municipal buildings",
                                                   "military buildings", "raw material", "finishing"};

std::string Number(int32_t value) { return std::to_string(value); }

// "%i" of a positive count; empty for 0 or less.
std::string Count(int32_t value) { return value > 0 ? Number(value) : std::string(); }

}  // namespace

// Compares field by field. RefreshDetails drops a fresh record that counts as the same, so a field
// added to the record has to be added here too, or a change in it alone never reaches the page.
bool SameBuildCosts(const BuildCostRecord& a, const BuildCostRecord& b) {
    return std::equal(std::begin(a.needed), std::end(a.needed), std::begin(b.needed)) &&
           std::equal(std::begin(a.available), std::end(a.available), std::begin(b.available)) &&
           std::equal(std::begin(a.toBuy), std::end(a.toBuy), std::begin(b.toBuy)) &&
           a.marketCost == b.marketCost && a.money == b.money && a.days == b.days && a.type == b.type &&
           a.trader == b.trader && a.moneySufficient == b.moneySufficient &&
           a.stockSufficient == b.stockSufficient && a.slotFree == b.slotFree &&
           a.officeCondition == b.officeCondition;
}

// Gives exactly three characters, so the buffer of blanks is overwritten in place: 7 becomes "
// 7%", 42 becomes "42%", and 100 or more is held at "99%".
std::string StreetShareText(int32_t percent) {
    const int32_t share = std::clamp(percent, 0, 99);
    std::string text = "   ";
    text[0] = share < 10 ? ' ' : static_cast<char>('0' + share / 10);
    text[1] = static_cast<char>('0' + share % 10);
    text[2] = '%';
    return text;
}

// ---- the figures ----

bool CBuildMenu::RefreshDetails() {
    // The result says whether the page changed: true after new figures or a return to the list,
    // false when the old texts still hold.
    CTown& town = g_Towns[Town()];
    // Type and trader carry over from the current record as the request; GetBuildCosts works on
    // this copy, so the old figures stay available for the comparison at the end.
    BuildCostRecord fresh;
    fresh.type = m_costs.type;
    fresh.trader = m_costs.trader;
    // Remembered whether or not anything changed, so that unchanged costs are asked again only
    // at the next world tick.
    m_texts.tick = g_World.GetTick();

    if (m_selectedCode < kBuildWallPartCode) {
        const bool met = town.GetBuildCosts(fresh);
        // Streets and wells are ordered by a button instead of being placed on the map, so the
        // outcome goes to that button and no preview is touched.
        if (m_selectedCode == kBuildStreetsCode || m_selectedCode == kBuildWellCode) {
            UpdateStreetOrWellButton(met);
        } else {
            // The office has been founded meanwhile: the page has nothing left to offer.
            if (m_selectedCode == kBuildOfficeCode && !fresh.officeCondition) {
                // Leaves before the fresh record is stored, since the page it belonged to is gone.
                ReturnToList();
                return true;
            }
            // The preview follows the conditions both ways: it goes once they fail and comes back
            // when they are met again. Testing m_preview as well keeps an unchanged state from
            // clearing or showing it at each refresh.
            if (!met && m_preview)
                ClearPreview();
            else if (met && !m_preview)
                ShowPreview(0);
        }
    } else {
        // The pending list is chained by lot index, and an index at or beyond the capacity means
        // that it is empty. While m_wallOrder is set the page stays open with its last figures.
        if (town.m_pendingWallList >= town.GetLotCapacity()) {
            if (m_wallOrder)
                return false;
            // Every pending part has been placed.
            ReturnToList();
            return true;
        }
        // The head of the list is another lot than last time, so the page moves on to that part:
        // its sites are listed, and code and title are taken from the lot's own type. The title
        // names the type only when it lies inside the building table.
        if (town.m_pendingWallList != m_pendingLot) {
            m_pendingLot = town.m_pendingWallList;
            town.ListWallSites();
            m_selectedCode = town.m_lots[m_pendingLot].type;
            m_title = std::string("build ") +
                      (m_selectedCode < BT_COUNT ? g_BuildingTypes[m_selectedCode].name : "");
        }
        // The carried-over type may still be that of the previous wall part. Setting it before the
        // call prices the right part, and a change of type also makes the comparison below report
        // the new title.
        fresh.type = static_cast<uint16_t>(m_selectedCode);
        const bool met = town.GetBuildCosts(fresh);
        // A siege blocks the order even when the costs are met.
        m_wallBtn.SetEnabled(met && (town.m_stateFlags & TSF_SIEGE) == 0);
    }

    if (SameBuildCosts(fresh, m_costs))
        return false;
    // The record has to be stored before FormatCosts, which reads m_costs and not the fresh copy.
    m_costs = fresh;
    FormatCosts();
    return true;
}

void CBuildMenu::FormatCosts() {
    for (int i = 0; i < 4; ++i) {
        // Zero amounts become empty strings, which DrawDetails takes as the sign to leave out both
        // number and unit picture.
        m_texts.need[i] = Count(m_costs.needed[i]);
        m_texts.stock[i] = Count(m_costs.available[i]);
        m_texts.buy[i] = Count(m_costs.toBuy[i]);
        // Short means that stock and purchase together miss the need: with 10 needed and 4 in
        // stock, 5 to buy leaves a shortage and 6 does not.
        m_texts.shortage[i] = m_costs.available[i] + m_costs.toBuy[i] < m_costs.needed[i];
    }
    m_texts.goodsCost = Number(m_costs.marketCost);
    m_texts.total = Number(m_costs.money);
    char time[32];
    // More than ten days are given in weeks, rounded up: 11 and 14 days both give 2 weeks, 15 days
    // give 3, while 10 days stay "10 days".
    if (m_costs.days > 10)
        std::snprintf(time, sizeof time, "%i weeks", (m_costs.days + 6) / 7);
    else
        std::snprintf(time, sizeof time, "%i days", m_costs.days);
    m_texts.time = time;
    m_texts.moneyOk = m_costs.moneySufficient;
    m_texts.slotOk = m_costs.slotFree;
    m_texts.officeOk = m_costs.officeCondition;
    m_texts.tick = g_World.GetTick();
}

BuildStatusLine CBuildMenu::StatusLine() const {
    // One line has room for one message, so the order of the tests is the priority: money,
    // materials, construction firms, office. The street and well figures appear only when none of
    // these stands in the way.
    const bool materialsShort = std::any_of(std::begin(m_texts.shortage), std::end(m_texts.shortage),
                                            [](uint8_t s) { return s != 0; });
    if (!m_texts.moneyOk)
        return {"Not enough money!", {}, kStatusRed};
    if (materialsShort)
        return {"Not enough materials!", {}, kStatusRed};
    if (!m_texts.slotOk)
        return {"All construction firms are fully occupied!", {}, kStatusRed};
    if (!m_texts.officeOk)
        return {"You have to open a trading office first!", {}, kStatusRed};
    const CTown& town = g_Towns[Town()];
    if (m_selectedCode == kBuildStreetsCode) {
        // Also catches a town without street cells, which would otherwise be a division by zero
        // below.
        if (town.m_pavedStreetCells >= town.m_streetCells)
            return {"All roads are developed.", {}, kBlack};
        // Multiplied in 64 bits before dividing, so large counts do not overflow. Truncation keeps
        // an unfinished network below 100: 199 of 200 cells give 99.
        const int32_t share =
            static_cast<int32_t>(int64_t{town.m_pavedStreetCells} * 100 / town.m_streetCells);
        return {"proportion of developed roads", StreetShareText(share), kBlack};
    }
    if (m_selectedCode == kBuildWellCode) {
        // A town without citizens needs no well, and its covering would divide by zero.
        if (town.m_population <= 0 || town.m_population < kCitizensPerWell * town.m_wells)
            return {"Well covering already perfect.", {}, kBlack};
        char value[32];
        // Percent of the citizens served at 500 a well: 3 wells for 2000 citizens give 150000 /
        // 2000 = 75%. With 4 wells the test above still lets the town through and the line reads
        // 100%.
        std::snprintf(value, sizeof value, "%i%%",
                      static_cast<int32_t>(int64_t{town.m_wells} * 50000 / town.m_population));
        return {"well covering", value, kBlack};
    }
    // An empty text tells DrawDetails to draw no status line.
    return {};
}

// ---- drawing ----

void CBuildMenu::DrawHeadline(intptr_t target, int32_t x0, int32_t y0, const char* text) {
    const CSGLFont& font = FontOrFirst(kTitleFont);
    const int32_t middle = x0 + m_size.x / 2;
    const int32_t y = y0 + m_headlineY;
    // The order matters: the black text must come second to lie over its shade.
    DrawTextIn(target, font, middle + 1, y + 1, text, kCentred, kTitleShade);
    DrawTextIn(target, font, middle, y, text, kCentred, kBlack);
}

void CBuildMenu::DrawDetails(intptr_t target, int32_t x0, int32_t y0) {
    DrawHeadline(target, x0, y0, m_title.c_str());
    const CSGLFont& font = FontOrFirst(kDetailFont);
    const CPackedTexture* money = g_TextureRegistry.Find(m_moneyTexId);
    const CPackedTexture* currency = g_TextureRegistry.Find(kCurrencyTexture);
    const CPackedTexture* barrel = g_TextureRegistry.Find(kBarrelTexture);
    const CPackedTexture* load = g_TextureRegistry.Find(kLoadTexture);
    const int32_t left = x0 + m_margin;
    const int32_t right = x0 + m_size.x - m_margin;
    // Each column position is the left edge of a unit picture, and its number ends 4 pixels before
    // it. With right at 200, a money picture 16 wide and columns of 50, the pictures stand at 184,
    // 134 and 84.
    const int32_t c3 = right - FrameRect(money, 0).width;
    const int32_t c2 = c3 - m_columnWidth;
    const int32_t c1 = c2 - m_columnWidth;
    const uint32_t moneyColour = m_texts.moneyOk ? kBlack : kShortColour;
    int32_t y = y0 + m_listTop;

    DrawTextIn(target, font, left, y, "total building costs:", kLeftAligned, moneyColour);
    DrawTextIn(target, font, c3 - 4, y, m_texts.total.c_str(), kRightAligned, moneyColour);
    DrawFrame(target, money, 0, c3, y);
    y += m_lineHeight;

    DrawTextIn(target, font, left, y, "construction time:", kLeftAligned, kBlack);
    DrawTextIn(target, font, right, y, m_texts.time.c_str(), kRightAligned, kBlack);
    y += m_lineHeight;

    DrawTextIn(target, font, left, y, "materials:", kLeftAligned, kBlack);
    DrawTextIn(target, font, right, y, "buy:", kRightAligned, kBlack);
    DrawTextIn(target, font, right - m_columnWidth, y, "in stock:", kRightAligned, kBlack);
    DrawTextIn(target, font, right - 2 * m_columnWidth, y, "need:", kRightAligned, kBlack);
    y += m_lineHeight;

    for (int i = 0; i < 4; ++i) {
        // A material that is not needed takes no line, so everything below moves up and the page's
        // height depends on the building.
        if (m_costs.needed[i] <= 0)
            continue;
        const uint32_t colour = m_texts.shortage[i] ? kShortColour : kBlack;
        const CPackedTexture* unit = kBuildMaterialGoods[i] == GOOD_IRON_GOODS ? barrel : load;
        DrawTextIn(target, font, left, y, g_GoodNames[kBuildMaterialGoods[i]], kLeftAligned, colour);
        // Same order as the columns array below: need, stock, buy from left to right.
        const std::string* texts[3] = {&m_texts.need[i], &m_texts.stock[i], &m_texts.buy[i]};
        const int32_t columns[3] = {c1, c2, c3};
        for (int k = 0; k < 3; ++k) {
            if (texts[k]->empty())
                continue;
            DrawTextIn(target, font, columns[k] - 4, y, texts[k]->c_str(), kRightAligned, colour);
            DrawFrame(target, unit, 0, columns[k], y);
        }
        y += m_lineHeight;
    }

    DrawTextIn(target, font, left, y, "costs of goods:", kLeftAligned, moneyColour);
    DrawTextIn(target, font, c3 - 4, y, m_texts.goodsCost.c_str(), kRightAligned, moneyColour);
    DrawFrame(target, currency, 0, c3, y);
    y += m_lineHeight;

    const BuildStatusLine status = StatusLine();
    if (status.text.empty())
        return;
    // A message without a value is centred; one with a value is split between the two margins like
    // the figures above it.
    if (status.value.empty()) {
        DrawTextIn(target, font, x0 + m_size.x / 2, y, status.text.c_str(), kCentred, status.colour);
    } else {
        DrawTextIn(target, font, left, y, status.text.c_str(), kLeftAligned, status.colour);
        DrawTextIn(target, font, right, y, status.value.c_str(), kRightAligned, status.colour);
    }
}

void CBuildMenu::Draw(intptr_t target, Point3 origin) {
    DodRect area{};
    if (!VisibleAreaAt(*this, origin, &area))
        return;
    CMenuBase::Draw(target, origin);
    // Headline and details belong to the fully open menu; in other states only the base class
    // draws.
    if (m_menuState != kMenuOpen)
        return;
    const int32_t x0 = origin.x + m_position.x;
    const int32_t y0 = origin.y + m_position.y;
    // Target, source and colour are shared drawing state. They are saved here and put back at the
    // end, so no return may be added in between.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(0);
    const uint32_t oldColour = dod_GetConstantColor();
    if (m_detail) {
        DrawDetails(target, x0, y0);
    } else {
        // Only the upper bound is written back to the member. A negative tab stays as it is and
        // merely borrows the first headline.
        m_currentTab = std::min(m_currentTab, kBuildTabCount - 1);
        DrawHeadline(target, x0, y0, kTabHeadlines[std::max(m_currentTab, 0)]);
    }
    if (m_shadow)
        DrawFrame(target, &s_textures[kShadowTexture], 0, x0, y0);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

// The open menu with the buttons it will show goes into the slide picture. (The detail page's
// wall button is drawn for codes 36 and above; the codes end at 38.)
void CBuildMenu::RenderToTexture() {
    CMenuBase::RenderToTexture();
    CMemoryTexture* slide = GetSlideTexture();
    if (!slide)
        return;
    const int32_t oldMode = dod_Set2dClippingMode(0);
    const intptr_t target = reinterpret_cast<intptr_t>(slide);
    // Cancels the menu's own position, so that its top-left corner falls on the picture's corner:
    // a menu at x 600 is drawn with origin -600.
    const Point3 origin{-m_position.x, -m_position.y, -m_position.z};
    // The buttons may still be hidden while the picture is made, so each is shown just for its
    // drawing and then gets both flags back. Visibility and enabling are read before either is
    // changed.
    const auto drawShown = [&](CViperButton& button, bool enabled) {
        const bool visible = button.IsVisible();
        const bool wasEnabled = button.IsEnabled();
        button.SetVisible(true);
        button.SetEnabled(enabled);
        button.Draw(target, origin);
        button.SetEnabled(wasEnabled);
        button.SetVisible(visible);
    };
    if (m_detail) {
        drawShown(m_backBtn, true);
        if (m_selectedCode >= kBuildWallPartCode)
            drawShown(m_wallBtn, m_wallBtn.IsEnabled());
        else if (m_selectedCode == kBuildStreetsCode)
            drawShown(m_streetBtn, m_streetBtn.IsEnabled());
        else if (m_selectedCode == kBuildWellCode)
            drawShown(m_wellBtn, m_wellBtn.IsEnabled());
    } else {
        // Under siege the gate tower and the wall part are pictured disabled; the other choices
        // are pictured enabled.
        const bool siege = (g_Towns[Town()].m_stateFlags & TSF_SIEGE) != 0;
        for (int32_t i = 0; i < kBuildChoiceCount; ++i) {
            const int32_t code = m_choiceCodes[i];
            // A negative code marks a slot without a choice on this tab.
            if (code >= 0)
                drawShown(m_choices[i],
                          !(siege && (code == kBuildGateTowerCode || code == kBuildWallPartCode)));
        }
    }
    dod_Set2dClippingMode(oldMode);
}
