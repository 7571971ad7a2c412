/*
 * Shows one clicked building's record and turns the player's input on it into commands. Show
 * stores the cell and town, RefreshInfo reads their record into m_info, and Tick repeats that read
 * while the page is open, redrawing when the figures differ and closing when the building is gone.
 * The level controls sit on the top screen from BeginOpen to OnCloseFinished; during the slide
 * they are hidden and appear just as a picture that RenderToTexture draws. Changed levels go out
 * through PostLevel, while a demolition is handed as a request to the dwelling page.
 */
#include "buildings/BuildingInfoPage.h"

#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/DwellingPage.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Goods.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;

CBuildingInfoPage* g_BuildingInfoPage = nullptr;

namespace {
constexpr int32_t kLevelBoxSection = 1;
constexpr int32_t kTextFont = 1;
constexpr int32_t kDepth = 100;
// The controls' row: its own line below the four figure lines, so that the template buttons'
// width never pushes "+" off the page nor over the workers' line.
constexpr int32_t kControlRowY = 155;
// Gap left between the level box and "+" for the percent sign that Draw writes there.
constexpr int32_t kPercentWidth = 12;
constexpr int32_t kGoodsTop = 190;

std::string Format(const char* format, int32_t a) {
    char text[128];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// "\r%10.1f" with the amount in tenths, the unit sign behind, all blanks removed.
std::string AmountText(uint32_t tenths, uint8_t good) {
    // The width of 10 pads with blanks, which the loop strips again: 1234 tenths end up as \r123.4
    // plus the unit sign.
    char text[64];
    std::snprintf(text, sizeof text, "\\r%10.1f", static_cast<double>(tenths) / 10.0);
    std::string out;
    for (const char* p = text; *p; ++p)
        if (*p != ' ')
            out += *p;
    // The range check comes first because good is the index into g_GoodIsBarrel; a good out of
    // range gets \L.
    out += good < kGoodsCount && g_GoodIsBarrel[good] ? "\\B" : "\\L";
    return out;
}

// A difference makes Tick redraw the page and reset the level box. The level itself is not
// compared, so a new level alone does not overwrite what the box shows.
bool SameFigures(const BuildingInfoRecord& a, const BuildingInfoRecord& b) {
    return a.workers == b.workers && a.maxWorkers == b.maxWorkers && a.rate == b.rate &&
           a.producedAmounts[0] == b.producedAmounts[0] && a.producedAmounts[1] == b.producedAmounts[1] &&
           a.shortage[0] == b.shortage[0] && a.shortage[1] == b.shortage[1] && a.weeklyCost == b.weeklyCost &&
           a.buildingCount == b.buildingCount && a.remainingDays == b.remainingDays;
}
}  // namespace

CBuildingInfoPage::CBuildingInfoPage() : CMenuBase("CBuildingInfoPage") {}

CBuildingInfoPage::~CBuildingInfoPage() {
    // Another instance may have taken the global by now, so it is cleared only when it still
    // points here.
    if (g_BuildingInfoPage == this)
        g_BuildingInfoPage = nullptr;
}

std::string CBuildingInfoPage::GetClassName() const { return "CBuildingInfoPage"; }

// Sets up the controls and ignores both arguments. m_loaded keeps a second call from loading the
// texture list again, which pairs with the one ReleaseList in ReleaseControls. The shared template
// button 0 has to be loaded before this runs, because "-" and "+" are copies of it.
bool CBuildingInfoPage::LoadFromIni(const char*, int32_t) {
    // The demolish button's pictures are in the building windows' list.
    if (!m_loaded)
        g_TextureRegistry.LoadList(kBuildingParchmentIni, kBuildingWindowList);
    for (CViperButton* button : {&m_minusBtn, &m_plusBtn})
        g_SharedButtons[0].CopyTo(button);
    m_minusBtn.SetText("-");
    m_plusBtn.SetText("+");
    m_minusBtn.SetType(kButtonPermanent);
    m_plusBtn.SetType(kButtonPermanent);
    m_levelBox.LoadFromIni(kBuildingParchmentIni, kLevelBoxSection);
    m_levelBox.BindValue(&m_levelValue);
    m_levelBox.SetFont(0);
    m_levelBox.SetMinimum(0);
    m_levelBox.SetMaximum(kMostLevel);
    for (CDrawable* control : {static_cast<CDrawable*>(&m_minusBtn), static_cast<CDrawable*>(&m_plusBtn),
                               static_cast<CDrawable*>(&m_levelBox)})
        control->SetVisible(false);
    m_demolishBtn.LoadFromIni(kBuildingParchmentIni, kDemolishButtonSection);
    const Point3 row = GetRowPos();
    m_demolishBtn.SetPosition(row.x + 9, row.y, row.z);
    m_loaded = true;
    return true;
}

void CBuildingInfoPage::ReleaseControls() {
    for (CDrawable* control : {static_cast<CDrawable*>(&m_minusBtn), static_cast<CDrawable*>(&m_plusBtn),
                               static_cast<CDrawable*>(&m_levelBox), static_cast<CDrawable*>(&m_demolishBtn)})
        RemoveFromTopScreen(control);
    m_minusBtn.Reset();
    m_plusBtn.Reset();
    m_demolishBtn.Reset();
    m_levelBox.Reset();
    m_levelValue.Clear();
    m_textBlock.Reset();
    m_cell.reset();
    // Guarded by m_loaded, so a second teardown does not release a list that is no longer held.
    if (m_loaded)
        g_TextureRegistry.ReleaseList(kBuildingParchmentIni, kBuildingWindowList);
    m_loaded = false;
}

bool CBuildingInfoPage::NumberEntryHasKeyboard() const { return m_levelBox.IsActive(); }

bool CBuildingInfoPage::IsOwnBuilding() const {
    return IsTraderOwner(m_info.owner) && m_info.owner == LocalPlayer();
}

bool CBuildingInfoPage::IsOwnBusiness() const { return IsOwnBuilding() && m_info.finished == 1; }

void CBuildingInfoPage::Show(std::unique_ptr<BuildingCellRecord> cell) {
    // The same building clicked again: its new record goes, the held one stays the key.
    const bool sameCell = m_cell && cell && cell.get() != m_cell.get() && cell->column == m_cell->column &&
                          cell->row == m_cell->row;
    // The address of the held record is the key given to CMenuBase::Show, so keeping the old
    // record for the same cell keeps the key equal. A null argument does not count as the same
    // cell: it empties m_cell and the key becomes 0.
    if (!sameCell)
        m_cell = std::move(cell);
    cell.reset();
    m_town = ShownTown();
    // A typed level not yet posted is dropped here, so it cannot go out under the newly shown
    // building.
    m_levelEditPending = false;
    CMenuBase::Show(reinterpret_cast<intptr_t>(m_cell.get()));
}

void CBuildingInfoPage::Show(intptr_t ownerKey) { CMenuBase::Show(ownerKey); }

bool CBuildingInfoPage::RefreshInfo() {
    // Without a cell or a valid town the record is blanked, so no figures of an earlier building
    // remain; the town check also guards the index into g_Towns.
    if (!m_cell || m_town >= kTownCount) {
        m_info = BuildingInfoRecord{};
        return false;
    }
    // The lot map's row is the grid's column.
    return g_Towns[m_town].GetBuildingInfo(m_info, m_cell->column, m_cell->row);
}

bool CBuildingInfoPage::DemolishAllowed() const { return infopage::DemolishAllowedAt(m_town, m_cell.get()); }

// Centres the row of "-", box, percent gap and "+" on the page. With widths 20, 40, 12 and 20 the
// total is 92; on a page 200 wide "-" starts at 54, the box at 74 and "+" at 126, which ends at
// 146 and leaves 54 on the right too.
void CBuildingInfoPage::PlaceControls() {
    const int32_t total =
        m_minusBtn.GetWidth() + m_levelBox.GetWidth() + kPercentWidth + m_plusBtn.GetWidth();
    const int32_t x = m_position.x + (m_size.x - total) / 2;
    const int32_t y = m_position.y + kControlRowY;
    m_minusBtn.SetPosition(x, y, kDepth);
    const int32_t boxX = x + m_minusBtn.GetWidth();
    m_levelBox.SetPosition(boxX, y + (m_minusBtn.GetHeight() - m_levelBox.GetHeight()) / 2, kDepth);
    m_plusBtn.SetPosition(boxX + m_levelBox.GetWidth() + kPercentWidth, y, kDepth);
    const Point3 row = GetRowPos();
    m_demolishBtn.SetPosition(row.x + 9, row.y, row.z);
}

// The command names owner, town and building type but no cell, so it does not single out the
// clicked building.
void CBuildingInfoPage::PostLevel() const {
    GameCommand cmd;
    cmd.type = CMD_SET_BUSINESS_LEVEL;
    cmd.p1 = m_info.owner;
    cmd.p2 = m_town;
    cmd.p3 = m_info.type;
    // The cast needs a value of 0 or more: -1 would turn into 4294967295.
    cmd.p4 = static_cast<uint32_t>(std::max(m_levelBox.GetNumber(), 0));
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CBuildingInfoPage::BeginOpen() {
    RefreshInfo();
    m_levelBox.SetValue(m_info.level);
    for (CDrawable* control : {static_cast<CDrawable*>(&m_minusBtn), static_cast<CDrawable*>(&m_plusBtn),
                               static_cast<CDrawable*>(&m_levelBox)}) {
        AddToTopScreen(control);
        // They appear when the slide has ended.
        control->SetVisible(false);
        control->SetEnabled(false);
    }
    if (IsOwnBuilding()) {
        AddToTopScreen(&m_demolishBtn);
        m_demolishBtn.SetVisible(true);
        m_demolishBtn.SetEnabled(true);
    }
    PlaceControls();
    CMenuBase::BeginOpen();
    CParchmentBase::CloseTop();
}

void CBuildingInfoPage::OnOpenFinished() {
    // The real controls take over from their picture in the slide texture, at the same place.
    if (IsOwnBusiness())
        for (CDrawable* control : {static_cast<CDrawable*>(&m_minusBtn), static_cast<CDrawable*>(&m_plusBtn),
                                   static_cast<CDrawable*>(&m_levelBox)}) {
            control->SetEnabled(true);
            control->SetVisible(true);
        }
    if (IsOwnBuilding()) {
        m_demolishBtn.SetVisible(true);
        m_demolishBtn.SetEnabled(true);
    }
}

void CBuildingInfoPage::Tick() {
    CMenuBase::Tick();
    if (m_menuState != kMenuOpen)
        return;
    // Copied before RefreshInfo overwrites m_info, as the comparison below needs both states.
    const BuildingInfoRecord before = m_info;
    if (!RefreshInfo()) {
        // The building is gone.
        SwitchTo(nullptr, 0);
        return;
    }
    if (!SameFigures(before, m_info)) {
        m_levelBox.SetValue(m_info.level);
        InvalidateArea();
    }
    // Asked again each tick, since the fresh record may show the building finished or under
    // another owner; the controls then come or go without the page being reopened.
    const bool own = IsOwnBusiness();
    for (CDrawable* control : {static_cast<CDrawable*>(&m_minusBtn), static_cast<CDrawable*>(&m_plusBtn),
                               static_cast<CDrawable*>(&m_levelBox)}) {
        control->SetVisible(own);
        if (!own)
            control->SetEnabled(false);
    }
    if (own) {
        // Each step of a held button counts.
        const int32_t old = m_levelBox.GetNumber();
        if (m_minusBtn.WasClicked())
            m_levelBox.SetValue(m_levelBox.GetNumber() - 1);
        if (m_plusBtn.WasClicked())
            m_levelBox.SetValue(m_levelBox.GetNumber() + 1);
        // Comparing once after both buttons gives at most one post for the button steps of a tick;
        // a "-" and a "+" in the same tick can cancel out and post nothing.
        const int32_t now = m_levelBox.GetNumber();
        m_plusBtn.SetEnabled(now < kMostLevel);
        m_minusBtn.SetEnabled(now > 0);
        m_levelBox.SetEnabled(true);
        if (now != old)
            PostLevel();
        // A typed level goes out once, when the entry lets go of the keyboard.
        if (m_levelBox.IsActive()) {
            // Typing goes unnoticed by the comparison above, which reads both numbers within one
            // tick. So active ticks just set this mark, and the first tick without the keyboard
            // clears it and posts: typing 75 does not send 7 first.
            m_levelEditPending = true;
        } else if (m_levelEditPending) {
            m_levelEditPending = false;
            PostLevel();
        }
    }
    m_demolishBtn.SetEnabled(DemolishAllowed());
    if (m_demolishBtn.WasClicked() && m_cell) {
        // The request holds copies of cell, owner and town, so it does not depend on m_cell
        // staying alive until the question is answered. Without a dwelling page it is freed unused
        // at the end of the block.
        auto request = std::make_unique<DemolishRequest>();
        request->column = m_cell->column;
        request->row = m_cell->row;
        request->owner = m_info.owner;
        request->town = m_town;
        if (g_DwellingPage)
            g_DwellingPage->ConfirmDemolish(std::move(request));
    }
}

// Draws the level controls into the sliding picture after the base has drawn the page, so that
// they lie on top. They are switched on for this one draw and off again, otherwise they would show
// at their final place while the page is still moving.
void CBuildingInfoPage::RenderToTexture() {
    CMenuBase::RenderToTexture();
    CMemoryTexture* slide = GetSlideTexture();
    if (!slide || !IsOwnBusiness())
        return;
    const int32_t oldMode = dod_Set2dClippingMode(0);
    for (CDrawable* control : {static_cast<CDrawable*>(&m_minusBtn), static_cast<CDrawable*>(&m_plusBtn),
                               static_cast<CDrawable*>(&m_levelBox)}) {
        control->SetEnabled(true);
        control->SetVisible(true);
        // The negative origin turns screen positions into texture positions: on a page at x 600 a
        // control at 654 lands at 54.
        control->Draw(reinterpret_cast<intptr_t>(slide), {-m_position.x, -m_position.y, -m_position.z});
        control->SetVisible(false);
        control->SetEnabled(false);
    }
    dod_Set2dClippingMode(oldMode);
}

void CBuildingInfoPage::BeginClose() {
    CMenuBase::BeginClose();
    for (CDrawable* control : {static_cast<CDrawable*>(&m_minusBtn), static_cast<CDrawable*>(&m_plusBtn),
                               static_cast<CDrawable*>(&m_levelBox)}) {
        control->SetEnabled(false);
        control->SetVisible(false);
    }
}

void CBuildingInfoPage::OnCloseFinished() {
    for (CDrawable* control : {static_cast<CDrawable*>(&m_demolishBtn), static_cast<CDrawable*>(&m_minusBtn),
                               static_cast<CDrawable*>(&m_plusBtn), static_cast<CDrawable*>(&m_levelBox)})
        RemoveFromTopScreen(control);
    CMenuBase::OnCloseFinished();
}

std::string CBuildingInfoPage::OwnerLine() const { return OwnerNameLine(m_info.owner); }

// Writes consumed goods, then produced ones, in rows of 20. Two consumed goods starting at 190
// take 190 and 210 and leave y at 230, and the extra 10 puts production at 240; with none
// consumed, production starts at 190 itself.
void CBuildingInfoPage::DrawGoodsLists(intptr_t target, int32_t pageLeft, int32_t top) {
    const int32_t left = pageLeft + 20;
    const CSGLFont& font = FontOrFirst(kTextFont);
    const int32_t labelWidth = std::max(font.GetTextWidth("Consumption"), font.GetTextWidth("Production"));
    const int32_t goodsX = left + labelWidth + 10;
    const int32_t amountX = pageLeft + m_size.x - 10;
    int32_t y = top;
    const auto list = [&](const char* label, const uint8_t(&goods)[2], const uint32_t(&amounts)[2],
                          const uint8_t* shortage) {
        bool labelled = false;
        for (int i = 0; i < 2; ++i) {
            // A number outside the goods table marks an unused slot; it takes no row, and the
            // label goes to the first slot that is used.
            if (goods[i] >= kGoodsCount)
                continue;
            if (!labelled)
                m_textBlock.Draw(label, left, y, labelWidth + 10, kBlack);
            labelled = true;
            const bool short_ = shortage && shortage[i] != 0;
            const std::string name = std::string(short_ ? "!" : "") + g_GoodNames[goods[i]];
            DrawTextIn(target, kTextFont, goodsX, y, name.c_str(), kAlignLeft,
                       short_ ? kShortageRed : kBlack);
            m_textBlock.Draw(AmountText(amounts[i], goods[i]).c_str(), amountX, y, 100, kBlack);
            y += 20;
        }
        return labelled;
    };
    if (list("\\f0_Consumption", m_info.consumedGoods, m_info.consumedAmounts, m_info.shortage))
        y += 10;
    list("\\f0_Production", m_info.producedGoods, m_info.producedAmounts, nullptr);
}

void CBuildingInfoPage::Draw(intptr_t target, Point3 origin) {
    CMenuBase::Draw(target, origin);
    if (m_menuState != kMenuOpen || !m_shown)
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    // The slide texture draws the page at minus its position.
    const int32_t left = origin.x + m_position.x;
    const int32_t top = origin.y + m_position.y;
    const int32_t width = m_size.x;
    const int32_t centre = left + width / 2;
    const char* heading = m_info.type < BT_COUNT ? g_BuildingTypes[m_info.type].title : "";
    DrawHeading(target, left, top, width, heading);
    const bool townOwned = !IsTraderOwner(m_info.owner);
    const std::string owner = "\\f1\\c" + OwnerLine();
    const std::string count = Format("\\c\\f1_Businesses of this type: %i", m_info.buildingCount);
    const std::string running =
        m_info.rate != 0 ? "\\c\\f1_Production is running" : "\\c\\f1_Production on hold";
    // Four cases follow: under construction, the town's, another trader's, and the player's own.
    // The order matters, since the last branch relies on the building being finished as well as
    // owned: it writes the percent sign beside the level box, which is shown for no other.
    if (m_info.finished != 1) {
        int32_t y = top + 100;
        if (townOwned) {
            DrawTextIn(target, kTextFont, centre, top + 60, "This building belongs to the town", kAlignCentre,
                       kBlack);
        } else {
            // Draw returns where its text ended, so a wrapped owner line pushes the lines below it
            // down.
            y = m_textBlock.Draw(owner.c_str(), left + 20, top + 80, width - 40, kBlack) + 40;
        }
        y = m_textBlock.Draw("\\c\\f1This building is still under construction", left + 40, y, width - 80,
                             kBlack);
        const char* days = m_info.remainingDays == 1 ? "\\c\\f1_Remaining building time: %i day"
                                                     : "\\c\\f1_Remaining building time: %i days";
        m_textBlock.Draw(Format(days, m_info.remainingDays).c_str(), left + 40, y + 20, width - 80, kBlack);
    } else if (townOwned) {
        DrawTextIn(target, kTextFont, centre, top + 40, "This building belongs to the town", kAlignCentre,
                   kBlack);
        m_textBlock.Draw(count.c_str(), left + 20, top + 80, width - 40, kBlack);
        m_textBlock.Draw(running.c_str(), left + 20, top + 100, width - 40, kBlack);
    } else if (!IsOwnBuilding()) {
        const int32_t bottom = m_textBlock.Draw(owner.c_str(), left + 20, top + 60, width - 40, kBlack);
        m_textBlock.Draw(count.c_str(), left + 20, bottom + 40, width - 40, kBlack);
        m_textBlock.Draw(running.c_str(), left + 20, bottom + 60, width - 40, kBlack);
    } else {
        // Steps of 27 from 47 give lines at 47, 74, 101 and 128; the next would be 155, which is
        // kControlRowY.
        int32_t y = top + 47;
        m_textBlock.Draw(count.c_str(), left + 20, y, width - 40, kBlack);
        y += 27;
        const std::string rate = m_info.rate != 0 ? running + Format(" (%i%%)", m_info.rate) : running;
        m_textBlock.Draw(rate.c_str(), left + 20, y, width - 40, kBlack);
        y += 27;
        char line[96];
        std::snprintf(line, sizeof line, "\\f1_\\t20017_%i (max. %i)", m_info.workers, m_info.maxWorkers);
        m_textBlock.Draw(line, left + 20, y, width - 40, kBlack);
        y += 27;
        m_textBlock.Draw(Format("\\f1_Total cost per week: %i\\C", m_info.weeklyCost).c_str(), left + 20, y,
                         width - 40, kBlack);
        // The sign right of the level box.
        DrawTextIn(target, kTextFont, m_levelBox.GetX() + origin.x + m_levelBox.GetWidth() + 2,
                   m_levelBox.GetY() + origin.y + 2, "%", kAlignLeft, kBlack);
        DrawGoodsLists(target, left, top + kGoodsTop);
    }
    // Drawn after the text, so the shadow falls on it too.
    if (m_shadow)
        DrawPicture(target, &s_textures[2], left, top);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

bool BuildingNumberEntryHasFocus() {
    return g_BuildingInfoPage && g_BuildingInfoPage->NumberEntryHasKeyboard();
}
