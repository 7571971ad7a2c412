#pragma once
// The weapon smith window: the six kinds of ship weapons with the smith's count, the price of one
// and what the smith pays for one; with the local player's office in the town, the office's count
// and a buy and a sell button per kind. Buying and selling are posted commands.
#include <cstdint>
#include <string>

#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"

constexpr int kSmithWeaponRows = 6;

class CWeaponSmithParchment : public CBuildingWindow {
public:
    CWeaponSmithParchment();
    ~CWeaponSmithParchment() override;
    std::string GetClassName() const override;

    // The close button, the twelve trade buttons and "WaffenTex" of "Schmiedparchment". True.
    bool LoadFromIni(const char* file, int32_t section) override;
    void Open() override;
    void Close() override;
    void ReleaseControls() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;

    // ---- what tests and the review pictures read ----
    int32_t GetTown() const { return m_town; }
    bool HasNoOffice() const { return m_noOffice; }
    int32_t GetPrice(int kind) const { return m_price[kind]; }
    int32_t GetSmithCount(int kind) const { return m_smithCount[kind]; }
    uint16_t GetOfficeCount(int kind) const { return m_officeCount[kind]; }
    int32_t GetTextureId() const { return m_textureId; }
    int32_t RowY(int kind) const { return m_position.y + 110 + 60 * kind; }
    CViperButton& CloseButton() { return m_closeButton; }
    CViperButton& BuyButton(int kind) { return m_buy[kind]; }
    CViperButton& SellButton(int kind) { return m_sell[kind]; }

private:
    // Shows or hides the twelve trade buttons; shown ones can be clicked.
    void ShowTradeButtons(bool shown);
    void InvalidateRow(int kind);
    void Post(int kind, bool sell) const;

    CViperButton m_closeButton;
    CViperButton m_buy[kSmithWeaponRows];
    CViperButton m_sell[kSmithWeaponRows];
    CTextBlock m_text;
    int32_t m_textureId = 0;
    int32_t m_smithCount[kSmithWeaponRows] = {};
    int32_t m_price[kSmithWeaponRows] = {};
    uint16_t m_officeCount[kSmithWeaponRows] = {};
    uint8_t m_town = 0;
    bool m_noOffice = true;
};
