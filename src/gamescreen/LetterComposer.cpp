/*
 * Turns message records from the world's lists into display text with embedded layout codes, for
 * single letters and for the chronicle. ComposeLetterText resets the result, builds the body in a
 * switch on the message kind, then puts the place and date line in front and counts the answer
 * buttons. ComposeChronicleText walks the chronicle chain and appends one entry after another
 * under shared date lines. Both read the same small payload, whose meaning changes with the kind,
 * and turn its numbers into words through bounded lookups that give an empty string for an index
 * out of range. The wording comes from the letter text table, so the arguments here must match the
 * placeholders there in number, order and type.
 */
#include "gamescreen/LetterComposer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/Goods.h"
#include "fleet/Fleet.h"
#include "fleet/MissionScript.h"
#include "gamescreen/LetterTextTable.h"
#include "world/BuildingTypes.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PlayerOffer.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

namespace {

// Deadlines are worked out in whole days and multiplied by this before they are compared with the
// context's tick.
constexpr uint32_t kTicksPerDay = 256;
// Bounds both the town names and the tavern names. A town value from here up, such as the 255 used
// for "no town", gives an empty word.
constexpr int kTownCountForText = 20;
constexpr int kAPhraseConvoy = 4;
constexpr int kBuildingTypes = BT_COUNT;
// Goods masks are 16-bit payload fields, so goods numbered 16 or higher cannot appear in one.
constexpr int kLetterGoodsBits = 16;
constexpr float kTallAspect = 0.75f;
constexpr float kRobbedAspect = 0.9f;
constexpr float kExpeditionAspect = 0.85f;
constexpr uint32_t kSuitorPictureBase = 35000;

// printf-style appending; the text grows as needed.
void AppendV(std::string& out, const char* format, va_list args) {
    // The measuring pass uses up its argument list, so it works on a copy and leaves args intact
    // for the writing pass below.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Zero means an empty result and a negative value a formatting error; in both cases the text
    // stays as it was.
    if (length <= 0)
        return;
    const size_t at = out.size();
    // One byte more than the text is needed because vsnprintf also writes a closing zero; the last
    // resize cuts that byte off again, so later appends join directly onto the words.
    out.resize(at + static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(length) + 1, format, args);
    out.resize(at + static_cast<size_t>(length));
}

// For formats written here in the code. Piece does the same with a format from the text table.
void AppendF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
}

// A piece of the text table, filled with its arguments.
void Piece(std::string& out, int piece, ...) {
    // The parameter is a plain int because va_start needs a last named parameter that default
    // promotion does not change. The format is looked up at run time, so the compiler cannot check
    // the arguments against it.
    va_list args;
    va_start(args, piece);
    AppendV(out, LetterText(piece), args);
    va_end(args);
}

// Turns a missing name into an empty string, since a null pointer must not reach a %s placeholder.
const char* OrEmpty(const char* text) { return text ? text : ""; }

// --- the world's words, every index bounded ---

const char* Town(uint32_t town) {
    return town < kTownCountForText ? GetTownName(static_cast<int>(town)) : "";
}
const char* Tavern(uint32_t town) { return town < kTownCountForText ? MissionTavernNames[town] : ""; }
// The range test comes before the cast because narrowing would wrap: index 256 would otherwise
// silently become name 0.
const char* First(uint32_t index) {
    return index <= 0xFF ? OrEmpty(g_NameGenerator.GetFirstName(static_cast<uint8_t>(index))) : "";
}
const char* Family(uint32_t index) {
    return index <= 0xFF ? OrEmpty(g_NameGenerator.GetFamilyName(static_cast<uint8_t>(index))) : "";
}
const char* ShipByName(uint32_t index) {
    return index <= 0xFFFF ? OrEmpty(g_NameGenerator.GetShipName(static_cast<uint16_t>(index))) : "";
}
const char* Good(uint32_t good) { return good < static_cast<uint32_t>(kGoodsCount) ? g_GoodNames[good] : ""; }
const char* Building(uint32_t type) {
    return type < static_cast<uint32_t>(kBuildingTypes) ? g_BuildingTypes[type].name : "";
}
const char* Adjective(uint32_t level) {
    return level <= 0xFF ? OrEmpty(CTrader::GetRankLevelText(static_cast<uint8_t>(level))) : "";
}
// A rank above 255 gives no title. HomeRank relies on this when it returns 0xFFFF for a trader
// without a valid home town.
const char* Title(bool male, uint32_t rank) {
    return rank <= 0xFF ? OrEmpty(CTrader::GetSocialRankTitle(static_cast<uint8_t>(rank), male)) : "";
}
// "a cog", "a convoy"; the class names are the name generator's.
std::string APhrase(uint32_t type) {
    std::string out;
    // Type 4 stands for a convoy and 0 to 3 for ship classes; anything higher leaves the phrase
    // empty. Callers that mask with 3 can therefore never get the convoy wording.
    if (type == kAPhraseConvoy)
        Piece(out, LP_A_CONVOY);
    else if (type < 4)
        Piece(out, LP_A_SHIP, CNameGenerator::GetShipClassName(static_cast<int>(type)));
    return out;
}
std::string TheCapital(uint32_t type) {
    std::string out;
    if (type < 4)
        Piece(out, LP_THE_SHIP_CAPITAL, CNameGenerator::GetShipClassName(static_cast<int>(type)));
    return out;
}
std::string TheLower(uint32_t type) {
    std::string out;
    if (type < 4)
        Piece(out, LP_THE_SHIP, CNameGenerator::GetShipClassName(static_cast<int>(type)));
    return out;
}
// The name stored in fleet ship i; empty for an index outside the fleet.
std::string FleetShipName(uint32_t ship) {
    // The stored name is read with a length limit because it may fill its whole array without a
    // closing zero.
    const CShip* record = ship < g_Fleet.GetShipCapacity() ? &g_Fleet.m_ships[ship] : nullptr;
    return record ? std::string(record->m_name, strnlen(record->m_name, sizeof record->m_name))
                  : std::string();
}
const CTrader* TraderAt(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}
// These three accept a null trader and then give empty names and "not male", so letter bodies can
// use the player without testing first.
const char* TraderFirst(const CTrader* trader) { return trader ? First(trader->m_firstNameIndex) : ""; }
const char* TraderFamily(const CTrader* trader) { return trader ? Family(trader->m_familyNameIndex) : ""; }
bool IsMale(const CTrader* trader) { return trader && (trader->m_male & 1) != 0; }
// Reads the rank the trader holds now, in the home town, not a rank stored with the message.
uint32_t HomeRank(const CTrader& trader) {
    return trader.m_homeTown < kTownCountForText ? trader.m_socialRank[trader.m_homeTown] : 0xFFFFu;
}
const char* Article(bool male) { return LetterText(male ? LP_THE_MAN : LP_THE_WOMAN); }

// Payload fields by their offset in the record (8..15).
struct Payload {
    // The accessors are overlapping views of the same eight bytes: w(12) covers b(12) and b(13),
    // and d(12) covers b(12) to b(15). Each kind decides which view applies, so the same bytes can
    // be a name in one kind and a sum in another. The offset passed must leave room for the width,
    // for example at most 12 for d and u.
    const CMessage& letter;
    uint32_t b(int offset) const { return letter.m_payload[offset - 8]; }
    uint32_t w(int offset) const { return letter.GetPayloadU16(offset - 8); }
    int32_t d(int offset) const { return static_cast<int32_t>(letter.GetPayloadU32(offset - 8)); }
    uint32_t u(int offset) const { return letter.GetPayloadU32(offset - 8); }
};

// Month lengths of a 365-day year, month 1..12.
uint32_t MonthLength(uint32_t month) { return kMonthStart[month] - kMonthStart[month - 1]; }

// The date a number of days after day `dayOfYear` (0-based) of a year.
LetterDate DateFromDayOfYear(uint32_t year, uint32_t dayOfYear) {
    // Whole years are carried first, so an offset past December lands in the following year. With
    // the month starts 0, 31, 59, day 372 of 1300 becomes day 7 of 1301, which is printed as
    // 1-8-1301.
    year += dayOfYear / 365;
    dayOfYear %= 365;
    uint32_t month = 1;
    // Moves on while the day lies at or past the start of the next month. Day 31 is not below the
    // second month's start of 31, so it becomes day 1 of month 2.
    while (month < 12 && dayOfYear >= kMonthStart[month])
        ++month;
    return {month, dayOfYear - kMonthStart[month - 1] + 1, year};
}

// Prints the month first, then the day, as the loan and order letters also pass them.
void AppendDate(std::string& out, const LetterDate& date) {
    AppendF(out, "%u-%u-%u", date.month, date.day, date.year);
}

// Goods of a mask (goods 0..15) as " name," each, the last comma dropped.
void AppendGoodsOfMask(std::string& out, uint32_t mask) {
    // Tells whether a comma was written. An empty mask must not remove the last character of the
    // text that was there before.
    bool any = false;
    for (int good = 0; good < kLetterGoodsBits; ++good) {
        if (mask & (1u << good)) {
            out += " ";
            out += Good(static_cast<uint32_t>(good));
            out += ",";
            any = true;
        }
    }
    if (any)
        out.pop_back();
}

// "%u\B good" or "%u\L good" by the good's unit.
void AppendAmount(std::string& out, uint32_t amount, uint32_t good) {
    // The range test must stand before the table lookup; a good outside the table counts as loads
    // and gets an empty name.
    const bool barrel = good < static_cast<uint32_t>(kGoodsCount) && g_GoodIsBarrel[good];
    Piece(out, barrel ? LP_AMOUNT_BARRELS : LP_AMOUNT_LOADS, amount, Good(good));
}

// A heap text up to its first zero byte.
void AppendHeapText(std::string& out, const CMessage& letter) {
    const uint8_t* text = letter.Text();
    if (!text)
        return;
    // The stored length limits the search, so a text without a zero byte ends at its length.
    const size_t length = strnlen(reinterpret_cast<const char*>(text), letter.TextLength());
    out.append(reinterpret_cast<const char*>(text), length);
}

// Chronicle kind 42 (also letter kind 42).
void AppendPirateAttack(std::string& out, const Payload& p) {
    const bool male = (p.b(8) & 1) != 0;
    const char* article = Article(male);
    const char* adjective = Adjective(p.b(9));
    const char* title = Title(male, p.b(10));
    // The number of ships lost selects the wording: none, exactly one, or several. Only the last
    // wording takes the number as an argument, placed before the second name.
    const uint32_t lost = p.b(15);
    if (lost == 0)
        Piece(out, LP_PIRATE_BEATEN, article, adjective, title, First(p.b(11)), Family(p.b(12)),
              First(p.b(13)), Family(p.b(14)));
    else if (lost == 1)
        Piece(out, LP_PIRATE_ONE_SHIP, article, adjective, title, First(p.b(11)), Family(p.b(12)),
              First(p.b(13)), Family(p.b(14)));
    else
        Piece(out, LP_PIRATE_SHIPS, article, adjective, title, First(p.b(11)), Family(p.b(12)), lost,
              First(p.b(13)), Family(p.b(14)));
}

// What a letter body sets besides its text.
struct BodyState {
    // AppendBody changes this while it writes, and ComposeLetterText reads it afterwards for the
    // header. That is why the header can only be built once the body is finished.
    char fontDigit = '3';
    ComposedLetter* out = nullptr;
    uint8_t town = 255;
    // Uses the town set by the caller as the seal picture. For a place outside the 20 towns it
    // stores 255.
    void Seal() { out->params.sealPicture = town < kTownCountForText ? town : 255; }
    void Aspect(float aspect) { out->params.aspect = aspect; }
    // Captions appear in the order they are added; their number becomes the button count at the
    // end.
    void Button(LetterPiece caption) { out->captions.emplace_back(LetterText(caption)); }
};

// The salutation of the auction letters: "Honourable" or "Honourable Lady" and the name.
void AppendAuctionSalutation(std::string& out, const CTrader* player) {
    // Without a player record this falls to the lady's form followed by empty names.
    Piece(out, IsMale(player) ? LP_AUCTION_SIR : LP_AUCTION_LADY);
    AppendF(out, "%s %s", TraderFirst(player), TraderFamily(player));
}

// Kind 17: this letter, the first wages letter (15) of the chain and the first rents letter
// (16) after it.
void AppendWeeklyBill(std::string& out, const CMessage& letter, const CTrader* player) {
    const CMessage* wages = nullptr;
    const CMessage* rents = nullptr;
    if (player) {
        // Rents are accepted only once a wages letter has been found. In a chain of kinds 16, 15,
        // 16 the first rents letter is passed over and the second one is used.
        for (uint16_t index : g_Letters.Chain(player->m_firstLetter)) {
            const CMessage& each = g_Letters.m_records[index];
            if (!wages) {
                if (each.m_kind == kLetterWages)
                    wages = &each;
            } else if (each.m_kind == kLetterRents) {
                rents = &each;
                break;
            }
        }
    }
    const Payload bill{letter};
    // A letter that was not found counts as zero, and zero amounts get no line in the bill.
    // Without any match the bill still has its head and whatever this letter itself holds.
    const int32_t officeWages = wages ? Payload{*wages}.d(12) : 0;
    const int32_t sailors = wages ? Payload{*wages}.d(8) : 0;
    const int32_t warehouses = rents ? Payload{*rents}.d(12) : 0;
    const int32_t houses = rents ? Payload{*rents}.d(8) : 0;
    Piece(out, LP_BILL_HEAD);
    if (bill.d(8) != 0)
        Piece(out, LP_BILL_TAX, bill.d(8));
    if (officeWages != 0)
        Piece(out, LP_BILL_OFFICE_WAGES, officeWages);
    if (warehouses != 0)
        Piece(out, LP_BILL_WAREHOUSES, warehouses);
    if (sailors != 0)
        Piece(out, LP_BILL_SAILORS, sailors);
    // One line carries two sums, the houses from the rents letter and the second sum of this
    // letter, so it appears as soon as either is not zero.
    if (houses != 0 || bill.d(12) != 0)
        Piece(out, LP_BILL_HOUSES, houses, bill.d(12));
}

// Kind 27: a ship of the fleet sank; a ship no longer in the player's fleet is named only as a
// ship.
void AppendSinking(std::string& out, const Payload& p, const LetterContext& context,
                   ComposedLetter& composed) {
    const uint32_t index = p.w(12);
    const CShip* ship = index < g_Fleet.GetShipCapacity() ? &g_Fleet.m_ships[index] : nullptr;
    // The index may by now belong to a ship of another owner. Comparing the owner keeps a
    // stranger's name and captain out of the letter.
    if (!ship || ship->m_owner != context.player) {
        Piece(out, LP_SANK_UNKNOWN);
    } else {
        const std::string name = FleetShipName(index);
        const CCaptain* captain = g_Fleet.GetCaptain(ship->m_captain);
        const std::string type = TheCapital(ship->m_class & 3);
        if (captain)
            Piece(out, LP_SANK_WITH_CAPTAIN, type.c_str(), name.c_str(), static_cast<uint32_t>(ship->m_crew),
                  First(captain->m_firstName), Family(captain->m_familyName));
        else
            Piece(out, LP_SANK, type.c_str(), name.c_str(), static_cast<uint32_t>(ship->m_crew));
    }
    // The y position is read as signed: a stored 0xFFFF becomes -1 and leaves the chart where it
    // is. The x position is taken as unsigned.
    if (static_cast<int16_t>(p.w(10)) > 0) {
        composed.centreChart = true;
        composed.chartX = static_cast<int32_t>(p.w(8));
        composed.chartY = static_cast<int16_t>(p.w(10));
    }
}

// Kinds 30 and 31: an offer between players.
void AppendOffer(std::string& out, const CMessage& letter, ComposedLetter& composed) {
    const Payload p{letter};
    if (const CTrader* buyer = TraderAt(p.w(14))) {
        // The three line breaks are passed as character arguments; further down, the backslash and
        // the r that form the right-alignment code go in the same way.
        Piece(out, IsMale(buyer) ? LP_OFFER_DEAR_MR : LP_OFFER_DEAR_MISS, TraderFirst(buyer),
              TraderFamily(buyer), '\n', '\n', '\n');
        std::string description;
        CPlayerOffer::DescribeForLetter(g_World.m_offers, letter, description);
        out += description;
    }
    if (const CTrader* seller = TraderAt(p.w(12))) {
        Piece(out, LP_CENTRED_BREAK);
        Piece(out, LP_OFFER_SIGNED, '\n', '\\', 'r', TraderFirst(seller), TraderFamily(seller));
        // Set only when the seller exists, in step with the signature. Otherwise the value from
        // the reset result remains.
        composed.params.trader = static_cast<uint8_t>(p.b(12));
    }
    // The seller's own copy can only be taken back, while the other kind is answered with accept
    // or reject, in that order.
    if (letter.m_kind == kLetterSellerMemo) {
        composed.captions.emplace_back(LetterText(LP_TAKE_BACK));
    } else {
        composed.captions.emplace_back(LetterText(LP_ACCEPT_OFFER));
        composed.captions.emplace_back(LetterText(LP_REJECT_OFFER));
    }
}

// Kinds 61..63: the data block holds the title, the body and the answer captions, each ended by
// a zero byte; the detail block the deadline, the answer count, the seal and the wax letters.
void AppendMissionLetter(std::string& out, const CMessage& letter, const LetterContext& context,
                         ComposedLetter& composed) {
    const char* data = reinterpret_cast<const char*>(letter.Data());
    const size_t length = letter.DataLength();
    const uint8_t* detail = letter.Detail();
    std::vector<std::string> strings;
    for (size_t at = 0; data && at < length;) {
        // The remaining length limits the search. For the bytes "T", "B", "Yes", each with its
        // zero, and then "No" without one, the loop keeps three strings and drops "No".
        const size_t piece = strnlen(data + at, length - at);
        if (at + piece >= length)
            break;  // a string without its zero ends the block
        strings.emplace_back(data + at, piece);
        at += piece + 1;
    }
    // The first string is the title and is not written here; the second is the body.
    if (strings.size() >= 2)
        out += strings[1];
    // The deadline is stored lowest byte first. The top byte is cast before its shift because
    // shifting it as a signed int could reach the sign bit.
    const uint32_t deadline = static_cast<uint32_t>(detail[4] | detail[5] << 8 | detail[6] << 16) |
                              static_cast<uint32_t>(detail[7]) << 24;
    const size_t answers = detail[11];
    // After the deadline the letter stays readable but gets no answers. Before it, the smaller of
    // the stated count and the strings present decides: with a count of 2 and one answer string
    // there is one button.
    if (context.tick < deadline)
        for (size_t i = 0; i < answers && 2 + i < strings.size(); ++i)
            composed.captions.push_back(strings[2 + i]);
    composed.params.sealPicture = detail[12];
    composed.params.sealLetter1 = static_cast<char>(detail[14]);
    composed.params.sealLetter2 = static_cast<char>(detail[15]);
}

// Kinds 74 and 75: the opening of a charge 0..7.
constexpr LetterPiece kAcquittalOpenings[8] = {LP_ACQUIT_TAVERN,  LP_ACQUIT_BOYCOTT,    LP_ACQUIT_PIRATE_FLAG,
                                               LP_ACQUIT_BURGLAR, LP_ACQUIT_PIRATE,     LP_ACQUIT_INDECENT,
                                               LP_ACQUIT_HERESY,  LP_ACQUIT_ROUND_WORLD};
// Both tables are indexed by the charge number, so their order is part of the message format and
// must stay the same in both.
constexpr LetterPiece kConvictionOpenings[8] = {
    LP_CONVICT_TAVERN, LP_CONVICT_BOYCOTT,  LP_CONVICT_PIRATE_FLAG, LP_CONVICT_BURGLAR,
    LP_CONVICT_PIRATE, LP_CONVICT_INDECENT, LP_CONVICT_HERESY,      LP_CONVICT_ROUND_WORLD};

// Charge, town and names sit at other payload offsets here than in AppendConviction, so the two
// cannot share one reading of the record.
void AppendAcquittal(std::string& out, const Payload& p) {
    Piece(out, LP_HONOURED);
    AppendF(out, "%s %s", First(p.b(9)), Family(p.b(8)));
    // A charge of 8 or more has no opening sentence but still gets the closing one. Charges 5 to 7
    // close with the restored wording, all others with the dropped wording.
    const uint32_t charge = p.w(14);
    if (charge < 8)
        Piece(out, kAcquittalOpenings[charge]);
    if (charge == 0)
        Piece(out, LP_ACQUIT_TAVERN_TOWN, Tavern(p.w(12)), Town(p.w(12)));
    else if (charge == 1)
        Piece(out, LP_ACQUIT_NOT_PROVED, Town(p.w(12)));
    else if (charge == 3) {
        AppendF(out, "%s %s", First(p.b(11)), Family(p.b(10)));
        Piece(out, LP_ACQUIT_NO_EVIDENCE);
    }
    Piece(out, charge >= 5 && charge < 8 ? LP_ACQUIT_RESTORED : LP_ACQUIT_DROPPED);
}

void AppendConviction(std::string& out, const Payload& p) {
    AppendF(out, "%s %s", First(p.b(13)), Family(p.b(14)));
    // Byte 15 depends on this charge: it is a town for charges 0 and 1 and a family name for
    // charge 3.
    const uint32_t charge = p.b(12);
    if (charge < 8)
        Piece(out, kConvictionOpenings[charge]);
    if (charge == 0) {
        Piece(out, LP_TAVERN_IN_TOWN, Tavern(p.b(15)), Town(p.b(15)));
        Piece(out, LP_CONVICT_CONTACT);
    } else if (charge == 1) {
        Piece(out, LP_TOWN_STOP, Town(p.b(15)));
    } else if (charge == 3) {
        // The remainder below 500 of the first payload number serves as a first-name index and its
        // multiple of 500 as the fine. With 12037 the name index is 37 and the fine printed below
        // is 12000. A remainder above 255 gives an empty name.
        Piece(out, LP_HAVE_INCITED, First(p.u(8) % 500), Family(p.b(15)));
    } else if (charge > 4) {
        Piece(out, LP_CONVICT_PROVEN);
    }
    Piece(out, LP_CONVICT_SENTENCE);
    Piece(out, LP_CONVICT_FINE, p.u(8) / 500 * 500);
}

// The body of a letter kind; false for a kind without one.
bool AppendBody(std::string& out, const CMessage& letter, const LetterContext& context, BodyState& state) {
    const Payload p{letter};
    ComposedLetter& composed = *state.out;
    // The sub-kind is the town in which the letter was written for most kinds, but the company for
    // kind 39.
    const uint32_t town = letter.m_subKind;
    const char* here = Town(town);
    const CTrader* player = TraderAt(context.player);
    const uint32_t year = letter.m_year;
    // The stored month counts from 0, so it can index kMonthStart directly to get the days before
    // that month.
    const uint32_t month = letter.m_month & kLetterMonthMask;
    switch (letter.m_kind) {
    case 0: Piece(out, LP_LAUNCHED, here, APhrase(p.w(10)).c_str()); break;
    // The percent sign is passed as an argument. The temporary string behind c_str() lives until
    // the call is over, so it must not be kept any longer.
    case 1: Piece(out, LP_REPAIRING, here, APhrase(p.w(8)).c_str(), p.w(10), '%', p.d(12)); break;
    case 2: {
        const std::string name = FleetShipName(p.w(8));
        // A sum above zero selects the text about missing money and is printed in it. Zero or less
        // selects the text about damage, which takes no sum.
        if (p.d(12) > 0)
            Piece(out, LP_NO_REPAIR_MONEY, TheCapital(p.w(10)).c_str(), name.c_str(), here, p.d(12));
        else
            Piece(out, LP_NO_REPAIR_DAMAGE, TheCapital(p.w(10)).c_str(), name.c_str(), here);
        break;
    }
    case 3:
        state.fontDigit = '1';
        state.Aspect(kTallAspect);
        Piece(out, LP_BUILT_ON, here, context.rowDate.c_str());
        // One table text is passed as an argument to another here.
        Piece(out, LP_BUILT_NEW, LetterText(LP_BUILT_A_NEW), Building(p.w(8)));
        break;
    case 4:
    case 5: {
        // The two kinds share their arguments, but only kind 4 switches to font digit 1 and the
        // tall format.
        if (letter.m_kind == 4) {
            state.fontDigit = '1';
            state.Aspect(kTallAspect);
        }
        const CCaptain* captain = g_Fleet.GetCaptain(p.w(8));
        const std::string ship = FleetShipName(p.w(10));
        Piece(out, letter.m_kind == 4 ? LP_CAPTAIN_ON_DUTY : LP_CAPTAIN_RETIRES,
              captain ? First(captain->m_firstName) : "", captain ? Family(captain->m_familyName) : "", here,
              ship.c_str());
        break;
    }
    case 7:
        // The top bit marks a convoy and the other 15 bits are the name index: 0x8005 is the
        // convoy named with ship name 5.
        if (p.w(8) < 0x8000)
            Piece(out, LP_SHIP_ANCHORED, ShipByName(p.w(8)), here);
        else
            Piece(out, LP_CONVOY_ANCHORED, ShipByName(p.w(8) & 0x7FFF), here);
        if (p.d(12) > 0)
            Piece(out, LP_VOYAGE_PROFIT, p.d(12));
        else if (p.d(12) < 0)
            Piece(out, LP_VOYAGE_LOSS, static_cast<int32_t>(-static_cast<int64_t>(p.d(12))));
        else
            Piece(out, LP_VOYAGE_EVEN);
        Piece(out, LP_SIGNED_BELOW, First(p.b(11)), Family(p.b(10)));
        break;
    case 10: {
        AppendF(out, "%s %s", First(p.w(8)), Family(p.w(10)));
        Piece(out, LP_CHARGED);
        const uint32_t reason = p.w(12);
        // The reason is added to the first of three pieces, so those must stay consecutive in the
        // text table's enumeration: reason 6 takes the second one. Other reasons add no sentence.
        if (reason >= 5 && reason <= 7)
            Piece(out, static_cast<LetterPiece>(LP_REASON_INDECENT + (reason - 5)));
        Piece(out, LP_CHARGE_EXAMINED);
        state.Seal();
        break;
    }
    case 11: {
        state.fontDigit = '3';
        // Two bits allow four values but only three texts exist; value 3 leaves the word empty.
        const uint32_t misdeed = p.b(10) & 3;
        const char* deed = misdeed < 3 ? LetterText(LP_MISDEED_EXPORT_TAX + static_cast<int>(misdeed)) : "";
        Piece(out, LP_DIET, here, Town(p.w(8)), deed, here);
        // The larger figure is printed first in both wordings. With 12 in w(12) and 8 in w(14) the
        // boycott text gets 12 and 8; equal figures count as no boycott.
        if (p.w(14) < p.w(12))
            Piece(out, LP_DIET_BOYCOTT, Town(p.w(8)), p.w(12), p.w(14));
        else
            Piece(out, LP_DIET_NO_BOYCOTT, Town(p.w(8)), p.w(14), p.w(12));
        break;
    }
    case 17:
        state.fontDigit = '1';
        state.Aspect(kTallAspect);
        AppendWeeklyBill(out, letter, player);
        break;
    case 18:
    case 38: {
        // The payload holds the sum and the tick of the loan; its date comes from the world's
        // calendar and is corrected for the text only; the record keeps what it holds.
        uint8_t loanDay = 0, loanMonth = 0;
        uint16_t loanYear = 0;
        // SplitDate fills day, month, year, while FixLetterDate expects month, day, year. The
        // types would not reveal a mix-up.
        SplitDate(p.u(12), loanDay, loanMonth, loanYear);
        const LetterDate date = FixLetterDate(loanMonth, loanDay, loanYear);
        Piece(out, letter.m_kind == 18 ? LP_LOAN_DUE : LP_LOAN_REPAID, p.u(8), date.month, date.day,
              date.year, here);
        if (letter.m_kind == 18)
            Piece(out, LP_LOAN_DUE_WARNING);
        break;
    }
    case 19:
        // Byte 10 says what was seized, and another value than 0 to 2 writes no sentence for it.
        // Byte 11 independently decides on the closing sentence, which appears when it is zero.
        if (p.b(10) == 0)
            Piece(out, LP_SEIZE_WEALTH, p.d(12), here);
        else if (p.b(10) == 1)
            Piece(out, LP_SEIZE_GOODS, here, p.d(12));
        else if (p.b(10) == 2)
            Piece(out, LP_SEIZED_SHIP_GOODS, ShipByName(p.w(8)), here, p.d(12));
        if (p.b(11) == 0)
            Piece(out, LP_DEBT_OPEN);
        break;
    case 20: {
        // The order date is packed: w(14) counts months since year 0, and b(13) holds the day
        // times four plus the ship class. So 15603 is month 4 of 1300, and 62 is day 15 with class
        // 2.
        const uint32_t orderMonth = p.w(14) % 12 + 1;
        const uint32_t orderDay = p.b(13) / 4;
        const uint32_t orderYear = p.w(14) / 12;
        const std::string type = APhrase(p.b(13) & 3);
        // A negative sum marks an order that is kept; a sum of zero or more means cancelled and is
        // printed.
        if (p.d(8) < 0)
            Piece(out, LP_ORDER_KEPT, orderMonth, orderDay, orderYear, type.c_str(), here);
        else
            Piece(out, LP_ORDER_CANCELLED, orderMonth, orderDay, orderYear, type.c_str(), here, p.d(8));
        break;
    }
    case 21:
        // Goods are mentioned only if both the mask and the amount are set. If either is zero the
        // letter falls back to the gold alone, or to the text about nothing.
        if (p.w(10) != 0 && p.w(12) != 0) {
            if (p.w(14) != 0)
                Piece(out, LP_BURGLARY_RICH, First(p.b(9)), Family(p.b(8)), p.w(14), p.w(12));
            else
                Piece(out, LP_BURGLARY_NO_GOLD, First(p.b(9)), Family(p.b(8)), p.w(12));
            AppendGoodsOfMask(out, p.w(10));
        } else if (p.w(14) != 0) {
            Piece(out, LP_BURGLARY_SHARE, First(p.b(9)), Family(p.b(8)), p.w(14));
        } else {
            Piece(out, LP_BURGLARY_NOTHING, First(p.b(9)), Family(p.b(8)));
        }
        break;
    case 22: Piece(out, LP_BURGLARY_FAILED, First(p.w(8)), Family(p.w(10))); break;
    case 23: {
        // A ship index outside the fleet takes ship 0's name; with no ship at all, none.
        const std::string ship = FleetShipName(p.w(14) < g_Fleet.GetShipCapacity() ? p.w(14) : 0);
        // The date is packed as 32 times the first number plus the second, so 133 is printed as 4
        // and 5.
        Piece(out, LP_TRAVELLER_ASKS, here, ship.c_str(), p.w(10) / 32, p.w(10) % 32, Town(p.w(8)), p.w(12));
        break;
    }
    case 24: {
        const uint32_t outcome = p.b(8) & 3;
        // Value 3 has no text and leaves the body empty, yet the letter still counts as composed.
        // The three thanks pieces must stay consecutive.
        if (outcome < 3)
            Piece(out, static_cast<LetterPiece>(LP_TRAVELLER_THANKS + outcome), Town(p.w(12)), p.w(10));
        break;
    }
    case 25: {
        AppendF(out, "%s %s", First(p.b(8)), Family(p.b(9)));
        // Charges above 4 are treated as 4. The bytes at 12 and 13 are a ship name for charge 2
        // but first and family name for charge 3.
        const uint32_t charge = p.b(10) > 4 ? 4 : p.b(10);
        if (charge == 0)
            Piece(out, LP_INDICT_TAVERN, Tavern(p.b(11)), Town(p.b(11)));
        else if (charge == 1)
            Piece(out, LP_INDICT_BOYCOTT, Town(p.b(11)));
        else if (charge == 2)
            Piece(out, LP_INDICT_PIRATE_FLAG, ShipByName(p.w(12)));
        else if (charge == 3)
            Piece(out, LP_INDICT_BURGLAR, Town(p.b(11)), First(p.b(12)), Family(p.b(13)));
        else
            Piece(out, LP_INDICT_PIRATE);
        Piece(out, LP_INDICT_INVESTIGATED);
        state.Seal();
        break;
    }
    case 26: {
        // The remainder keeps the good inside both the unit table and the name table.
        const uint32_t good = p.w(10) % kGoodsCount;
        const bool barrel = g_GoodIsBarrel[good] != 0;
        // The date packs the day below 32 and the month count above it; 384 is twelve months of
        // 32. A month count of 13 with letter year 1300 therefore becomes month 2 of 1301.
        Piece(out, barrel ? LP_DELIVERY_BARRELS : LP_DELIVERY_LOADS, (p.w(14) / 32) % 12 + 1, p.b(14) % 32,
              year + p.w(14) / 384, First(p.b(9)), Family(p.b(8)), Tavern(town), here, p.w(12), Good(good));
        break;
    }
    case 27: AppendSinking(out, p, context, composed); break;
    case 29:
        state.fontDigit = '1';
        Piece(out, LP_XXX);
        break;
    case 30:
    case 31: AppendOffer(out, letter, composed); break;
    case 32:
        state.fontDigit = '1';
        state.Aspect(kRobbedAspect);
        Piece(out, LP_OFFICE_ROBBED, here);
        if (p.w(14) != 0)
            Piece(out, LP_ROBBED_MONEY, p.w(14));
        // A robbery of goods needs both a mask and an amount. The names follow with a space before
        // each and no commas, unlike in AppendGoodsOfMask.
        if (p.w(10) != 0 && p.w(12) != 0) {
            Piece(out, LP_ROBBED_GOODS, p.w(12));
            for (int good = 0; good < kLetterGoodsBits; ++good)
                if (p.w(10) & (1u << good))
                    AppendF(out, " %s", Good(static_cast<uint32_t>(good)));
        }
        break;
    case 33: {
        if (IsMale(player))
            Piece(out, LP_BROKER_MAN, TraderFamily(player), p.w(12));
        else
            Piece(out, LP_BROKER_WOMAN, TraderFirst(player), TraderFamily(player), p.w(12));
        Piece(out, LP_BROKER_ANSWER, First(p.w(8)), Family(p.w(10)));
        // w(14) is a day number counted from the start of the letter's year. Day 40 of 1300 gives
        // (40 + 474500) * 256 = 121482240 ticks.
        const uint32_t deadline = (p.w(14) + year * 365) * kTicksPerDay;
        // The button and recomposeTick go together: once the deadline has passed, neither is set.
        // The recompose tick lies one day after the deadline.
        if (context.tick < deadline) {
            state.Button(LP_ACCEPT_OFFER);
            composed.recomposeTick = deadline + kTicksPerDay;
        }
        break;
    }
    case 34: {
        const uint32_t picture = kSuitorPictureBase + p.b(14);
        // The upper five bits hold the town and the remainder keeps it among the 20 names: 171 / 8
        // is 21, which becomes town 1.
        const char* from = Town(p.b(11) / 8 % 20);
        // The two wordings take different arguments; the gentleman's text also addresses the
        // player by name, so it gets two names more.
        if (IsMale(player))
            Piece(out, LP_SUITOR_LADY, First(p.b(12)), Family(p.b(13)), from, picture);
        else
            Piece(out, LP_SUITOR_GENTLEMAN, TraderFirst(player), TraderFamily(player), First(p.b(12)),
                  Family(p.b(13)), from, picture);
        // A day number counted from 0, with a stored day of 0 treated like day 1. For 25 December
        // it is 334 + 24 = 358; the 14 days added below give 372, which is printed as 8 January of
        // the next year.
        const uint32_t dayOfYear =
            (month < 12 ? kMonthStart[month] : 0) + (letter.m_day ? letter.m_day - 1 : 0);
        AppendDate(out, DateFromDayOfYear(year, dayOfYear + 14));
        Piece(out, LP_SUITOR_THINK, First(p.b(8)), Family(p.b(9)));
        // The time limit uses the days in the upper part of w(14), not the fixed 14 days of the
        // printed date. Changing one does not move the other.
        const uint32_t deadline =
            (letter.m_day + (month < 12 ? kMonthStart[month] : 0) + year * 365 + p.w(14) / 256) *
            kTicksPerDay;
        if (context.tick < deadline) {
            state.Button(LP_ACCEPT_OFFER);
            composed.recomposeTick = deadline;
        }
        break;
    }
    // The two low bits select one of four texts, which must be consecutive from the first feast
    // piece on.
    case 36: Piece(out, static_cast<LetterPiece>(LP_FEAST_PATHETIC + (p.w(12) & 3)), p.w(10), here); break;
    case 37:
        Piece(out, LP_DOWRY, APhrase(p.w(8)).c_str());
        // The cargo is named only for a single ship; type 4, the convoy, gets none even if the
        // amount is set.
        if (p.w(12) != 0 && p.w(8) <= 3)
            Piece(out, LP_DOWRY_LOADED, p.w(12));
        // A value above 3 means there is no second ship. The full stop is added after both parts,
        // so the pieces themselves must not end the sentence.
        if (p.w(10) <= 3) {
            Piece(out, LP_DOWRY_AND, APhrase(p.w(10)).c_str());
            if (p.w(14) != 0)
                Piece(out, LP_DOWRY_LOADED, p.w(14));
        }
        out += ".";
        break;
    case 39: {
        // The company is the letter's sub-kind; the holder's percentage and the growth follow.
        const CTrader* company = TraderAt(letter.m_subKind);
        const uint32_t percent = p.b(8);
        // Held in 64 bits, so that negating a fall and multiplying by the percentage cannot
        // overflow. The dividend is the holder's percentage of a quarter of the growth: 20000 at 5
        // percent gives 20000 * 5 / 400 = 250.
        const int64_t change = p.d(12);
        if (change < 0) {
            Piece(out, LP_COMPANY_FELL, TraderFirst(company), TraderFamily(company),
                  static_cast<int32_t>(-change));
            Piece(out, LP_NO_DIVIDEND, percent);
        } else {
            Piece(out, LP_COMPANY_ROSE, TraderFirst(company), TraderFamily(company),
                  static_cast<int32_t>(change));
            Piece(out, LP_DIVIDEND, static_cast<int32_t>(change * percent / 400), percent);
        }
        break;
    }
    case 40: Piece(out, LP_DIVIDEND_UNPAID, p.d(8), p.d(12)); break;
    case 41:
    case 71: AppendHeapText(out, letter); break;
    case 42: AppendPirateAttack(out, p); break;
    case 43: Piece(out, LP_BROKER_LATE, p.w(12), First(p.w(8)), Family(p.w(10))); break;
    case 44:
        Piece(out, LP_AUCTION_HEAD);
        AppendAuctionSalutation(out, player);
        Piece(out, LP_AUCTION_IN);
        out += here;
        Piece(out, LP_AUCTION_SOLD);
        Piece(out, LP_AUCTION_SOLD_FOR, ShipByName(p.w(10)), p.w(12), First(p.b(8)), Family(p.b(9)));
        Piece(out, LP_AUCTION_PAID);
        Piece(out, LP_AUCTION_SERVICES, p.w(14));
        break;
    case 45:
        Piece(out, LP_AUCTION_HEAD);
        AppendAuctionSalutation(out, player);
        Piece(out, LP_AUCTION_OWN);
        out += ShipByName(p.w(10));
        // The printed price is the sum of both fields and the next line names the fee contained in
        // it: 9000 and 1000 print as 10000 and 1000.
        Piece(out, LP_AUCTION_PRICE, static_cast<int32_t>(p.w(12) + p.w(14)));
        Piece(out, LP_AUCTION_FEE, static_cast<int32_t>(p.w(14)));
        Piece(out, LP_CURRENCY_STOP);
        break;
    case 46:
        Piece(out, LP_AUCTION_HEAD);
        AppendAuctionSalutation(out, player);
        Piece(out, LP_AUCTION_UNSOLD);
        out += ShipByName(p.w(12));
        Piece(out, LP_AUCTION_IN_AFTER);
        out += here;
        Piece(out, LP_AUCTION_AT_ANCHOR);
        break;
    case 47:
        Piece(out, LP_WALL_HEAD);
        Piece(out, p.w(8) & 0x8000 ? LP_HONOURABLE_LADY_WIDE : LP_HONOURABLE, First(p.b(9)), Family(p.b(8)));
        Piece(out, LP_WALL_DONE);
        AppendF(out, "%s %s", First(p.b(11)), Family(p.b(10)));
        // The bill is stored in hundreds, so 45 is printed as 4500.
        Piece(out, LP_WALL_BILL, p.w(12) * 100, here);
        state.Seal();
        break;
    case 48:
        Piece(out, LP_HOW_THE_DEVIL);
        Piece(out, LP_PIRATE_GREETING, TraderFirst(player), TraderFamily(player));
        out += APhrase(p.b(14) & 3);
        // The same byte, unmasked, is the first-name index below, so indices from 128 up get the
        // matron's wording.
        Piece(out, p.b(10) & 0x80 ? LP_OF_THE_MATRON : LP_OF_THE_MERCHANT);
        AppendF(out, "%s %s", First(p.b(10)), Family(p.b(11)));
        Piece(out, LP_PIRATE_SHARE);
        // The division drops the two low bits of w(14), which are not part of the ship-name index.
        Piece(out, LP_PIRATE_SIGNED, static_cast<int32_t>(p.w(12)), First(p.b(8)), Family(p.b(9)),
              ShipByName(p.w(14) / 4));
        break;
    case 49:
        Piece(out, LP_ESCORT_CONVOY);
        out += ShipByName(p.w(14));
        Piece(out, LP_ESCORT_ARRIVED);
        out += here;
        Piece(out, LP_ESCORT_SHAPE);
        Piece(out, LP_ESCORT_BONUS, static_cast<int32_t>(p.w(8)));
        break;
    case 50:
        // One field holds two facts: bit 0 is set for a man and bits 8 to 10 are the rank. 0x0301
        // is a man of rank 3.
        Piece(out, LP_CONVOY_OF, Title((p.w(12) & 1) != 0, (p.w(12) >> 8) & 7), First(p.b(15)),
              Family(p.b(14)));
        Piece(out, LP_CONVOY_ANCHORED_AT);
        out += here;
        Piece(out, LP_CONVOY_SUM);
        Piece(out, LP_CONVOY_TRANSFERRED, p.w(8));
        break;
    case 51:
        Piece(out, LP_CONGRATULATIONS);
        Piece(out, LP_WEDDING_DATE, First(p.b(11)), Family(p.b(10)), static_cast<int32_t>(p.b(12) + 1),
              static_cast<int32_t>(p.b(13)), static_cast<int32_t>(p.w(14)));
        Piece(out, LP_WEDDING_GUESTS, Town(p.w(8)));
        break;
    case 52: {
        state.fontDigit = '1';
        uint8_t day = 0;
        uint8_t sunkMonth = 0;
        uint16_t sunkYear = 0;
        SplitDate(p.u(12), day, sunkMonth, sunkYear);
        Piece(out, LP_EXPEDITION_LOST, TheCapital(p.b(10) & 3).c_str(), ShipByName(p.w(8)),
              static_cast<uint32_t>(sunkMonth), static_cast<uint32_t>(day), static_cast<uint32_t>(sunkYear));
        break;
    }
    case 54:
        Piece(out, LP_WALL_EXTENDED_HEAD);
        Piece(out, p.w(8) > 128 ? LP_HONOURABLE_LADY : LP_HONOURABLE, First(p.w(8)), Family(p.w(10)));
        // The sum is split over two fields with the high half first: 1 and 5000 make 70536.
        Piece(out, LP_WALL_COMPENSATION, p.w(12) * 65536u + p.w(14), here);
        state.Seal();
        break;
    case 55:
        state.fontDigit = '3';
        Piece(out, LP_SPECIAL_TAX_HEAD);
        Piece(out, LP_SALUTATION, LetterText(LP_HONOURABLE_SPACE), TraderFirst(player), TraderFamily(player));
        Piece(out, LP_TOWN_PLUNDERED);
        out += here;
        Piece(out, LP_SPECIAL_TAX);
        AppendF(out, "%i", p.d(8));
        Piece(out, LP_SPECIAL_TAX_DUE);
        out += here;
        state.Seal();
        break;
    case 59:
        Piece(out, LP_COWARD_HEAD, First(p.w(10)), Family(p.w(12)));
        Piece(out, LP_COWARD);
        break;
    case 61:
    case 62:
    case 63: AppendMissionLetter(out, letter, context, composed); break;
    case 65:
        Piece(out, LP_HUNT_HEAD, Town(p.w(8)));
        Piece(out, LP_HONOURABLE, First(p.w(12)), Family(p.w(14)));
        Piece(out, LP_HUNT_ATTACK);
        Piece(out, LP_SHIP_NEAR, ShipByName(p.w(10)), Town(p.w(8)));
        Piece(out, LP_HUNT_THREAT);
        out += Town(p.w(8));
        Piece(out, LP_HUNT_LICENCE);
        out += here;
        break;
    case 66:
        // Worded from the town, the hunter's name, the reward and the town of writing.
        Piece(out, LP_HUNT_OVER_HEAD);
        Piece(out, LP_HONOURABLE, First(p.w(12)), Family(p.w(14)));
        Piece(out, LP_HUNT_OVER, Town(p.w(8)), p.w(10), here);
        break;
    case 67:
        Piece(out, LP_PLUNDER_HEAD, Town(p.w(8)));
        Piece(out, LP_OFFICE_PLUNDERED, Town(p.w(8)), Town(p.w(8)));
        break;
    case 70:
        Piece(out, LP_CENTRED_BREAK);
        out += context.picture;
        break;
    case 72: {
        Piece(out, LP_BOYCOTT_HEAD);
        AppendF(out, "%s %s %s", LetterText(LP_HONOURABLE_BARE), First(p.b(9)), Family(p.b(8)));
        Piece(out, LP_BOYCOTT_CONFERENCE);
        out += here;
        Piece(out, LP_BOYCOTT_AGAINST);
        // The town takes the low five bits; values 20 to 31 pass the remainder but still give an
        // empty name.
        out += Town(p.b(10) % 32);
        Piece(out, LP_BOYCOTT_GUARD);
        out += Town(p.b(10) % 32);
        Piece(out, LP_BOYCOTT_SHIPS);
        Piece(out, LP_SHIP_OR_SHIP, ShipByName(p.w(12)), ShipByName(p.w(14)));
        Piece(out, LP_BOYCOTT_READY);
        // The rest of the field is a day of the year counted from 0. With 1923 this is day 60,
        // printed as 3-2 and the letter's year.
        AppendDate(out, DateFromDayOfYear(year, p.w(10) / 32));
        Piece(out, LP_BOYCOTT_BEGINS);
        break;
    }
    case 73:
        Piece(out, LP_GUARDS_HEAD);
        Piece(out, p.w(8) > 127 ? LP_LORD_MAYORESS : LP_LORD_MAYOR);
        AppendF(out, " %s %s", First(p.w(8)), Family(p.w(10)));
        Piece(out, LP_GUARD_SHARE);
        AppendF(out, "%i", p.d(12));
        Piece(out, LP_GUARD_COLLECTED);
        out += here;
        break;
    case 74:
        AppendAcquittal(out, p);
        state.Seal();
        break;
    case 75:
        AppendConviction(out, p);
        state.Seal();
        break;
    case 76:
        Piece(out, LP_BOYCOTT_OF_HEAD, Town(p.w(8)));
        Piece(out, LP_BOYCOTT_ABSENT, Town(p.w(8)), Town(p.w(8)));
        state.Seal();
        break;
    case 77:
        Piece(out, LP_EXPERIENCE_HEAD, First(p.w(8)), Family(p.w(10)), ShipByName(p.w(12)));
        Piece(out, LP_CAPTAIN_WAGE, p.w(14));
        break;
    case 78:
        Piece(out, LP_ABLE_BUSINESS_MAN, First(p.b(15)), Family(p.b(14)));
        Piece(out, LP_CAPTAIN_NOT_INTERESTED);
        Piece(out, LP_CAPTAIN_SIGNED, First(p.w(8)), Family(p.w(10)), ShipByName(p.w(12)));
        break;
    case 79:
        Piece(out, LP_MISER, First(p.w(12)), Family(p.w(14)));
        Piece(out, LP_CAPTAIN_TOO_POOR);
        Piece(out, LP_NAME_PAIR, First(p.w(8)), Family(p.w(10)));
        break;
    case 80:
        AppendF(out, "%s %s", First(p.b(15)), Family(p.b(14)));
        Piece(out, LP_CAPTAIN_LEAVING);
        out += ShipByName(p.w(12));
        Piece(out, LP_CAPTAIN_COMPETITOR);
        Piece(out, LP_NAME_PAIR, First(p.w(8)), Family(p.w(10)));
        break;
    case 81:
        Piece(out, LP_AUSPICIOUS, First(p.w(12)), Family(p.w(14)));
        Piece(out, LP_CAPTAIN_ACCEPTS);
        Piece(out, LP_TAVERN_IN, Tavern(town), here);
        Piece(out, LP_CAPTAIN_REGARDS);
        Piece(out, LP_NAME_PAIR, First(p.w(8)), Family(p.w(10)));
        break;
    case 82:
        // The greeting depends on a bit that also belongs to the signer's name index w(8), so
        // letters with the same index open the same way.
        Piece(out, p.b(8) & 1 ? LP_ALTHOUGH_FAVOURABLY : LP_CHARITABLE);
        AppendF(out, "%s %s", First(p.b(15)), Family(p.b(14)));
        // This bit selects the reason given: tired of the ship, which is then named, or age, where
        // the ship appears only in the signature.
        if (p.b(10) & 1) {
            Piece(out, LP_CAPTAIN_TIRED);
            out += ShipByName(p.w(12));
            Piece(out, LP_CAPTAIN_SIGN_OFF);
        } else {
            Piece(out, LP_CAPTAIN_AGE);
        }
        Piece(out, LP_CAPTAIN_SIGNED, First(p.w(8)), Family(p.w(10)), ShipByName(p.w(12)));
        break;
    case 90:
        Piece(out, p.b(15) & 0x80 ? LP_DEAR_MADAM : LP_DEAR_SIR);
        AppendF(out, "%s %s", First(p.b(15)), Family(p.b(14)));
        Piece(out, LP_SUPPLIES_DELIVERED);
        AppendAmount(out, p.w(12), p.w(10));
        Piece(out, LP_SUPPLIES_THANKS);
        // The bonus is amount times rate and is left out when either is zero; 20 at 15 gives 300.
        // Even two fields of 65535 give a product that fits the unsigned 32-bit number printed
        // below.
        if (static_cast<uint64_t>(p.w(12)) * p.w(8) > 0) {
            Piece(out, LP_SUPPLIES_BONUS);
            AppendF(out, "%u", p.w(12) * p.w(8));
            Piece(out, LP_SUPPLIES_PAID);
        }
        Piece(out, LP_SUPPLIES_SIGNED);
        out += here;
        state.Seal();
        break;
    case 91:
        Piece(out, LP_DEAR_NAME, First(p.b(15)), Family(p.b(14)));
        Piece(out, LP_SUPPLIES_RELIED);
        AppendAmount(out, p.w(8), p.w(10));
        Piece(out, LP_SUPPLIES_DISAPPOINTED);
        out += here;
        state.Seal();
        break;
    case 92:
        Piece(out, LP_HONOURABLE, TraderFirst(player), TraderFamily(player));
        Piece(out, LP_BOYCOTT_OVER);
        Piece(out, LP_BOYCOTT_CONCLUDED, Town(p.w(12)));
        // The ship index in w(14) only decides whether thanks are added. The printed name comes
        // from the separate name index in w(10).
        if (p.w(14) < g_Fleet.GetShipCapacity()) {
            Piece(out, LP_BOYCOTT_THANKS);
            out += ShipByName(p.w(10));
            Piece(out, LP_BOYCOTT_UNSCATHED);
        }
        Piece(out, LP_THE_HANSE);
        break;
    case 93:
        state.fontDigit = '1';
        Piece(out, LP_TODAY_IN, here);
        // The price is stored in tens, which lets a 16-bit field reach 655350.
        Piece(out, LP_AUCTION_BOUGHT, p.w(14) * 10, TheLower(p.b(12) & 3).c_str(), ShipByName(p.w(10)),
              First(p.b(9)), Family(p.b(8)));
        break;
    case 94:
        state.Aspect(kTallAspect);
        Piece(out, LP_RESPECT);
        out += here;
        Piece(out, LP_RESPECT_NOT_RICH);
        break;
    case 96:
        state.fontDigit = '1';
        Piece(out, LP_OFFICE_READY, here);
        break;
    case 97:
        state.fontDigit = '1';
        Piece(out, LP_OFFICE_EXTENDED, here, p.w(8));
        break;
    case 98: {
        // The holder's first and family name, the holder's percentage and the growth.
        const int64_t growth = p.d(12);
        const uint32_t percent = p.b(10);
        Piece(out, LP_BUSINESS_ROSE);
        Piece(out, LP_THREE_MONTHS, static_cast<int32_t>(growth));
        Piece(out, LP_HOLDER_OWNS, First(p.b(8)), Family(p.b(9)));
        // The same quarter share as in kind 39, but this text has no separate wording for a fall.
        Piece(out, LP_SHARES_DIVIDEND, percent, static_cast<int32_t>(growth * percent / 400));
        break;
    }
    case 99:
        state.fontDigit = '1';
        state.Aspect(kExpeditionAspect);
        AppendHeapText(out, letter);
        break;
    // Kinds without a case here, such as 6 or 12, which have only a chronicle entry, make
    // ComposeLetterText fail.
    default: return false;
    }
    return true;
}

}  // namespace

// Corrects a date exactly one day past the end of its month, so 4-31-1300 becomes 5-1-1300 and
// 12-32-1300 becomes 1-1-1301. Month 0 becomes 1 January whatever the day. Anything else,
// including a month above 12, comes back unchanged.
LetterDate FixLetterDate(uint32_t month, uint32_t day, uint32_t year) {
    if (month == 0)
        return {1, 1, year};
    // Months 0 and above 12 must be ruled out before MonthLength is called, because it reads the
    // table at the month and at the one before.
    if (month <= 12 && day == MonthLength(month) + 1)
        return month == 12 ? LetterDate{1, 1, year + 1} : LetterDate{month + 1, 1, year};
    return {month, day, year};
}

// Returns false for an unknown kind, a class outside 1 to 3, or a kind without a body. The result
// has been reset by then, so nothing of an earlier letter survives and the text is empty.
bool ComposeLetterText(const CMessage& letter, const LetterContext& context, ComposedLetter& out) {
    out = ComposedLetter{};
    if (letter.m_kind >= kLetterKindCount)
        return false;
    const int letterClass = LetterClass(letter.m_kind);
    if (letterClass < 1 || letterClass > 3)
        return false;
    out.params.framed = 0;
    // The starting format; a body that needs another calls Aspect, so this has to be set before
    // AppendBody runs.
    out.params.aspect = 1.375f;
    // A dividend letter's sub-kind names the company, not a town: it is written in no town.
    const uint8_t place = letter.m_kind == kLetterDividendIncome ? 255 : letter.m_subKind;
    BodyState state;
    state.out = &out;
    state.town = place;
    // Only a starting value for class 3. The body runs later and may choose another digit, as
    // kinds 11 and 55 do.
    if (letterClass == 3)
        state.fontDigit = '1';
    std::string body;
    // Written to a separate string because the header in front of it needs the font digit that the
    // body settles.
    if (!AppendBody(body, letter, context, state))
        return false;

    // A right-aligned place and date line, a blank line, then left alignment.
    out.text = "\n\\r\\f";
    // The digit completes the font code begun in the line above, and the underscore closes it.
    // Nothing may be inserted between them.
    out.text += state.fontDigit;
    out.text += "_";
    if (place < kTownCountForText)
        Piece(out.text, LP_HEADER_PLACE, Town(place));
    // The month is stored from 0 with other bits beside it, so it is masked first and then raised
    // by one.
    Piece(out.text, LP_HEADER_DATE, (letter.m_month & kLetterMonthMask) + 1u,
          static_cast<uint32_t>(letter.m_day), static_cast<uint32_t>(letter.m_year));
    out.text += body;
    out.params.buttonCount = static_cast<uint16_t>(out.captions.size());
    return true;
}

// Appends one entry to the text and never clears it. An unknown kind, or a trader index that no
// longer resolves, adds nothing.
void ComposeChronicleEntry(const CMessage& entry, std::string& out) {
    const Payload p{entry};
    const uint32_t town = entry.m_subKind;
    const char* here = Town(town);
    switch (entry.m_kind) {
    case 6: {
        const CTrader* trader = TraderAt(p.w(12));
        if (!trader)
            break;
        const bool male = IsMale(trader);
        // The title comes from the record, but the adjective follows the trader's level at the
        // time of composing, so it can differ when the chronicle is read later.
        Piece(out, male ? LP_PROMOTED_MAN : LP_PROMOTED_WOMAN, Article(male),
              Adjective(trader->GetRankLevel()), TraderFirst(trader), TraderFamily(trader),
              Title(male, p.w(10)), here);
        break;
    }
    case 11:
        // Worded from the town that the conference discussed.
        Piece(out, LP_CHRONICLE_DIET, Town(p.w(8)));
        break;
    case 12: {
        const CTrader* trader = TraderAt(p.w(8));
        if (!trader)
            break;
        const bool male = IsMale(trader);
        // Here adjective and title both come from the record; only the names and the sex are
        // looked up.
        Piece(out, LP_GUILD_ENTRY, Article(male), Adjective(p.w(10)), Title(male, p.w(12)),
              TraderFirst(trader), TraderFamily(trader), here);
        break;
    }
    case 13: {
        const CTrader* trader = TraderAt(p.w(8));
        if (!trader)
            break;
        const bool male = IsMale(trader);
        Piece(out, male ? LP_OFFICE_OPENED_MAN : LP_OFFICE_OPENED_WOMAN, Adjective(trader->GetRankLevel()),
              Title(male, HomeRank(*trader)), TraderFirst(trader), TraderFamily(trader), here, p.w(10));
        break;
    }
    case 14: {
        const CTrader* trader = TraderAt(p.w(8));
        if (!trader)
            break;
        const bool male = IsMale(trader);
        // A number above 19 is no town and selects the wording about the family company instead of
        // a move from that town.
        if (p.w(10) > 19)
            Piece(out, LP_FAMILY_COMPANY, TraderFamily(trader), here);
        else
            Piece(out, male ? LP_MOVE_MAN : LP_MOVE_WOMAN, Adjective(trader->GetRankLevel()),
                  Title(male, HomeRank(*trader)), TraderFirst(trader), TraderFamily(trader), Town(p.w(10)),
                  here);
        break;
    }
    case 28: {
        const CTrader* trader = TraderAt(p.b(8));
        if (!trader)
            break;
        const bool male = IsMale(trader);
        Piece(out, p.b(9) > 20 ? LP_FOUND_TRIBE : LP_FOUND_HARBOUR, Article(male),
              Adjective(trader->GetRankLevel()), Title(male, HomeRank(*trader)), TraderFirst(trader),
              TraderFamily(trader));
        break;
    }
    case 35: {
        const CTrader* trader = TraderAt(p.w(8));
        if (!trader)
            break;
        const char* home = Town(trader->m_homeTown);
        // One text serves both cases, with the man named first. For a female trader the two name
        // and town groups change places.
        if (IsMale(trader))
            Piece(out, LP_WEDDING_NEWS, here, TraderFirst(trader), TraderFamily(trader), home, p.w(14),
                  First(p.b(11)), Family(p.b(10)), Town(p.w(12)));
        else
            Piece(out, LP_WEDDING_NEWS, here, First(p.b(11)), Family(p.b(10)), Town(p.w(12)), p.w(14),
                  TraderFirst(trader), TraderFamily(trader), home);
        break;
    }
    case 42: AppendPirateAttack(out, p); break;
    case 53:
        Piece(out, LP_FAMINE, here);
        Piece(out, LP_FAMINE_HOPE);
        break;
    case 54: Piece(out, LP_WALL_COMPLETE, here); break;
    case 56: {
        // The high half sits at offset 12 and the low half at 10, so 2 and 10 make 131082. This is
        // the reverse of the order in the wall letter, kind 54.
        const int32_t captured = static_cast<int32_t>(p.w(12) * 65536u + p.w(10));
        // Both halves at 0xFFFF mark a repelled siege and must be tested first, or the sum would
        // be printed as -1.
        if (p.w(10) == 0xFFFF && p.w(12) == 0xFFFF)
            Piece(out, LP_SIEGE_REPELLED, here, p.w(8));
        else if (p.w(14) != 0)
            Piece(out, LP_SIEGE_TREASURY, here, p.w(8), captured, p.w(14));
        else
            Piece(out, LP_SIEGE_BANK, here, p.w(8), captured);
        break;
    }
    case 57:
        Piece(out, LP_PIRATE_ATTACK_ON, here);
        // A value below 256 is the family-name index of the person who stopped the attack;
        // anything larger means that no person is named.
        if (p.w(14) < 256)
            Piece(out, LP_PIRATES_THWARTED, Adjective(p.w(8)), Title(p.w(12) <= 127, p.w(10)), First(p.w(12)),
                  Family(p.w(14)));
        else
            Piece(out, LP_PIRATES_FORTIFIED);
        break;
    case 58:
        Piece(out, LP_PIRATES_PLUNDERED, here, p.d(8));
        // 255 in either name byte means nobody is named. The top bit of the first-name index also
        // selects the female title.
        if (p.b(13) != 255 && p.b(14) != 255)
            Piece(out, LP_OUTRIGGER_FAILED, Adjective(p.b(15)), Title((p.b(13) & 0x80) == 0, p.b(12)),
                  First(p.b(13)), Family(p.b(14)));
        break;
    case 83: Piece(out, LP_UNDER_SIEGE, here, p.w(8)); break;
    case 85:
        Piece(out, LP_MAYOR_ELECTED, here, First(p.w(8)), Family(p.w(10)), static_cast<int32_t>(p.w(12)),
              static_cast<int32_t>(p.w(14)));
        break;
    case 86: {
        const CTrader* trader = TraderAt(p.w(8));
        if (!trader)
            break;
        const bool male = IsMale(trader);
        Piece(out, LP_NEW_WORLD, Article(male), Adjective(trader->GetRankLevel()),
              Title(male, HomeRank(*trader)), TraderFirst(trader), TraderFamily(trader));
        break;
    }
    case 87: {
        const bool male = p.b(9) != 0;
        Piece(out, male ? LP_CHAIRMAN : LP_CHAIRWOMAN, Adjective(p.b(10)), Title(male, p.b(13)),
              First(p.b(11)), Family(p.b(12)), Town(p.b(8)), here);
        break;
    }
    case 88: Piece(out, LP_BLACK_DEATH, here); break;
    case 89: Piece(out, LP_GREAT_FIRE, here); break;
    default: break;
    }
}

// Returns false with an empty text if the chain has no valid head. Otherwise the text opens with
// today's date from the world, not with the date of an entry.
bool ComposeChronicleText(std::string& out) {
    out.clear();
    const uint16_t head = g_Letters.GetChronicleHead();
    if (head >= g_Letters.GetCount())
        return false;
    Piece(out, LP_CHRONICLE_HEAD, g_World.m_month + 1u, static_cast<uint32_t>(g_World.m_day),
          static_cast<uint32_t>(g_World.m_year));
    // Needed because the starting zeros of the three fields below are no real date; the first
    // entry gets its date line whatever they hold.
    bool first = true;
    uint32_t lastDay = 0;
    uint32_t lastMonth = 0;
    uint32_t lastYear = 0;
    for (uint16_t index : g_Letters.Chain(head)) {
        const CMessage& entry = g_Letters.m_records[index];
        const uint32_t entryMonth = entry.m_month & 0x1F;
        // Compares with the entry just before, so entries of one day share a date line only while
        // they are neighbours in the chain. Dates 4-5, 4-5, 4-6 give two lines.
        if (first || entry.m_day != lastDay || entryMonth != lastMonth || entry.m_year != lastYear) {
            if (!first)
                out += "\n\n";
            Piece(out, LP_CHRONICLE_DATE, entryMonth + 1, static_cast<uint32_t>(entry.m_day),
                  static_cast<uint32_t>(entry.m_year));
            lastDay = entry.m_day;
            lastMonth = entryMonth;
            lastYear = entry.m_year;
            first = false;
        }
        // These codes surround every entry, also one for which ComposeChronicleEntry wrote
        // nothing.
        out += "\n\n\\l\\f0_";
        ComposeChronicleEntry(entry, out);
        out += "\n\n\\c\\t16220_";
    }
    out += " ";
    return true;
}
