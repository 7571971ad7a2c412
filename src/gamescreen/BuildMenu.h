#pragma once
// The build side menu: what the local player may build in the town shown in the town view. Five
// tabs on the menu row (trading office, municipal, military, raw material, finishing) list up to
// eight buildings each; a chosen building's detail page shows its money, materials and time and
// why it cannot be built now, and orders streets, wells, wall stages and pending wall parts by
// command. Ordinary buildings are placed by the town view, which asks CanPlaceAt and
// FindBuildSites here.
//
// The code is split by concern: BuildMenu.cpp (loading, layout, opening, choices, tick),
// BuildMenuDetails.cpp (the detail page's figures, texts and drawing), BuildMenuSites.cpp
// (placement masks and the placement test).
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/MenuBase.h"
#include "2DLib/ViperButton.h"
#include "common/Views.h"
#include "world/Town.h"

// Choice codes with a meaning of their own in this menu (the others are building types).
constexpr int32_t kBuildNoChoice = -1;
constexpr int32_t kBuildOfficeCode = 1;
constexpr int32_t kBuildStreetsCode = 2;
constexpr int32_t kBuildWellCode = 31;
constexpr int32_t kBuildPortTowerCode = 34;
constexpr int32_t kBuildGateTowerCode = 35;
constexpr int32_t kBuildWallPartCode = 36;
constexpr int32_t kBuildWallStage2Code = 37;
constexpr int32_t kBuildWallStage3Code = 38;

constexpr int32_t kBuildTabCount = 5;
constexpr int32_t kBuildChoiceCount = 8;
// The trading office's tile category; its variant key is the owner's rank class.
constexpr uint32_t kOfficeTileCode = 44;
// The preview key of the other buildings: orientation 0x20 in bits 16..23.
constexpr uint32_t kDefaultPreviewKey = 0x200000;

// What the menu asks of the town view. The game's is g_TownView; tests give their own.
class IBuildMenuView {
public:
    virtual ~IBuildMenuView() = default;
    virtual bool Exists() const = 0;
    // The shown map id (a town 0..19, other ids above); negative for none.
    virtual int32_t MapId() const = 0;
    virtual uint16_t FindTile(uint32_t category, uint32_t key, uint16_t minIndex) = 0;
    // The tile that follows the mouse while a building is placed; 0 none.
    virtual void SetBuildPreview(uint16_t tile) = 0;
    virtual void SetGhostTiles(const std::vector<GhostTile>& tiles) = 0;
};

// The detail page's texts, made from the cost record by FormatCosts.
struct BuildDetailTexts {
    uint32_t tick = 0;  // world tick of the last formatting
    // Per material (tiles, timber, iron goods, hemp): need, in stock, buy; empty for 0 or less.
    std::string need[4];
    std::string stock[4];
    std::string buy[4];
    std::string goodsCost;
    std::string total;
    std::string time;
    uint8_t shortage[4] = {};
    uint8_t moneyOk = 0;
    uint8_t slotOk = 0;
    uint8_t officeOk = 0;
};

// The detail page's last line: what it says, where and in which colour.
struct BuildStatusLine {
    std::string text;   // centred, or at the left margin when value is set
    std::string value;  // right-aligned at the right margin
    uint32_t colour = 0;
};

// Whether two cost records hold the same figures, field by field.
bool SameBuildCosts(const BuildCostRecord& a, const BuildCostRecord& b);
// The street share as drawn: the tens digit or a blank, the units digit, "%".
std::string StreetShareText(int32_t percent);

class CBuildMenu : public CMenuBase {
public:
    CBuildMenu();
    ~CBuildMenu() override;
    CBuildMenu(const CBuildMenu&) = delete;
    CBuildMenu& operator=(const CBuildMenu&) = delete;

    std::string GetClassName() const override;
    // Section "SIDEMENU_BUILD": the back button and its copies, the layout values and the five
    // tab buttons. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void Tick() override;
    void RenderToTexture() override;
    void BeginClose() override;
    void BeginOpen() override;
    void OnCloseFinished() override;
    void OnOpenFinished() override;
    void OnMoved() override;

    // The current tab's choices (codes and captions); may move the tab on to the one that
    // applies.
    void FillChoices();
    // Recomputes the detail page; true when anything on it changed.
    bool RefreshDetails();
    // The detail texts from the stored cost record.
    void FormatCosts();
    // The cells of the town's lot map (rows x columns, column after column) where the selected
    // code may be placed; empty for a town out of range or a code without sites.
    std::vector<uint8_t> FindBuildSites(int town);
    // Whether the selected code may be placed with its anchor at the cell.
    bool CanPlaceAt(int town, int row, int column);
    // Resets the street, well, wall and back buttons and the eight choices.
    void ResetButtons();
    // Teardown: takes the buttons off the screen and resets them.
    void ReleaseControls();
    bool IsLoaded() const { return m_loaded; }

    // The town the menu works on: the town view's town, 0 for any other map.
    uint8_t Town() const;
    // The detail page's status line for the stored figures.
    BuildStatusLine StatusLine() const;
    // The town view the menu talks to; null goes back to the game's.
    static void SetView(IBuildMenuView* view);
    static IBuildMenuView& View();

    CViperButton& GetTab(int32_t i) { return m_tabs[i]; }
    CViperButton& GetChoice(int32_t i) { return m_choices[i]; }
    CViperButton& GetBackButton() { return m_backBtn; }
    CViperButton& GetWallButton() { return m_wallBtn; }
    CViperButton& GetStreetButton() { return m_streetBtn; }
    CViperButton& GetWellButton() { return m_wellBtn; }

    // ---- state (read by the tests and the drawing) ----
    int32_t m_choiceCodes[kBuildChoiceCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t m_headlineY = 0;
    int32_t m_listTop = 0;
    int32_t m_lineHeight = 0;
    int32_t m_margin = 0;
    int32_t m_columnWidth = 0;
    int32_t m_currentTab = 0;
    bool m_attached = false;
    bool m_detail = false;
    bool m_preview = false;
    bool m_ghost = false;
    bool m_wallOrder = false;
    int32_t m_moneyTexId = 0;
    int32_t m_selectedCode = -1;
    // The facing a house's preview tile was found by (0x20 or 0xE0); the town view's build
    // command carries it.
    uint8_t m_previewFacing = 0x20;
    uint16_t m_pendingLot = 0xFFFF;
    std::string m_title;
    BuildDetailTexts m_texts;
    BuildCostRecord m_costs;

private:
    bool HasOffice() const;
    bool PlayerIsMayor() const;
    // Choice buttons: code -1 hidden and disabled, gate tower and wall part disabled under siege.
    void SetChoiceStates();
    void HideChoices();
    void HideActionButtons();
    void ClearPreview();
    void ClearGhosts();
    // Back to the list: the action buttons go, the choices come back, preview and ghosts clear.
    void LeaveDetails();
    // Leaves the page because its subject is gone: the choices filled anew.
    void ReturnToList();
    bool HandleTabClicks();
    bool HandleChoiceClicks();
    bool HandleDetailButtons();
    void SelectChoice(int32_t code);
    // The preview tile of the selected building (the office by key, the others by orientation).
    void ShowPreview(uint32_t officeKey);
    // Enables the street or well button: the costs met, and streets left to pave or citizens
    // enough for another well.
    void UpdateStreetOrWellButton(bool met);
    void DrawDetails(intptr_t target, int32_t x0, int32_t y0);
    void DrawHeadline(intptr_t target, int32_t x0, int32_t y0, const char* text);
    void AttachButtons();
    void DetachButtons();

    bool m_loaded = false;
    CViperButton m_tabs[kBuildTabCount];
    CViperButton m_choices[kBuildChoiceCount];
    CViperButton m_streetBtn;
    CViperButton m_wellBtn;
    CViperButton m_wallBtn;
    CViperButton m_backBtn;
};

// Made by the game screen's set-up, null between games.
extern CBuildMenu* g_BuildMenu;
