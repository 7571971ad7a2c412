/*
 * Turns an announcement kind and its two ids into a ticker line, a heading and a body.
 * ComposeAnnouncement picks the wording, and the helpers above it supply names, ranks and the
 * objective from the world and the game settings. What the ids mean depends on the kind: a trader,
 * a town, a name index or two packed name indices. No result is stored, so the parchment asks
 * again at each draw and gets names and ranks as they are at that moment.
 */
#include "gamescreen/VideoParchmentTexts.h"

#include "common/GameSettings.h"
#include "shell/NewGameTables.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Text beyond 1023 characters is cut off, still with its end mark. The arguments must match the
// pattern's %s marks, and none may be null.
std::string Format(const char* pattern, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The range is tested on the full 32-bit index, before it is narrowed to 16 bits.
const CTrader* TraderAt(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}
// No trader counts as not male, so an unknown id gets the feminine wording.
bool IsMale(const CTrader* trader) { return trader && trader->m_male != 0; }
const char* Town(uint32_t town) { return GetTownName(static_cast<int>(town)); }
const char* First(uint32_t index) {
    // Tested before the cast, as 256 would otherwise wrap to 0 and give the name of entry 0.
    // Family does the same.
    return index <= 0xFF ? OrEmpty(g_NameGenerator.GetFirstName(static_cast<uint8_t>(index))) : "";
}
const char* Family(uint32_t index) {
    return index <= 0xFF ? OrEmpty(g_NameGenerator.GetFamilyName(static_cast<uint8_t>(index))) : "";
}

// "The <reputation> <title in the home town> <first> <family> of <home town>".
std::string TraderWords(uint16_t id) {
    const CTrader* trader = TraderAt(id);
    if (!trader)
        return "";
    const uint8_t home = trader->m_homeTown;
    // The home town indexes the rank table, so it is checked first; a town outside the table
    // passes on 0xFF in place of a rank.
    const uint8_t rank = home < kTownCount ? trader->m_socialRank[home] : 0xFF;
    return Format("The %s %s %s %s of %s", OrEmpty(CTrader::GetRankLevelText(trader->GetRankLevel())),
                  OrEmpty(CTrader::GetSocialRankTitle(rank, IsMale(trader))), First(trader->m_firstNameIndex),
                  Family(trader->m_familyNameIndex), Town(home));
}

std::string Objective() {
    return GetObjectiveText(g_GameSettings.m_objective, g_GameSettings.m_objectiveParam);
}

// Indexed by kind - 10, so the order has to follow kinds 10 to 13: kind 12 gives "Cog finished".
constexpr const char* kShipHeadings[4] = {"Snaikka finished", "Crayer finished", "Cog finished",
                                          "Holk finished"};

}  // namespace

AnnouncementTexts ComposeAnnouncement(int32_t kind, uint16_t id1, uint16_t id2, const char* title,
                                      const char* text) {
    // Fields that a kind does not set stay empty. The four end-of-game kinds have no ticker line,
    // as Announce does not send them to the ticker, and Draw skips an empty body.
    AnnouncementTexts t;
    // Worked out before the kind is looked at, even when id1 is a town or a name index; only kinds
    // 3 to 6 and the wedding use it.
    const bool male = IsMale(TraderAt(id1));
    // Both ids are looked up as towns whatever the kind, so GetTownName has to cope with any
    // 16-bit number. Kinds 3, 4 and 5 take their town from id2, the other town events from id1.
    const char* townOfId2 = Town(id2);
    const char* townOfId1 = Town(id1);
    switch (kind) {
    case 0:
        t.ticker = "You are Trader";
        t.heading = "\\c\\f4_Trader";
        t.body = "\\c\\f1_You are now a recognized trader in your hometown.";
        break;
    case 1:
        t.ticker = "You are Merchant";
        t.heading = "\\c\\f4_Merchant";
        t.body = "\\c\\f1_You have reached the level of a merchant.";
        break;
    case 2:
        t.ticker = "You are Travelling Merchant";
        t.heading = "\\c\\f4_Travelling Merchant";
        t.body = "\\c\\f1_You have attained the status of a traveling merchant.";
        break;
    case 3:
        t.ticker = male ? "You are a Councillor" : "You are councillor";
        t.heading = "\\c\\f4_Appointed councillor";
        t.body = Format("\\c\\f1_You are now a member of the council in the town of %s.", townOfId2);
        break;
    case 4:
        t.ticker = male ? "You are a Korvalen" : "You are Korvalen";
        t.heading = "\\c\\f4_Rank of Korvalen";
        t.body = Format("\\c\\f1_You now belong to the most respected citizens of %s.", townOfId2);
        break;
    case 5:
        t.ticker = male ? "You are Lord Mayor" : "You are Lord Mayoress";
        t.heading = male ? "\\c\\f4_You are a Lord Mayor" : "\\c\\f4_You are Lord Mayoress";
        t.body = Format("\\c\\f1_The citizens of %s have elected you their new %s.", townOfId2,
                        male ? "Lord Mayor" : "Lord Mayoress");
        break;
    case 6:
        t.ticker = male ? "You are Fleet Master" : "You are Fleet Mistress";
        t.heading = male ? "\\c\\f4_You are Fleet Master" : "\\c\\f4_You are Fleet Mistress";
        t.body = Format("\\c\\f1_You have been elected the new %s of the league.",
                        male ? "chairman" : "chairwoman");
        break;
    case 7:
        t.ticker = "Discovery of America";
        t.heading = "\\c\\f4_Discovery of America";
        t.body = "\\c\\f1_" + TraderWords(id1) + " has discovered the new world.";
        break;
    case 8:
        t.ticker = "Discovery of new transhipment location";
        t.heading = "\\c\\f4_New transhipment area";
        t.body =
            "\\c\\f1_" + TraderWords(id1) + " has found new trading possibilities in the Mediterranean area.";
        break;
    case 9:
        t.ticker = Format("Great celebration in %s", townOfId1);
        t.heading = Format("\\c\\f4_Large celebration in %s", townOfId1);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
        t.ticker = kShipHeadings[kind - 10];
        t.heading = std::string("\\c\\f4_") + kShipHeadings[kind - 10];
        t.body = Format("\\c\\f1_Your new ship at the shipyard of %s is finished.", townOfId1);
        break;
    case 14: {
        // id2 carries both names: 0x0305 gives first name 3 and family name 5.
        const char* first = First(id2 >> 8);
        const char* family = Family(id2 & 0xFF);
        t.ticker = Format("Wedding with %s %s", first, family);
        t.heading = "\\c\\f4_Wedding";
        // Both patterns must take the same two names in the same order.
        t.body = Format(male ? "\\c\\f1_You have wed the lovely %s %s."
                             : "\\c\\f1_You have wed the full-figured %s %s.",
                        first, family);
        break;
    }
    case 15: t.heading = "\\c\\f4_You have achieved the game's objective"; break;
    case 16:
        // The same test as in SetEndParameters: an id at or past the trader count means that no
        // trader has won.
        if (id1 < g_World.GetTraderCount()) {
            t.heading = "\\c\\f4_Competitor has achieved the game's objective";
            t.body = "\\c\\f1_" + TraderWords(id1) + " has won the game.\n(" + Objective() + ")";
        } else {
            t.heading = "\\c\\f4_Game's objective not achieved";
            t.body = "\\c\\f1_You have failed.\n" + Objective();
        }
        break;
    case 17:
        t.ticker = Format("Famine in %s", townOfId1);
        t.heading = Format("\\c\\f4_Famine in %s", townOfId1);
        break;
    case 18:
        t.ticker = Format("Outbreak of the plague in %s", townOfId1);
        t.heading = Format("\\c\\f4_Outbreak of plague in %s", townOfId1);
        break;
    case 19:
        t.ticker = Format("Fire in %s", townOfId1);
        t.heading = Format("\\c\\f4_Fire in %s", townOfId1);
        break;
    case 20:
        // id1 is a family name index here; above 255 the name comes out empty.
        t.ticker = Format("%s has hit back", Family(id1));
        t.heading = Format("\\c\\f4_%s has hit back", Family(id1));
        t.body = Format("\\c\\f1_The feared pirate %s has attacked a trader again.", Family(id1));
        break;
    case 21:
        t.ticker = Format("Siege in %s", townOfId1);
        t.heading = Format("\\c\\f4_Siege in %s", townOfId1);
        t.body = "\\c\\f1_The landlord's army stands before the town gates.";
        break;
    case 22:
        // The wording comes from the caller: the title goes to the ticker unchanged and into the
        // heading after the leading code, and null counts as empty.
        t.ticker = OrEmpty(title);
        t.heading = std::string("\\c") + OrEmpty(title);
        t.body = std::string("\\c\\f1_") + OrEmpty(text);
        break;
    case 23:
        t.ticker = Format("Blockade in %s", townOfId1);
        t.heading = "\\c\\f4_Blockade";
        t.body = Format("\\c\\f1_Ships of the league are blockading the harbour of %s.", townOfId1);
        break;
    case 24:
        t.ticker = "New Indian village discovered";
        t.heading = "\\c\\f4_New Indian village";
        t.body = "\\c\\f1_" + TraderWords(id1) + " has found new trading possibilities in the new world.";
        break;
    case 25:
        t.heading = "\\c\\f4_Mission won";
        t.body = "\\c\\f1_You have won this mission.";
        break;
    case 26:
        t.heading = "\\c\\f4_Mission lost";
        t.body = "\\c\\f1_You have lost this mission.";
        break;
    // Other numbers give three empty strings; Announce has already dropped kinds outside 0 to 26.
    default: break;
    }
    return t;
}
