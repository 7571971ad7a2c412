#pragma once
// The church window: the player feeds the town's poor from his stores in the town, donates money
// for the church's decoration, or pays toward its next extension stage, and reads the church's
// answer. It reads the world afresh on every tick and changes nothing itself: each donation is a
// posted command.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/TextBox.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"

constexpr int kChurchFoodRows = 5;
// The most lots a donation box takes: the feeding command carries each count in 16 bits, and the
// page keeps well inside that.
constexpr int32_t kChurchMaxLots = 9999;
constexpr int32_t kChurchMaxCoins = 999999;
constexpr int32_t kChurchStep = 500;

// The church's thanks for a feeding by the value per beggar: 0 short, 1 warm, 2 extremely
// generous; and its reaction to an extension payment of an amount toward a stage's target.
int ChurchFeedingThanks(int32_t valuePerBeggar);
int ChurchExtensionReaction(int32_t amount, int32_t target);

class CChurchParchment : public CBuildingWindow {
public:
    enum Page : int32_t {
        PAGE_CLOSED = -1,
        PAGE_NONE,
        PAGE_FEEDING,
        PAGE_DECORATION,
        PAGE_EXTENSION,
        PAGE_FEEDING_ANSWER,
        PAGE_EXTENSION_ANSWER,
    };

    CChurchParchment();
    ~CChurchParchment() override;
    std::string GetClassName() const override;

    // Texture list 32000 of the file, section "Kircheparchment" ("Bestaet2DPos", "PastorTexID"),
    // the boxes from "TextBox1" and "TextBox4" and the buttons from the shared buttons' file.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void Open() override;
    void Close() override;
    void ReleaseControls() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;
    // The side page's choice 0..3 (the page links call it by this name).
    void SetPage(int page);
    void SelectPage(int page) { SetPage(page); }

    // The texts of the current page, in drawing order.
    std::vector<std::string> PageLines() const;

    // ---- what tests and the review pictures read ----
    int32_t GetPage() const { return m_page; }
    int32_t GetTown() const { return m_town; }
    int32_t GetStock(int row) const { return m_stock[row]; }
    int32_t GetValuePerBeggar() const { return m_valuePerBeggar; }
    int32_t GetLastDecorationAmount() const { return m_lastDecoration; }
    int32_t GetProgress() const { return m_progress; }
    uint8_t GetReaction() const { return m_reaction; }
    uint8_t GetDonationLevel() const { return m_level; }
    int32_t GetPastorTexture() const { return m_pastorId; }
    CViperButton& CloseButton() { return m_close; }
    CViperButton& ActionButton() { return m_action; }
    CViperButton& MoreButton(int row) { return m_more[row]; }
    CViperButton& LessButton(int row) { return m_less[row]; }
    CViperButton& MinusButton() { return m_minus; }
    CViperButton& PlusButton() { return m_plus; }
    CNumberEditBox& DonationBox(int row) { return m_donation[row]; }
    CViperTextBox& StockBox(int row) { return m_stockBox[row]; }
    CNumberEditBox& AmountBox() { return m_amount; }

private:
    void AddControls();
    void RemoveControls();
    void ShowRows(bool shown);
    void ShowAmount(bool shown);
    void Changed();
    // The player's lots of a row's food in the town: his office's stock and the cargo of his
    // ships lying there that are not on an automatic route.
    int32_t StockOf(int row) const;
    int32_t Amount() const;
    // The amount box's limits and the buttons' states of the money pages.
    void TickAmount();
    void TickFeeding();
    void TickDecoration();
    void TickExtension();
    void TickAnimations();

    CViperButton m_close;
    CViperButton m_action;
    CViperTextBox m_stockBox[kChurchFoodRows];
    CNumberEditBox m_donation[kChurchFoodRows];
    CCellValue m_donationValues[kChurchFoodRows];
    CViperButton m_more[kChurchFoodRows];
    CViperButton m_less[kChurchFoodRows];
    CNumberEditBox m_amount;
    CCellValue m_amountValue;
    CViperButton m_minus;
    CViperButton m_plus;
    CTextBlock m_text;
    bool m_controlsAdded = false;
    bool m_listLoaded = false;
    std::string m_listFile;

    int32_t m_page = PAGE_CLOSED;
    int32_t m_town = 0;
    int32_t m_actionPos[3] = {164, 450, 0};
    int32_t m_pastorId = 0;
    int32_t m_stock[kChurchFoodRows] = {};
    int32_t m_rowsTop = 0;
    int32_t m_valuePerBeggar = 0;
    int32_t m_lastDecoration = 0;
    int32_t m_progress = 0;
    uint8_t m_reaction = 0;
    uint8_t m_level = 0;
    bool m_animating = false;
    int32_t m_animationFrame = 0;
};
