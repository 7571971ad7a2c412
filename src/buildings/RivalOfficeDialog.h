#pragma once
// A competitor's trading office: the list of the traders (other than the local player) who keep
// an office in the shown town, and for a human one of them the offer form: gold, goods or a
// ship of the player's in this town, for the gold asked in return. "Send offer" posts the
// offer as a command.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/TownDialogFrame.h"
#include "gamescreen/SelectionParchment.h"

class CPackedTexture;

class CRivalOfficeDialog : public CTownDialogFrame {
public:
    enum Page : int32_t { PAGE_TRADERS = 0, PAGE_OFFER = 1 };
    enum Kind : int16_t { KIND_NONE = -1, KIND_GOLD = 1, KIND_GOODS = 2, KIND_SHIP = 3 };
    static constexpr int32_t kMaxGoldAsked = 1000000;
    static constexpr int32_t kListRows = 15;
    static constexpr int32_t kRowHeight = 16;

    // One good the player can offer: its amount in barrels or loads.
    struct OfferGood {
        uint8_t good;
        int32_t amount;
        bool barrels;
    };

    CRivalOfficeDialog();
    ~CRivalOfficeDialog() override;
    std::string GetClassName() const override;

    // Texture list 32000 and "HausID" of "GegnerKontorparchment", the buttons, the two boxes
    // ("TextBox2"), the list's scroll bar and the item choice of parchment.ini.
    bool LoadFromIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void Close() override;
    // The rivals of the town the town view shows; nothing while shown.
    void Open() override;
    void ReleaseControls() override;

    // ---- what tests and the review pictures read ----
    int32_t GetPage() const { return m_page; }
    const std::vector<uint16_t>& GetTraders() const { return m_traders; }
    const std::vector<uint16_t>& GetBuildingCounts() const { return m_buildings; }
    int32_t GetHoveredRow() const { return m_hovered; }
    int32_t GetSelectedRow() const { return m_selected; }
    int16_t GetChosenKind() const { return m_kind; }
    const std::vector<OfferGood>& GetOfferGoods() const { return m_offerGoods; }
    const std::vector<uint16_t>& GetOfferShips() const { return m_offerShips; }
    bool IsOfferValid() const;
    CViperButton& CloseButton() { return m_closeButton; }
    CViperButton& NextButton() { return m_nextButton; }
    CViperButton& ItemButton() { return m_itemButton; }
    CViperButton& ItemMinus() { return m_itemMinus; }
    CViperButton& ItemPlus() { return m_itemPlus; }
    CViperButton& GoldMinus() { return m_goldMinus; }
    CViperButton& GoldPlus() { return m_goldPlus; }
    CNumberEditBox& GoldBox() { return m_goldBox; }
    CNumberEditBox& ItemBox() { return m_itemBox; }
    CScrollListHelper& TraderList() { return m_list; }
    CSelectionParchment& ItemChoice() { return m_choice; }

private:
    void SortTraders();
    void TurnToForm();
    void OpenItemChoice();
    void TakeChoice(uint8_t row);
    void TickForm();
    void SendOffer();
    void EnableForm(bool enabled);
    void ShowItemAmount(bool shown);
    void PlaceList();
    void InvalidateRow(int32_t row) const;
    int32_t ListBottom() const;
    void DrawTraders(intptr_t target);
    void DrawForm(intptr_t target);

    CViperButton m_closeButton;
    CViperButton m_nextButton;
    CViperButton m_itemButton;
    CViperButton m_goldMinus;
    CViperButton m_goldPlus;
    CViperButton m_itemMinus;
    CViperButton m_itemPlus;
    CNumberEditBox m_goldBox;
    CNumberEditBox m_itemBox;
    CCellValue m_goldValue;
    CCellValue m_itemValue;
    CScrollListHelper m_list;
    CSelectionParchment m_choice;
    CTextBlock m_text;

    int32_t m_page = PAGE_TRADERS;
    uint8_t m_town = 0;
    std::vector<uint16_t> m_traders;
    std::vector<uint16_t> m_buildings;
    int32_t m_hovered = -1;
    int32_t m_selected = -1;
    uint16_t m_addressee = 0;
    uint32_t m_formTick = 0;
    // The item choice's lists (kept here: the choice lets go of its own copy when it closes).
    std::vector<OfferGood> m_offerGoods;
    std::vector<uint16_t> m_offerShips;
    int32_t m_goldRows = 0;
    int32_t m_choiceDone = 0;
    uint8_t m_choiceResult = kSelectNothing;
    bool m_choiceOpen = false;
    int16_t m_kind = KIND_NONE;
    // The chosen good (an index into the goods list) or ship (a fleet index).
    int32_t m_chosenGood = -1;
    uint16_t m_chosenShip = 0xFFFF;
    std::string m_itemCaption;
    int32_t m_houseId = 0;
    bool m_listLoaded = false;
    std::string m_listFile;
};
