// The world's side of the offers between players: an offer made (what it offers held at once,
// so it cannot be sold twice), taken, and withdrawn with what it held given back.
#include <algorithm>
#include <cstdint>

#include "common/Goods.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/ShipStates.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
// The offer's watch looks first this many ticks after the offer.
constexpr uint32_t kWatchDelay = 5;
constexpr int kWatchIdAt = 8;
constexpr int kWatchSellerAt = 16;
constexpr int kWatchBuyerAt = 20;

// The seller's ships lying in the town and not bound for the shipyard, in ship-chain order.
template <class Visit> void ForShipsInTown(const CTrader& trader, uint8_t town, Visit visit) {
    for (uint16_t i : TraderShips(trader)) {
        CShip& ship = g_Fleet.m_ships[i];
        if (ship.IsLive() && ship.m_currentTown == town && ship.m_state < ShipState::kToShipyard)
            visit(ship);
    }
}

// Takes whole loads or barrels of the good from the seller's office in the town, then from
// the seller's ships there; returns how many were had (at most wanted).
int32_t ReserveGoods(uint16_t seller, uint8_t town, uint16_t good, int32_t wanted) {
    const int32_t unit = GoodUnitSize(good);
    int32_t missing = wanted;
    if (CKontor* office = g_World.FindKontor(seller, town, false))
        TakeWholeUnits(office->m_goods.m_stock[good], unit, missing);
    ForShipsInTown(*g_World.GetTrader(seller), town, [&](CShip& ship) {
        if (missing <= 0)
            return;
        const int32_t before = missing;
        TakeWholeUnits(ship.m_cargo[good], unit, missing);
        if (missing != before)
            ship.RecountAfterTrade();
    });
    return wanted - missing;
}

// Goods of a withdrawn offer go back: into the seller's office in the town; without one into
// the seller's ships there as far as their holds take whole loads or barrels; what no hold
// takes goes into the town's market rather than being lost.
void ReturnGoods(uint16_t seller, uint8_t town, uint16_t good, int32_t amount) {
    const int32_t unit = GoodUnitSize(good);
    int64_t rest = int64_t{amount} * unit;
    if (rest <= 0)
        return;
    if (CKontor* office = g_World.FindKontor(seller, town, false)) {
        AddToStock(office->m_goods.m_stock[good], rest);
        return;
    }
    ForShipsInTown(*g_World.GetTrader(seller), town, [&](CShip& ship) {
        if (rest <= 0)
            return;
        const int32_t room = std::max(ship.UpdateLoad(), 0) / unit * unit;
        const int32_t put = static_cast<int32_t>(std::min<int64_t>(room, rest));
        if (put <= 0)
            return;
        ship.m_cargo[good] += put;
        rest -= put;
        ship.RecountAfterTrade();
    });
    if (rest > 0)
        AddToStock(g_Towns[town].m_goods.m_stock[good], rest);
}

void PostOfferLetter(uint8_t receiver, uint8_t kind, const CPlayerOffer& offer) {
    CMessage letter;
    letter.m_kind = kind;
    letter.m_subKind = offer.m_town;
    letter.SetPayloadU32(0, offer.m_id);
    letter.SetPayloadU16(4, offer.m_seller);
    letter.SetPayloadU16(6, offer.m_buyer);
    g_Letters.Post(receiver, letter);
}
}  // namespace

uint16_t CPlayerOffer::FindLetter(uint8_t trader, uint8_t kind, uint32_t id, uint8_t seller, uint8_t buyer) {
    if (trader >= g_World.GetTraderCount())
        return kNone16;
    for (uint16_t at : g_Letters.Chain(g_World.GetTrader(trader)->m_firstLetter)) {
        const CMessage& l = *g_Letters.GetLetter(at);
        if (l.m_kind == kind && l.GetPayloadU32(0) == id && l.GetPayloadU16(4) == seller &&
            l.GetPayloadU16(6) == buyer)
            return at;
    }
    return kNone16;
}

bool CWorld::CreatePlayerOffer(const CPlayerOffer& offer) {
    if (offer.m_seller >= m_traderCount || offer.m_buyer >= m_traderCount || offer.m_town >= kTownCount)
        return false;
    // What a peer posts is checked before anything is held: a price or sum below zero, a good
    // that does not exist, a ship of somebody else or lying in another town.
    if (offer.m_price < 0 || offer.m_kind > CPlayerOffer::KIND_MONEY)
        return false;
    if (offer.m_kind == CPlayerOffer::KIND_MONEY && offer.Money() < 0)
        return false;
    if (offer.m_kind == CPlayerOffer::KIND_GOODS && !IsValidGood(offer.Good()))
        return false;
    if (offer.m_kind == CPlayerOffer::KIND_SHIP) {
        const CShip* ship = g_Fleet.GetLiveShip(offer.Ship());
        if (!ship || ship->m_owner != offer.m_seller || ship->m_currentTown != offer.m_town)
            return false;
    }

    CPlayerOffer node = offer;
    // Seller and buyer tell offers of the same number apart; a number already used between
    // them is lowered until it is free.
    while (CPlayerOffer::Exists(m_offers, node.m_id, node.m_seller, node.m_buyer)) {
        if (--node.m_id == 0)
            return false;
    }

    CTrader& seller = m_traders[node.m_seller];
    bool held = true;
    switch (node.m_kind) {
    case CPlayerOffer::KIND_SHIP:
        if (!g_Fleet.HoldShipForOffer(node.Ship())) {
            node.SetShip(CPlayerOffer::kNoShip);
            held = false;
        }
        break;
    case CPlayerOffer::KIND_MONEY: {
        const int32_t amount = std::min<int32_t>(node.Money(), std::max<int32_t>(seller.m_money, 0));
        seller.AddMoney(-static_cast<int64_t>(amount));
        node.SetMoney(amount);
        break;
    }
    default:
        // The offer stands for what could be held, never for more.
        node.SetGoods(node.Good(), static_cast<uint16_t>(
                                       ReserveGoods(node.m_seller, node.m_town, node.Good(), node.Amount())));
        break;
    }
    m_offers.insert(m_offers.begin(), node);

    if (EventRecord* watch = g_EventQueue.Schedule(m_tick + kWatchDelay, EREIGNIS_SPIELERANGEBOT)) {
        watch->SetU32(kWatchIdAt, node.m_id);
        watch->SetU32(kWatchSellerAt, node.m_seller);
        watch->SetU32(kWatchBuyerAt, node.m_buyer);
    }
    if (held) {
        PostOfferLetter(node.m_seller, kLetterSellerMemo, node);
        PostOfferLetter(node.m_buyer, kLetterOffer, node);
    }
    return true;
}

bool CWorld::AcceptPlayerOffer(uint32_t id, uint8_t seller, uint8_t buyer) {
    for (CPlayerOffer& offer : m_offers)
        if (offer.Names(id, seller, buyer))
            return offer.Execute();
    return false;
}

void CWorld::WithdrawPlayerOffer(uint32_t id, uint8_t seller, uint8_t buyer) {
    const auto at = std::find_if(m_offers.begin(), m_offers.end(),
                                 [&](const CPlayerOffer& o) { return o.Names(id, seller, buyer); });
    if (at == m_offers.end())
        return;
    const CPlayerOffer offer = *at;
    m_offers.erase(at);
    switch (offer.m_kind) {
    case CPlayerOffer::KIND_SHIP: g_Fleet.ReleaseOfferedShip(offer.Ship()); break;
    case CPlayerOffer::KIND_MONEY:
        if (offer.m_seller < m_traderCount && offer.Money() > 0)
            m_traders[offer.m_seller].AddMoney(offer.Money());
        break;
    default:
        if (offer.m_seller < m_traderCount && offer.m_town < kTownCount && IsValidGood(offer.Good()))
            ReturnGoods(offer.m_seller, offer.m_town, offer.Good(), offer.Amount());
        break;
    }
}
