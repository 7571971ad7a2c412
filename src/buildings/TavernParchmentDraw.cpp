// The tavern window's texts and drawing, by page.
#include "buildings/TavernParchment.h"
#include "buildings/TavernParchmentShared.h"

#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/MenuBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/Goods.h"
#include "common/Random.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/BuildingAnimations.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;
using namespace tavern;

namespace {
// The local player's title in his home town, first and family name.
void PlayerNames(std::string& title, std::string& first, std::string& family) {
    // Without a trader record the three strings are left as the caller passed them. Both callers
    // in Draw and GreetingText pass fresh strings, so the greeting then prints with empty names.
    const CTrader* trader = LocalTraderRecord();
    if (!trader)
        return;
    // The home town indexes m_socialRank, so a value outside 0..kTownCount-1 falls back to town 0
    // instead of reading past the ranks.
    const uint8_t home = trader->m_homeTown < kTownCount ? trader->m_homeTown : 0;
    const char* t = CTrader::GetSocialRankTitle(trader->m_socialRank[home], (trader->m_male & 1) != 0);
    // A null pointer must not be assigned to a std::string, so a missing title or name becomes "".
    title = t ? t : "";
    first = trader->m_firstName ? trader->m_firstName : "";
    family = trader->m_familyName ? trader->m_familyName : "";
}

// The greeting of the traveller, the surplus seller and the supply merchant, by the visit's choice.
std::string GreetingText(uint8_t choice) {
    // Each format takes exactly three strings in the order title, first name, family name, and
    // opens a quotation mark that the text following it on the page closes. A new greeting has to
    // keep both, and the modulo in the return has to match the number of entries.
    static const char* const kGreetings[3] = {"\\f1_\"Greetings,\n%s %s %s.\n",
                                              "\\f1_\"Good day, %s %s %s.\n",
                                              "\\f1_\"Greetings to you,\n%s %s %s."};
    std::string title, first, family;
    PlayerNames(title, first, family);
    // The modulo keeps any byte inside the table: a choice of 7 gives 7 % 3 = 1, the "Good day"
    // form.
    return Format(kGreetings[choice % 3], title.c_str(), first.c_str(), family.c_str());
}
}  // namespace

// ---- texts ----

const char* CTavernParchment::ArticleAndType(const CShip&) const { return kArticles[m_shipType & 1]; }

// Draw calls this on each pass and picks lines by index, so the number and order of lines per page
// is a contract between the two. A line added in front or left out here shifts what Draw prints or
// makes it read past the end. Several pages are drawn with their own wording, so a changed text
// often has to be changed in both places.
std::vector<std::string> CTavernParchment::PageLines() const {
    std::vector<std::string> lines;
    // The index is checked against the captain capacity before the lookup, so a value outside it,
    // such as one left at the initial 0xFFFF, gives null when the capacity does not reach that
    // far.
    const CCaptain* captain = m_tavernCaptain < g_Fleet.GetCaptainCapacity()
                                  ? g_Fleet.GetCaptain(static_cast<uint32_t>(m_tavernCaptain))
                                  : nullptr;
    // The words come from the window's own type and name fields and not from a ship record, so the
    // answer pages do not need to look the ship up again. The masks keep the indexes within 0..1
    // and 0..3: type 3 takes article 1 and ship type 3, type 2 takes article 0 and ship type 2.
    const std::string shipWords =
        std::string(kArticles[m_shipType & 1]) + " " + kShipTypes[m_shipType & 3] + " " + m_shipName;
    // A page without a case, PAGE_NONE among them, returns an empty list.
    switch (m_page) {
    case PAGE_SAILORS:
        lines.push_back(Format("%s %i %s", "There are", m_available, "sailors in the tavern."));
        // The first line is there in both cases. Draw reads the second only when there are ships,
        // and lets DrawNoShip print the two apologies at the selector's place.
        if (!m_ships.empty()) {
            lines.push_back("How many do you want to hire?");
        } else {
            lines.push_back("You have no ship in port,");
            lines.push_back("on which you can hire sailors.");
        }
        break;
    case PAGE_CAPTAIN:
        // An empty list is the signal for Draw that there is no captain; it leaves the page before
        // it touches the captain's record.
        if (!captain)
            break;
        lines.push_back(std::string("Captain ") + g_NameGenerator.GetFirstName(captain->m_firstName) + " " +
                        g_NameGenerator.GetFamilyName(captain->m_familyName) + " offers his service to you.");
        // The difference in ticks is divided as integers, so the age is in completed years and a
        // part of a year is dropped.
        lines.push_back(Format("Age: %u", (g_World.m_tick - captain->m_birthTick) / kTicksPerYear));
        // The trailing blank in the format separates the number from the rest of the sentence.
        // Draw splits the sentence at this place to put the coin picture in between.
        lines.push_back(Format("%s %i ", "He demands", captain->m_wage) + "as wages per Day.");
        if (m_ships.empty()) {
            lines.push_back("You have no ship in port,");
            lines.push_back("on which the captain could hire");
        }
        break;
    case PAGE_CAPTAIN_HIRED: {
        const CCaptain* hired = captain;
        // If the captain is not found the name is empty, but both lines are still returned.
        std::string names = hired ? std::string(g_NameGenerator.GetFirstName(hired->m_firstName)) + " " +
                                        g_NameGenerator.GetFamilyName(hired->m_familyName)
                                  : std::string();
        lines.push_back("The captain " + names + " thanks you");
        lines.push_back("and boards " + shipWords + " .");
    } break;
    case PAGE_INFORMER:
        lines.push_back("\"Greetings!");
        lines.push_back("I have some information there for you.");
        // Here the closing quotation mark follows the sum directly. Draw formats the sentence
        // again without it, because the coin stands between the number and the mark.
        lines.push_back(
            Format("It would cost you the small sum of %i\"", static_cast<int32_t>(m_informer.price)));
        break;
    case PAGE_INFORMER_ANSWER:
        // m_done decides between the bought information and the refusal. Exactly one line comes
        // back either way, which Draw wraps.
        lines.push_back(m_done ? m_informer.text
                               : "\"I cannot give you the information for nothing, can I? You should have a "
                                 "bit more cash!\"");
        break;
    case PAGE_TRAVELLER: {
        const CTown& town = g_Towns[m_town];
        const uint8_t dest = town.m_tavern.travellerDestination;
        // Only the destination and the fare are listed here. The full sentence depends on the
        // offer choice and is put together in Draw, so this line never appears on the screen in
        // this form.
        lines.push_back(
            Format("%s %i", dest < kTownCount ? GetTownName(dest) : "", town.m_tavern.travellerFare));
        if (m_ships.empty())
            lines.push_back("You have no ship in port.");
        break;
    }
    case PAGE_TRAVELLER_ANSWER:
        // The order matters when both flags are set: an expired offer is reported before a
        // deadline that is too close. The boarding line is left for the case where neither
        // applies.
        if (m_expired)
            lines.push_back("\"I'm sorry, but if you can't decide, I will find a quicker trader.\"");
        else if (m_tooLate)
            lines.push_back("\"If your ship is just as slow as your bargaining, then perhaps it would be "
                            "better to walk!\"");
        else
            lines.push_back("The traveller boards " + shipWords);
        break;
    case PAGE_PIRATE: {
        // The pirate is looked up in the town on each call, not taken from m_tavernCaptain. If
        // none is found the share below reads 0%.
        const uint16_t pirate = g_Towns[m_town].FindTavernCaptainFor();
        const CCaptain* p = pirate < g_Fleet.GetCaptainCapacity() ? g_Fleet.GetCaptain(pirate) : nullptr;
        lines.push_back(Format("%s %i %s", "A fierce looking pirate captain with", m_followers,
                               "of his followers offers"));
        lines.push_back("you his services.");
        // The division by 32 drops the remainder, so the share moves in steps of 5 percent: values
        // 0 to 31 give (0 + 6) * 5 = 30%, and 64 gives (2 + 6) * 5 = 40%.
        lines.push_back(
            Format("%s %i%% %s", "He demands", p ? (p->m_tavern / 32 + 6) * 5 : 0, "of the loot."));
        lines.push_back("Which ship will you offer him for piracy?");
        // These two lines come after the four fixed ones. Draw takes only the first four from this
        // list and prints the apology through DrawNoShip.
        if (m_ships.empty()) {
            lines.push_back("You have no ship in port,");
            lines.push_back("that you could hand over to the pirates.");
        }
        break;
    }
    case PAGE_WEAPONS:
        lines = {"\"Greetings!", "Would you be interested in a few", "weapon deals?\""};
        // Weapons can also go to the trading office, so the apology needs both to be missing. The
        // page then has five lines instead of three, and Draw uses that count to tell the two
        // cases apart.
        if (m_ships.empty() && !HasOffice()) {
            lines.push_back("\"You have no ship in port,");
            lines.push_back("on which you could load weapons.\"");
        }
        break;
    case PAGE_BURGLAR:
        lines.push_back(kBurglarIntro);
        // With no rivals this is the second line, and Draw reads index 1 only in that case. With
        // rivals the second line, if there is one, is the price.
        if (m_rivals.empty())
            lines.push_back("You have no competitors in this town by whom I can break in.");
        // -1 means that no row is selected. The upper bound guards against a selection that lies
        // beyond the present price list: with three prices only rows 0 to 2 pass.
        if (m_selectedRow >= 0 && m_selectedRow < static_cast<int32_t>(m_rivalPrices.size()))
            lines.push_back(Format("This burglary will cost you %i", m_rivalPrices[size_t(m_selectedRow)]));
        break;
    case PAGE_BURGLAR_ANSWER: {
        static const char* const kRefusals[5] = {
            "\"I have already named my price. So how come you are trying to rip me off?\"",
            "\"What is that suppose to be? Perhaps you should get yourself some more gold first!",
            "\"Get some more gold and then we will talk again!\"", "\"Get lost! Get some gold first!\"",
            "\"What! Is that all! I want more gold!\""};
        if (m_done) {
            // The rival is found by the trader index kept in m_chosenRival and not by the selected
            // row, so the answer does not depend on the list. A missing record or name prints as
            // empty text.
            const CTrader* rival = g_World.GetTrader(m_chosenRival);
            lines.push_back(Format("\"The break in at %s %s will take place shortly.\"",
                                   rival && rival->m_firstName ? rival->m_firstName : "",
                                   rival && rival->m_familyName ? rival->m_familyName : ""));
        } else {
            // The clamp keeps the index inside the five refusals: 7 would take the last one and -1
            // the first.
            lines.push_back(kRefusals[std::clamp(m_refusal, 0, 4)]);
        }
        break;
    }
    case PAGE_SURPLUS:
        // Without an offer there is no offer line; Draw tests for an empty list before it reads
        // the first entry.
        if (m_offer) {
            // The good indexes both the barrel flags and the names, so a value outside the trade
            // goods falls back to good 0.
            const uint8_t good = m_offer->good < kTradeGoodsCount ? m_offer->good : 0;
            if (g_GoodIsBarrel[good])
                lines.push_back(
                    Format("Perhaps, you are interested in the following offer:\ni I will give you "
                           "%i\\B %s for %i\\C.\nDo you accept?\"",
                           m_offer->amount, g_GoodNames[good], m_offer->price));
            else
                lines.push_back(Format("Are you interested in %i\\L %s at %i\\C?\"", m_offer->amount,
                                       g_GoodNames[good], m_offer->price));
        }
        // The question about the destination appears only after the offer was accepted, together
        // with the office or ship selection that Draw shows in the same state.
        if (m_accepted)
            lines.push_back("Where should the goods be delivered?");
        break;
    case PAGE_SURPLUS_ANSWER:
        // The tests run from the strongest reason to the weakest: a refusal for lack of money
        // hides everything else, then a lack of room, then the chosen office, and only then convoy
        // or single ship. Draw repeats the first two tests to decide which text it wraps, so the
        // order has to agree.
        if (!m_done)
            lines.push_back("\"You should improve your finances first!\"");
        else if (m_noCapacity)
            lines.push_back("There is neither a trading office nor a ship available that would have enough "
                            "capacity for the supplies.");
        else if (m_officeChosen)
            lines.push_back("\"The goods were delivered to your trading office .\"");
        else if (m_convoy)
            lines.push_back("\"The goods were delivered to the convoy " + m_shipName + " .\"");
        else
            lines.push_back("\"The goods were delivered to " + shipWords + " .\"");
        break;
    case PAGE_SUPPLY: {
        // Byte 1 of the supply record is used as the good. A value outside the table falls back to
        // good 0.
        const uint8_t good = m_supply[1] < kTradeGoodsCount ? m_supply[1] : 0;
        // Byte 15 equal to 1 marks the delivery with a premium. The same test picks the salutation
        // in Draw and the wording of the answer page.
        if (m_supply[15] == 1) {
            lines.push_back("i have been waiting for you. I am curious");
            lines.push_back("find out what have you have brought for me..\"");
        } else {
            lines.push_back("I am very pleased to see you.");
            lines.push_back(Format("Do you have %s for me ?\"", g_GoodNames[good]));
        }
        break;
    }
    case PAGE_SUPPLY_ANSWER: {
        const uint8_t good = m_supply[1] < kTradeGoodsCount ? m_supply[1] : 0;
        // Numbers in the supply record are stored with the low byte first: bytes 44 and 1 give 44
        // + 1 * 256 = 300.
        const uint32_t price = m_supply[12] | m_supply[13] << 8;
        // The amount already delivered is taken from the demanded amount in bytes 8 and 9. The
        // result is held at 0 while still signed, because a negative value would become a huge
        // number in the unsigned output: 50 demanded and 30 delivered leaves 20, 60 delivered
        // leaves 0.
        const uint32_t missing =
            static_cast<uint32_t>(std::max<int32_t>(0, (m_supply[8] | m_supply[9] << 8) - m_offerAmount));
        const bool premium = m_supply[15] == 1;
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        // Bytes 4 to 7 form the delivery deadline, low byte first, in the same time unit as the
        // traveller's deadline, which goes through SplitDate too.
        SplitDate(
            static_cast<uint32_t>(m_supply[4] | m_supply[5] << 8 | m_supply[6] << 16 | m_supply[7] << 24),
            day, month, year);
        // The date is written month first: day 5 of month 3 reads "3-5-" and the year. The
        // traveller's offers in Draw use the same order.
        const std::string date = Format("%u-%u-%u", month, day, year);
        // Four answers come from two questions: whether the delivery is complete, and whether it
        // carries a premium. Lines are drawn 20 pixels apart without wrapping by DrawLines, so
        // each sentence is split by hand here.
        if (m_done && !premium) {
            lines = {"\"I thank you for the supply,", "because we can use it well.",
                     std::string("As agreed upon you got per ") + g_GoodNames[good],
                     Format("the fixed price of %u .", price), "Good-bye.\""};
        } else if (m_done) {
            // The premium is the unit value times the amount in bytes 10 and 11, so 20 with an
            // amount of 15 gives 300.
            lines = {"Thank you for the supply within the prescribed period.",
                     Format("You receive your premium of %u", price * (m_supply[10] | m_supply[11] << 8)),
                     Format("(%u %s) by %s.", price, g_GoodNames[good], date.c_str()),
                     "It was a pleasure for me to make business with you."};
        } else if (!premium) {
            // A partial delivery without a premium is paid at once for what was handed over: a
            // price of 20 and 30 delivered gives 600. The premium branch below names no such
            // payment.
            lines = {Format("\"I give you %u Thank you for the supplies to date.",
                            price * static_cast<uint32_t>(m_offerAmount)),
                     Format("Please remember that %u %s", missing, g_GoodNames[good]),
                     "there is some still missing.", "They have to be delivered by", date + "\""};
        } else {
            lines = {
                "\"I am pleased about the supplies up to now.",
                Format(
                    "Observe however, that you will only then get the agreed bonus when the remaining %u %s",
                    missing, g_GoodNames[good]),
                Format("is delivered %u", price), "You have got until the " + date + ".\""};
        }
        break;
    }
    case PAGE_PIRATE_ANSWER:
        if (!m_done) {
            lines.push_back("You are not offering us this old seller of souls, are you?");
        } else {
            lines.push_back("The pirates are taking " + shipWords);
            lines.push_back("and setting sail.");
        }
        break;
    default: break;
    }
    return lines;
}

// ---- drawing ----

const CPackedTexture* CTavernParchment::Texture(int32_t id) const {
    // Icon numbers start at 0, which stands for no texture, so those are not looked up. Callers
    // have to be ready for null.
    return id > 0 ? g_TextureRegistry.Find(id) : nullptr;
}

void CTavernParchment::DrawPicture(intptr_t target) const {
    // IsPage has to come first because the page number is used as an index into kPages.
    if (!IsPage(m_page))
        return;
    const CPackedTexture* picture = Texture(kPages[m_page].picture);
    if (!picture)
        return;
    // The picture is centred across the window, so one of 300 pixels in a window of 400 starts 50
    // pixels in. The namespace has to be written out, since the member function of the same name
    // hides the imported one.
    infopage::DrawPicture(target, picture, m_position.x + (m_size.x - TexWidth(picture)) / 2,
                          m_position.y + 55);
}

void CTavernParchment::DrawLines(intptr_t target, const std::vector<std::string>& lines, int32_t x, int32_t y,
                                 bool centred) const {
    // The x given is the middle of the lines when centred and their left edge otherwise. Each line
    // moves 20 pixels down, so the third stands at y + 40, whatever its length.
    for (const std::string& line : lines) {
        DrawTextIn(target, 1, x, y, line.c_str(), centred ? kAlignCentre : kAlignLeft, kBlack);
        y += 20;
    }
}

void CTavernParchment::DrawNoShip(intptr_t target, const char* secondLine, bool comma) const {
    // The apology stands at the selector's height, where DrawShipRow would put the ship, so a page
    // draws one or the other.
    const int32_t cx = m_position.x + m_size.x / 2, sy = m_position.y + m_selectorY;
    // The comma form is for a sentence that goes on in the second line; the traveller page passes
    // no second line and takes the full stop.
    DrawTextIn(target, 1, cx, sy, comma ? "You have no ship in port," : "You have no ship in port.",
               kAlignCentre, kBlack);
    if (secondLine)
        DrawTextIn(target, 1, cx, sy + 20, secondLine, kAlignCentre, kBlack);
}

void CTavernParchment::DrawShipRow(intptr_t target, bool chosenLine, bool crewRange) const {
    // With no selected ship nothing is drawn, not even the caption.
    const CShip* ship = SelectedShip();
    if (!ship)
        return;
    const int32_t sy = m_position.y + m_selectorY;
    if (chosenLine)
        DrawTextIn(target, 1, m_position.x + 70, sy - 50, "Chosen ship:", kAlignLeft, kBlack);
    // The row is fitted between the two arrow buttons, from the right edge of the left one to the
    // left edge of the right one. It follows the buttons, so they have to be placed before this is
    // drawn.
    const int32_t left = m_prevShip.GetX() + m_prevShip.GetWidth();
    const int32_t right = m_nextShip.GetX();
    const std::string name = std::string(kShipTypes[ship->Class()]) + " " + ship->m_name;
    DrawTextIn(target, 1, (left + right) / 2, sy - 20, name.c_str(), kAlignCentre, kBlack);

    // The order cargo, hull, crew has to match the values below, because both arrays are read with
    // the same index.
    const CPackedTexture* icons[3] = {Texture(m_cargoIcon), Texture(m_heartIcon), Texture(m_crewIcon)};
    int32_t widths = 0;
    // A missing icon counts as 24 pixels wide, here and in the loop below, so the figures keep
    // their places without the pictures.
    for (const CPackedTexture* icon : icons)
        widths += icon ? TexWidth(icon) : 24;
    // The free width is split into four equal gaps, before, between and after the three icons.
    // With 200 pixels between the arrows and icons of 24 each this is (200 - 72) / 4 = 32. Icons
    // wider than the space give 0 instead of a negative gap.
    const int32_t gap = std::max(0, (right - left - widths) / 4);
    // The range from the smallest to the largest crew is wanted where sailors are hired; the other
    // pages show the bare number.
    std::string crew =
        crewRange ? Format("%i (%i - %i)", ship->m_crew, g_MinCrewByClass[ship->Class()], ship->GetMaxCrew())
                  : Format("%i", ship->m_crew);
    // Capacity is kept in a finer unit than the one shown, so 20000 reads 100. Hull is a whole
    // percentage, 150 of 200 giving 75, and a largest hull of 0 is shown as 0 to avoid dividing by
    // it.
    const std::string values[3] = {
        Format("%i", ship->m_capacity / 200),
        Format("%i", ship->m_maxHull > 0 ? ship->m_hull * 100 / ship->m_maxHull : 0), crew};
    int32_t ix = left + gap;
    for (int i = 0; i < 3; ++i) {
        const int32_t iw = icons[i] ? TexWidth(icons[i]) : 24;
        const int32_t ih = icons[i] ? TexHeight(icons[i]) : 24;
        infopage::DrawPicture(target, icons[i], ix, sy);
        const int32_t cx = ix + iw / 2;
        // A captain index at or above the capacity means that no captain is aboard; the crew
        // figure is then centred alone like the other two.
        if (i == 2 && ship->m_captain < g_Fleet.GetCaptainCapacity()) {
            // The captain's cap before the crew figure, the pair centred under the crew icon.
            const CPackedTexture* cap = Texture(m_captainIcon);
            const int32_t capW = cap ? TexWidth(cap) : 0;
            const int32_t textW = FontOrFirst(1).GetTextWidth(values[i].c_str());
            // Half the width of cap, 2 pixels of space and text is taken off the centre: a cap of
            // 16 and a text of 30 start 24 pixels to the left of it.
            const int32_t start = cx - (capW + 2 + textW) / 2;
            infopage::DrawPicture(target, cap, start, sy + ih + 2);
            DrawTextIn(target, 1, start + capW + 2, sy + ih + 2, values[i].c_str(), kAlignLeft, kBlack);
        } else {
            DrawTextIn(target, 1, cx, sy + ih + 2, values[i].c_str(), kAlignCentre, kBlack);
        }
        ix += iw + gap;
    }
}

// m_tavernCaptain is not checked against the capacity here. Draw gets this far only when PageLines
// returned lines for the captain page, which means that the index was checked and the captain
// found.
void CTavernParchment::DrawCaptainSkills(intptr_t target, int32_t x, int32_t y) const {
    const CCaptain* captain = g_Fleet.GetCaptain(static_cast<uint32_t>(m_tavernCaptain));
    const CPackedTexture* icons = Texture(m_skillIcon);
    if (!captain)
        return;
    // Frame 0 the second skill, frame 1 the first, frame 2 the third.
    const int skillOf[3] = {1, 0, 2};
    // The frames are spaced 50 pixels apart whatever their width, so the figures stay in their
    // columns when an icon is missing.
    for (int frame = 0; frame < 3; ++frame) {
        const int32_t fx = x + 50 * frame;
        int32_t iw = 0;
        CMemoryTexture* image = nullptr;
        TexRect rect{};
        // The order of the tests matters: GetFrame is called only with a texture present, and the
        // rectangle's width is read only after GetFrame has filled it. If any test fails the width
        // stays 0 and the figure is drawn without its icon.
        if (icons && icons->GetFrame(frame, &image, &rect) && rect.width > 0) {
            // Target, source and colour are global drawing state. They are saved before the blit
            // and put back in reverse order, so the text below is drawn with the state that Draw
            // had set.
            const intptr_t oldDest = dod_SetRenderDest(target);
            const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
            const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
            dod_DrawBitmapRect(rect.x, rect.y, fx, y, rect.width, rect.height);
            dod_SetConstantColor(oldColour);
            dod_SetRenderSource(oldSource);
            dod_SetRenderDest(oldDest);
            iw = rect.width;
        }
        // Skills are shown in whole steps of 50: 250 reads 5 and 49 reads 0.
        DrawTextIn(target, 1, fx + iw + 2, y, Format("%i", captain->m_skills[skillOf[frame]] / 50).c_str(),
                   kAlignLeft, kBlack);
    }
}

// Layers go from back to front: picture, page animation, building animations, banner, then the
// texts and ship row. The origin passed in is not used; everything is placed from m_position.
void CTavernParchment::Draw(intptr_t target, Point3) {
    if (!IsVisible())
        return;
    // Target and colour are restored at the very end, so once they are saved no path may return
    // early. The page cases leave with break for this reason.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawPicture(target);
    // The captain's animation runs on through the answer page after he is hired; the informer's
    // does the same below.
    if ((m_page == PAGE_CAPTAIN || m_page == PAGE_CAPTAIN_HIRED) && m_captainAnimation.IsRunning())
        m_captainAnimation.Render(target);
    if ((m_page == PAGE_INFORMER || m_page == PAGE_INFORMER_ANSWER) && m_informerAnimation.IsRunning())
        m_informerAnimation.Render(target);
    if (m_page != PAGE_NONE && g_BuildingAnimations)
        g_BuildingAnimations->Draw(*this);
    // Only real pages have a banner, while the lines and the switch below run for any page number
    // and do nothing for PAGE_NONE.
    if (IsPage(m_page)) {
        const std::string banner = Banner();
        m_text.DrawTitleBanner(banner.c_str(), *this);
    }
    // The left margin is 70 pixels and the text width leaves the same on the right, so a window
    // 460 wide gives 320 for the text.
    const int32_t x = m_position.x + 70, cx = m_position.x + m_size.x / 2;
    const int32_t top = m_position.y + m_size.y / 2 - 30, mid = m_position.y + m_size.y / 2;
    const int32_t textWidth = m_size.x - 140;
    const std::vector<std::string> lines = PageLines();
    switch (m_page) {
    case PAGE_SAILORS:
        DrawTextIn(target, 1, x, top, lines[0].c_str(), kAlignLeft, kBlack);
        if (!m_ships.empty()) {
            DrawTextIn(target, 1, x, top + 20, lines[1].c_str(), kAlignLeft, kBlack);
            // The two headings are centred over their boxes, 20 pixels above them, and are taken
            // from the boxes' positions so that they move with the controls.
            DrawTextIn(target, 1, m_remainderBox.GetX() + m_remainderBox.GetWidth() / 2,
                       m_remainderBox.GetY() - 20, "tavern", kAlignCentre, kBlack);
            DrawTextIn(target, 1, m_amountBox.GetX() + m_amountBox.GetWidth() / 2, m_amountBox.GetY() - 20,
                       "ship", kAlignCentre, kBlack);
            DrawShipRow(target, true, true);
        } else {
            DrawNoShip(target, "on which you can hire sailors.", true);
        }
        break;
    case PAGE_CAPTAIN: {
        // This test also protects the captain pointer fetched below, which is used without a check
        // of its own.
        if (lines.empty())
            break;
        DrawTextIn(target, 1, x, top, lines[0].c_str(), kAlignLeft, kBlack);
        const CCaptain* captain = g_Fleet.GetCaptain(static_cast<uint32_t>(m_tavernCaptain));
        // The label is drawn apart from the number, instead of the ready line from PageLines,
        // because the skill icons are placed from the number's position.
        DrawTextIn(target, 1, x, top + 20, "Age:", kAlignLeft, kBlack);
        const int32_t ageX = x + FontOrFirst(1).GetTextWidth("Age:") + 5;
        DrawTextIn(target, 1, ageX, top + 20,
                   Format("%u", (g_World.m_tick - captain->m_birthTick) / kTicksPerYear).c_str(), kAlignLeft,
                   kBlack);
        DrawCaptainSkills(target, ageX + 50, top + 20);
        const std::string wage = Format("%s %i ", "He demands", captain->m_wage);
        DrawTextIn(target, 1, x, top + 40, wage.c_str(), kAlignLeft, kBlack);
        // The width includes the trailing blank, so the coin follows the number with a space
        // between. Without a coin texture the rest of the sentence still follows 2 pixels on.
        int32_t after = x + FontOrFirst(1).GetTextWidth(wage.c_str());
        const CPackedTexture* coin = Texture(kCoinTexture);
        infopage::DrawPicture(target, coin, after, top + 40);
        after += (coin ? TexWidth(coin) : 0) + 2;
        DrawTextIn(target, 1, after, top + 40, "as wages per Day.", kAlignLeft, kBlack);
        if (!m_ships.empty())
            DrawShipRow(target, true, false);
        else
            DrawNoShip(target, "on which the captain could hire", true);
        break;
    }
    case PAGE_PIRATE: {
        // The first sentence is wider than the window: it is wrapped to the text width.
        const int32_t below =
            m_text.Draw(("\\f1_" + lines[0] + " " + lines[1]).c_str(), x, top, textWidth, kBlack);
        // The first two lines are joined and wrapped, so their height varies. The next two start
        // below them but never above top + 40: a text ending at top + 60 pushes them down to
        // there, one ending at top + 20 leaves them at top + 40. The slice stops before the
        // apology, which DrawNoShip prints.
        DrawLines(target, {lines.begin() + 2, lines.begin() + 4}, x, std::max(below, top + 40), false);
        if (!m_ships.empty())
            DrawShipRow(target, true, false);
        else
            DrawNoShip(target, "that you could hand over to the pirates.", true);
        break;
    }
    case PAGE_INFORMER: {
        DrawTextIn(target, 1, x, mid - 20, lines[0].c_str(), kAlignLeft, kBlack);
        DrawTextIn(target, 1, x, mid, lines[1].c_str(), kAlignLeft, kBlack);
        // The sentence is formatted again without its closing quotation mark, which is drawn after
        // the coin.
        const std::string sum =
            Format("It would cost you the small sum of %i", static_cast<int32_t>(m_informer.price));
        DrawTextIn(target, 1, x, mid + 20, sum.c_str(), kAlignLeft, kBlack);
        int32_t after = x + FontOrFirst(1).GetTextWidth(sum.c_str()) + 2;
        const CPackedTexture* coin = Texture(kCoinTexture);
        infopage::DrawPicture(target, coin, after, mid + 20);
        after += (coin ? TexWidth(coin) : 0) + 2;
        DrawTextIn(target, 1, after, mid + 20, "\"", kAlignLeft, kBlack);
        break;
    }
    case PAGE_INFORMER_ANSWER: m_text.Draw(("\\f1_" + lines[0]).c_str(), x, top, textWidth, kBlack); break;
    case PAGE_TRAVELLER: {
        const CTown& town = g_Towns[m_town];
        std::string title, first, family;
        PlayerNames(title, first, family);
        // Choices 0 and 1 begin with this greeting. The last one has its own salutation and uses
        // the three names directly.
        const std::string greeting = GreetingText(m_greeting);
        const uint8_t dest = town.m_tavern.travellerDestination;
        const char* destName = dest < kTownCount ? GetTownName(dest) : "";
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(m_travellerDeadline, day, month, year);
        const int32_t fare = town.m_tavern.travellerFare;
        std::string offer;
        // Fare and date change places between the texts: the first names the fare before the date,
        // the other two after it. The arguments have to follow their format, as nothing else ties
        // them together. Any choice other than 0 or 1 takes the last text.
        switch (m_offerChoice) {
        case 0:
            offer = Format(
                "\\f1_%s Can you help me? I have to go to %s urgently and I'll pay you %i\\C if you could "
                "take me there by %i-%i-%i.\"",
                greeting.c_str(), destName, fare, month, day, year);
            break;
        case 1:
            offer = Format(
                "\\f1_%s Important business compels me to travel to %ss as quickly as possible. I have to "
                "there on %i-%i-%i. Can you help me? I will offer you %i\\C for taking me there.\"",
                greeting.c_str(), destName, month, day, year, fare);
            break;
        default:
            offer = Format(
                "\\f1\"I need your help, %s %s %s.\nI have an important package which I have to bring to "
                "%s. If you can drop me off there by %i-%i-%i, I will give you %i\\C for doing so.\"",
                title.c_str(), first.c_str(), family.c_str(), destName, month, day, year, fare);
            break;
        }
        m_text.Draw(offer.c_str(), x, top, textWidth, kBlack);
        // The ship row stands at the fixed selector height and does not move with the length of
        // the offer above.
        if (!m_ships.empty())
            DrawShipRow(target, true, false);
        else
            DrawNoShip(target, nullptr, false);
        break;
    }
    case PAGE_TRAVELLER_ANSWER:
        // The two refusals are too long for one line and are wrapped from the left margin; the
        // boarding line is short and centred.
        if (m_expired || m_tooLate)
            m_text.Draw(("\\f1_" + lines[0]).c_str(), x, mid, textWidth, kBlack);
        else
            DrawTextIn(target, 1, cx, mid, lines[0].c_str(), kAlignCentre, kBlack);
        break;
    case PAGE_CAPTAIN_HIRED:
    case PAGE_PIRATE_ANSWER: DrawLines(target, lines, cx, mid, true); break;
    case PAGE_WEAPONS: {
        DrawLines(target, {lines.begin(), lines.begin() + 3}, x, top, false);
        // More than three lines means neither ship nor office. PageLines then adds two, so index 4
        // exists, and the break leaves out the selector and the whole table.
        if (lines.size() > 3) {
            DrawTextIn(target, 1, cx, m_position.y + m_selectorY, lines[3].c_str(), kAlignCentre, kBlack);
            DrawTextIn(target, 1, cx, m_position.y + m_selectorY + 20, lines[4].c_str(), kAlignCentre,
                       kBlack);
            break;
        }
        // The greeting fills the lines where "Chosen ship:" would stand on this page.
        if (m_officeChosen)
            DrawTextIn(target, 1, cx, m_position.y + m_selectorY, "Office", kAlignCentre, kBlack);
        else
            DrawShipRow(target, false, false);
        // The last heading names the place whose stock the last column shows, and changes with the
        // office selection.
        const char* heads[5] = {"Type of weapon", "Trader", "Buy", "Sell",
                                m_officeChosen ? "Office" : "Ship"};
        const char* weapons[4] = {"sword", "bow", "crossbow", "carbine"};
        const int32_t rowStep = m_chart.GetRowHeight() + m_chart.GetRowSpacing();
        // Row 0 holds the headings and rows 1 to 4 the weapons, so the arrays are read with row -
        // 1. With a row step of 30 and buttons 24 high, row 2 stands at 350 + 60 + (24 - 16) / 2 =
        // 414 below the window's top.
        for (int row = 0; row < 5; ++row) {
            // Each text sits on its row's button line, vertically centred on the button.
            const int32_t ry =
                m_position.y + 350 + row * rowStep + (row > 0 ? (m_buy[0].GetHeight() - 16) / 2 : 0);
            for (int column = 0; column < 5; ++column) {
                // A column the chart does not know is skipped, and the others are still drawn.
                Point3 at{};
                if (!m_chart.GetColumnPos(column, &at))
                    continue;
                const int32_t cw = m_chart.GetColumnWidth(column);
                std::string text;
                // Columns 2 and 3 get text only in the heading row. Below it they belong to the
                // buy and sell buttons, so those cells are passed over.
                if (row == 0)
                    text = heads[column];
                else if (column == 0)
                    text = weapons[row - 1];
                else if (column == 1)
                    text = Format("%i", m_dealerStock[row - 1]);
                else if (column == 4)
                    text = Format("%i", m_holdings[row - 1]);
                else
                    continue;
                // Weapon names end at the right edge of their column, next to the figures;
                // everything else is centred in its column.
                if (column == 0)
                    DrawTextIn(target, 1, at.x + cw, ry, text.c_str(), kAlignRight, kBlack);
                else
                    DrawTextIn(target, 1, at.x + cw / 2, ry, text.c_str(), kAlignCentre, kBlack);
            }
        }
        break;
    }
    case PAGE_BURGLAR: {
        // The text block returns the height below the wrapped text, and the next paragraph starts
        // there.
        int32_t ty = m_text.Draw(("\\f1_" + lines[0]).c_str(), x, top, kBurglarTextWidth, kBlack);
        if (m_rivals.empty()) {
            m_text.Draw(("\\f1_" + lines[1]).c_str(), x, ty, kBurglarTextWidth, kBlack);
            break;
        }
        m_text.Draw(kBurglarQuestion, x, ty, kBurglarTextWidth, kBlack);
        const int32_t rowH = FontOrFirst(1).GetHeight();
        const int32_t listTop = GetListTop();
        const auto first = static_cast<size_t>(GetFirstRivalRow());
        // r counts in the whole list, so that it can be compared with the selected and hovered
        // rows, while the height on the screen uses r - first. With the list scrolled to row 3,
        // row 5 is drawn two rows below the top.
        for (size_t r = first; r < m_rivals.size() && r < first + kVisibleRivals; ++r) {
            const CTrader& rival = *g_World.GetTrader(m_rivals[r]);
            // The title shown is the rival's rank in his own home town, which may be another one
            // than the window's town.
            const uint8_t home = rival.m_homeTown < kTownCount ? rival.m_homeTown : 0;
            const char* title =
                CTrader::GetSocialRankTitle(rival.m_socialRank[home], (rival.m_male & 1) != 0);
            const char* level = CTrader::GetRankLevelText(rival.GetRankLevel());
            const std::string row = Format("%s %s %s %s %s from %s.", "The", level ? level : "",
                                           title ? title : "", rival.m_firstName ? rival.m_firstName : "",
                                           rival.m_familyName ? rival.m_familyName : "", GetTownName(home));
            // The selected colour is tested first, so a selected row keeps it while the pointer is
            // over it.
            const uint32_t colour = static_cast<int32_t>(r) == m_selectedRow ? 0xFF003C8Cu
                                    : static_cast<int32_t>(r) == m_hoverRow  ? 0xFF0020CCu
                                                                             : kBlack;
            DrawTextIn(target, 1, m_position.x + m_listLeft, listTop + static_cast<int32_t>(r - first) * rowH,
                       row.c_str(), kAlignLeft, colour);
        }
        // The price stands 5 pixels below the last visible row and moves up when the list is
        // short: one rival at a row height of 16 puts it 21 pixels below the list's top. Beyond
        // kVisibleRivals it stays put, as the list scrolls.
        if (m_selectedRow >= 0 && m_selectedRow < static_cast<int32_t>(m_rivalPrices.size()))
            m_text.Draw(
                Format("\\f1_This burglary will cost you %i\\C.", m_rivalPrices[size_t(m_selectedRow)])
                    .c_str(),
                x,
                listTop + std::min<int32_t>(static_cast<int32_t>(m_rivals.size()), kVisibleRivals) * rowH + 5,
                textWidth, kBlack);
        break;
    }
    case PAGE_BURGLAR_ANSWER:
        m_text.Draw(("\\f1_" + lines[0]).c_str(), x, mid, m_done ? 285 : textWidth, kBlack);
        break;
    case PAGE_SURPLUS: {
        // The offer starts where the wrapped greeting ended, so a greeting with more lines pushes
        // it down.
        int32_t ty = m_text.Draw(GreetingText(m_greeting).c_str(), x, top, textWidth, kBlack);
        if (!lines.empty())
            ty = m_text.Draw(("\\f1_" + lines[0]).c_str(), x, ty, textWidth, kBlack);
        // The destination row appears once the offer is accepted. It is placed from the selector's
        // height and not from the end of the text.
        if (m_accepted) {
            DrawTextIn(target, 1, x, m_position.y + m_selectorY - 40, "Where should the goods be delivered?",
                       kAlignLeft, kBlack);
            if (m_officeChosen)
                DrawTextIn(target, 1, cx, m_position.y + m_selectorY, "Office", kAlignCentre, kBlack);
            else
                DrawShipRow(target, false, false);
        }
        static_cast<void>(ty);
        break;
    }
    case PAGE_SURPLUS_ANSWER:
        // m_done is tested as well because PageLines puts the lack of money first: with both set
        // against the trader the first line is the short refusal, which is centred.
        if (m_done && m_noCapacity)
            m_text.Draw(("\\f1_" + lines[0]).c_str(), x, mid, textWidth, kBlack);
        else
            DrawTextIn(target, 1, cx, mid, lines[0].c_str(), kAlignCentre, kBlack);
        break;
    case PAGE_SUPPLY: {
        std::string title, first, family;
        PlayerNames(title, first, family);
        // The delivery with a premium has a fixed welcome, the other one the greeting drawn for
        // this visit. Both return the height at which the page's lines go on.
        const int32_t ty = m_supply[15] == 1
                               ? m_text.Draw(Format("\\f1_\"Welcome, %s %s %s,", title.c_str(), first.c_str(),
                                                    family.c_str())
                                                 .c_str(),
                                             x, top, textWidth, kBlack)
                               : m_text.Draw(GreetingText(m_greeting).c_str(), x, top, textWidth, kBlack);
        DrawLines(target, lines, x, ty, false);
        // The headings, the good's sign and its name are all lined up with the amount box, so they
        // follow it when the controls are placed anew.
        const int32_t by = m_amountBox.GetY();
        DrawTextIn(target, 1, x, by - 20, "Good", kAlignLeft, kBlack);
        DrawTextIn(target, 1, m_remainderBox.GetX() + m_remainderBox.GetWidth() / 2, by - 20, "Warehouse",
                   kAlignCentre, kBlack);
        DrawTextIn(target, 1, m_amountBox.GetX() + m_amountBox.GetWidth() / 2, by - 20, "Trader",
                   kAlignCentre, kBlack);
        const uint8_t good = m_supply[1] < kTradeGoodsCount ? m_supply[1] : 0;
        // The sign shows the unit in which the good is counted, barrel or load, and its width
        // decides where the name begins.
        const CPackedTexture* sign = g_GoodIsBarrel[good] ? g_BarrelSignTexture : g_LoadSignTexture;
        infopage::DrawPicture(target, sign, x, by);
        DrawTextIn(target, 1, x + TexWidth(sign) + 2, by, g_GoodNames[good], kAlignLeft, kBlack);
        break;
    }
    case PAGE_SUPPLY_ANSWER: DrawLines(target, lines, x, top, false); break;
    default: break;
    }
    // The state saved at the start is put back in reverse order, so the next window draws with
    // what it had set.
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
