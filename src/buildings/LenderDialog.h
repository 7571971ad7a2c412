#pragma once
// The money lender's window of the shown town: taking out and paying off loans, lending money to
// a citizen, buying and selling company shares and the loans granted, with five modes that show
// the outcome of an action. A text layer over the animation panel; it changes the world only by
// posted commands (39, 40, 41).
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"
#include "common/GameCommand.h"
#include "fleet/EventQueue.h"
#include "world/LoanRecord.h"

class CTrader;

// The next dividend date after a tick: the first of 1 April, 1 July, 1 October and 1 January of
// the next year that lies after it.
uint32_t NextDividendDate(uint32_t now);
// The share entry as the command's three parameters (company, offered, seller, buyer bytes; price;
// held).
GameCommand ShareCommand(const ShareListEntry& entry);

class CLenderDialog : public CBuildingWindow {
public:
    enum Mode : int32_t {
        MODE_CLOSED = -1,
        MODE_TAKE = 0,
        MODE_REPAY = 1,
        MODE_GRANT = 2,
        MODE_BUY = 3,
        MODE_SELL = 4,
        MODE_GRANTED = 5,
        MODE_RECEIVED = 6,
        MODE_REPAID = 7,
        MODE_BOUGHT = 8,
        MODE_TERMS = 9,
        MODE_LENT = 10,
    };

    CLenderDialog();
    ~CLenderDialog() override;
    std::string GetClassName() const override;

    // Texture list 32000 of the file and "Bestaet2DPos" of "Bankparchment".
    bool LoadFromIni(const char* file, int32_t section) override;
    void Open() override;
    void Close() override;
    void ReleaseControls() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect&) override {}
    // The lender side page's choice, 0..5.
    void SetMode(int mode);

    // ---- what tests and the review pictures read ----
    int32_t GetMode() const { return m_mode; }
    int32_t GetOfferCount() const { return m_offerCount; }
    const LoanRecord& Offer(int i) const { return m_offers[i]; }
    int32_t GetRequestCount() const { return m_requestCount; }
    const LoanRecord& Request(int i) const { return m_requests[i]; }
    int32_t GetSelected() const { return m_selected; }
    int32_t GetHovered() const { return m_hovered; }
    void Select(int32_t row) { m_selected = row; }
    int32_t GetSumRepaid() const { return m_sumRepaid; }
    int32_t GetInterestLevel() const { return m_level; }
    uint32_t GetDividendDate() const { return m_dividend; }
    int32_t GetOwnLoanCount() const { return m_ownLoanCount; }
    const std::vector<EventRecord>& Loans() const { return m_loans; }
    const std::vector<ShareListEntry>& OwnShares() const { return m_ownShares; }
    const std::vector<ShareListEntry>& OfferedShares() const { return m_offeredShares; }
    CScrollListHelper& ListA() { return m_listA; }
    CScrollListHelper& ListB() { return m_listB; }
    CScrollListHelper& ListC() { return m_listC; }
    CViperButton& CloseButton() { return m_close; }
    CViperButton& ConfirmButton() { return m_confirm; }
    CViperButton& MinusButton() { return m_minus; }
    CViperButton& PlusButton() { return m_plus; }

private:
    void Changed() const;
    void SetCurtain(int32_t line) const;
    const CTrader* Local() const;
    int32_t Money() const;
    void FetchOffers(bool* changed);
    void FetchShares(std::vector<ShareListEntry>& out, bool own) const;
    void ResetListB(const std::vector<ShareListEntry>& list);
    void ResetListC();
    bool CanReachLoanTown(const EventRecord& loan) const;
    void ClearSidePage() const;

    void TickTake();
    void TickRepay();
    void TickGrant();
    void TickTerms();
    void TickBuy();
    void TickSell();
    void TickGranted();

    void DrawRow(intptr_t target, int32_t font, int32_t x, int32_t y, const std::string& text,
                 uint32_t colour) const;
    // An amount, then the currency picture; the x after it.
    int32_t DrawAmount(intptr_t target, int32_t font, int32_t x, int32_t y, int32_t amount,
                       uint32_t colour) const;
    uint32_t RowColour(int32_t row) const;
    std::string CitizenName(const LoanRecord& entry) const;
    void DrawTake(intptr_t target);
    void DrawRepay(intptr_t target);
    void DrawGrant(intptr_t target);
    void DrawTerms(intptr_t target);
    void DrawBuy(intptr_t target);
    void DrawBought(intptr_t target);
    void DrawSell(intptr_t target);
    void DrawGranted(intptr_t target);

    CViperButton m_close, m_confirm, m_minus, m_plus;
    CScrollListHelper m_listA, m_listB, m_listC;
    CTextBlock m_text;
    bool m_controlsAdded = false;
    bool m_listLoaded = false;
    std::string m_listFile;
    int32_t m_confirmPos[3] = {164, 440, 0};

    int32_t m_mode = MODE_CLOSED;
    uint32_t m_town = 0;
    LoanRecord m_offers[3] = {};
    int32_t m_offerCount = 0;
    LoanRecord m_requests[3] = {};
    int32_t m_requestCount = 0;
    LoanRecord m_granted = {};
    int32_t m_hovered = -1, m_selected = -1;
    std::vector<EventRecord> m_loans;
    int32_t m_ownLoanCount = 0;
    std::vector<ShareListEntry> m_ownShares, m_offeredShares;
    ShareListEntry m_bought = {};
    int32_t m_sumRepaid = 0;
    uint8_t m_repaidTown = 0;
    int32_t m_level = 2;
    bool m_enoughMoney = false, m_hasOffice = false;
    uint32_t m_dividend = 0;
};
