// Trade at a town's market: ships, convoys and trading offices selling to the town and
// buying from it at the prices its stock gives. The town's stock, the goods' holder and the
// owner's money always change together; a command that names no live record, a town that is
// not one of the twenty, a good beyond 23, an amount below 1 or a holder that does not lie in
// the town does nothing.
#include "common/CommandParams.h"
#include "common/CommandTypes.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/TradeCommands.h"
#include "world/TradeSupport.h"

using namespace trade;

namespace {

// A ship that trades in a town: live, lying there and owned by a trader.
struct ShipInTown {
    // Both pointers are set together or both stay null, so the callers test only ship before they
    // use owner as well.
    CShip* ship = nullptr;
    CTrader* owner = nullptr;
};

ShipInTown FindShipInTown(uint32_t shipIndex, uint32_t town) {
    ShipInTown found;
    CShip* ship = g_Fleet.GetLiveShip(shipIndex);
    if (!ship || !IsTown(town) || ship->m_currentTown != town)
        return found;
    CTrader* owner = TraderOf(ship->m_owner);
    if (!owner)
        return found;
    found.ship = ship;
    found.owner = owner;
    return found;
}

// Goods sold to the town's market: the seller's owner (when there is one) is paid at the
// town's price and books the sale, then the town's stock takes the goods.
void SellToTown(CTrader* owner, uint8_t town, int good, int32_t amount) {
    // Without an owner the goods still reach the market, but nobody is paid and nothing is booked.
    if (owner) {
        // The revenue is worked out before the stock grows, so the goods sold do not count as
        // already lying in the market when they are priced.
        const int32_t revenue = g_PriceTable.GetSaleRevenue(good, town, amount);
        owner->AddMoney(revenue);
        owner->BookSale(town, static_cast<uint8_t>(good), revenue, amount, false);
    }
    g_Towns[town].m_goods.m_stock[good] += amount;
}

// Collects the goods from the owner's ships in member order until the amount is reached, then
// sells them as one lot. In the callback, returning true moves on to the next ship and false ends
// the walk.
CommandResult ConvoySell(CConvoy& convoy, CTrader& owner, uint8_t ownerIndex, int good, uint8_t town,
                         int32_t amount) {
    int32_t remaining = amount;
    int32_t total = 0;
    ForEachMember(convoy, [&](uint16_t, CShip& member) {
        if (remaining <= 0)
            return false;
        if (!member.IsLive() || member.m_owner != ownerIndex)
            return true;
        // Each ship gives whole cargo units only. One that holds less than a unit is passed over,
        // and the next ship is asked for what remains.
        const int32_t give = RoundToUnit(std::min(remaining, member.m_cargo[good]), ShipCargoUnit(good));
        if (give <= 0)
            return true;
        member.m_cargo[good] -= give;
        member.m_changeFlags |= SHIP_CHANGED_CARGO;
        member.UpdateLoad();
        total += give;
        remaining -= give;
        return true;
    });
    // Nothing has been changed when no ship could give a unit, so the refusal needs no undoing.
    if (total < 1)
        return Refuse(CommandRefusal::NothingToMove);
    SellToTown(&owner, town, good, total);
    convoy.m_changeFlags |= CONVOY_CHANGED_CARGO;
    return kDone;
}

// Each ship buys its own part in member order. The town's stock and the owner's money are updated
// after each part, so the next ship's purchase is worked out from what the previous one left.
CommandResult ConvoyBuy(CConvoy& convoy, CTrader& owner, uint8_t ownerIndex, int good, uint8_t town,
                        int32_t amount) {
    if (owner.m_money <= 0)
        return Refuse(CommandRefusal::NoMoney);
    int32_t& stock = g_Towns[town].m_goods.m_stock[good];
    // Summed in 64 bits, since the free room of many ships is added up before the minimum brings
    // it back into 32 bits. Only ships that may also load in the second walk are counted.
    int64_t room = 0;
    ForEachMember(convoy, [&](uint16_t, CShip& member) {
        if (member.IsLive() && member.m_owner == ownerIndex)
            room += FreeRoom(member);
        return true;
    });
    int32_t remaining = static_cast<int32_t>(std::min<int64_t>({amount, room, stock}));
    bool bought = false;
    ForEachMember(convoy, [&](uint16_t, CShip& member) {
        if (remaining <= 0)
            return false;
        if (!member.IsLive() || member.m_owner != ownerIndex)
            return true;
        // Whole units first, then the price of exactly what is bought.
        int32_t part = RoundToTradeUnits(good, std::min(remaining, FreeRoom(member)));
        int32_t price = g_PriceTable.GetPurchaseCost(good, town, part);
        bool moneyRanOut = false;
        // Scales the part by the money at hand and prices it again, because the price need not
        // fall in step with the amount. With 600 in cash and 50 units costing 1000, the next try
        // is 600 * 50 / 1000 = 30 units. The divisor is above 0, as the price exceeds money that
        // each purchase leaves at 0 or more.
        while (owner.m_money < price) {
            part = RoundToTradeUnits(
                good, static_cast<int32_t>(static_cast<int64_t>(owner.m_money) * part / price));
            price = g_PriceTable.GetPurchaseCost(good, town, part);
            moneyRanOut = true;
        }
        // A ship without room for a unit, or a price of 0, buys nothing here, yet the walk goes on
        // to the next ship unless the money ran out.
        if (part > 0 && price > 0) {
            owner.BookPurchase(town, static_cast<uint8_t>(good), price, part, false);
            owner.AddMoney(-static_cast<int64_t>(price));
            stock -= part;
            member.AddCargo(good, part, price);
            member.UpdateLoad();
            convoy.m_changeFlags |= CONVOY_CHANGED_CARGO;
            remaining -= part;
            bought = true;
        }
        // Once a part had to be cut for lack of money, the later ships are not tried with the
        // remaining coins.
        return !moneyRanOut;
    });
    return bought ? kDone : Refuse(CommandRefusal::NothingToMove);
}

}  // namespace

// Parameters: p1 the amount, p2 the good in its low and the ship in its high half, p3 the town in
// its high half. A request beyond the cargo is cut down to it, not refused.
CommandResult CmdSellFromShip(GameCommand& cmd) {
    const int32_t wanted = Signed(cmd.p1);
    const uint16_t good = Lo16(cmd.p2);
    const uint16_t town = Hi16(cmd.p3);
    if (!IsTown(town) || !IsValidGood(good) || wanted < 1)
        return Refuse(CommandRefusal::BadParameter);
    const ShipInTown seller = FindShipInTown(Hi16(cmd.p2), town);
    if (!seller.ship)
        return Refuse(CommandRefusal::NoSuchRecord);
    CShip& ship = *seller.ship;
    // Whole cargo units only: the load keeps the cargo in those.
    const int32_t amount = RoundToUnit(std::min(wanted, ship.m_cargo[good]), ShipCargoUnit(good));
    if (amount < 1)
        return Refuse(CommandRefusal::NothingToMove);
    ship.m_cargo[good] -= amount;
    // Has to follow the change of cargo, so that the load is worked out from what is left aboard.
    ship.UpdateLoad();
    ship.m_changeFlags |= SHIP_CHANGED_CARGO;
    SellToTown(seller.owner, static_cast<uint8_t>(town), good, amount);
    return kDone;
}

// The amount is cut in turn by room and stock, by whole cargo units and by the owner's money.
// Ship's cargo, town stock and money change only after the last check, so a refusal moves no goods
// and takes no payment.
CommandResult CmdBuyIntoShip(GameCommand& cmd) {
    int32_t amount = Signed(cmd.p1);
    const uint16_t good = Lo16(cmd.p2);
    const uint16_t town = Hi16(cmd.p3);
    if (!IsTown(town) || !IsValidGood(good) || amount < 1)
        return Refuse(CommandRefusal::BadParameter);
    const ShipInTown buyer = FindShipInTown(Hi16(cmd.p2), town);
    if (!buyer.ship)
        return Refuse(CommandRefusal::NoSuchRecord);
    CShip& ship = *buyer.ship;
    CTrader& owner = *buyer.owner;
    int32_t& stock = g_Towns[town].m_goods.m_stock[good];

    // UpdateLoad both refreshes the load and returns the free room, which is why it is called
    // before anything is bought.
    const int32_t available = std::min(ship.UpdateLoad(), stock);
    // Only a request that does not fit is rounded to trade units. An available count of exactly 0
    // passes this block and is refused below as nothing to move.
    if (available < amount) {
        if (available < 0)
            return Refuse(CommandRefusal::NoRoom);
        amount = RoundToTradeUnits(good, available);
    }
    // Never pay for a part of a unit that the cargo would not keep.
    amount = RoundToUnit(amount, ShipCargoUnit(good));
    if (amount < 1)
        return Refuse(CommandRefusal::NothingToMove);
    // Amounts below 1 have been refused by now, so one found after the budget cut can only mean
    // too little money; hence the NoMoney answer below.
    int32_t cost = g_PriceTable.GetPurchaseCost(good, town, amount);
    if (owner.m_money < cost)
        FitPurchaseToBudget(good, town, owner.m_money, cost, amount);
    // A cost of 0 means the town has nothing of the good for sale.
    if (amount < 1 || cost < 1)
        return Refuse(amount < 1 ? CommandRefusal::NoMoney : CommandRefusal::NothingToMove);

    owner.AddMoney(-static_cast<int64_t>(cost));
    ship.AddCargo(good, amount, cost);
    ship.UpdateLoad();
    // Lowered only after the cost is fixed, because the price depends on this stock.
    stock -= amount;
    owner.BookPurchase(static_cast<uint8_t>(town), static_cast<uint8_t>(good), cost, amount, false);
    return kDone;
}

// One handler serves both directions: CMD_CONVOY_SELL sells and any other type buys. The low half
// of p3 names the trader whose money is used, and only that trader's ships in the convoy take
// part.
CommandResult CmdConvoyTrade(GameCommand& cmd) {
    const int32_t amount = Signed(cmd.p1);
    const uint16_t good = Lo16(cmd.p2);
    const uint16_t ownerIndex = Lo16(cmd.p3);
    const uint16_t town = Hi16(cmd.p3);
    CConvoy* convoy = g_Fleet.GetLiveConvoy(Hi16(cmd.p2));
    CTrader* owner = TraderOf(ownerIndex);
    // Parameters are judged before the two lookups above, so a bad town or good is reported as
    // such even when the convoy is missing too.
    if (!IsValidGood(good) || !IsTown(town) || amount < 1)
        return Refuse(CommandRefusal::BadParameter);
    if (!convoy || !owner)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (convoy->m_currentTown != town)
        return Refuse(CommandRefusal::WrongPlace);
    if (cmd.type == CMD_CONVOY_SELL)
        return ConvoySell(*convoy, *owner, static_cast<uint8_t>(ownerIndex), good, static_cast<uint8_t>(town),
                          amount);
    return ConvoyBuy(*convoy, *owner, static_cast<uint8_t>(ownerIndex), good, static_cast<uint8_t>(town),
                     amount);
}

// Any whole count may leave an office, without the rounding to cargo units that ships need. The
// office's average purchase price stays as it is, since a sale does not change what the remaining
// goods cost.
CommandResult CmdSellFromKontor(GameCommand& cmd) {
    int32_t amount = Signed(cmd.p1);
    const uint16_t good = Lo16(cmd.p2);
    if (!IsValidGood(good) || amount < 1)
        return Refuse(CommandRefusal::BadParameter);
    CKontor* office = g_World.FindKontor(Hi16(cmd.p2), Hi16(cmd.p3), false);
    if (!office || !IsTown(office->m_town))
        return Refuse(CommandRefusal::NoSuchRecord);
    int32_t& officeStock = office->m_goods.m_stock[good];
    amount = std::min(amount, officeStock);
    if (amount < 1)
        return Refuse(CommandRefusal::NothingToMove);
    officeStock -= amount;
    // TraderOf may give null here, unlike in the purchase below: the goods then go to the town
    // without payment.
    SellToTown(TraderOf(office->m_owner), static_cast<uint8_t>(office->m_town), good, amount);
    return kDone;
}

// An owner is required, because someone has to pay. Unlike the purchase into a ship, no free room
// is checked; only the town's stock and the owner's money limit the amount.
CommandResult CmdBuyIntoKontor(GameCommand& cmd) {
    int32_t amount = Signed(cmd.p1);
    const uint16_t good = Lo16(cmd.p2);
    if (!IsValidGood(good) || amount < 1)
        return Refuse(CommandRefusal::BadParameter);
    CKontor* office = g_World.FindKontor(Hi16(cmd.p2), Hi16(cmd.p3), false);
    CTrader* owner = office ? TraderOf(office->m_owner) : nullptr;
    if (!office || !owner || !IsTown(office->m_town))
        return Refuse(CommandRefusal::NoSuchRecord);
    const uint8_t town = static_cast<uint8_t>(office->m_town);
    int32_t& stock = g_Towns[town].m_goods.m_stock[good];
    // A request the town can meet in full keeps its exact count; only a shortage is rounded to
    // trade units.
    if (stock < amount)
        amount = RoundToTradeUnits(good, stock);
    if (amount < 1)
        return Refuse(CommandRefusal::NothingToMove);
    int32_t cost = g_PriceTable.GetPurchaseCost(good, town, amount);
    if (owner->m_money < cost)
        FitPurchaseToBudget(good, town, owner->m_money, cost, amount);
    if (amount < 1 || cost < 1)
        return Refuse(amount < 1 ? CommandRefusal::NoMoney : CommandRefusal::NothingToMove);

    // Comes after the budget cut, so the average takes in the amount and total really paid.
    office->AddStockAtTotalCost(good, amount, cost);
    stock -= amount;
    owner->AddMoney(-static_cast<int64_t>(cost));
    owner->BookPurchase(town, static_cast<uint8_t>(good), cost, amount, false);
    return kDone;
}
