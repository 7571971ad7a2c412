// Deals made in the tavern: the surplus buyer's goods, the weapons dealer's hand weapons and
// the deliveries to a town's delivery order. Goods go into or come out of the trader's ships
// lying in the town (the first one named, then the other members of its convoy) or the
// trader's office there.
#include <vector>

#include "common/CommandParams.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/TradeCommands.h"
#include "world/TradeSupport.h"

using namespace trade;

namespace {

// The ships a tavern deal walks: the named ship, then the other members of its convoy in
// member order; only ships of the trader that lie in the town take part.
std::vector<CShip*> ShipsForDeal(CShip& first, uint16_t firstIndex, uint8_t trader, uint8_t town) {
    std::vector<CShip*> ships;
    auto takesPart = [&](const CShip& ship) {
        return ship.IsLive() && ship.m_owner == trader && ship.m_currentTown == town;
    };
    // The named ship has to qualify like any other. If it does not, it is left out, yet the rest
    // of its convoy is still tried.
    if (takesPart(first))
        ships.push_back(&first);
    if (const CConvoy* convoy = g_Fleet.GetLiveConvoy(first.m_convoy)) {
        ForEachMember(*convoy, [&](uint16_t index, CShip& member) {
            // The named ship is already at the front of the list. Listing it twice would let a
            // deal load or empty it twice.
            if (index != firstIndex && takesPart(member))
                ships.push_back(&member);
            return true;
        });
    }
    return ships;
}

// A hand-weapon purchase into one holder: the town gives what it has, the trader pays for
// what came and the holder's average price follows. Returns the units delivered.
int32_t BuyHandWeapons(CTown& town, CTrader& trader, int kind, int32_t pieces, int32_t pricePerPiece,
                       int32_t& held, float& average) {
    int32_t delivered = pieces * kUnitsPerWeapon;
    town.TakeHandWeapons(kind, delivered);
    if (delivered <= 0)
        return 0;
    // The price is per weapon while goods are counted in stock units, so the product is divided
    // back, in 64 bits to avoid overflow. With 10 units to a weapon, 25 units at 300 cost 750.
    const int64_t paid = static_cast<int64_t>(delivered) * pricePerPiece / kUnitsPerWeapon;
    trader.AddMoney(-paid);
    // A negative holding counts as zero. That keeps it out of the average and makes the divisor
    // below at least the delivered amount.
    const int32_t old = std::max(held, 0);
    held = old + delivered;
    // The average is per stock unit, weighted by quantity: 25 units held at 10 plus 25 bought for
    // 750 give (750 + 250) / 50 = 20.
    average = (static_cast<float>(paid) + static_cast<float>(old) * average) / static_cast<float>(held);
    return delivered;
}

}  // namespace

// Parameters are checked first, then goods are placed, and only then do money and town stock
// change, so a refusal leaves both untouched.
CommandResult CmdTavernBuyGoods(GameCommand& cmd) {
    const int32_t price = Signed(cmd.p2);
    const uint16_t units = Lo16(cmd.p3);
    const uint16_t firstShip = Hi16(cmd.p3);
    const uint8_t seller = Byte(cmd.p4, 0);
    const uint8_t buyerIndex = Byte(cmd.p4, 1);
    const uint8_t good = Byte(cmd.p4, 2);
    const uint8_t town = Byte(cmd.p4, 3);
    CTrader* buyer = TraderOf(buyerIndex);
    if (!IsTown(town) || !IsValidGood(good) || units < 1 || price < 0)
        return Refuse(CommandRefusal::BadParameter);
    if (!buyer)
        return Refuse(CommandRefusal::NoSuchRecord);

    const int32_t order = units * GoodUnitSize(good);
    // The command's price covers the whole order. Three trade units of 200 for 1200 make 600 stock
    // units at 2.0 each.
    const float unitPrice = static_cast<float>(price) / static_cast<float>(order);
    int32_t delivered = 0;

    // One field selects the destination: an index inside the ship pool names a ship, anything
    // beyond it means the trader's office.
    if (firstShip < g_Fleet.GetShipCapacity()) {
        CShip* first = g_Fleet.GetLiveShip(firstShip);
        if (!first)
            return Refuse(CommandRefusal::NoSuchRecord);
        int32_t remaining = order;
        for (CShip* ship : ShipsForDeal(*first, firstShip, buyerIndex, town)) {
            if (remaining <= 0)
                break;
            // Room is cut to whole trade units. A ship with space for less than one is skipped,
            // since a later one may still have room.
            const int32_t take = std::min(remaining, RoundToTradeUnits(good, FreeRoom(*ship)));
            if (take <= 0)
                continue;
            ship->AddCargoAtUnitPrice(good, take, unitPrice);
            ship->UpdateLoad();
            remaining -= take;
        }
        delivered = order - remaining;
    } else {
        CKontor* office = g_World.FindKontor(buyerIndex, town, false);
        if (!office)
            return Refuse(CommandRefusal::NoSuchRecord);
        office->AddStockAtUnitPrice(good, order, unitPrice);
        delivered = order;
    }
    // Nothing could be placed: nothing is bought.
    if (delivered < 1)
        return Refuse(CommandRefusal::NoRoom);

    buyer->Spend(ACC_PURCHASES, price);
    // A seller index below the town count stands for a town's merchant, who receives the price.
    // With any other value nobody is credited.
    if (seller < kTownCount)
        if (CTrader* merchant = TraderOf(seller))
            merchant->AddMoney(price);

    // The goods come out of the town's surplus.
    CTown& place = g_Towns[town];
    int32_t& stock = place.m_goods.m_stock[good];
    // The stock is drawn down to zero at the lowest: 500 less 800 leaves 0. A stock already
    // negative stays as it is.
    if (stock > 0)
        stock = std::max(0, stock - delivered);
    // The visitor leaves only if this buyer had him reserved. Zero marks him absent, so
    // UpdateTavernSlots can bring him back on a later day.
    if (place.m_tavern.surplusBuyer == buyerIndex)
        place.m_tavern.surplusBuyer = 0;
    return kDone;
}

// Here the price is per weapon and the count is in weapons, while holdings are in stock units. The
// same walk over holders serves buying and selling.
CommandResult CmdBuyWeaponsTavern(GameCommand& cmd) {
    const int32_t price = Signed(cmd.p1);
    int32_t count = Signed(cmd.p2);
    const uint8_t town = Byte(cmd.p3, 0);
    const uint8_t traderIndex = Byte(cmd.p3, 1);
    const uint8_t kind = Byte(cmd.p3, 2);
    const bool buying = Byte(cmd.p3, 3) != 0;
    const uint16_t firstShip = Lo16(cmd.p4);
    CTrader* trader = TraderOf(traderIndex);
    if (count < 1 || !IsTown(town) || kind >= 4 || price < 0)
        return Refuse(CommandRefusal::BadParameter);
    if (!trader)
        return Refuse(CommandRefusal::NoSuchRecord);
    // The four hand weapons follow the trade goods in the stock, cargo and average price arrays,
    // so one index serves them all.
    const int good = kTradeGoodsCount + kind;
    CTown& place = g_Towns[town];

    std::vector<CShip*> ships;
    CKontor* office = nullptr;
    if (firstShip < g_Fleet.GetShipCapacity()) {
        CShip* first = g_Fleet.GetLiveShip(firstShip);
        if (!first)
            return Refuse(CommandRefusal::NoSuchRecord);
        // The named ship must itself belong to the trader and lie in the town, each failure with
        // its own refusal. ShipsForDeal therefore puts it first.
        if (first->m_owner != traderIndex)
            return Refuse(CommandRefusal::NotAllowed);
        if (first->m_currentTown != town)
            return Refuse(CommandRefusal::WrongPlace);
        ships = ShipsForDeal(*first, firstShip, traderIndex, town);
    } else {
        office = g_World.FindKontor(traderIndex, town, false);
        if (!office)
            return Refuse(CommandRefusal::NoSuchRecord);
    }

    // One holder's part of the deal; false ends the walk.
    bool moved = false;
    // The count is shared between calls, so each holder deals only with what is left. An office
    // passes no ship and so skips the room limit and load update.
    auto deal = [&](int32_t& held, float& average, CShip* ship) {
        if (buying) {
            if (trader->m_money < 1)
                return false;
            int32_t pieces = count;
            if (ship)
                pieces = std::min(pieces, FreeRoom(*ship) / kUnitsPerWeapon);
            // A price of zero sets no money limit and must not reach the division. With 1000 gold
            // at 300 each, three weapons can be paid for.
            if (price > 0)
                pieces = std::min(pieces, trader->m_money / price);
            if (pieces < 1)
                return true;
            if (BuyHandWeapons(place, *trader, kind, pieces, price, held, average) <= 0) {
                count = 0;  // the dealer has none left
                return false;
            }
            count -= pieces;
            moved = true;
        } else {
            // Only whole weapons are sold: at 10 units each, a holding of 35 yields at most three
            // and keeps 5 units. The average price does not change.
            const int32_t pieces = std::min(count, held / kUnitsPerWeapon);
            if (pieces < 1)
                return true;
            held -= pieces * kUnitsPerWeapon;
            place.m_goods.m_stock[good] += pieces * kUnitsPerWeapon;
            const int64_t earned = static_cast<int64_t>(pieces) * price;
            trader->Earn(ACC_SALES, earned);
            count -= pieces;
            moved = true;
        }
        if (ship) {
            ship->m_changeFlags |= SHIP_CHANGED_CARGO;
            ship->UpdateLoad();
        }
        return count > 0;
    };

    if (office) {
        deal(office->m_goods.m_stock[good], office->m_averagePrice[good], nullptr);
        return moved ? kDone : Refuse(CommandRefusal::NothingToMove);
    }
    // The walk ends once the count is met, the trader has no money or the dealer has nothing left.
    // A ship that can take no part is passed over.
    for (CShip* ship : ships)
        if (!deal(ship->m_cargo[good], ship->m_avgPrice[good], ship))
            break;
    return moved ? kDone : Refuse(CommandRefusal::NothingToMove);
}

// A delivery may be partial: the order keeps its open units and can be served again until none
// remain.
CommandResult CmdDeliverOrder(GameCommand& cmd) {
    constexpr int kTown = 8, kGood = 9, kOpenUnits = 16, kReward = 20, kTrader = 22, kUnpaid = 23;
    CTrader* trader = TraderOf(cmd.p1);
    EventRecord* order = g_EventQueue.GetRecord(cmd.p3);
    if (!trader || !order || order->m_type != EREIGNIS_LIEFERUNG)
        return Refuse(CommandRefusal::NoSuchRecord);
    const uint8_t town = order->U8(kTown);
    const uint8_t good = order->U8(kGood);
    if (town >= kTownCount || good >= kTradeGoodsCount)
        return Refuse(CommandRefusal::BadParameter);
    if (order->U8(kTrader) != cmd.p1)
        return Refuse(CommandRefusal::NotAllowed);
    // Capping the request at the open units keeps the later subtraction from wrapping below zero.
    int32_t units = std::min<int32_t>(Lo16(cmd.p4), order->U16(kOpenUnits));
    if (units < 1)
        return Refuse(CommandRefusal::NothingToMove);
    const int32_t unitSize = GoodUnitSize(good);
    int32_t given = 0;

    // One source's part: whole units only, at most what is still to deliver.
    auto take = [&](int32_t& stock) {
        // With a unit size of 200, three units wanted and 500 in stock, 400 are taken: two units
        // are given and one is left for the next source.
        const int32_t part = std::min(units * unitSize, RoundToTradeUnits(good, stock));
        if (part <= 0)
            return 0;
        stock -= part;
        units -= part / unitSize;
        given += part / unitSize;
        return part;
    };
    // All the trader's ships in the town are drawn on, not just one convoy. The office is asked
    // only for what they could not supply.
    ForEachShipOf(*trader, [&](uint16_t, CShip& ship) {
        if (units <= 0)
            return false;
        if (ship.IsLive() && ship.m_currentTown == town && ship.m_cargo[good] > 0 &&
            take(ship.m_cargo[good]) > 0) {
            ship.m_changeFlags |= SHIP_CHANGED_CARGO;
            ship.UpdateLoad();
        }
        return true;
    });
    if (units > 0)
        if (CKontor* office = g_World.FindKontor(static_cast<uint16_t>(cmd.p1), town, false))
            take(office->m_goods.m_stock[good]);
    // If nothing was given, no stock was touched either, so the refusal leaves everything as it
    // was.
    if (given < 1)
        return Refuse(CommandRefusal::NothingToMove);

    const uint16_t open = static_cast<uint16_t>(order->U16(kOpenUnits) - given);
    order->SetU16(kOpenUnits, open);
    // The reward is per trade unit, so each partial delivery is paid at once: 12 units at 150 earn
    // 1800. A nonzero flag means the goods bring no money.
    if (order->U8(kUnpaid) == 0) {
        const int64_t pay = static_cast<int64_t>(given) * order->U16(kReward);
        trader->Earn(ACC_SALES, pay);
    }
    // A completed order is taken out of the tavern's slots, so the tavern lookups no longer find
    // it there.
    if (open == 0) {
        const uint16_t recordIndex = static_cast<uint16_t>(cmd.p3);
        for (uint16_t& slot : g_Towns[town].m_tavern.deliveryOrders)
            if (slot == recordIndex)
                slot = kNone16;
    }
    return kDone;
}
