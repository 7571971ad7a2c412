#pragma once
// The dialog that moves captains, sailors and hand weapons between two of the local player's
// ships lying in one town. Each click posts one command that moves one captain pair, one sailor
// or one hand weapon; the dialog enables only the moves the two ships allow.
#include <cstdint>
#include <string>

#include "2DLib/ParchmentBase.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"

class CShip;

class CCrewTransferDialog : public CDialogBG {
public:
    enum Row : int { ROW_CAPTAIN, ROW_SAILORS, ROW_WEAPONS, kRows };
    static constexpr int32_t kWidth = 416;
    static constexpr int32_t kHeight = 192;

    CCrewTransferDialog();
    ~CCrewTransferDialog() override;
    std::string GetClassName() const override;

    // Section "CrewTrans<index>": WaffenTexID, CrewTexID, BonusTexID; the buttons from the
    // shared templates. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Shows the pair when both are the local player's, differ, lie in port in one town and the
    // dialog is hidden; nothing otherwise.
    void Open(uint16_t shipA, uint16_t shipB);
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void Close() override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;
    // Closes the window and forgets what it showed.
    void Reset();

    // Whether the ship leads a convoy of more than one owner: it may receive but not give.
    static bool LeadsPublicConvoy(const CShip& ship);
    // Hand weapons carried, in pieces.
    static int32_t HandWeapons(const CShip& ship);

    // ---- what tests and the review pictures read ----
    uint16_t GetShipA() const { return m_shipA; }
    uint16_t GetShipB() const { return m_shipB; }
    bool IsShown() const { return m_shown; }
    // The buttons: toA true for the left column (moves to ship A).
    CViperButton& Button(int row, bool toA) { return toA ? m_left[row] : m_right[row]; }
    CViperButton& CloseButton() { return m_closeButton; }
    // The lines drawn beside the rows, for A (left) and B (right).
    std::string ShipLine(bool a) const;
    std::string CaptainLine(bool a) const;
    std::string SailorsLine(bool a) const;

private:
    const CShip* ShipA() const;
    const CShip* ShipB() const;
    bool PairStillTogether() const;
    void UpdateEnabling();
    void Post(uint32_t type, uint16_t from, uint16_t to, uint32_t amount) const;
    void DrawSide(intptr_t target, bool a);
    void Invalidate() const;

    CViperButton m_closeButton;
    CViperButton m_left[kRows];
    CViperButton m_right[kRows];
    CTextBlock m_text;
    int32_t m_weaponsTexture = 0;
    int32_t m_crewTexture = 0;
    int32_t m_bonusTexture = 0;
    uint32_t m_years[2] = {};
    uint16_t m_shipA = 0xFFFF;
    uint16_t m_shipB = 0xFFFF;
    bool m_shown = false;
};

// Made by the game screen's set-up, null between games.
extern CCrewTransferDialog* g_CrewTransferDialog;
