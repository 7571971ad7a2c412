#pragma once
// The bath house window, opened with the bath house side page: a bath (recorded by a command
// once the player moves on or leaves) or a conversation with one of the town's councillors,
// who may be offered a bribe in steps of 500. Bribes and refusals are posted commands.
#include <cstdint>
#include <string>

#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"

class CBathHouseDialog : public CBuildingWindow {
public:
    enum Mode : int32_t { MODE_NONE = -1, MODE_BATH = 0, MODE_TALK = 1, MODE_ANSWER = 2 };
    enum Answer : uint8_t { ANSWER_ACCEPTED = 0, ANSWER_GLADLY = 1, ANSWER_REFUSED = 2 };
    static constexpr int32_t kBribeStep = 500;
    static constexpr int32_t kBribeLimit = 999999;
    static constexpr uint32_t kBathSound = 7000;

    // Records a bath ten days ahead for the local player: the first bath of a game reads as
    // a long-awaited one.
    CBathHouseDialog();
    ~CBathHouseDialog() override;
    std::string GetClassName() const override;

    // "Bestaet2DPos" of "Badparchment", the four buttons, the amount box ("TextBox4") and
    // sound list 7000.
    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void Close() override;
    void Open() override;
    void ExcludeFromClip() override;
    void ReleaseControls() override;
    // The page's choice: 0 the bath, 1..4 the councillor of seat person - 1.
    void SelectPerson(int person);

    // ---- what tests and the review pictures read ----
    int32_t GetMode() const { return m_mode; }
    uint8_t GetSeat() const { return m_seat; }
    uint8_t GetAnswer() const { return m_answer; }
    uint8_t GetTown() const { return m_town; }
    bool HasRefused(int seat) const { return m_refused[seat & 3]; }
    bool AreBribeControlsShown() const { return m_bribeControlsShown; }
    uint32_t GetLastBathTick() const { return m_lastBathTick; }
    // The title and the text the current mode draws ("" in mode -1).
    std::string TitleText() const;
    std::string BodyText() const;
    CViperButton& CloseButton() { return m_closeButton; }
    CViperButton& BribeButton() { return m_bribeButton; }
    CViperButton& MinusButton() { return m_minus; }
    CViperButton& PlusButton() { return m_plus; }
    CNumberEditBox& AmountBox() { return m_amountBox; }

private:
    void PostBath(uint32_t tick);
    void BribeStep();
    void ShowBribeControls(bool shown);
    void Invalidate() const;

    CViperButton m_closeButton;
    CViperButton m_bribeButton;
    CViperButton m_minus;
    CViperButton m_plus;
    CNumberEditBox m_amountBox;
    CCellValue m_amountValue;
    CTextBlock m_text;
    int32_t m_bribePos[3] = {};
    int32_t m_mode = MODE_NONE;
    uint8_t m_town = 0;
    uint8_t m_seat = 0;
    uint8_t m_answer = ANSWER_ACCEPTED;
    bool m_refused[4] = {};
    bool m_bathPending = false;
    bool m_bribeDone = false;
    bool m_bribeControlsShown = false;
    bool m_added = false;
    uint32_t m_lastBathTick = 0;
    uint32_t m_lastOpenTick = 0;
};
