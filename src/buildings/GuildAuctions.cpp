// The guild window's auction pages: the auctions of the coming days with the registration of an
// own ship, the auction hall (live bidding, or a maximum bid per ship in a hot-seat game) and the
// closing page, and the calls of the auction event.
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "buildings/GuildParchment.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;

namespace {

constexpr int32_t kTickMark = 20008;
// The step of the plus and minus buttons for the hot-seat bid only; in live bidding the raise
// comes from the auction record.
constexpr int32_t kBidStep = 500;
const char* const kSingular[4] = {"snaikka", "crayer", "cog", "holk"};

// Cuts the text at 511 characters to fit the buffer. The arguments go straight to snprintf, so
// pass plain numbers and C strings, not std::string, and wrap a pointer that may be null in
// Name().
std::string Format(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

bool IsHotSeat() { return g_GameSettings.m_gameType == GameSettings::kHotSeat; }

// Takes a 32-bit index so that the range check comes before the cast. Cast first, 65539 would turn
// into 3 and find a wrong trader. The result is null for an index outside the world.
const CTrader* TraderAt(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}

// Without a local trader the purse counts as 0, which leaves the hot-seat bid box with a maximum
// of 0.
int32_t LocalMoney() {
    const CTrader* t = TraderAt(LocalPlayer());
    return t ? static_cast<int32_t>(t->m_money) : 0;
}

// A null string must not reach a %s in Format, so it becomes an empty one.
const char* Name(const char* text) { return text ? text : ""; }

// Classes above 3 share the last name, which keeps the index inside the table.
const char* TypeName(const CShip& ship) { return kSingular[std::min<int>(ship.m_class, 3)]; }

// The social rank is kept per town, and the home town's rank decides the title. A home town out of
// range falls back to town 0 so that the array is not overrun.
const char* TitleOf(const CTrader& trader) {
    const uint8_t home = trader.m_homeTown < kTownCount ? trader.m_homeTown : 0;
    const char* title = CTrader::GetSocialRankTitle(trader.m_socialRank[home], (trader.m_male & 1) != 0);
    return title ? title : "";
}

// Gives an empty rectangle for a missing texture or frame, so callers can go on with their layout
// sums using a width and height of 0.
TexRect FrameRect(const CPackedTexture* texture, int frame) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    if (!texture || !texture->GetFrame(frame, &image, &rect))
        return TexRect{};
    return rect;
}

void DrawFrameOf(intptr_t target, const CPackedTexture* texture, int frame, int32_t x, int32_t y) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    if (!texture || !texture->GetFrame(frame, &image, &rect) || rect.width <= 0 || rect.height <= 0)
        return;
    // Destination, source and colour are global drawing state. Each old value is kept and put back
    // after the copy, otherwise later drawing would go to this target or use this image.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

// Only hands the command over and drops the result. Callers must not expect the world to have
// changed on return; they see the effect when a later tick reads the state again.
void Post(uint32_t type, uint32_t p1, uint32_t p2 = 0, uint32_t p3 = 0, uint32_t p4 = 0) {
    GameCommand cmd;
    cmd.type = type;
    cmd.p1 = p1;
    cmd.p2 = p2;
    cmd.p3 = p3;
    cmd.p4 = p4;
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

}  // namespace

// ---- the event's calls ----

void CGuildParchment::BeginAuction() {
    // The sale log is cleared even while the window is hidden, so the closing page does not list
    // sales from before this auction began.
    m_saleCount = 0;
    m_auctionEnded = false;
    if (m_shown && m_page == PAGE_HALL) {
        PageLinks().panel->OpenCentered();
        Changed();
    }
}

void CGuildParchment::Redraw() { Changed(); }

void CGuildParchment::AddAuctionBid(uint8_t buyer, uint16_t ship, uint32_t price) {
    // Every town's auction writes here: a full log lets its oldest sale go.
    if (m_saleCount >= kResultLogSize) {
        // Moves the entries one place to the front, which drops entry 0. The count then goes down
        // by one, so the new sale lands in the last slot and m_sales[m_saleCount - 1] stays the
        // newest, as the hall page expects.
        std::move(m_sales + 1, m_sales + kResultLogSize, m_sales);
        m_saleCount = kResultLogSize - 1;
    }
    m_sales[m_saleCount++] = Sale{buyer, ship, static_cast<int32_t>(price)};
}

void CGuildParchment::EndAuction(uint8_t) {
    m_auctionEnded = true;
    m_offerShown = false;
    if (m_shown && m_page == PAGE_HALL) {
        m_page = PAGE_ENDED;
        m_offer.SetVisible(false);
        PageLinks().panel->OpenCentered();
        Changed();
    }
}

// ---- helpers ----

const EventRecord* CGuildParchment::RunningAuction() const {
    if (m_town < 0 || m_town >= kTownCount)
        return nullptr;
    const uint16_t index = g_Towns[m_town].m_auctionRecord;
    if (index >= g_EventQueue.GetCapacity())
        return nullptr;
    const EventRecord* r = g_EventQueue.GetRecord(index);
    return r && r->m_type == EREIGNIS_VERSTEIGERUNG ? r : nullptr;
}

bool CGuildParchment::IsLocalMember(int town) const {
    const CTrader* t = TraderAt(LocalPlayer());
    // One bit per town: for town 5 the mask is shifted right by 5 and its lowest bit tested. The
    // range check stands before the shift, because a negative or too large shift is undefined.
    return t && town >= 0 && town < kTownCount && ((t->m_guildMask >> town) & 1) != 0;
}

void CGuildParchment::RefreshNotes() {
    for (int k = 0; k < 4; ++k)
        m_note[k].SetVisible(k < static_cast<int>(m_auctions.size()) && IsLocalMember(m_auctions[k].town));
}

// Rebuilds the list from the fleet on each call, so positions in it do not last. The selection is
// therefore kept as a ship index in m_chosenShip and looked up again.
void CGuildParchment::FetchOwnShips() {
    m_ownShips.clear();
    if (LocalPlayer() >= g_World.GetTraderCount())
        return;
    m_ownShips = g_Fleet.ListTraderShipsInTown(static_cast<uint16_t>(LocalPlayer()),
                                               static_cast<uint8_t>(m_town), 6, 0);
}

// ---- auctions page ----

void CGuildParchment::TickAuctions() {
    bool changed = false;
    std::vector<AuctionListEntry> now = g_EventQueue.ListShipAuctions();
    bool differs = now.size() != m_auctions.size();
    // Two lists count as equal when they have the same length and the same record at each place.
    // The size test comes first, so the loop cannot read past the end of the shorter list.
    for (size_t i = 0; !differs && i < now.size(); ++i)
        differs = now[i].record != m_auctions[i].record;
    // The new list is taken over before RefreshNotes runs, because that method reads m_auctions to
    // decide which notes are visible.
    m_auctions = std::move(now);
    if (differs) {
        RefreshNotes();
        changed = true;
    }
    // The marks are polled from the event queue, and slots without an auction count as unmarked. A
    // redraw is asked for only when a mark changes.
    for (int k = 0; k < 4; ++k) {
        const bool flag =
            k < static_cast<int>(m_auctions.size()) && g_EventQueue.HasLocalPlayerBid(m_auctions[k].record);
        if (flag != m_interest[k]) {
            m_interest[k] = flag;
            changed = true;
        }
    }
    // Posts the opposite of the current mark but leaves m_interest alone. The tick mark changes
    // once the polling above sees the new state in the queue.
    for (int k = 0; k < 4; ++k)
        if (m_note[k].WasClicked() && k < static_cast<int>(m_auctions.size()))
            Post(CMD_SET_AUCTION_INTEREST, LocalPlayer(), m_auctions[k].record, m_interest[k] ? 0 : 1);

    const size_t oldCount = m_ownShips.size();
    FetchOwnShips();
    const bool several = m_ownShips.size() > 1;
    m_shipMinus.SetEnabled(several);
    m_shipPlus.SetEnabled(several);
    // The first ship is picked only when the list goes from empty to filled, so a choice the
    // player has made is not reset when another ship arrives.
    if (m_ownShips.size() != oldCount) {
        changed = true;
        if (oldCount == 0 && !m_ownShips.empty())
            m_chosenShip = m_ownShips[0];
    }
    // The three controls need a ship in port, membership in this town's guild and no registration
    // made yet. They are shown again only if the register button was hidden, so the redraw is
    // asked for once and not on every tick.
    if (m_ownShips.empty() || !IsLocalMember(m_town) || m_registered) {
        m_shipMinus.SetVisible(false);
        m_shipPlus.SetVisible(false);
        m_register.SetVisible(false);
    } else if (!m_register.IsVisible()) {
        m_shipMinus.SetVisible(true);
        m_shipPlus.SetVisible(true);
        m_register.SetVisible(true);
        changed = true;
    }
    if (!m_ownShips.empty()) {
        const auto it = std::find(m_ownShips.begin(), m_ownShips.end(), m_chosenShip);
        const int32_t n = static_cast<int32_t>(m_ownShips.size());
        // A chosen ship that is no longer in the list gives -1. The arrows wrap around and also
        // cope with that: with three ships, minus goes from 0 or -1 to 2, and plus goes from 2 or
        // -1 to 0.
        const int32_t at = it == m_ownShips.end() ? -1 : static_cast<int32_t>(it - m_ownShips.begin());
        if (m_shipMinus.WasClicked()) {
            m_chosenShip = m_ownShips[static_cast<size_t>(at <= 0 ? n - 1 : at - 1)];
            changed = true;
        }
        if (m_shipPlus.WasClicked()) {
            m_chosenShip = m_ownShips[static_cast<size_t>(at < 0 || at + 1 >= n ? 0 : at + 1)];
            changed = true;
        }
        if (m_register.WasClicked() && m_register.IsVisible()) {
            // Posted in every kind of game: executed here alone it would change one machine's world.
            Post(CMD_START_SHIP_AUCTION, m_chosenShip);
            // Set at once, without waiting for the command to take effect, so the same page cannot
            // post a second registration. m_chosenShip must stay as it is from here on, since
            // DrawAuctions uses it to look up the date and minimum bid.
            m_registered = true;
            m_shipMinus.SetVisible(false);
            m_shipPlus.SetVisible(false);
            m_register.SetVisible(false);
            if (g_GuildPage)
                g_GuildPage->ClearSelection();
            changed = true;
        }
    }
    if (changed)
        Changed();
}

void CGuildParchment::DrawSheet(intptr_t target, int frame, int32_t top, bool hooks) {
    const CPackedTexture* sheet = g_TextureRegistry.Find(m_parchmentId);
    const TexRect r = FrameRect(sheet, frame);
    // The sheet is centred in the window, and the hooks are placed relative to its left edge. They
    // end exactly at its top: with top 100 and a hook 20 high they start at 80, so they seem to
    // hang the sheet from the one above.
    const int32_t sx = m_position.x + (m_size.x - r.width) / 2;
    if (hooks) {
        const CPackedTexture* hook = g_TextureRegistry.Find(m_hookId);
        const int32_t hh = FrameRect(hook, 0).height;
        DrawFrameOf(target, hook, 0, sx + 27, top - hh);
        DrawFrameOf(target, hook, 0, sx + 319, top - hh);
    }
    DrawFrameOf(target, sheet, frame, sx, top);
}

int32_t CGuildParchment::DrawLaidOut(intptr_t target, const std::string& text, int32_t x, int32_t y) {
    // Each line is drawn on its own, 20 pixels below the last.
    static_cast<void>(target);
    // Returns the height at which the next line may start. DrawHall uses it to put the bidder's
    // name below a text of unknown length.
    return m_text.Draw(text.c_str(), x, y, 300, kBlack);
}

void CGuildParchment::DrawAuctions(intptr_t target) {
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x;
    if (m_auctions.empty()) {
        DrawSheet(target, 0, y + 55, false);
        DrawTextIn(target, 1, x + 50, y + 75, "No auctions will take place.", kAlignLeft, kBlack);
    }
    for (size_t k = 0; k < m_auctions.size() && k < 3; ++k) {
        const AuctionListEntry& a = m_auctions[k];
        // Entries are 104 pixels apart, so the sheets start at 55, 159 and 263 below the window's
        // top. The first has no hooks because nothing hangs above it.
        const int32_t t = y + 55 + 104 * static_cast<int32_t>(k);
        DrawSheet(target, 0, t, k > 0);
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(static_cast<uint32_t>(a.begin), day, month, year);
        DrawTextIn(target, 1, x + 50, t + 20,
                   Format("Auction at %s on %i-%i-%i", GetTownName(a.town), day, month, year).c_str(),
                   kAlignLeft, kBlack);
        m_text.Draw(AuctionOfferSentence(a.typeCounts).c_str(), x + 50, t + 36, w - 100, kBlack);
        if (m_note[k].IsVisible()) {
            DrawTextIn(target, 1, x + 250, t + 52, "Note", kAlignLeft, kBlack);
            if (m_interest[k]) {
                Point3 at{};
                m_note[k].GetPosition(&at);
                DrawPicture(target, g_TextureRegistry.Find(kTickMark), at.x - 4, at.y);
            }
        }
    }
    // The lower part is laid out from the button positions, even while the buttons are hidden, so
    // moving the buttons moves the texts with them.
    Point3 minus{}, plus{};
    m_shipMinus.GetPosition(&minus);
    m_shipPlus.GetPosition(&plus);
    DrawTextIn(target, 1, x + 50, minus.y - 50, "Register own ship for auction", kAlignLeft, kBlack);
    if (!IsLocalMember(m_town)) {
        DrawTextIn(target, 1, x + w / 2, minus.y - 20,
                   Format("You are not a member of the %s.", GuildNameOf(m_town)).c_str(), kAlignCentre,
                   kBlack);
        return;
    }
    // begin starts at -1, which stands for no date known. Until the queue reports one, a
    // registered ship is still drawn with its name and values instead of the sentence with the
    // date.
    int32_t price = 0, begin = -1;
    if (m_registered)
        g_EventQueue.GetShipAuctionInfo(m_chosenShip, &price, &begin);
    const CShip* ship = g_Fleet.GetShip(m_chosenShip);
    if (m_registered && begin >= 0 && ship) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(static_cast<uint32_t>(begin), day, month, year);
        DrawLaidOut(target,
                    Format("\\f1_The auction %s %s %s takes place %i-%i-%i in %s. The minimum bid is %i\\C.",
                           "of the", TypeName(*ship), ship->m_name, day, month, year, GetTownName(m_town),
                           price),
                    x + 50, minus.y - 20);
    } else if (!m_ownShips.empty() && ship) {
        // The middle between the left edge of minus and the right edge of plus. With minus at 50,
        // plus at 300 and a width of 20 this is 185.
        const int32_t mid = (minus.x + plus.x + m_shipPlus.GetWidth()) / 2;
        DrawTextIn(target, 1, mid, minus.y - 20, Format("%s %s", TypeName(*ship), ship->m_name).c_str(),
                   kAlignCentre, kBlack);
        // The space between the buttons is cut into four parts, which gives three inner points for
        // the icons. With minus at 50, plus at 300 and both 20 wide, from is 70 and gap 57, so the
        // centres are 127, 184 and 241.
        const int32_t from = minus.x + m_shipMinus.GetWidth(), gap = (plus.x - from) / 4;
        const CPackedTexture* icons[3] = {g_LoadSignTexture, g_TextureRegistry.Find(m_heartId),
                                          g_TextureRegistry.Find(m_crewId)};
        // The hull is shown as a whole percentage, for example 45 of 60 as 75. A ship with a
        // maximum of 0 shows 0 instead of dividing by zero.
        const int32_t values[3] = {ship->m_capacity / 200,
                                   ship->m_maxHull > 0 ? ship->m_hull * 100 / ship->m_maxHull : 0,
                                   ship->m_crew};
        for (int i = 0; i < 3; ++i) {
            const int32_t cx = from + gap * (i + 1);
            const TexRect r = FrameRect(icons[i], 0);
            DrawPicture(target, icons[i], cx - r.width / 2, minus.y);
            DrawTextIn(target, 1, cx, minus.y + std::max(r.height, 16), Format("%i", values[i]).c_str(),
                       kAlignCentre, kBlack);
            // The captain's picture stands left of the crew column, and only when the ship has
            // one; 0xFFFF means none.
            if (i == 2 && ship->m_captain != 0xFFFF) {
                const CPackedTexture* captain = g_TextureRegistry.Find(m_captainId);
                DrawPicture(target, captain, cx - r.width / 2 - FrameRect(captain, 0).width - 2,
                            minus.y + std::max(r.height, 16));
            }
        }
    } else {
        DrawTextIn(target, 1, x + 50, minus.y - 20, "You have no ship in port.", kAlignLeft, kBlack);
    }
}

// ---- the hall ----

void CGuildParchment::GoToEndedPage() {
    m_auctionEnded = true;
    // Reset so that the next auction's first non-zero state counts as a change and redraws the
    // page.
    m_lastState = 0;
    // The page test makes repeated calls harmless: once the page is PAGE_ENDED the panel is not
    // opened and centred again.
    if (m_shown && m_page == PAGE_HALL) {
        m_page = PAGE_ENDED;
        m_offer.SetVisible(false);
        PageLinks().panel->OpenCentered();
        Changed();
    }
}

void CGuildParchment::TickHall() {
    const EventRecord* r = m_running;
    if (!r) {
        GoToEndedPage();
        return;
    }
    const uint16_t index = g_Towns[m_town].m_auctionRecord;
    const uint8_t state = r->U8(kAuctionStateAt), bidder = r->U8(kAuctionBidderAt);
    bool changed = false;
    if (index != m_lastRecord || m_auctionEnded) {
        m_lastRecord = index;
        m_auctionEnded = false;
    }
    // Only a new state or a new bidder asks for a redraw here; the record itself is read on each
    // tick.
    if (state != m_lastState || bidder != m_lastBidder) {
        m_lastState = state;
        m_lastBidder = bidder;
        changed = true;
    }
    if (!(state == 3 && !m_offerShown) && state < 8)
        SetCurtain(0);
    const bool hot = IsHotSeat();
    // In live bidding the offer button exists only in states 4 to 7. In a hot-seat game the other
    // states leave it as it is.
    if (state >= 8 || state < 4) {
        if (!hot) {
            m_offer.SetVisible(false);
            m_offerShown = false;
        }
    } else {
        m_offer.SetVisible(true);
        m_offerShown = true;
        SetCurtain(0);
    }
    // Both are 16-bit fields widened to 32 bits, so the next bid does not wrap: 65000 plus 1000
    // gives 66000.
    const uint32_t price = r->U16(kAuctionPriceAt), step = r->U16(kAuctionStepAt);
    if (!hot) {
        m_offer.SetText(Format("Offer %i more gold", static_cast<int32_t>(step)));
        // The sum is made in signed 64 bits. Compared as unsigned numbers, a negative purse would
        // look huge and allow the bid. The highest bidder cannot raise his own bid.
        m_offer.SetEnabled(static_cast<int64_t>(price) + step <= LocalMoney() && bidder != LocalPlayer());
        if (m_offer.WasClicked())
            Post(CMD_BID_AT_AUCTION, LocalPlayer(), index, price + step);
    } else {
        const int32_t money = LocalMoney();
        m_bidBox.SetMaximum(money >= 1 ? money : 0);
        // A lot is empty when its ship index lies outside the fleet's capacity. The count is made
        // anew on each tick and decides whether the arrows for changing ships are shown.
        m_hallShips = 0;
        for (int s = 0; s < kAuctionLots; ++s)
            if (r->U16(kAuctionLotAt + 2 * s) < g_Fleet.GetShipCapacity())
                ++m_hallShips;
        m_hallPrev.SetVisible(m_hallShips > 1);
        m_hallNext.SetVisible(m_hallShips > 1);
        if (m_hallShips > 0) {
            if (m_hallNext.WasClicked()) {
                m_hallShip = m_hallShip + 1 >= m_hallShips ? 0 : m_hallShip + 1;
                // The amount entered belonged to the ship just left and must not be offered for
                // the next one.
                m_bidBox.SetValue(0);
                changed = true;
            }
            if (m_hallPrev.WasClicked()) {
                m_hallShip = m_hallShip == 0 ? m_hallShips - 1 : m_hallShip - 1;
                m_bidBox.SetValue(0);
                changed = true;
            }
        }
        uint32_t limit = 0;
        const uint16_t ship = r->U16(kAuctionLotAt + 2 * std::min(m_hallShip, kAuctionLots - 1));
        g_EventQueue.FindAuctionBid(static_cast<uint8_t>(LocalPlayer()), static_cast<uint8_t>(m_town), ship,
                                    &limit);
        // The top bit of the stored limit is not part of the amount and is masked off before the
        // value is compared or shown.
        const int32_t own = static_cast<int32_t>(limit & 0x7FFFFFFFu);
        if (own != m_ownBid) {
            m_ownBid = own;
            changed = true;
        }
        // The player's earlier bid is the lower limit, so a bid can only be raised. With 1000
        // already offered, 1000 leaves the button disabled and 1200 enables it.
        m_bidBox.SetMinimum(std::max(0, m_ownBid));
        const int32_t value = m_bidBox.GetNumber();
        m_offer.SetEnabled(value > m_bidBox.GetMinimum() && value != m_ownBid);
        m_bidMinus.SetEnabled(value > m_bidBox.GetMinimum());
        m_bidPlus.SetEnabled(value < m_bidBox.GetMaximum());
        // The steps stop at the limits: with a minimum of 1000, minus takes 1300 to 1000 and not
        // to 800.
        if (m_bidMinus.WasClicked())
            m_bidBox.SetValue(std::max(m_bidBox.GetMinimum(), value - kBidStep));
        if (m_bidPlus.WasClicked())
            m_bidBox.SetValue(std::min(m_bidBox.GetMaximum(), value + kBidStep));
        // Comes after plus and minus and reads the box again, so a step made in this tick is part
        // of the bid. Here the amount comes first and the player last, unlike in the live bid's
        // command.
        if (m_offer.WasClicked())
            Post(CMD_AUCTION_FOLLOW_UP, static_cast<uint32_t>(m_bidBox.GetNumber()), index, ship,
                 LocalPlayer());
    }
    if (changed)
        Changed();
}

// Draws two lines of text, lineStep apart, and on request the book with the ship's picture. An
// index without a ship draws nothing, so callers may pass a lot unchecked.
void CGuildParchment::DrawShipDescription(intptr_t target, uint16_t index, int32_t top, int32_t lineStep,
                                          bool picture) {
    const CShip* ship = g_Fleet.GetShip(index);
    if (!ship)
        return;
    const int32_t x = m_position.x + 50;
    std::string first = Format("%i-Last %s \"%s\"", ship->m_capacity / 2000, TypeName(*ship), ship->m_name);
    // Only levels 1 and 2 add words; any other level leaves the line as it is.
    if (ship->m_level == 1 || ship->m_level == 2)
        first += Format(" %s extended,", ship->m_level == 1 ? "once" : "twice");
    DrawTextIn(target, 1, x, top, first.c_str(), kAlignLeft, kBlack);
    const int32_t p = ship->m_maxHull > 0 ? ship->m_hull * 100 / ship->m_maxHull : 0;
    const std::string second = Format("in %s condition. Minimum bid: %i", ConditionWord(p),
                                      CEventQueue::GetAuctionStartPrice(index));
    DrawTextIn(target, 1, x, top + lineStep, second.c_str(), kAlignLeft, kBlack);
    // The currency sign follows the text directly, so the width must be measured with the same
    // font, 1, that drew the line.
    DrawPicture(target, g_CurrencySignTexture, x + FontOrFirst(1).GetTextWidth(second.c_str()) + 2,
                top + lineStep);
    if (!picture)
        return;
    const CPackedTexture* book = g_TextureRegistry.Find(m_bookId);
    const TexRect r = FrameRect(book, 0);
    // The book is centred across the window and its lower edge lies at half the window's height.
    // The texts that DrawHall writes below it start from that same middle.
    const int32_t bx = m_position.x + (m_size.x - r.width) / 2, by = m_position.y + m_size.y / 2 - r.height;
    DrawFrameOf(target, book, 0, bx, by);
    // Frame 0 is the book itself, and classes 1 to 3 take frames 3 to 5 on top of it. A ship of
    // class 0 gets the book alone.
    if (ship->m_class >= 1 && ship->m_class <= 3)
        DrawFrameOf(target, book, ship->m_class + 2, bx + 45, by + 14);
}

void CGuildParchment::DrawHall(intptr_t target) {
    // The record is looked up afresh, since the auction may have gone since the last tick. Without
    // one there is nothing to draw and the page is closed.
    const EventRecord* r = RunningAuction();
    if (!r) {
        SetPage(PAGE_NONE);
        return;
    }
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x;
    const uint8_t state = r->U8(kAuctionStateAt);
    // The hot-seat view does not depend on the auction's state, so it is drawn and left before the
    // state is tested.
    if (IsHotSeat()) {
        const uint16_t ship = r->U16(kAuctionLotAt + 2 * std::min(m_hallShip, kAuctionLots - 1));
        DrawShipDescription(target, ship, y + 60, 20, true);
        const CTrader* t = TraderAt(LocalPlayer());
        const int32_t below = y + m_size.y / 2 + 50;
        DrawTextIn(target, 0, x + w / 2, below,
                   Format("%s %s,", t ? Name(t->m_firstName) : "", t ? Name(t->m_familyName) : "").c_str(),
                   kAlignCentre, kBlack);
        DrawTextIn(target, 0, x + w / 2, below + 20, "how much would you like to offer for the ship?",
                   kAlignCentre, kBlack);
        m_text.Draw(Format("\\c\\f1_Your current bid is %i\\C", m_ownBid).c_str(), x + 50, below + 40,
                    w - 100, kBlack);
        return;
    }
    // m_offerShown is kept by TickHall, which clears it in live bidding for states below 4. So
    // state 3 shows the list of ships before the bidding starts.
    if (state == 3 && !m_offerShown) {
        const int32_t hookH = FrameRect(g_TextureRegistry.Find(m_hookId), 0).height;
        DrawSheet(target, 0, y + 180 - hookH, false);
        DrawTextIn(target, 0, x + w / 2, y + 170, "The following ships will be auctioned", kAlignCentre,
                   kBlack);
        // k counts only the filled lots, so the sheets close up without gaps. With lots 0 and 2
        // filled, the texts stand at 190 and 266 below the window's top.
        int k = 0;
        for (int s = 0; s < kAuctionLots; ++s) {
            const uint16_t ship = r->U16(kAuctionLotAt + 2 * s);
            if (ship >= g_Fleet.GetShipCapacity())
                continue;
            if (k > 0)
                DrawSheet(target, 1, y + 180 + 76 * k, true);
            DrawShipDescription(target, ship, y + 190 + 76 * k, 16, false);
            ++k;
        }
        return;
    }
    if (state >= 8) {
        // The state can be reached before a sale is logged, and the next line would then read
        // entry -1.
        if (m_saleCount == 0)
            return;
        const Sale& sale = m_sales[m_saleCount - 1];
        DrawShipDescription(target, static_cast<uint16_t>(sale.ship), y + 60, 20, true);
        const CTrader* buyer = TraderAt(static_cast<uint32_t>(sale.buyer));
        DrawLaidOut(target,
                    Format("\\f1_The ship was auctioned for %i\\C by %s %s %s.", sale.price,
                           buyer ? TitleOf(*buyer) : "", buyer ? Name(buyer->m_firstName) : "",
                           buyer ? Name(buyer->m_familyName) : ""),
                    x + 50, y + m_size.y / 2 + 20);
        return;
    }
    DrawShipDescription(target, r->U16(kAuctionLotAt), y + 60, 20, true);
    const CTrader* bidder = TraderAt(r->U8(kAuctionBidderAt));
    // Bidder numbers below the town count are not shown as a bid, so the ship's description stands
    // alone.
    if (!bidder || r->U8(kAuctionBidderAt) < kTownCount)
        return;
    int32_t at = DrawLaidOut(target, Format("\\f1The current bid is %i\\C", r->U16(kAuctionPriceAt)), x + 50,
                             y + m_size.y / 2 + 20);
    DrawTextIn(target, 1, x + 50, at,
               Format("by %s %s", Name(bidder->m_firstName), Name(bidder->m_familyName)).c_str(), kAlignLeft,
               kBlack);
    // State 4 has a bid but no call yet, so the pointer stays null and the line is left out.
    const char* call = state == 5   ? "For the first time"
                       : state == 6 ? "For the second time"
                       : state == 7 ? "And for the third time"
                                    : nullptr;
    if (call)
        DrawTextIn(target, 1, x + 50, at + 20, call, kAlignLeft, kBlack);
}

void CGuildParchment::DrawEnded(intptr_t target) {
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x;
    const int32_t hookH = FrameRect(g_TextureRegistry.Find(m_hookId), 0).height;
    DrawSheet(target, 0, y + 180 - hookH, false);
    DrawTextIn(target, 0, x + w / 2, y + 170, "Auction ends", kAlignCentre, kBlack);
    // Lists the log from the oldest sale to the newest, 76 pixels apart. The first text shares the
    // heading's sheet, and each further sale gets its own sheet on hooks.
    for (int k = 0; k < m_saleCount; ++k) {
        if (k > 0)
            DrawSheet(target, 1, y + 180 + 76 * k, true);
        const Sale& sale = m_sales[k];
        const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(sale.ship));
        const CTrader* buyer = TraderAt(static_cast<uint32_t>(sale.buyer));
        // A ship or buyer that can no longer be found leaves its words empty and its load at 0,
        // and the price is still shown.
        const std::string text = Format(
            "\\f1_The %i-Last %s \"%s\" went for %i\\C to %s %s %s.", ship ? ship->m_capacity / 2000 : 0,
            ship ? TypeName(*ship) : "", ship ? ship->m_name : "", sale.price, buyer ? TitleOf(*buyer) : "",
            buyer ? Name(buyer->m_firstName) : "", buyer ? Name(buyer->m_familyName) : "");
        m_text.Draw(text.c_str(), x + 50, y + 190 + 76 * k, w - 100, kBlack);
    }
}
