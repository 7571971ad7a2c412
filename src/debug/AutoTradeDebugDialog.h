#pragma once
// The debug window's automatic trade dialog (155): one good at a time of the local player's
// trading office in the selected town, with its monthly consumption and production, the
// town's prices, and the office's automatic trade setting (sell at least / buy at most a
// price, keeping a stock). "<<" and ">>" post the shown good's changed setting and move on;
// closing the dialog drops the edits of the good shown (it has no OK button).
#include <cstdint>
#include <string>

#include "debug/DebugDialog.h"

class CAutoTradeDebugDialog : public CDebugDialog {
public:
    enum Control : uint32_t {
        IDC_GOOD_PREV = 1170,
        IDC_GOOD_NAME = 1166,
        IDC_GOOD_NEXT = 1171,
        IDC_CONSUMPTION = 1167,
        IDC_PRODUCTION = 1168,
        IDC_SALE_PRICE = 1169,
        IDC_PURCHASE_PRICE = 1174,
        IDC_SELL = 1172,
        IDC_BUY = 1173,
        IDC_PRICE = 1175,
        IDC_AMOUNT_LABEL = 1177,
        IDC_AMOUNT = 1178,
    };
    enum Direction : int32_t { DIRECTION_SELL = 0, DIRECTION_BUY = 1 };

    // The dialog for the trader's office in the town, laid out from its template.
    CAutoTradeDebugDialog(uint16_t town, uint16_t trader);

    // Finds the trader's office in the town and shows good 0; false when there is none (the
    // dialog then ends at once).
    bool OnInitDialog() override;
    void LoadGood();
    void UpdateTexts();
    // Posts the shown good's setting.
    void Apply();

    void OnSell() { OnDirection(DIRECTION_SELL); }
    void OnBuy() { OnDirection(DIRECTION_BUY); }
    // An edit lost the focus: its value is taken.
    void OnEditKillFocus();
    void OnGoodPrev() { MoveGood(-1); }
    void OnGoodNext() { MoveGood(+1); }

    uint16_t m_town;
    uint16_t m_trader;
    uint16_t m_office = 0xFFFF;
    int32_t m_good = 0;
    int32_t m_direction = DIRECTION_SELL;
    int32_t m_amount = 0;  // barrels or loads
    int32_t m_price = 0;
    bool m_changed = false;
    std::string m_goodText;
    std::string m_consumptionText;
    std::string m_productionText;
    std::string m_saleText;
    std::string m_purchaseText;
    std::string m_amountLabel;

protected:
    void OnCommand(uint32_t id, uint16_t code) override;

private:
    // The members to the controls (false) or the controls to the members (true).
    void UpdateData(bool save);
    void OnDirection(int32_t direction);
    void MoveGood(int32_t delta);
};
