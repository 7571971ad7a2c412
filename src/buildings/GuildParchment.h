#pragma once
// The guild window of the shown town: joining, the welcome, the ship auctions of the coming days
// with the registration of an own ship, the auction hall, the closing page of an auction, the
// public convoys, the members and the discovered trading centres overseas. It is a text layer
// over the animation panel and sets the panel's curtain line per page. It changes the world only
// by posted commands (49..53); the auction event reaches it through the view seam.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"
#include "fleet/EventQueue.h"

class CMemoryTexture;
class CPackedTexture;
struct EventRecord;

// The guild's name in a town ("" outside 0..19).
const char* GuildNameOf(int town);
// The condition word of a hull percentage.
const char* ConditionWord(int32_t percent);
// "Offered will be one holk and 2 cogs." from the counts per type (snaikka, crayer, cog, holk).
std::string AuctionOfferSentence(const uint8_t counts[4]);
// The guild's admission fee for the local player in the town: 10000 for a player who is no
// trader of the world.
int32_t GuildFeeForLocalPlayer(int town);

class CGuildParchment : public CBuildingWindow, public IGuildParchmentView {
public:
    enum Page : int32_t {
        PAGE_JOIN = 0,
        PAGE_AUCTIONS = 1,
        PAGE_HALL = 2,
        PAGE_CONVOYS = 3,
        PAGE_MEMBERS = 4,
        PAGE_CENTRES = 5,
        PAGE_ENDED = 6,
        PAGE_WELCOME = 7,
        PAGE_NONE = 255,
    };
    static constexpr int kResultLogSize = 4;
    static constexpr int kCentreCount = 12;

    struct Member {
        uint16_t trader = 0;
        uint16_t officeTowns = 0;
        uint16_t bestTown = 0;
        uint16_t firstOfficeTown = 0;
        uint32_t firstOfficeTick = 0;
    };
    struct TradingCentre {
        bool shown = false;
        int16_t x = 0, y = 0;
        std::string name, dateLine, discoverer, demand, offer;
    };
    struct Sale {
        int32_t buyer = 0, ship = 0, price = 0;
    };

    CGuildParchment();
    ~CGuildParchment() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t section) override;
    void Open() override;
    void Close() override;
    void ReleaseControls() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void OnMouse(const Point3& point, int32_t code) override;
    bool SetVisible(bool visible) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect&) override {}
    // The guild side page's choice (0..5), 7 after joining, 255 none.
    void SetPage(int page);

    // The auction event's calls (any town's auction).
    void SetRedrawFlag() override { m_refresh = true; }
    void BeginAuction() override;
    void AddAuctionBid(uint8_t buyer, uint16_t ship, uint32_t price) override;
    void Redraw() override;
    void EndAuction(uint8_t town) override;

    // ---- what tests and the review pictures read ----
    int32_t GetPage() const { return m_page; }
    int32_t GetTown() const { return m_town; }
    int32_t GetFee() const { return m_fee; }
    bool IsShown() const { return m_shown; }
    const std::vector<Member>& Members() const { return m_members; }
    int32_t ShownMember() const { return m_shownMember; }
    const std::vector<uint16_t>& Convoys() const { return m_convoys; }
    const TradingCentre& Centre(int i) const { return m_centres[i]; }
    int32_t HoveredCentre() const { return m_hovered; }
    bool IsZoomed() const { return m_zoom != 0; }
    int32_t SaleCount() const { return m_saleCount; }
    const Sale& GetSale(int i) const { return m_sales[i]; }
    const std::vector<AuctionListEntry>& Auctions() const { return m_auctions; }
    const std::vector<uint16_t>& OwnShips() const { return m_ownShips; }
    int32_t HallShip() const { return m_hallShip; }
    CScrollListHelper& ConvoyScroller() { return m_convoyScroller; }
    CViperButton& CloseButton() { return m_close; }
    CViperButton& JoinButton() { return m_join; }
    CViperButton& OfferButton() { return m_offer; }
    CViperButton& NoteButton(int k) { return m_note[k]; }
    CViperButton& MemberPrev() { return m_memberPrev; }
    CViperButton& MemberNext() { return m_memberNext; }
    CViperButton& ShipMinus() { return m_shipMinus; }
    CViperButton& ShipPlus() { return m_shipPlus; }
    CViperButton& RegisterButton() { return m_register; }
    CViperButton& BidMinus() { return m_bidMinus; }
    CViperButton& BidPlus() { return m_bidPlus; }
    CViperButton& HallPrev() { return m_hallPrev; }
    CViperButton& HallNext() { return m_hallNext; }
    CNumberEditBox& BidBox() { return m_bidBox; }
    CMemoryTexture* MapPicture() const { return m_map; }
    // The paragraphs the members page draws for the shown member, in order.
    std::vector<std::string> MemberLines() const;

private:
    void Changed() const;
    void SetCurtain(int32_t line) const;
    void FreeLists();
    void BuildMembers();
    int32_t CountMembers() const;
    void FetchConvoys(std::vector<uint16_t>& out) const;
    void ResetConvoyBar();
    void BuildCentres();
    const EventRecord* RunningAuction() const;
    bool IsLocalMember(int town) const;
    void RefreshNotes();
    void FetchOwnShips();

    void TickJoin();
    void TickConvoys();
    void TickMembers();
    void TickAuctions();
    void TickHall();
    void GoToEndedPage();

    void DrawJoin(intptr_t target);
    void DrawConvoys(intptr_t target);
    void DrawMembers(intptr_t target);
    void DrawCentres(intptr_t target);
    void DrawAuctions(intptr_t target);
    void DrawHall(intptr_t target);
    void DrawEnded(intptr_t target);
    // The auctioned ship's two lines and picture; returns the second line's y.
    void DrawShipDescription(intptr_t target, uint16_t ship, int32_t top, int32_t lineStep, bool picture);
    // A text laid out at width 300 and drawn line by line, 20 pixels apart.
    int32_t DrawLaidOut(intptr_t target, const std::string& text, int32_t x, int32_t y);
    void DrawSheet(intptr_t target, int frame, int32_t top, bool hooks);

    CTextBlock m_text;
    CScrollListHelper m_convoyScroller;
    CViperButton m_note[4];
    CViperButton m_memberPrev, m_memberNext;
    CViperButton m_shipMinus, m_shipPlus;
    CViperButton m_register;
    CViperButton m_bidMinus, m_bidPlus;
    CViperButton m_hallPrev, m_hallNext;
    CNumberEditBox m_bidBox;
    CCellValue m_bidValue;
    CViperButton m_close, m_join, m_offer;
    bool m_controlsAdded = false;
    bool m_listLoaded = false;
    std::string m_listFile;

    int32_t m_idBack = 21000, m_parchmentId = 32004;
    int32_t m_crewId = 0, m_heartId = 0, m_captainId = 0, m_bookId = 0, m_hookId = 0;
    CPackedTexture* m_back[3] = {};

    int32_t m_page = PAGE_NONE;
    int32_t m_town = 0;
    bool m_shown = false;
    int32_t m_fee = 0;
    std::vector<Member> m_members;
    int32_t m_shownMember = 0;
    int32_t m_memberCache[6] = {};
    int32_t m_memberTotal = 255;
    std::vector<uint16_t> m_convoys;
    TradingCentre m_centres[kCentreCount];
    bool m_centresBuilt = false;
    CMemoryTexture* m_map = nullptr;
    uint16_t m_zoom = 0, m_mask = 0;
    int32_t m_hovered = -1;
    bool m_refresh = false;

    // Auctions.
    std::vector<AuctionListEntry> m_auctions;
    bool m_interest[4] = {};
    std::vector<uint16_t> m_ownShips;
    uint16_t m_chosenShip = 0xFFFF;
    bool m_registered = false;
    Sale m_sales[kResultLogSize];
    int32_t m_saleCount = 0;
    uint16_t m_lastRecord = 0xFFFF;
    uint8_t m_lastState = 0, m_lastBidder = 0;
    bool m_auctionEnded = false, m_offerShown = false;
    int32_t m_hallShips = 0, m_hallShip = 0, m_ownBid = 0;
    const EventRecord* m_running = nullptr;
};
