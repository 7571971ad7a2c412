/*
 * Compares the world with what was last remembered and prints a line when the pepper event, the
 * due tick of the town offers or the hash of the open player offers has moved on. The constructor
 * takes the first snapshot and Day renews it. AfterCommand works per command and must see an offer
 * being made before its answer, since it keeps the town and good from there.
 */
#include "TradeWatch.h"

#include <cstdio>
#include <string>

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/Goods.h"
#include "fleet/EventQueue.h"
#include "session/WorldDigest.h"
#include "world/World.h"

namespace {
constexpr int kWinFilm = 15;
constexpr int kEndFilm = 16;
}  // namespace

// The run loop polls ended to stop. For either film winner takes the first id as it comes, so
// PrintEnd has to test it against the trader count.
void GameEndRecorder::Announce(int kind, uint16_t id1, uint16_t id2, const char*, const char*) {
    if (kind != kWinFilm && kind != kEndFilm)
        return;
    ended = true;
    winner = id1;
    (void)id2;
}

TradeWatch::TradeWatch() : m_pepper(FindPepper()), m_offersDue(OffersDue()), m_offerChain(OfferChainHash()) {}

TradeWatch::Pepper TradeWatch::FindPepper() {
    Pepper p;
    // The first pepper event in chain order is taken; without one, found stays false and the rest
    // 0.
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = g_EventQueue.m_records[i];
        if (r.m_type == EREIGNIS_PFEFFER) {
            p.found = true;
            p.due = r.m_due;
            p.amount = r.U32(12);
            p.town = r.U8(16) < kTownCount ? r.U8(16) : 14;
            break;
        }
    }
    return p;
}

// The due tick serves as a change mark: once the event is queued for another tick, Day sees a
// different number. 0 means none is queued.
uint32_t TradeWatch::OffersDue() {
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
        if (g_EventQueue.m_records[i].m_type == EREIGNIS_STADTANGEBOTE)
            return g_EventQueue.m_records[i].m_due;
    return 0;
}

// Hashes the offers as text in list order, so an added, removed, altered or moved offer shows up
// as a different number.
uint64_t TradeWatch::OfferChainHash() {
    std::string bytes;
    for (const CPlayerOffer& o : g_World.m_offers) {
        char line[64];
        std::snprintf(line, sizeof line, "%u %d %u %u %u %u %02x%02x%02x%02x;", o.m_id, o.m_price, o.m_seller,
                      o.m_buyer, o.m_town, o.m_kind, o.m_object[0], o.m_object[1], o.m_object[2],
                      o.m_object[3]);
        bytes += line;
    }
    return Fnv1a64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TradeWatch::Day(uint32_t day) {
    const uint32_t now = g_World.GetTick();
    // The remembered event is past, so its own town and amount are printed; the new search
    // supplies just the next due tick.
    if (m_pepper.found && m_pepper.due < now) {
        const Pepper next = FindPepper();
        std::printf("pepper day %u  town %u  spices %u  next due %u\n", day, m_pepper.town, m_pepper.amount,
                    next.found ? next.due : 0);
    }
    m_pepper = FindPepper();

    const uint32_t offersDue = OffersDue();
    if (offersDue != m_offersDue) {
        int entries = 0;
        std::string list;
        for (const TownDeliveryOffer& o : g_World.m_deliveryOffers) {
            if (o.m_town == 255)
                continue;
            ++entries;
            char item[80];
            std::snprintf(item, sizeof item, "  %u/%s/%u/%d/%u", o.m_town,
                          o.m_good < kGoodsCount ? g_GoodNames[o.m_good] : "?", o.m_amount, o.m_price,
                          o.m_dueTick);
            list += item;
        }
        std::printf("delivery offers day %u  entries %d%s\n", day, entries, list.c_str());
        m_offersDue = offersDue;
    }

    const uint64_t chain = OfferChainHash();
    if (chain != m_offerChain) {
        std::string list;
        for (const CPlayerOffer& o : g_World.m_offers) {
            char item[96];
            // Joins the bytes lowest first: 2, 1, 0, 0 gives 2 + 256 = 258. The top byte is made
            // unsigned first, as 128 or more shifted by 24 overflows a signed int.
            const uint32_t object = o.m_object[0] | (o.m_object[1] << 8) | (o.m_object[2] << 16) |
                                    (static_cast<uint32_t>(o.m_object[3]) << 24);
            std::snprintf(item, sizeof item, "  %u %u>%u kind %u object %u price %d", o.m_id, o.m_seller,
                          o.m_buyer, o.m_kind, object, o.m_price);
            list += item;
        }
        std::printf("player offers day %u  open %zu%s\n", day, g_World.m_offers.size(), list.c_str());
        m_offerChain = chain;
    }
}

void TradeWatch::AfterCommand(uint32_t day, const GameCommand& cmd) {
    const uint32_t type = CommandTypeOf(cmd);
    uint8_t seller = 0, buyer = 0;
    if (type == CMD_MAKE_PLAYER_OFFER) {
        // p3 packs seller, buyer, town and kind from the lowest byte up: low bytes 0x050201 mean
        // seller 1, buyer 2, town 5.
        seller = static_cast<uint8_t>(cmd.p3);
        buyer = static_cast<uint8_t>(cmd.p3 >> 8);
        const bool goods = (cmd.p3 >> 24) == CPlayerOffer::KIND_GOODS;
        // The entry outlives the offer, so the later answer can still find its town and good; -1
        // stands for no good.
        m_made[cmd.p1] = {static_cast<uint8_t>(cmd.p3 >> 16), goods ? static_cast<int>(cmd.p4 & 0xFFFF) : -1};
    } else if (type == CMD_ANSWER_PLAYER_OFFER) {
        seller = static_cast<uint8_t>(cmd.p2);
        buyer = static_cast<uint8_t>(cmd.p3);
    } else {
        return;
    }
    // An offer made before this watch existed is not in the map, and its stock prints as 0.
    const auto made = m_made.find(cmd.p1);
    const auto stock = [&](uint8_t trader) -> long long {
        if (made == m_made.end() || made->second.second < 0 || made->second.second >= kGoodsCount)
            return 0;
        const CKontor* office = g_World.FindKontor(trader, made->second.first, false);
        return office ? office->m_goods.m_stock[made->second.second] : -1;
    };
    const auto money = [](uint8_t trader) -> long long {
        return trader < g_World.GetTraderCount() ? static_cast<int32_t>(g_World.GetTrader(trader)->m_money)
                                                 : 0;
    };
    std::printf("player offer day %u  type %u  seller %u money %lld stock %lld  buyer %u money %lld stock "
                "%lld  open %zu\n",
                day, type, seller, money(seller), stock(seller), buyer, money(buyer), stock(buyer),
                g_World.m_offers.size());
}

void TradeWatch::PrintEnd(uint32_t day, const GameEndRecorder& end) {
    // A winner number beyond the traders selects the line without a name; null names become empty
    // text for %s.
    if (end.winner < g_World.GetTraderCount()) {
        const CTrader& w = *g_World.GetTrader(static_cast<uint16_t>(end.winner));
        std::printf("game end day %u  tick %u  winner %u %s %s  objective %u\n", day, g_World.GetTick(),
                    end.winner, w.m_firstName ? w.m_firstName : "", w.m_familyName ? w.m_familyName : "",
                    g_GameSettings.m_objective);
    } else {
        std::printf("game end day %u  tick %u  no winner  objective %u\n", day, g_World.GetTick(),
                    g_GameSettings.m_objective);
    }
}
