/*
 * Carries the common behaviour of the building side pages: a column of check buttons beside a
 * building's window, with the animation panel and the building sound. LoadFromIni prepares the
 * buttons, BeginOpen attaches and places them and opens panel, sound and window, and
 * RenderToTexture puts them into the sliding picture. While the page is open, Tick scans for a new
 * choice and passes it to the window; BeginClose and OnCloseFinished take the page down again.
 * Derived pages vary this through the Style values and overridden methods. The flags m_laidOut,
 * m_attached and m_panelShown tell which steps are already done.
 */
#include "buildings/BuildingPages.h"

#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"

CShipyardPage* g_ShipyardPage = nullptr;
CKontorPage* g_KontorPage = nullptr;
CMarketHallPage* g_MarketHallPage = nullptr;
CTavernPage* g_TavernPage = nullptr;
CGuildPage* g_GuildPage = nullptr;
CLenderPage* g_LenderPage = nullptr;
CTownHallPage* g_TownHallPage = nullptr;
CBathHousePage* g_BathHousePage = nullptr;
CChurchPage* g_ChurchPage = nullptr;

namespace {

constexpr const char* kButtonsFile = "./scripts/buttons.ini";
constexpr int32_t kButtonSection = 4;
constexpr const char* kFontSection = "SIDEMENU_STATISTIK";
constexpr int32_t kDefaultHeadingFont = 2;
constexpr int32_t kHeadingFont = 3;
constexpr int32_t kButtonZ = 100;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kHeadingShade = 0xFFEFD7C0u;

}  // namespace

// ---- CBuildingPage ----

CBuildingPage::CBuildingPage(const char* className) : CMenuBase(className) {}

CBuildingPage::~CBuildingPage() = default;

bool CBuildingPage::LoadFromIni(const char* file, int32_t section) {
    m_loaded = CMenuBase::LoadFromIni(file, section);
    return m_loaded;
}

void CBuildingPage::ReleaseControls() { m_loaded = false; }

// ---- the pattern ----

CBuildingSidePage::CBuildingSidePage(const char* className, const Style& style)
    : CBuildingPage(className), m_kind(style.kind), m_count(style.count), m_captions(style.captions),
      m_animation(style.animation), m_firstCurtain(style.firstCurtain), m_changeCurtain(style.changeCurtain),
      m_enablingRules(style.enablingRules), m_centred(style.centred), m_wideStep(style.wideStep) {}

// The top screen was given the addresses of the buttons, which are members, so they must leave it
// before they are destroyed.
CBuildingSidePage::~CBuildingSidePage() { DetachButtons(); }

IPageWindow& CBuildingSidePage::Window() const { return PageWindow(m_kind); }
IPagePanel& CBuildingSidePage::Panel() const { return *PageLinks().panel; }
IPageSound& CBuildingSidePage::Sound() const { return *PageLinks().sound; }

uint8_t CBuildingSidePage::ShownTownOfView() {
    // The mask drops the higher bits: map 130 gives town 2, and -1 for no view gives 127, which is
    // no town and yields 0.
    const int32_t map = PageLinks().view->MapId() & 0x7F;
    return map < kTownCount ? static_cast<uint8_t>(map) : 0;
}

bool CBuildingSidePage::WindowShown() const { return Window().IsVisible(); }

bool CBuildingSidePage::LoadFromIni(const char* file, int32_t section) {
    CBuildingPage::LoadFromIni(file, section);
    m_buttons[0].LoadFromIni(kButtonsFile, kButtonSection);
    for (int i = 1; i < m_count; ++i)
        m_buttons[0].CopyTo(&m_buttons[i]);
    for (int i = 0; i < m_count; ++i) {
        CViperButton& button = m_buttons[i];
        button.SetTextColours(kBlack, button.GetHighlightColour(), button.GetDisabledColour());
        // The bound value is what UncheckAll and ScanSelection set to change a button's check
        // mark.
        button.BindValue(&m_values[i]);
        button.SetType(kButtonCheck);
        SetCaption(i, m_captions[i]);
    }
    const int32_t font = g_IniCache.GetInt(kFontSection, "HeadlFont", kDefaultHeadingFont, file);
    m_headingFontHeight = static_cast<uint16_t>(FontOrFirst(font).GetCellHeight());
    return true;
}

void CBuildingSidePage::SetCaption(int i, const std::string& text) {
    m_buttons[i].SetText(text);
    m_buttons[i].SetCheckText(text);
}

// Leaves m_selected alone; clearing m_laidOut makes the next BeginOpen attach and place the
// buttons again.
bool CBuildingSidePage::ResetSelection() {
    m_laidOut = false;
    return true;
}

void CBuildingSidePage::ReleaseButtons() {
    DetachButtons();
    for (int i = 0; i < m_count; ++i) {
        m_buttons[i].Reset();
        m_values[i].Clear();
    }
}

void CBuildingSidePage::ReleaseControls() {
    ReleaseButtons();
    CBuildingPage::ReleaseControls();
}

void CBuildingSidePage::AttachButtons() {
    // m_attached prevents adding the buttons twice. Without a top screen it stays false, so a
    // later call can still attach them.
    CScreen* top = g_ScreenList.GetTopScreen();
    if (m_attached || !top)
        return;
    for (int i = 0; i < m_count; ++i)
        top->AddChild(&m_buttons[i]);
    m_attached = true;
}

void CBuildingSidePage::DetachButtons() {
    if (!m_attached)
        return;
    if (CScreen* top = g_ScreenList.GetTopScreen())
        for (int i = 0; i < m_count; ++i)
            top->RemoveChild(&m_buttons[i]);
    m_attached = false;
}

// ---- layout ----

int32_t CBuildingSidePage::RowStep() const {
    // With a button height of 24 the step is 36 for the wide spacing and 30 for the other.
    const int32_t h = m_buttons[0].GetHeight();
    return m_wideStep ? h + h / 2 : h + h / 4;
}

// Two and a half heading lines: a height of 20 gives 50, one of 15 gives 37, as the division drops
// the remainder.
int32_t CBuildingSidePage::FirstRowOffset() const { return 5 * m_headingFontHeight / 2; }

void CBuildingSidePage::PlaceButtons(int32_t left, int32_t top) {
    const int32_t x = left + (m_size.x - m_buttons[0].GetWidth()) / 2;
    const int32_t step = RowStep();
    if (m_centred) {
        int visible = 0;
        for (int i = 0; i < m_count; ++i)
            visible += IsPresent(i) ? 1 : 0;
        // Just the present entries are counted, and the half is a whole number: with 3 of them, a
        // font height of 20 and a page 300 high, the first row is at top + 150 - 1 * 20 = top +
        // 130. Absent entries are skipped below without leaving a gap.
        int32_t y = top + m_size.y / 2 - (visible / 2) * CentringFontHeight();
        for (int i = 0; i < m_count; ++i) {
            if (!IsPresent(i))
                continue;
            m_buttons[i].SetPosition3({x, y, kButtonZ});
            y += step;
        }
        return;
    }
    const int32_t first = top + FirstRowOffset();
    for (int i = 0; i < m_count; ++i)
        m_buttons[i].SetPosition3({x, first + RowOf(i) * step, kButtonZ});
}

void CBuildingSidePage::OnMoved() { PlaceButtons(GetRowPos().x, m_position.y); }

// ---- opening ----

void CBuildingSidePage::ShowPanel() {
    CParchmentBase::CloseTop();
    Panel().OpenCentered();
    Panel().ShowAnimation(m_animation);
    StartOpenAnimations();
    m_panelShown = true;
}

void CBuildingSidePage::StartBuildingSound() {
    if (!Sound().InBuildingMode())
        Sound().SetBuildingMode(true, static_cast<uint16_t>(m_animation));
}

void CBuildingSidePage::BeginOpen() {
    m_selected = kNoPageSelection;
    m_firstChoiceMade = false;
    // Buttons are attached and placed only while m_laidOut is false. OnCloseFinished detaches them
    // but leaves the flag set, and in this file nothing but ResetSelection clears it, so that call
    // has to come before the next opening.
    if (!m_laidOut) {
        AttachButtons();
        for (int i = 0; i < m_count; ++i) {
            m_buttons[i].SetVisible(false);
            // With enabling rules the page itself decides which buttons are enabled, so their
            // state is not touched.
            if (!m_enablingRules)
                m_buttons[i].SetEnabled(false);
        }
        PlaceButtons(m_position.x, m_position.y);
        for (int i = 0; i < m_count; ++i)
            if (!m_centred || IsPresent(i))
                m_values[i].SetFlag(false);
        m_laidOut = true;
    }
    CMenuBase::BeginOpen();
    ShowPanel();
    if (WindowBeforeSound()) {
        Window().Open();
        StartBuildingSound();
        return;
    }
    StartBuildingSound();
    Window().Open();
}

void CBuildingSidePage::RenderToTexture() {
    CMemoryTexture* slide = GetSlideTexture();
    if (!slide)
        return;
    const int32_t oldMode = dod_Set2dClippingMode(0);
    CMenuBase::RenderToTexture();
    if (ButtonsDrawn()) {
        const intptr_t target = reinterpret_cast<intptr_t>(slide);
        // The buttons hold screen positions; subtracting the page's position puts them at their
        // place in the texture.
        const Point3 origin{-m_position.x, -m_position.y, -m_position.z};
        for (int i = 0; i < m_count; ++i) {
            if (m_centred && !IsPresent(i))
                continue;
            CViperButton& button = m_buttons[i];
            // Shown for this one draw and hidden again, so the real buttons do not stand on the
            // screen while the page slides.
            button.SetVisible(true);
            if (!m_enablingRules)
                button.SetEnabled(true);
            button.Draw(target, origin);
            button.SetVisible(false);
            if (!m_enablingRules)
                button.SetEnabled(false);
        }
    }
    dod_Set2dClippingMode(oldMode);
}

void CBuildingSidePage::OnOpenFinished() {
    if (!ButtonsDrawn())
        return;
    for (int i = 0; i < m_count; ++i) {
        if (m_centred && !IsPresent(i))
            continue;
        m_buttons[i].SetVisible(true);
        m_values[i].SetFlag(false);
        if (!m_enablingRules)
            m_buttons[i].SetEnabled(true);
    }
}

// ---- the frame ----

void CBuildingSidePage::UncheckAll() {
    for (int i = 0; i < m_count; ++i)
        m_values[i].SetFlag(false);
}

void CBuildingSidePage::ScanSelection() {
    // With 1 selected and 3 newly checked, the loop passes over 1, clears the flags at 3, takes it
    // and stops; OnSelectionChanged then gets 1 and 3. A click that unchecks the selected button
    // finds no other, so its flag is simply set again and the choice stands.
    const uint8_t old = m_selected;
    for (int i = 0; i < m_count; ++i) {
        if (!m_buttons[i].IsChecked())
            continue;
        if (m_panelShown && ChoiceClosesPanel(i)) {
            Panel().Close();
            m_panelShown = false;
            // A negative curtain value means none. This one applies to the first choice, and only
            // if that closes the panel; m_changeCurtain serves the later ones, which is why
            // m_firstChoiceMade is set after both tests.
            if (m_firstCurtain >= 0 && !m_firstChoiceMade)
                Panel().SetCurtain(static_cast<uint16_t>(m_firstCurtain));
        }
        if (i != m_selected) {
            UncheckAll();
            m_selected = static_cast<uint8_t>(i);
            break;
        }
    }
    if (m_selected >= m_count)
        return;
    m_values[m_selected].SetFlag(true);
    if (m_selected == old)
        return;
    if (m_changeCurtain >= 0 && m_firstChoiceMade)
        Panel().SetCurtain(static_cast<uint16_t>(m_changeCurtain));
    m_firstChoiceMade = true;
    OnSelectionChanged(old, m_selected);
}

void CBuildingSidePage::OnSelectionChanged(uint8_t, uint8_t now) { Window().Select(now); }

void CBuildingSidePage::Tick() {
    CMenuBase::Tick();
    // Kept for the tests below, since SwitchTo may change m_menuState; the last test reads the
    // member afresh, so a page no longer opening or open gets no IdleHooks.
    const int32_t state = m_menuState;
    const bool showing = state == kMenuOpening || state == kMenuOpen;
    if (ReopensIn(state) && !WindowShown()) {
        ShowPanel();
        StartBuildingSound();
        OnReopen();
        Window().Open();
    }
    if (state == kMenuOpen) {
        TickBeforeSelection();
        ScanSelection();
        TickAfterSelection();
    }
    // A window that cannot be shown ends the page with the frame.
    if (showing && ClosesWithWindow() && !WindowShown())
        SwitchTo(nullptr, 0);
    if (m_menuState == kMenuOpening || m_menuState == kMenuOpen)
        IdleHooks();
}

// ---- closing ----

void CBuildingSidePage::BeginClose() {
    CMenuBase::BeginClose();
    for (int i = 0; i < m_count; ++i) {
        m_buttons[i].SetEnabled(false);
        m_buttons[i].SetVisible(false);
        m_values[i].SetFlag(false);
    }
    Panel().Hide();
    m_selected = kNoPageSelection;
    if (WindowShown())
        Window().Close();
}

void CBuildingSidePage::OnCloseFinished() {
    // The buttons leave the screen now that the slide is over. OnClosed runs before the base's own
    // finish; the bath house uses it to reset its animations and set its next roll.
    DetachButtons();
    if (Sound().InBuildingMode())
        Sound().SetBuildingMode(false, 0);
    OnClosed();
    CMenuBase::OnCloseFinished();
}

// ---- drawing ----

void CBuildingSidePage::DrawTextAt(intptr_t target, int32_t font, int32_t x, int32_t y,
                                   const std::string& text, int32_t mode, uint32_t colour) {
    const uint32_t old = dod_SetConstantColor(colour);
    FontOrFirst(font).DrawText(target, x, y, text.c_str(), mode);
    dod_SetConstantColor(old);
}

void CBuildingSidePage::Draw(intptr_t target, Point3 origin) {
    CMenuBase::Draw(target, origin);
    if (m_menuState != kMenuOpen || !m_shown)
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    const int32_t left = origin.x + m_position.x;
    const int32_t top = origin.y + m_position.y;
    const std::string heading = Heading();
    // The light copy goes first, one pixel right and down, so that the black heading drawn next
    // covers it except for the edge.
    DrawTextAt(target, kHeadingFont, left + m_size.x / 2 + 1, top + 11, heading, kAlignCentre, kHeadingShade);
    DrawTextAt(target, kHeadingFont, left + m_size.x / 2, top + 10, heading, kAlignCentre, kBlack);
    DrawBody(target, left, top);
    if (m_shadow) {
        const CPackedTexture& shadow = s_textures[2];
        TexRect rect{};
        // GetRect fills rect, so the drawing below depends on its success; without an image or a
        // rectangle the shadow is left out.
        if (shadow.GetImage() && shadow.GetRect(0, &rect)) {
            dod_SetConstantColor(0xFFFFFFFFu);
            dod_SetRenderSource(reinterpret_cast<intptr_t>(shadow.GetImage()));
            dod_DrawBitmapRect(0, 0, left, top, rect.width, rect.height);
        }
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
