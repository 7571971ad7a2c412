#pragma once
// The side page of a dwelling house: its style and size, owner and construction state, and for
// a finished house the owner's dwellings in the town with their tenants and weekly rents (the
// local player's own) or their occupancy (another owner's or the town's), and the occupancy of
// all dwellings of the town. For the player's own house it offers demolition behind a question,
// which the building information page uses too. It opens no window.
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/MenuBase.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingCell.h"

// Styles: 0 half timbered (types 27..29), 1 gabled (24..26), 2 merchants (21..23).
constexpr int kDwellingStyleCount = 3;
// Dwellers per house of a style, and the rent factor (1/256 coin per tenant and day).
constexpr int32_t kDwellersPerHouse[kDwellingStyleCount] = {280, 140, 80};
constexpr int32_t kRentFactors[kDwellingStyleCount] = {54, 141, 274};
// The style of a house type 21..29; -1 for any other type.
int DwellingStyleOf(int type);
// The style's name ("Half timbered", "Gabled", "Merchants").
const char* DwellingStyleName(int style);

// A pending demolition: the cell asked about, its owner and town.
struct DemolishRequest {
    int32_t column = 0;
    int32_t row = 0;
    uint8_t owner = 0xFF;
    uint8_t town = 0;
};

// What UpdateDwellingInfo finds for the shown cell; the page redraws when it changes.
struct DwellingFigures {
    uint8_t owner = 0xFF;  // a trader, or 0xFF for the town
    uint8_t type = 0xFF;
    uint32_t lot = 0xFFFF;
    bool underConstruction = false;
    uint16_t daysLeft = 0;
    uint8_t houses[kDwellingStyleCount] = {};         // the owner's finished houses by style
    uint32_t ownerValue[kDwellingStyleCount] = {};    // V1: tenants of the owner's houses
    uint32_t townTotal[kDwellingStyleCount] = {};     // T: tenants of all houses of the town
    uint32_t ownerSecond[kDwellingStyleCount] = {};   // V2: places of the owner's houses
    uint32_t people[kDwellingStyleCount] = {};        // P: the town's citizens of the style's class
    uint32_t housesFilled[kDwellingStyleCount] = {};  // H: P / dwellers per house
    bool operator==(const DwellingFigures&) const = default;
};

// The percentage drawn for part of whole; 0 for an empty whole.
int32_t DwellingPercent(uint32_t part, uint32_t whole);
// The weekly rent of a style's tenants as the page shows it.
int32_t DwellingWeeklyRent(int style, uint32_t tenants);

class CDwellingPage : public CMenuBase {
public:
    CDwellingPage();
    ~CDwellingPage() override;
    CDwellingPage(const CDwellingPage&) = delete;
    CDwellingPage& operator=(const CDwellingPage&) = delete;

    std::string GetClassName() const override;
    // The demolish button from "./scripts/BuildingParchment.ini". True.
    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void Tick() override;
    // Shown with the clicked house's cell, which the page takes (as the building information
    // page: a record for the cell already held is freed and the held one kept); then the
    // figures.
    void Show(std::unique_ptr<BuildingCellRecord> cell);
    // The slot without a record: the page keeps the cell it holds.
    void Show(intptr_t ownerKey) override;
    void RenderToTexture() override;
    void BeginClose() override;
    void BeginOpen() override;
    void OnCloseFinished() override;
    void OnOpenFinished() override;

    // The figures of the held cell in the shown town.
    void UpdateDwellingInfo();
    // Takes the request and asks whether to demolish; the answer "Yes" posts command 38 for
    // the cell asked about and closes the side page. While the question is shown already, the
    // request is dropped and nothing more is shown.
    void ConfirmDemolish(std::unique_ptr<DemolishRequest> request);
    // Whether the message parchment shows the demolish question.
    static bool IsAskingDemolish();

    // Teardown: the button reset, the cell record and a pending request freed.
    void ReleaseControls();
    bool IsLoaded() const { return m_loaded; }
    bool IsOwnHouse() const;
    const BuildingCellRecord* GetCell() const { return m_cell.get(); }
    const DwellingFigures& GetFigures() const { return m_figures; }
    uint8_t GetShownTown() const { return m_town; }
    const DemolishRequest* GetPendingDemolish() const { return m_pendingDemolish.get(); }
    CViperButton& GetDemolishButton() { return m_demolishBtn; }

private:
    // The question's answer: the asking page's request is posted for "Yes" and freed always.
    static void OnDemolishAnswer(int32_t argument);
    bool DemolishAllowed() const;
    std::string OwnerLine() const;
    void DrawFinished(intptr_t target, int32_t left, int32_t top, int32_t width);

    CViperButton m_demolishBtn;
    CTextBlock m_textBlock;
    std::unique_ptr<BuildingCellRecord> m_cell;
    DwellingFigures m_figures;
    std::unique_ptr<DemolishRequest> m_pendingDemolish;
    uint8_t m_town = 0;
    bool m_loaded = false;

    // The page whose question the message parchment shows.
    static CDwellingPage* s_asking;
};

// Made by the game screen's set-up, null between games.
extern CDwellingPage* g_DwellingPage;
