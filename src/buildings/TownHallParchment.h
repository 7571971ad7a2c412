#pragma once
// The town hall window: the town's delivery notices, the harbour guard ("outrigger") the town
// looks for, moving the player's home town here, the town's and the league's officials and
// elections, the league's conference room and the dish of the day in the town hall cellar. It
// reads the world afresh on every tick and draw and changes nothing itself: each action is a
// posted command.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/CellValue.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"
#include "world/Council.h"

class CMemoryTexture;
class CPackedTexture;
class CShip;

// The dish of the day in the town's cellar (0..30) at the world tick.
int TownHallDishOfDay(int town, uint32_t tick);
// The title and the description of a dish 0..30.
const char* TownHallDishTitle(int dish);
const char* TownHallDishText(int dish);

// What the town asks of a harbour guard, from the mean weapon strength of the traders' armed
// ships and the town's population.
struct HarbourGuardTerms {
    int32_t level = 0;     // strength level, at least 20
    int32_t required = 0;  // weapon strength the guard must have
    uint16_t pay = 0;      // weekly pay
};
HarbourGuardTerms ComputeHarbourGuardTerms(int32_t meanStrength, int32_t population);

// The moving fee for a company value: 13.27 % of it, at most 1000000 and never below 0.
int32_t MovingFee(int32_t companyValue);

// The vote icons of a count: one full icon per five votes and a partial one for the rest; at
// most three full icons in an election, four for a motion.
std::string VoteIcons(int count, bool election);

// One paragraph of a page: a text laid out at the page's left edge below the previous one (or at
// a fixed top), or a row of a ship's icons (weapon rating, condition, crew).
struct TownHallParagraph {
    std::string text;
    uint32_t colour = 0xFF000000u;
    int32_t top = -1;            // window-relative top; -1 below the previous paragraph
    uint16_t iconShip = 0xFFFF;  // a ship's icon row instead of a text
    bool optionStart = false;    // the conference's option rows begin here
};

class CTownHallParchment : public CBuildingWindow {
public:
    enum Page : int32_t {
        PAGE_NONE = -1,
        PAGE_NOTICES,
        PAGE_OUTRIGGER,
        PAGE_MOVE,
        PAGE_TOWN_INFO,
        PAGE_LEAGUE_INFO,
        PAGE_CONFERENCE,
        PAGE_CELLAR,
        kPageCount
    };
    static constexpr int kNoticeCount = 7;
    static constexpr uint8_t kNone = 255;

    CTownHallParchment();
    ~CTownHallParchment() override;
    std::string GetClassName() const override;

    // The close button from "Button5" of the shared buttons' file, and texture list 32000 of the
    // file, which holds the board and the icons. No section of its own.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Centred on the town view, with its buttons on the top screen and the rating picture made;
    // no page yet.
    void Open() override;
    // Also frees the rating picture, whoever closes the window.
    void Close() override;
    void ReleaseControls() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    // The conference room's option rows.
    void OnMouse(const Point3& point, int32_t code) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;
    // Shows a page 0..6 fresh.
    void SetPage(int page);
    // The side page's button choice (the page links call it by this name).
    void SelectPage(int page) { SetPage(page); }

    // Brings the page's state up to date with the world and returns its paragraphs, as the
    // next draw lays them out.
    std::vector<TownHallParagraph> ComposePage();

    // ---- what tests and the review pictures read ----
    int32_t GetPage() const { return m_page; }
    int32_t GetTown() const { return m_town; }
    int32_t GetPositionX() const { return m_position.x; }
    uint8_t GetCurrentNotice() const { return m_notice; }
    uint8_t GetGuardState() const { return m_guardState; }
    int32_t GetRequiredStrength() const { return m_required; }
    uint16_t GetGuardPay() const { return m_guardPay; }
    int32_t GetStrengthLevel() const { return m_level; }
    uint16_t GetCandidateShip() const { return m_candidateShip; }
    const std::vector<uint16_t>& GetSuitableShips() const { return m_suitable; }
    int32_t GetMovingFee() const { return m_fee; }
    uint8_t GetChosenOption() const { return m_chosenOption; }
    uint8_t GetHoveredOption() const { return m_hoveredOption; }
    int32_t GetOptionRowsTop() const { return m_optionTop; }
    CMemoryTexture* GetRatingTexture() const { return m_rating; }
    uint32_t GetRatingId() const { return m_ratingId; }
    CViperButton& CloseButton() { return m_close; }
    CViperButton& MoveButton() { return m_move; }
    CViperButton& PostGuardButton() { return m_postGuard; }
    CViperButton& PostNewGuardButton() { return m_postNewGuard; }
    CViperButton& GuardMinus() { return m_guardMinus; }
    CViperButton& GuardPlus() { return m_guardPlus; }
    CViperButton& AcceptButton() { return m_accept; }
    CViperButton& NoticeMinus() { return m_noticeMinus; }
    CViperButton& NoticePlus() { return m_noticePlus; }
    CViperButton& VoteButton() { return m_vote; }
    CViperButton& YesButton() { return m_yes; }
    CViperButton& NoButton() { return m_no; }

private:
    CViperButton* Buttons(int i);
    void CopyControls();
    void PlaceControls();
    void Changed();
    // A redraw on the next tick: the day stamp one day back.
    void ForceRedraw();
    int32_t TextTop() const;

    // Notices (page 0), outrigger (1), move (2), cellar (6).
    bool IsNoticeEmpty(int i) const;
    // The next non-empty notice from the current one in the direction; unchanged with none.
    uint8_t StepNotice(int direction) const;
    void TickNotices();
    void TickOutrigger();
    void TickMove();
    void ComposeNotices(std::vector<TownHallParagraph>& out);
    void ComposeOutrigger(std::vector<TownHallParagraph>& out);
    void ComposeMove(std::vector<TownHallParagraph>& out);
    void ComposeCellar(std::vector<TownHallParagraph>& out);
    // The rating picture redrawn for the required strength; its text code.
    void UpdateRatingPicture();
    std::string RatingCode() const;
    void DrawBoard(int32_t x, int32_t y, int32_t columns, int32_t rows, DodRect* text) const;
    void DrawIconRow(intptr_t target, int32_t x, int32_t y, uint16_t ship) const;

    // Politics (pages 3 to 5).
    void TickTownInfo();
    void TickConferenceRoom();
    void ComposeTownInfo(std::vector<TownHallParagraph>& out);
    void ComposeLeagueInfo(std::vector<TownHallParagraph>& out);
    void ComposeConferenceRoom(std::vector<TownHallParagraph>& out);
    // Whether the local player may take part in the league's votes (rank 4 at home).
    bool MayTakePart() const;
    bool MayStillVote() const;

    CViperButton m_close;
    CViperButton m_move;
    CViperButton m_postGuard;
    CViperButton m_postNewGuard;
    CViperButton m_guardMinus;
    CViperButton m_guardPlus;
    CViperButton m_accept;
    CViperButton m_noticeMinus;
    CViperButton m_noticePlus;
    CViperButton m_vote;
    CViperButton m_yes;
    CViperButton m_no;
    CCellValue m_yesValue;
    CCellValue m_noValue;
    CTextBlock m_text;
    bool m_controlsAdded = false;

    int32_t m_page = PAGE_NONE;
    int32_t m_town = 0;
    uint32_t m_dayStamp = 0;
    uint8_t m_pageFlag = 0;
    uint8_t m_accepted = 0;

    // Notices.
    uint8_t m_notice = kNone;
    uint8_t m_acceptedGood = 0;
    uint8_t m_acceptedTown = 0;
    uint8_t m_acceptedAmount = 0;
    uint8_t m_acceptedBonus = 0;
    uint8_t m_contactFirst = 0;
    uint8_t m_contactFamily = 0;
    uint8_t m_dueDay = 0;
    uint8_t m_dueMonth = 0;
    uint16_t m_dueYear = 0;

    // Harbour guard.
    int32_t m_level = 0;
    int32_t m_required = 0;
    uint16_t m_guardPay = 0;
    int32_t m_guardSeen = -1;
    uint8_t m_guardState = 0;
    uint16_t m_candidateShip = 0xFFFF;
    std::vector<uint16_t> m_suitable;

    // Move.
    int32_t m_fee = 0;
    uint8_t m_oldHomeTown = kNone;

    // League and elections.
    int32_t m_optionTop = 0;
    uint8_t m_hoveredOption = kNone;
    uint8_t m_chosenOption = kNone;
    uint8_t m_electionFlag = 0;
    uint8_t m_votes[4] = {};
    uint8_t m_embargoTown = 0;
    uint8_t m_lastVoteKind = 0;
    bool m_voted = false;
    bool m_dietSeen = false;
    CouncilCandidates m_mayorCandidates;
    CouncilCandidates m_aldermanCandidates;

    const CPackedTexture* m_corners = nullptr;  // 16058
    const CPackedTexture* m_tiles = nullptr;    // 16001
    const CPackedTexture* m_seal = nullptr;     // 16059
    CMemoryTexture* m_rating = nullptr;
    uint32_t m_ratingId = 0;
    bool m_listLoaded = false;
    std::string m_listFile;
};
