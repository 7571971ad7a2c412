#pragma once
// The building side pages: one page of the side-menu area per public building, shown when the
// player clicks the building in the town view. A page is a column of check buttons working as a
// radio group; while it is open the building's window stands over the town view with the
// building's animation panel behind it, and the chosen button tells the window what to show.
// A page whose window is closed slides out again. Each page is created by the game screen's
// set-up, loaded from "./scripts/sidemenu.ini" and released before it is deleted.
// The pages of houses and businesses are in BuildingInfoPage.h and DwellingPage.h.
//
// The shared pattern is in BuildingPages.cpp, each page's own rules in a file of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/CellValue.h"
#include "2DLib/MenuBase.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingPageLinks.h"

class CBuildingPage : public CMenuBase {
public:
    explicit CBuildingPage(const char* className);
    ~CBuildingPage() override;
    bool LoadFromIni(const char* file, int32_t section) override;
    // Lets go of the page's controls before it is deleted.
    virtual void ReleaseControls();
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

constexpr uint8_t kNoPageSelection = 255;

// A line of text a page draws under its heading.
struct PageTextLine {
    int32_t font;
    int32_t x;
    int32_t y;
    std::string text;
    int32_t mode;  // 1 left, 3 centred
};
constexpr int kMaxPageButtons = 9;

// The pattern of the nine public buildings' pages.
class CBuildingSidePage : public CBuildingPage {
public:
    ~CBuildingSidePage() override;

    // Button 0 from "Button4" of "./scripts/buttons.ini", the others its copies; captions,
    // check type and bound values; the heading font from "HeadlFont" of "SIDEMENU_STATISTIK".
    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void Tick() override;
    void RenderToTexture() override;
    void BeginClose() override;
    void BeginOpen() override;
    void OnCloseFinished() override;
    void OnOpenFinished() override;
    void OnMoved() override;

    // The town view calls it before Show: the next opening places the buttons again.
    virtual bool ResetSelection();
    // Teardown: every button reset, every caption value cleared.
    void ReleaseButtons();
    void ReleaseControls() override;

    BuildingPageKind Kind() const { return m_kind; }
    int ButtonCount() const { return m_count; }
    CViperButton& GetButton(int i) { return m_buttons[i]; }
    const CViperButton& GetButton(int i) const { return m_buttons[i]; }
    uint8_t GetSelection() const { return m_selected; }
    bool IsPanelShown() const { return m_panelShown; }
    bool IsLaidOut() const { return m_laidOut; }
    uint16_t GetHeadingFontHeight() const { return m_headingFontHeight; }
    // The heading drawn at the top of the page.
    virtual std::string Heading() const = 0;

protected:
    struct Style {
        BuildingPageKind kind;
        int count;
        const char* const* captions;
        int32_t animation;           // also the voice of the building sound
        int32_t firstCurtain = -1;   // written when the first choice closes the panel; -1 none
        int32_t changeCurtain = -1;  // written on every later change of the choice; -1 none
        bool enablingRules = false;  // the buttons keep the enabled states the page sets
        bool centred = false;        // only the present buttons are placed, centred
        bool wideStep = true;        // rows 1.5 button heights apart, else 1.25
    };
    CBuildingSidePage(const char* className, const Style& style);

    IPageWindow& Window() const;
    IPagePanel& Panel() const;
    IPageSound& Sound() const;
    // The town view's map id as a town 0..19; 0 for another map.
    static uint8_t ShownTownOfView();

    // ---- what a page changes of the pattern ----
    // Whether button i is on the page (centred pages show only the present ones).
    virtual bool IsPresent(int /*i*/) const { return true; }
    // Whether the buttons are drawn and shown at all.
    virtual bool ButtonsDrawn() const { return true; }
    // The row of button i.
    virtual int RowOf(int i) const { return i; }
    // The first row's offset below the page top (not used by centred pages).
    virtual int32_t FirstRowOffset() const;
    // The font height that centred pages centre with.
    virtual int32_t CentringFontHeight() const { return m_headingFontHeight; }
    // StartAnimation calls of the opening and of a reopened window.
    virtual void StartOpenAnimations() {}
    // Per-frame animation hooks while the page is opening or open.
    virtual void IdleHooks() {}
    // The page-specific part of reopening a hidden window.
    virtual void OnReopen() {}
    // Whether the hidden window is reopened in the given menu state.
    virtual bool ReopensIn(int32_t state) const { return state == kMenuOpen || state == kMenuOpening; }
    // Whether a hidden window closes the page.
    virtual bool ClosesWithWindow() const { return true; }
    virtual bool WindowShown() const;
    // Updates of an open page before and after the selection scan.
    virtual void TickBeforeSelection() {}
    virtual void TickAfterSelection() {}
    // A checked button i closes the panel (the church keeps it for prayer).
    virtual bool ChoiceClosesPanel(int /*i*/) const { return true; }
    // The choice changed from old (255 none) to now.
    virtual void OnSelectionChanged(uint8_t old, uint8_t now);
    // The page-specific text under the heading, at the page's top-left corner.
    virtual void DrawBody(intptr_t /*target*/, int32_t /*left*/, int32_t /*top*/) {}
    // The page-specific end of the slide-out.
    virtual void OnClosed() {}
    // Whether the opening shows the window before the building sound starts.
    virtual bool WindowBeforeSound() const { return false; }

    // Places the buttons from the page's left and top edge.
    void PlaceButtons(int32_t left, int32_t top);
    int32_t RowStep() const;
    void UncheckAll();
    // The selection scan of an open page: the radio group and the window's selection.
    void ScanSelection();
    // Draws a text in one of the six fonts, in a colour, the colour in force kept.
    static void DrawTextAt(intptr_t target, int32_t font, int32_t x, int32_t y, const std::string& text,
                           int32_t mode, uint32_t colour);
    // The building sound of BeginOpen, unless the manager is in building mode already.
    void StartBuildingSound();
    // The panel opened and the building's animation shown again.
    void ShowPanel();
    void AttachButtons();
    void DetachButtons();
    void SetCaption(int i, const std::string& text);

    BuildingPageKind m_kind;
    int m_count;
    const char* const* m_captions;
    int32_t m_animation;
    int32_t m_firstCurtain;
    int32_t m_changeCurtain;
    bool m_enablingRules;
    bool m_centred;
    bool m_wideStep;
    CViperButton m_buttons[kMaxPageButtons];
    CCellValue m_values[kMaxPageButtons];
    uint8_t m_selected = kNoPageSelection;
    bool m_laidOut = false;
    bool m_panelShown = false;
    bool m_attached = false;
    bool m_firstChoiceMade = false;
    uint16_t m_headingFontHeight = 0;
};

class CBathHousePage : public CBuildingSidePage {
public:
    CBathHousePage();
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    void Show(intptr_t ownerKey) override;
    std::string Heading() const override;
    // Unchecks all and selects none; the bath house dialog does not call it.
    void ClearSelection();

    uint8_t PresentCount() const { return m_present; }
    bool IsPersonPresent(int i) const { return m_presence[i]; }
    uint32_t RollTick() const { return m_rollTick; }

protected:
    bool IsPresent(int i) const override { return m_presence[i]; }
    int32_t CentringFontHeight() const override;
    void StartOpenAnimations() override;
    void IdleHooks() override;
    void OnClosed() override;

private:
    uint8_t m_town = 0;
    uint8_t m_present = 1;
    bool m_presence[5] = {true, false, false, false, false};
    uint32_t m_rollTick = 0;
};

class CLenderPage : public CBuildingSidePage {
public:
    CLenderPage();
    std::string GetClassName() const override;
    std::string Heading() const override;
    // The lender dialog changed its mode itself.
    void ClearSelection();

protected:
    int RowOf(int i) const override;
    void IdleHooks() override;
};

class CGuildPage : public CBuildingSidePage {
public:
    CGuildPage();
    std::string GetClassName() const override;
    void Show(intptr_t ownerKey) override;
    std::string Heading() const override;
    // The guild window changed its page itself.
    void ClearSelection();
    // The six enabled flags from the player's membership and the town's auction; true when the
    // "Auction hall" flag changed, else when the "Join" flag did.
    bool UpdateEnabledStates();
    bool IsButtonAllowed(int i) const { return m_allowed[i]; }

protected:
    void StartOpenAnimations() override;
    void IdleHooks() override;
    void OnReopen() override;
    void TickBeforeSelection() override;

private:
    uint8_t m_town = 0;
    bool m_allowed[6] = {};
};

class CKontorPage : public CBuildingSidePage {
public:
    CKontorPage();
    std::string GetClassName() const override;
    void Show(intptr_t ownerKey) override;
    std::string Heading() const override;
    bool IsLocked() const { return m_locked; }
    uint8_t RemainingDays() const { return m_remainingDays; }
    // The construction text's two lines for the remaining days.
    static std::string RemainingTimeText(int days);

protected:
    bool ButtonsDrawn() const override { return !m_locked; }
    bool ClosesWithWindow() const override { return false; }
    void IdleHooks() override;
    void OnReopen() override;
    void TickAfterSelection() override;
    void DrawBody(intptr_t target, int32_t left, int32_t top) override;

private:
    // Reads the local player's office in the shown town: its days and the locked flag.
    void ReadOffice(bool invalidateOnChange);

    uint32_t m_town = 0;
    uint8_t m_remainingDays = 0;
    bool m_locked = false;
    CTextBlock m_text;
};

class CChurchPage : public CBuildingSidePage {
public:
    CChurchPage();
    std::string GetClassName() const override;
    void BeginOpen() override;
    std::string Heading() const override;
    // The church window changed its page itself.
    void ClearSelection();
    // Back to the prayer: the window's page 0 over the church's animation.
    void ShowPrayer();

protected:
    void StartOpenAnimations() override;
    bool ChoiceClosesPanel(int i) const override { return i != 0; }
    void OnSelectionChanged(uint8_t old, uint8_t now) override;
    void TickAfterSelection() override;

private:
    uint8_t m_town = 0;
};

class CTavernPage : public CBuildingSidePage {
public:
    CTavernPage();
    std::string GetClassName() const override;
    void Show(intptr_t ownerKey) override;
    void BeginOpen() override;
    void BeginClose() override;
    std::string Heading() const override;
    // Who is in the tavern for the local player: the nine presence flags and their count.
    void UpdatePresence();
    // The tavern window ends a talk: the contact is released (except the captain, the weapons
    // dealer, the burglar and the pirate, whose talk ends with a deal) and nobody is selected.
    void ReleaseContact();
    // The tavern window changed its page itself.
    void ClearSelection();

    int32_t PresentCount() const { return m_present; }
    bool IsPersonPresent(int i) const { return m_presence[i]; }
    bool IsClosed() const { return m_closed; }

protected:
    bool IsPresent(int i) const override { return m_presence[i]; }
    void StartOpenAnimations() override;
    void OnSelectionChanged(uint8_t old, uint8_t now) override;
    void TickAfterSelection() override;

private:
    // The first parameter of a contact command for a person.
    uint32_t ContactWord(uint8_t person) const;
    void PostContact(uint32_t p1, uint32_t trader, uint32_t person) const;

    uint32_t m_town = 0;
    int32_t m_present = 0;
    bool m_presence[9] = {};
    bool m_closed = false;
};

class CTownHallPage : public CBuildingSidePage {
public:
    CTownHallPage();
    std::string GetClassName() const override;
    void Show(intptr_t ownerKey) override;
    std::string Heading() const override;
    // The town hall window changed its page itself.
    void ClearSelection();
    void UpdateEnabledStates();
    uint32_t NextHookTime() const { return m_nextHook; }

protected:
    int32_t FirstRowOffset() const override;
    void IdleHooks() override;
    void TickBeforeSelection() override;
    bool WindowBeforeSound() const override { return true; }

private:
    uint8_t m_town = 0;
    uint32_t m_nextHook = 0;
};

class CMarketHallPage : public CBuildingSidePage {
public:
    CMarketHallPage();
    std::string GetClassName() const override;
    bool ResetSelection() override;
    std::string Heading() const override;

protected:
    void StartOpenAnimations() override;
    void IdleHooks() override;
    bool ReopensIn(int32_t state) const override { return state == kMenuOpening; }
};

class CShipyardPage : public CBuildingSidePage {
public:
    CShipyardPage();
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    void Show(intptr_t ownerKey) override;
    void BeginOpen() override;
    bool ResetSelection() override;
    std::string Heading() const override;
    // The shipyard window changed its page itself.
    void ClearSelection();

    // The yard's lines under the heading for the page's top-left corner.
    std::vector<PageTextLine> BodyLines(int32_t left, int32_t top) const;
    const std::string& ListDate() const { return m_listDate; }
    const std::string& ShipDate() const { return m_shipDate; }
    bool IsStartSelected() const { return m_startSelected; }

protected:
    int32_t FirstRowOffset() const override;
    void StartOpenAnimations() override;
    void TickAfterSelection() override;
    void DrawBody(intptr_t target, int32_t left, int32_t top) override;

private:
    void RefreshYard();
    void UpdateEnabledStates();

    uint32_t m_town = 0;
    uint32_t m_ship = 0xFFFFFFFFu;
    uint32_t m_shipTick = 0;
    uint32_t m_listTick = 0xFFFFFFFFu;
    std::string m_shipDate;
    std::string m_listDate;
    bool m_startSelected = false;
};

// Made by the game screen's set-up, null between games.
extern CShipyardPage* g_ShipyardPage;
extern CKontorPage* g_KontorPage;
extern CMarketHallPage* g_MarketHallPage;
extern CTavernPage* g_TavernPage;
extern CGuildPage* g_GuildPage;
extern CLenderPage* g_LenderPage;
extern CTownHallPage* g_TownHallPage;
extern CBathHousePage* g_BathHousePage;
extern CChurchPage* g_ChurchPage;
