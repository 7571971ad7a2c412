#pragma once
// The hospital dialog a click on a hospital in the town view opens: who donated it, how many
// hospitals the town has, how much of its streets are extended and how well the town is guarded
// against epidemics. Display only: it posts nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingCell.h"
#include "buildings/TownDialogFrame.h"

class CHospitalDialog : public CTownDialogFrame {
public:
    CHospitalDialog();
    ~CHospitalDialog() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void Close() override;
    void ReleaseControls() override;
    using CBuildingWindow::Open;
    // Shows the dialog for the clicked hospital and keeps the record until it closes; a record
    // handed while the dialog is shown is freed at once.
    void Open(std::unique_ptr<BuildingCellRecord> cell);

    // The precaution level 2..5 word index 0..3 from the hospitals, the population and the
    // extended and all streets; a town without inhabitants counts no hospital share.
    static int32_t PrecautionProduct(int32_t hospitals, int32_t population, int32_t extended, int32_t all);
    static int32_t ExtendedPercent(int32_t extended, int32_t all);
    static const char* PrecautionWord(int32_t product);

    // ---- what tests and the review pictures read ----
    uint8_t GetDonor() const { return m_donor; }
    uint8_t GetHospitals() const { return m_hospitals; }
    uint8_t GetExtendedPercent() const { return m_extended; }
    int32_t GetPrecaution() const { return m_precaution; }
    bool HoldsCell() const { return m_cell != nullptr; }
    std::string DonorText() const;
    std::string FiguresText() const;
    CViperButton& CloseButton() { return m_closeButton; }

private:
    // Recomputes the figures; true when one changed.
    bool ComputeFigures();

    CViperButton m_closeButton;
    CTextBlock m_text;
    std::unique_ptr<BuildingCellRecord> m_cell;
    int32_t m_precaution = 1;
    uint8_t m_town = 0;
    uint8_t m_donor = 0;
    uint8_t m_extended = 0;
    uint8_t m_hospitals = 0;
};
