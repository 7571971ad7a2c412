#pragma once
// Three small dialogs a click in the town view opens, on the shared framed pattern: the town
// information (kind of town, population, Lord Mayor, goods produced well and poorly), the well
// information (donor and water supply) and the celebration (announce a town feast). They read
// world records; only the celebration posts a command.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/TownDialogFrame.h"

class CTownInfoDialog : public CTownDialogFrame {
public:
    CTownInfoDialog();
    ~CTownInfoDialog() override;
    std::string GetClassName() const override;

    // The close button of "./scripts/buttons.ini" section 5; hidden.
    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void Close() override;
    void ReleaseControls() override;
    using CBuildingWindow::Open;
    // Shows the town; nothing while the dialog is shown.
    void Open(int town);

    // ---- what tests and the review pictures read ----
    int ShownTownIndex() const { return m_town; }
    uint16_t GetShownPopulation() const { return m_population; }
    // The body lines in order: kind, population, mayor.
    std::vector<std::string> BodyLines() const;
    // The goods produced well (effective) and poorly (low), by name.
    void ListProduction(std::vector<std::string>& effective, std::vector<std::string>& low) const;
    CViperButton& CloseButton() { return m_closeButton; }

private:
    CViperButton m_closeTemplate;
    CViperButton m_closeButton;
    CTextBlock m_text;
    uint16_t m_population = 0;
    uint8_t m_town = 0;
};

class CWellInfoDialog : public CTownDialogFrame {
public:
    CWellInfoDialog();
    ~CWellInfoDialog() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void Close() override;
    void ReleaseControls() override;
    using CBuildingWindow::Open;
    // Shows the wells of the shown town with the donor of the clicked one (the local player
    // for an owner byte that names no trader).
    void Open(uint8_t owner);

    // The supply level 0..3 of a town with the wells and inhabitants; a town without
    // inhabitants is supplied very well.
    static int32_t SupplyLevel(int32_t wells, int32_t population);
    // ---- what tests and the review pictures read ----
    uint8_t GetDonor() const { return m_donor; }
    uint16_t GetShownWells() const { return m_wells; }
    std::string DonorText() const;
    std::string SupplyText() const;
    CViperButton& CloseButton() { return m_closeButton; }

private:
    CViperButton m_closeButton;
    CTextBlock m_text;
    uint8_t m_town = 0;
    uint8_t m_donor = 0;
    uint16_t m_wells = 0;
};

struct BuildingCellRecord;

class CCelebrationDialog : public CTownDialogFrame {
public:
    // The lead time of each town from its population now.
    CCelebrationDialog();
    ~CCelebrationDialog() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void Close() override;
    void ReleaseControls() override;
    using CBuildingWindow::Open;
    // Shows the dialog for the clicked building and keeps the record until it closes; a
    // record handed while the dialog is shown is freed at once.
    void Open(std::unique_ptr<BuildingCellRecord> cell);

    // ---- what tests and the review pictures read ----
    int32_t GetLeadTime(int town) const { return m_leadTime[town]; }
    uint32_t GetProposedDate() const { return m_date; }
    int32_t GetCost() const { return m_cost; }
    uint8_t GetHost() const { return m_host; }
    bool IsPlanned() const { return m_planned; }
    bool HasOffice() const { return m_office; }
    bool HoldsCell() const { return m_cell != nullptr; }
    std::string BodyText() const;
    CViperButton& CloseButton() { return m_closeButton; }
    CViperButton& AnnounceButton() { return m_announceButton; }

private:
    CViperButton m_closeButton;
    CViperButton m_announceButton;
    CTextBlock m_text;
    std::unique_ptr<BuildingCellRecord> m_cell;
    int32_t m_leadTime[20] = {};
    uint32_t m_date = 0;
    int32_t m_cost = 0;
    uint8_t m_town = 0;
    uint8_t m_host = 0;
    bool m_planned = false;
    bool m_office = false;
    // Set once the command is posted: no second one until the feast is found or the dialog
    // opens again.
    bool m_posted = false;
};
