#pragma once
// The debug window's trader information dialog (153): a trader's name, home, ships, offices
// and settings; the goods and businesses of one of his offices; one of his ships in detail.
// "<<", ">>" and the index edit choose the trader (see ShipInfoTexts.h for their rules).
#include <cstdint>

#include "debug/DebugDialog.h"

class CShipInfoDebugDialog : public CDebugDialog {
public:
    enum Control : uint32_t {
        IDC_SETTINGS = 1004,
        IDC_TRADER_PREV = 1153,
        IDC_TRADER_NEXT = 1154,
        IDC_TRADER_INDEX = 1155,
        IDC_NAME = 1156,
        IDC_HOME_TOWN = 1157,
        IDC_UNUSED = 1158,
        IDC_SHIPS = 1159,
        IDC_FLEET = 1160,
        IDC_CARGO = 1161,
        IDC_SHIP_STATE = 1162,
        IDC_SHIP_ROUTE = 1163,
        IDC_SHIP_CAPTAIN = 1164,
        IDC_SHIP_HULL = 1165,
        IDC_SHIP_MODE = 1166,
        IDC_SHIP_LOAD = 1167,
        IDC_MONEY = 1168,
        IDC_BUSINESSES = 1169,
        IDC_KONTOR_GOODS = 1170,
        IDC_SHIP_HOME = 1171,
        IDC_KONTORS = 1176,
    };

    CShipInfoDebugDialog();

    bool OnInitDialog() override;
    void ShowTrader();
    void ShowKontor();
    void ShowShip();

    int32_t m_traderIndex = 0;

protected:
    void OnCommand(uint32_t id, uint16_t code) override;

private:
    void SetText(uint32_t id, const std::string& text);
    // The trader index to the edit.
    void WriteIndex();
};
