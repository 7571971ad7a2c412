/*
 * Runs the trading window of a town's weapon smith, from placing it over the town view to sending
 * off purchases and sales. Open picks the town and takes a first copy of prices and counts; Tick
 * then reads the world again, turns clicks into commands and marks changed rows for repainting,
 * while Draw paints from those copies. Whether the local player has an office in the town decides
 * the layout, and m_noOffice carries that answer from ShowTradeButtons to Tick and Draw. No stock
 * is changed here, so a trade becomes visible only once the world records differ from the copies.
 */
#include "buildings/WeaponSmithParchment.h"

#include <cstdio>

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

using namespace infopage;

namespace {

constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr int32_t kCloseSection = 5;
constexpr int32_t kTradeSection = 2;
constexpr int32_t kDepth = 100;
constexpr int32_t kSmithAnimation = 9;
// Lies just above the byte that holds the town, so both fit one command field: town 3 gives 3 for
// a purchase and 259 for a sale.
constexpr uint32_t kSellFlag = 256;

struct Label {
    const char* first;
    const char* second;  // null: one line
};
// The index is the weapon kind, shared with prices, counts, picture frames and commands, so an
// entry cannot move on its own.
const Label kLabels[kSmithWeaponRows] = {{"small", "catapult"}, {"small", "ballista"}, {"large", "catapult"},
                                         {"large", "ballista"}, {"bombard", nullptr},  {"cannon", nullptr}};

std::string Format(const char* format, auto... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Null stands for "no office" to the callers; a local player who is no trader gets it before any
// lookup is made.
const CKontor* LocalOffice(uint8_t town) {
    if (!IsTraderOwner(LocalPlayer()))
        return nullptr;
    return g_World.FindKontor(static_cast<uint16_t>(LocalPlayer()), town, false);
}

// Paints one frame at its own size, or nothing when the texture, its image or the frame is
// missing. Source and colour are put back because Draw goes on with text afterwards.
void DrawImage(const CPackedTexture* texture, int32_t frame, int32_t x, int32_t y) {
    TexRect rect{};
    if (!texture || !texture->GetImage() || !texture->GetRect(frame, &rect))
        return;
    // The text drawn before leaves its colour: the picture is drawn in its own colours.
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(texture->GetImage()));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
}

}  // namespace

CWeaponSmithParchment::CWeaponSmithParchment() : CBuildingWindow("CWeaponSmithParchment") {
    m_closeButton.SetVisible(false);
    for (int k = 0; k < kSmithWeaponRows; ++k) {
        m_buy[k].SetVisible(false);
        m_sell[k].SetVisible(false);
    }
}

CWeaponSmithParchment::~CWeaponSmithParchment() = default;

std::string CWeaponSmithParchment::GetClassName() const { return "CWeaponSmithParchment"; }

// The section matters to the base window alone, since the buttons come from fixed sections of
// their own ini file. Without a file the texture id becomes 0.
bool CWeaponSmithParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    m_closeButton.LoadFromIni(kButtonsIni, kCloseSection);
    m_closeButton.SetVisible(false);
    m_textureId = file ? g_IniCache.GetInt("Schmiedparchment", "WaffenTex", 0, file) : 0;
    for (int k = 0; k < kSmithWeaponRows; ++k)
        for (CViperButton* button : {&m_buy[k], &m_sell[k]}) {
            button->LoadFromIni(kButtonsIni, kTradeSection);
            button->SetType(kButtonPermanent);
            button->SetVisible(false);
        }
    return true;
}

void CWeaponSmithParchment::ReleaseControls() { m_closeButton.Reset(); }

// Keeps m_noOffice in step with the buttons. Tick compares that flag with a fresh office lookup
// and calls this only when the two disagree.
void CWeaponSmithParchment::ShowTradeButtons(bool shown) {
    // The buttons the window shows can trade: the tick posts their clicks.
    for (int k = 0; k < kSmithWeaponRows; ++k)
        for (CViperButton* button : {&m_buy[k], &m_sell[k]}) {
            button->SetVisible(shown);
            button->SetEnabled(shown);
        }
    m_noOffice = !shown;
}

void CWeaponSmithParchment::Open() {
    // Without a town view the window is centred on the screen. In a view at x 0 that is 1000 wide,
    // a window 600 wide lands at (1000 - 600) / 2 = 200.
    Point3 viewAt{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewAt);
        townView->GetSize(&view);
    }
    AddToTopScreen(this);
    SetPosition(viewAt.x + (view.x - m_size.x) / 2, viewAt.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    // Needs the window's final position, so it follows SetPosition; the button ends 3 pixels
    // inside the lower right corner.
    m_closeButton.SetPosition(m_position.x + m_size.x - 3 - m_closeButton.GetWidth(),
                              m_position.y + m_size.y - 3 - m_closeButton.GetHeight(), kDepth + 1);
    AddToTopScreen(&m_closeButton);
    m_closeButton.SetVisible(true);
    SetVisible(true);
    const uint8_t town = ShownTown();
    // A town number outside the table becomes 0, because m_town indexes g_Towns here and on later
    // ticks without another check.
    m_town = town < kTownCount ? town : 0;
    const CKontor* office = LocalOffice(m_town);
    const CTown& t = g_Towns[m_town];
    for (int k = 0; k < kSmithWeaponRows; ++k) {
        const int32_t y = RowY(k);
        // The buy button ends 65 pixels right of the middle and the sell button starts at 75, a
        // gap of 10 whatever their width. Both are placed even without an office, as Draw takes
        // its columns from them.
        m_buy[k].SetPosition(m_position.x + m_size.x / 2 - m_buy[k].GetWidth() + 65, y, kDepth);
        m_sell[k].SetPosition(m_position.x + m_size.x / 2 + 75, y, kDepth);
        AddToTopScreen(&m_buy[k]);
        AddToTopScreen(&m_sell[k]);
        m_price[k] = static_cast<int32_t>(t.GetShipWeaponPrice(k));
        m_smithCount[k] = t.GetShipWeaponCount(k);
        m_officeCount[k] = office ? office->m_goods.m_shipWeapons[k] : 0;
        m_buy[k].SetText(Format("%i", m_price[k]));
        // Half the price, rounded down: 75 gives 37. Tick and Post use the same division, so the
        // amount shown and the amount sent agree.
        m_sell[k].SetText(Format("%i", m_price[k] / 2));
    }
    ShowTradeButtons(office != nullptr);
    IPagePanel& panel = *PageLinks().panel;
    panel.OpenCentered();
    panel.ShowAnimation(kSmithAnimation);
    // RowY counts from the screen's top; taking off the window's own y leaves the first row's
    // offset, 110.
    panel.SetCurtain(static_cast<uint16_t>(RowY(0) - m_position.y));
    IPageSound& sound = *PageLinks().sound;
    if (!sound.InBuildingMode())
        sound.SetBuildingMode(true, kSmithAnimation);
    g_ScreenList.AddDirtyRect(ScreenRect());
}

// Works on a window that is not open too: only the base close is guarded, the remaining cleanup
// runs regardless.
void CWeaponSmithParchment::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    RemoveFromTopScreen(&m_closeButton);
    // The answer is dropped on purpose, so that a click still waiting does not act at the next
    // opening. The trade buttons below get the same treatment.
    m_closeButton.WasClicked();
    for (int k = 0; k < kSmithWeaponRows; ++k)
        for (CViperButton* button : {&m_buy[k], &m_sell[k]}) {
            button->Deactivate();
            button->WasClicked();
            RemoveFromTopScreen(button);
        }
    SetVisible(false);
    IPageSound& sound = *PageLinks().sound;
    if (sound.InBuildingMode())
        sound.SetBuildingMode(false, 0);
    PageLinks().panel->Hide();
}

// Takes the window's rectangle out of the clip area, so that drawing done under that clip leaves
// it alone.
void CWeaponSmithParchment::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

// Left empty; Open and InvalidateRow hand their areas straight to the screen list.
void CWeaponSmithParchment::InvalidateRect(const DodRect&) {}

// Covers the full window width because the counts stand on both sides of the buttons.
void CWeaponSmithParchment::InvalidateRow(int kind) {
    const int32_t y = m_buy[kind].GetY();
    g_ScreenList.AddDirtyRect({m_position.x, y, m_position.x + m_size.x, y + m_buy[kind].GetHeight()});
}

// Sends the price Tick refreshed just before; at 101 a purchase carries 101 and a sale 50. The
// result of posting is ignored, and the counts wait for the world to change.
void CWeaponSmithParchment::Post(int kind, bool sell) const {
    GameCommand cmd;
    cmd.type = CMD_SMITH_WEAPON_TRADE;
    cmd.p1 = LocalPlayer();
    cmd.p2 = static_cast<uint32_t>(kind);
    cmd.p3 = static_cast<uint32_t>(sell ? m_price[kind] / 2 : m_price[kind]);
    cmd.p4 = m_town + (sell ? kSellFlag : 0u);
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CWeaponSmithParchment::Tick() {
    if (!IsVisible())
        return;
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    // Looked up anew on each tick, as an office may appear or vanish while the window is open.
    const CKontor* office = LocalOffice(m_town);
    const CTown& town = g_Towns[m_town];
    if (office && m_noOffice)
        ShowTradeButtons(true);
    if (!office && !m_noOffice)
        ShowTradeButtons(false);
    for (int k = 0; k < kSmithWeaponRows; ++k) {
        m_price[k] = static_cast<int32_t>(town.GetShipWeaponPrice(k));
        // Both clicks are read before the office test, so one made without an office is not kept
        // for later.
        const bool buy = m_buy[k].WasClicked(), sell = m_sell[k].WasClicked();
        if (office && buy)
            Post(k, false);
        if (office && sell)
            Post(k, true);
        const int32_t smith = town.GetShipWeaponCount(k);
        // Without an office the old count stands in, so this comparison finds no change.
        const uint16_t held = office ? office->m_goods.m_shipWeapons[k] : m_officeCount[k];
        if (smith != m_smithCount[k] || held != m_officeCount[k])
            InvalidateRow(k);
        m_smithCount[k] = smith;
        m_officeCount[k] = held;
        if (office) {
            m_buy[k].SetText(Format("%i", m_price[k]));
            m_sell[k].SetText(Format("%i", m_price[k] / 2));
        }
    }
}

void CWeaponSmithParchment::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsVisible() || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    m_text.DrawTitleBanner("Weapons smith", *this);
    const int32_t left = m_position.x;
    const CPackedTexture* pictures = g_TextureRegistry.Find(m_textureId);
    for (int k = 0; k < kSmithWeaponRows; ++k) {
        const int32_t y = RowY(k);
        DrawImage(pictures, k, left + 100, y - 15);
        // Two-line labels sit 10 pixels above and below the row's y, which keeps them level with
        // the one-line ones.
        if (kLabels[k].second) {
            DrawTextIn(target, 1, left + 30, y - 10, kLabels[k].first, kAlignLeft, kBlack);
            DrawTextIn(target, 1, left + 30, y + 10, kLabels[k].second, kAlignLeft, kBlack);
        } else {
            DrawTextIn(target, 1, left + 30, y, kLabels[k].first, kAlignLeft, kBlack);
        }
    }
    // The first row can speak for the columns: all rows load the same button section and use the
    // same x formula.
    const int32_t buyX = m_buy[0].GetX(), buyW = m_buy[0].GetWidth();
    const int32_t sellX = m_sell[0].GetX(), sellW = m_sell[0].GetWidth();
    const int32_t headY = RowY(0) - 40;
    DrawTextIn(target, 0, buyX - 10, headY, "Smithy", kAlignRight, kBlack);
    DrawTextIn(target, 0, buyX + buyW / 2, headY, "Buy", kAlignCentre, kBlack);
    if (!m_noOffice) {
        DrawTextIn(target, 0, sellX + sellW / 2, headY, "Sell", kAlignCentre, kBlack);
        DrawTextIn(target, 0, sellX + sellW + 15, headY, "Office", kAlignLeft, kBlack);
    }
    for (int k = 0; k < kSmithWeaponRows; ++k) {
        const int32_t y = RowY(k);
        DrawTextIn(target, 1, buyX - 10, y, Format("%i", m_smithCount[k]).c_str(), kAlignRight, kBlack);
        // Without an office the hidden buy button cannot show the price, so it is written in that
        // button's place.
        if (!m_noOffice)
            DrawTextIn(target, 1, sellX + sellW + 15, y, Format("%i", m_officeCount[k]).c_str(), kAlignLeft,
                       kBlack);
        else
            DrawTextIn(target, 1, buyX + buyW / 2, y, Format("%i", m_price[k]).c_str(), kAlignCentre, kBlack);
    }
    if (m_noOffice)
        m_text.Draw(
            "\\f1_You must have a trading office in this town, to be able to buy weapons for your ships.",
            left + 30, m_position.y + m_size.y - 50, m_size.x - 60, kBlack);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
