// What the tavern's surplus buyer offers and what its informant has to tell: news of a town
// whose state the player knows only from old news, a piece of a map for one of the player's
// location letters, a shortage, a plenty, or idle chatter, in that order of preference.
#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <optional>

#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/TavernNews.h"
#include "world/TavernTables.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// A text of the informant, formatted into a bounded buffer.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return n < 0 ? std::string()
                 : std::string(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

const char* TownName(int town) { return GetTownName(town); }
const char* Name(const char* name) { return name ? name : ""; }

constexpr uint32_t kNewsAge = 3;  // news of a town is worth telling when older than this
constexpr uint32_t kMapPieceKind = 74;

// A state bit that appears or disappears, with the text for either way.
struct StateNewsRule {
    uint32_t bit;
    const char* set;
    const char* cleared;
    uint32_t weight;
};
constexpr StateNewsRule kStateRules[] = {
    {TSF_SIEGE, "The town of %s is surrounded by an army.", "The siege of %s has been lifted.", 2},
    {TSF_PLAGUE, "An epidemic has broken out in %s.", "The danger of an epidemic in %s was checked.", 1},
    {TSF_FIRE, "A great fire has broken out in %s.", "The fire in %s was extinguished.", 1},
    {TSF_FAMINE, "There is starvation in %s.", "A period of starvation in %s has ended.", 1},
};
constexpr uint32_t kOutOfStockGoodBits = 0x7C0000;  // bits 18..22

// Goods named in the plural.
bool IsPluralGood(uint32_t good) { return good == 6 || good == 9 || good == 12 || good == 19; }

// The towns of a group, empty places left out.
template <class F> void ForEachGroupTown(int group, bool backwards, F&& f) {
    for (int k = 0; k < kTownGroupSize; ++k) {
        const uint8_t town = g_TownGroups[group][backwards ? kTownGroupSize - 1 - k : k];
        if (town < kTownCount)
            f(town);
    }
}
// A good in a town of an informant's group that he tells of.
struct GoodInTown {
    int town = -1;
    int good = -1;
};

// Over the towns of the group from its last place to its first, and the trade goods upwards
// or downwards: the good whose score beats the bound and every score before it (the first
// found wins a tie). A good without a score does not count.
template <class Score, class Beats>
GoodInTown FindGoodInGroup(int group, bool goodsDownwards, int64_t bound, Score score, Beats beats) {
    GoodInTown found;
    ForEachGroupTown(group, true, [&](uint8_t town) {
        for (int k = 0; k < kTradeGoodsCount; ++k) {
            const int g = goodsDownwards ? kTradeGoodsCount - 1 - k : k;
            const std::optional<int64_t> value = score(g_Towns[town], g);
            if (value && beats(*value, bound)) {
                bound = *value;
                found = {town, g};
            }
        }
    });
    return found;
}

// The informant tells of a good in a town (the format names the good, then the town); the price
// follows the town.
void TellOfGood(InformantOffer& offer, uint8_t here, const GoodInTown& about, uint32_t priceBase,
                const char* format) {
    offer.subject = here;
    offer.price = ((static_cast<uint32_t>(about.town) & 3) + priceBase) * 10;
    offer.text = Quoted(Format(format, g_GoodNames[about.good], TownName(about.town)));
}
}  // namespace

TavernNews ComposeTavernNews(uint8_t town, uint32_t known, uint32_t actual) {
    const uint32_t x = known ^ actual;
    const char* name = TownName(town);
    for (const StateNewsRule& rule : kStateRules)
        if (x & rule.bit)
            return {Format((actual & rule.bit) ? rule.set : rule.cleared, name), rule.weight};
    if (x & kOutOfStockGoodBits) {
        const uint32_t good = (actual >> 18) & 31;
        if (good >= static_cast<uint32_t>(kTradeGoodsCount))
            return {std::string(), 1};
        return {Format(IsPluralGood(good) ? "In %s are %s out of stock." : "In %s is %s out of stock.", name,
                       g_GoodNames[good]),
                1};
    }
    if (actual & TSF_BAD_HARVEST)
        return {Format("I expect a bad harvest in %s this year.", name), 2};
    if (actual & TSF_GOOD_HARVEST)
        return {Format("The weather conditions in %s point to a very good harvest.", name), 1};
    return {};
}

int CTown::GetRegionGroup() const {
    for (int group = 0; group < kTownGroupCount; ++group)
        for (uint8_t town : g_TownGroups[group])
            if (town == m_index)
                return group;
    return 0;
}

std::optional<SurplusOffer> CTown::GetSurplusOffer() const {
    // The good with the largest excess above T1 + 40000.
    int good = -1;
    int64_t most = 0;
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        if ((kSurplusGoodsMask >> g & 1) == 0)
            continue;
        const int64_t excess = int64_t{m_goods.m_stock[g]} - T(g, 1) - kSurplusMargin;
        if (excess > most) {
            most = excess;
            good = g;
        }
    }
    if (good < 0)
        return std::nullopt;

    // A foreign town merchant's ship in port carries the goods away, else the town's own merchant.
    SurplusOffer offer;
    offer.buyer = m_index;
    int64_t capacity = 30000;
    for (uint16_t s : g_Fleet.ShipChain(g_Fleet.m_portListHead, &CShip::m_nextInList)) {
        const CShip& ship = g_Fleet.m_ships[s];
        if (ship.m_currentTown == m_index && ship.m_owner < kTownCount && ship.m_owner != m_index) {
            offer.buyer = ship.m_owner;
            capacity = ship.m_capacity;
            break;
        }
    }
    const int64_t amount = std::min(capacity, int64_t{m_goods.m_stock[good]} - T(good, 1));
    const int32_t unit = GoodUnitSize(good);
    const int64_t packages = std::clamp<int64_t>(amount / unit, 1, 0xFFFF);
    const int32_t units = static_cast<int32_t>(std::min<int64_t>(packages * unit, INT32_MAX));
    const uint32_t revenue = static_cast<uint32_t>(g_PriceTable.GetSaleRevenue(good, m_index, units));
    const uint32_t cost = static_cast<uint32_t>(g_PriceTable.GetPurchaseCost(good, m_index, units));

    offer.tick = g_World.GetTick();
    offer.price = static_cast<int32_t>((revenue + cost) / 2);
    offer.amount = static_cast<uint16_t>(packages);
    offer.player = static_cast<uint8_t>(LocalPlayer());
    offer.good = static_cast<uint8_t>(good);
    return offer;
}

InformantOffer CTown::BuildTavernInfoText() const {
    InformantOffer offer;
    offer.player = LocalPlayer();
    int group = 0;
    if (m_tavern.informant < kInformantCount) {
        const InformantRow& row = g_Informants[m_tavern.informant];
        offer.firstName = row.firstName;
        offer.familyName = row.familyName;
        group = row.newsGroup;
    }

    // News: the town of the group whose known state differs from its actual one in the most
    // bits, among those the player has heard nothing of for more than three days.
    const CTownInfoHistory& info = g_World.m_townInfo;
    int newsTown = -1;
    int mostBits = 0;
    ForEachGroupTown(group, false, [&](uint8_t town) {
        if (info.GetInfoAge(town) <= kNewsAge)
            return;
        const int bits = std::popcount(info.GetKnownTownState(town) ^ g_Towns[town].m_stateFlags);
        if (bits > mostBits) {
            mostBits = bits;
            newsTown = town;
        }
    });
    if (newsTown >= 0) {
        const uint8_t town = static_cast<uint8_t>(newsTown);
        const TavernNews news =
            ComposeTavernNews(town, info.GetKnownTownState(town), g_Towns[town].m_stateFlags);
        offer.price = ((town & 1u) + news.weight + 9) * 10;
        if (!news.text.empty()) {
            offer.subject = m_index;
            offer.newsTown = town;
            offer.text = Quoted(news.text);
            return offer;
        }
    }

    // A piece of a map for one of the player's location letters.
    uint16_t letter = kNone16;
    uint16_t cell = 0;
    g_Letters.PickHiddenCell(static_cast<int>(std::min<uint32_t>(offer.player, INT32_MAX)), letter, cell);
    if (letter != kNone16) {
        offer.kind = kMapPieceKind;
        offer.subject = letter;
        offer.price = ((static_cast<uint32_t>(g_UiRandom.Next()) & 15) + 10) * 10;
        offer.newsTown = uint32_t{cell} * 32 + m_index;
        offer.text = Quoted("I have here a precious piece of map for you.");
        return offer;
    }

    // A shortage: the lowest score below 256 of a good under T0 in the group.
    const GoodInTown shortage = FindGoodInGroup(
        group, true, 256,
        [](const CTown& t, int g) -> std::optional<int64_t> {
            const int64_t s = t.m_goods.m_stock[g];
            const int64_t t0 = t.T(g, 0);
            if (s >= t0)
                return std::nullopt;
            if (s <= 0)
                return -t0;
            // Thresholds below 128 give no scale to measure the shortage by.
            if (t0 / 128 == 0)
                return std::nullopt;
            return 4 * s / (t0 / 128);
        },
        std::less<>());
    if (shortage.town >= 0) {
        TellOfGood(
            offer, m_index, shortage, 21,
            "There is a great shortage of %s in %s. The prices paid for these goods will be correspondingly "
            "high.");
        return offer;
    }

    // A plenty: the highest score above 0 of a good well above T1 in the group.
    const GoodInTown plenty = FindGoodInGroup(
        group, false, 0,
        [](const CTown& t, int g) -> std::optional<int64_t> {
            if ((kPlentyGoodsMask >> g & 1) == 0)
                return std::nullopt;
            const int64_t s = t.m_goods.m_stock[g];
            const int64_t t1 = t.T(g, 1);
            const int64_t t2 = t.T(g, 2);
            if (s <= t1 + kPlentyMargin)
                return std::nullopt;
            // Thresholds less than 128 apart give no scale: the good is passed over.
            const int64_t divisor = s > t2 ? (t2 - t1) / 128 : t1 / 128;
            if (divisor == 0)
                return std::nullopt;
            return s > t2 ? 2 * s / divisor + 256 : 2 * s / divisor;
        },
        std::greater<>());
    if (plenty.town >= 0) {
        TellOfGood(offer, m_index, plenty, 16,
                   "A large quantity of %s is available in %s at the moment, and therefore, at a rather good "
                   "price.");
        return offer;
    }

    // Chatter about a town of the group.
    uint8_t town = g_TownGroups[group][static_cast<uint32_t>(g_UiRandom.Next()) & 3];
    if (town >= kTownCount)
        town = g_TownGroups[group][1];
    const CTown& t = g_Towns[town];
    const uint32_t swords = static_cast<uint32_t>(m_goods.m_stock[GOOD_SWORD]);
    offer.subject = m_index;
    offer.price = (((swords + town + static_cast<uint32_t>(group)) & 3) + 7) * 10;
    switch (swords & 3) {
    case 0:
        offer.text = Format("%i people currently live in %s. %i of them are beggars.", t.m_population,
                            TownName(town), t.m_citizens[CITIZENS_BEGGARS]);
        break;
    case 1: {
        const char* first = "";
        const char* family = "";
        const uint8_t mayor = t.m_council.m_mayor;
        if (mayor < g_World.GetTraderCount()) {
            const CTrader& trader = *g_World.GetTrader(mayor);
            first = Name(trader.m_firstName);
            family = Name(trader.m_familyName);
        } else {
            const int member = ~mayor & 3;
            first = Name(g_NameGenerator.GetFirstName(t.m_council.m_firstNames[member]));
            family = Name(g_NameGenerator.GetFamilyName(t.m_council.m_familyNames[member]));
        }
        offer.text = Format("I am personally acquainted with Lord Mayor %.23s %.23s from %s.", first, family,
                            TownName(town));
        break;
    }
    case 2:
        offer.text =
            Format("%i litres of beer are drunk in %s everyday, would you believe it! Old drunkards.",
                   t.m_demandToday[GOOD_BEER], TownName(town));
        break;
    default:
        offer.text = Format("I think the local trade tax of %i gold in %s is too high.", t.m_upkeepRate,
                            TownName(town));
        break;
    }
    offer.text = Quoted(offer.text);
    return offer;
}
