#pragma once
// The debug window's settings dialogs: the game speed (142), the town choice (143) and the
// ship or convoy choice (158). Each is laid out from its template and read by the window when
// it ends (see CDebugWnd::DoModal).
#include <cstdint>

#include "debug/DebugDialog.h"

// "Optionen": pause, fast or normal speed with the autosave switch, posted as commands.
class CDebugOptionsDialog : public CDebugDialog {
public:
    enum : uint32_t { IDC_PAUSE = 1052, IDC_FAST = 1050, IDC_NORMAL = 1051, IDC_AUTOSAVE = 1149 };
    CDebugOptionsDialog();

    int m_autosave = 0;

protected:
    void OnCommand(uint32_t id, uint16_t code) override;

private:
    void PostSpeed(uint32_t mode);
};

// "Auswahl der angezeigten Stadt": the towns of the mask (or all after "alle"); OK writes the
// chosen town into the window's town.
class CTownSelectDialog : public CDebugDialog {
public:
    enum : uint32_t { IDC_TOWNS = 1052 };
    // The window's town, read for the preselection and written by OK.
    CTownSelectDialog(uint16_t* town, uint32_t townMask);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // The cancel command is the "alle" button: every town is offered, the dialog stays.
    void OnCancel() override;

private:
    void AddTown(uint16_t town, bool selectFirst);

    uint16_t* m_town;
    uint32_t m_mask;
};

// "Schiff selektieren": a trader's ships (mode 0), the convoys in a town (1) or of a trader (2).
class CSelectShipDialog : public CDebugDialog {
public:
    enum : uint32_t { IDC_ITEMS = 1113 };
    enum Mode : uint16_t { kShipsOfTrader = 0, kConvoysInTown = 1, kConvoysOfTrader = 2 };
    // The item data of "kein Konvoi gefunden": no valid convoy.
    static constexpr uint32_t kNoConvoyFound = 0xFFFFFF;
    CSelectShipDialog(uint16_t mode, uint16_t trader, uint16_t selection, uint16_t townFilter = 0xFFFF);

    uint16_t m_mode;
    uint16_t m_townFilter;
    // In: the current ship (mode 0); out: the chosen item's data (its low 16 bits).
    uint16_t m_selection;
    uint16_t m_trader;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool FillShips();
    void FillConvoys();
};
