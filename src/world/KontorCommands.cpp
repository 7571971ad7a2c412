// A trading office's goods and ship weapons: loading between the office and the owner's
// ships or convoys lying in its town, ship weapons traded with the town and its weapon
// smith, and the settings of the office's automatic trade. Every handler needs the owner's
// office in the town; without it, or with an index that names nothing, it does nothing.
#include "common/CommandParams.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/TradeCommands.h"
#include "world/TradeSupport.h"

using namespace trade;

namespace {
// The largest count a uint16_t weapon store can hold; one more would wrap it to 0, so the office's
// store is tested against this before anything is added to it.
constexpr uint16_t kMaxWeaponStore = 0xFFFF;
// The town's store of ship weapons taken back from the offices does not grow past this.
constexpr uint16_t kTownWeaponStoreCap = 50000;
// Shares p2 with the town, which sits in the lowest byte, so the two never overlap.
constexpr uint32_t kShipToOfficeBit = 0x80000000u;
// The smith command's p4 holds the town in its low byte, so any value from 256 up means a sale:
// 0x0105 is a sale in town 5, 0x0005 a purchase there.
constexpr uint32_t kSmithSaleThreshold = 256;

// Ships lying in port have a state below 4; ship weapons change hands only in states 0 and 1.
constexpr uint16_t kFirstShipStateAway = 4;
constexpr uint16_t kLastWeaponExchangeState = 1;

// Ship weapons leave the ship's slots into the office's store; returns how many moved.
int32_t UnloadShipWeapons(CShip& ship, int kind, int32_t count, uint16_t& store) {
    int32_t removed = 0;
    // The ship is emptied from the last slot forward. Because store is a reference to the office's
    // own count, the loop also ends as soon as that count is full, and the pieces left stay
    // aboard.
    for (int i = kWeaponSlotCount - 1; i >= 0 && removed < count && store < kMaxWeaponStore; --i) {
        uint8_t* slot = &ship.m_weaponSlots[i];
        if (*slot != kind)
            continue;
        if (IsHeavyWeapon(kind)) {
            // A heavy piece fills its slot and the marked slot after it.
            if (i + 1 < kWeaponSlotCount && slot[1] == kSlotHeavySecondHalf)
                slot[1] = kSlotEmpty;
        } else if (i % 2 == 0 && i + 1 < kWeaponSlotCount && slot[1] == kSlotHeavySecondHalf) {
            // A light piece in an even slot whose neighbour carries the heavy mark is left alone,
            // since clearing it would leave the mark standing without its first half.
            continue;
        }
        *slot = kSlotEmpty;
        ++store;
        ++removed;
    }
    return removed;
}

// The slot a new piece goes into, or -1 when the ship has no room for it.
int FindSlotFor(const CShip& ship, int kind) {
    const uint8_t* s = ship.m_weaponSlots;
    if (IsHeavyWeapon(kind)) {
        // Heavy pieces start only at even slots, so they occupy fixed pairs (0 and 1, 2 and 3).
        // UnloadShipWeapons relies on this pairing when it looks at the slot after an even one.
        for (int i = 0; i + 1 < kWeaponSlotCount; i += 2)
            if (s[i] == kSlotEmpty && s[i + 1] == kSlotEmpty)
                return i;
        return -1;
    }
    // A light piece first takes an even slot whose neighbour does not exist, because no heavy
    // piece fits there. With slots empty, empty, empty, none it goes into slot 2 and leaves the
    // pair 0 and 1 whole; only when there is no such slot does the second loop take the first
    // empty one.
    for (int i = 0; i + 1 < kWeaponSlotCount; i += 2)
        if (s[i] == kSlotEmpty && s[i + 1] == kSlotNone)
            return i;
    for (int i = 0; i < kWeaponSlotCount; ++i)
        if (s[i] == kSlotEmpty)
            return i;
    return -1;
}

// Places up to count pieces and returns how many found a slot. Three limits apply in turn: the
// office's store, the weight the ship can still carry, and the free slots, which may end the loop
// early.
int32_t LoadShipWeapons(CShip& ship, int kind, int32_t count, uint16_t& store) {
    count = std::min<int32_t>(count, store);
    // The room is measured once, before the loop, as whole pieces by weight: room for 250 at a
    // weight of 100 allows 2. If the limits leave zero or less, the loop does not run and nothing
    // changes.
    count = std::min<int32_t>(count, FreeRoom(ship) / g_WeaponWeight[kind]);
    int32_t placed = 0;
    while (placed < count) {
        // The search runs anew for each piece because the previous one has just changed the slots.
        const int slot = FindSlotFor(ship, kind);
        if (slot < 0)
            break;
        ship.m_weaponSlots[slot] = static_cast<uint8_t>(kind);
        if (IsHeavyWeapon(kind))
            ship.m_weaponSlots[slot + 1] = kSlotHeavySecondHalf;
        --store;
        ++placed;
    }
    return placed;
}

}  // namespace

// Takes the amount from p1, the ship and the good from the low and high half of p2, and the
// direction from the high half of p3. The office is looked up from the ship's own owner and town,
// so goods cannot reach another trader's office.
CommandResult CmdShipKontorGoods(GameCommand& cmd) {
    const int32_t wanted = Magnitude(cmd.p1);
    const uint16_t good = Hi16(cmd.p2);
    const bool toShip = Hi16(cmd.p3) != 0;
    CShip* ship = g_Fleet.GetLiveShip(Lo16(cmd.p2));
    if (!IsValidGood(good))
        return Refuse(CommandRefusal::BadParameter);
    if (!ship)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (ship->m_state >= kFirstShipStateAway)
        return Refuse(CommandRefusal::WrongPlace);
    CKontor* office = g_World.FindKontor(ship->m_owner, ship->m_currentTown, false);
    if (!office)
        return Refuse(CommandRefusal::NoSuchRecord);
    int32_t& officeStock = office->m_goods.m_stock[good];
    const int32_t unit = ShipCargoUnit(good);

    if (toShip) {
        const int32_t amount = RoundToUnit(std::min({wanted, FreeRoom(*ship), officeStock}), unit);
        if (amount < 1)
            return Refuse(CommandRefusal::NothingToMove);
        // The cargo is booked at the office's average price, so what the goods cost travels with
        // them; the way back does the same with the ship's average.
        ship->AddCargoAtUnitPrice(good, amount, office->m_averagePrice[good]);
        officeStock -= amount;
    } else {
        // The office sets no upper limit here. Stock above its free storage is paid for later,
        // through the daily warehouse rent.
        const int32_t amount = RoundToUnit(std::min(wanted, ship->m_cargo[good]), unit);
        if (amount < 1)
            return Refuse(CommandRefusal::NothingToMove);
        ship->m_cargo[good] -= amount;
        office->AddStockAtUnitPrice(good, amount, ship->m_avgPrice[good]);
    }
    ship->UpdateLoad();
    ship->m_changeFlags |= SHIP_CHANGED_CARGO;
    return kDone;
}

// Moves one kind of ship weapon between a ship and the office in its town. The helpers change the
// ship's slots and the office's count together, so this handler only checks, picks the direction
// and marks the ship as changed.
CommandResult CmdShipKontorWeapons(GameCommand& cmd) {
    const uint32_t kind = cmd.p1;
    const uint8_t town = Byte(cmd.p2, 0);
    const bool toOffice = (cmd.p2 & kShipToOfficeBit) != 0;
    const int32_t count = Signed(cmd.p4);
    CShip* ship = g_Fleet.GetLiveShip(cmd.p3);
    // The unsigned comparison also rejects a negative kind sent as a large number. It has to come
    // before the store is indexed with kind.
    if (kind >= static_cast<uint32_t>(kShipWeaponKinds) || !IsTown(town) || count < 1)
        return Refuse(CommandRefusal::BadParameter);
    if (!ship)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (ship->m_state > kLastWeaponExchangeState || ship->m_currentTown != town)
        return Refuse(CommandRefusal::WrongPlace);
    CKontor* office = g_World.FindKontor(ship->m_owner, town, false);
    if (!office)
        return Refuse(CommandRefusal::NoSuchRecord);
    uint16_t& store = office->m_goods.m_shipWeapons[kind];

    int32_t moved;
    if (toOffice) {
        // The leader of an escorted convoy keeps its weapons.
        const CConvoy* convoy = g_Fleet.GetLiveConvoy(ship->m_convoy);
        // This applies only to giving weapons up; the leader may still load more. Ships in no live
        // convoy, or in one flagged CONVOY_PRIVATE, pass.
        if (convoy && convoy->m_leader == cmd.p3 && !(convoy->m_flags & CONVOY_PRIVATE))
            return Refuse(CommandRefusal::NotAllowed);
        moved = UnloadShipWeapons(*ship, static_cast<int>(kind), count, store);
    } else {
        moved = LoadShipWeapons(*ship, static_cast<int>(kind), count, store);
    }
    // A partial move counts as success: a request for 10 that finds room for 3 moves 3 and returns
    // done.
    if (moved < 1)
        return Refuse(CommandRefusal::NothingToMove);
    ship->m_changeFlags |= SHIP_CHANGED_ARMAMENT;
    ship->UpdateLoad();
    return kDone;
}

// Spreads one amount over the convoy's ships. Only live ships of the trader named in p3 take part,
// so members of other owners keep their cargo and room untouched.
CommandResult CmdConvoyKontorGoods(GameCommand& cmd) {
    const int32_t wanted = Magnitude(cmd.p1);
    const uint16_t good = Hi16(cmd.p2);
    const uint16_t ownerIndex = Lo16(cmd.p3);
    const bool toConvoy = Hi16(cmd.p3) != 0;
    CConvoy* convoy = g_Fleet.GetLiveConvoy(Lo16(cmd.p2));
    if (!IsValidGood(good))
        return Refuse(CommandRefusal::BadParameter);
    if (!convoy || !TraderOf(ownerIndex))
        return Refuse(CommandRefusal::NoSuchRecord);
    CKontor* office = g_World.FindKontor(ownerIndex, convoy->m_currentTown, false);
    if (!office)
        return Refuse(CommandRefusal::NoSuchRecord);
    int32_t& officeStock = office->m_goods.m_stock[good];
    const int32_t unit = ShipCargoUnit(good);
    const int32_t tradeUnit = GoodUnitSize(good);
    bool moved = false;

    if (toConvoy) {
        // Only the office's stock limits the total here; the room is checked ship by ship below,
        // and what fits nowhere stays in the office.
        int32_t remaining = RoundToUnit(std::min(wanted, officeStock), unit);
        const float price = office->m_averagePrice[good];
        ForEachMember(*convoy, [&](uint16_t, CShip& member) {
            if (remaining <= 0)
                return false;
            if (!member.IsLive() || member.m_owner != ownerIndex)
                return true;
            const int32_t room = FreeRoom(member);
            if (room < tradeUnit)
                return true;
            // The last ship takes the whole rest if it fits, otherwise a ship takes its room in
            // trade units. With a trade unit of 200, a rest of 1000 and room for 400, it takes 400
            // and 600 go on to the next ship.
            const int32_t take = room >= remaining ? remaining : RoundToTradeUnits(good, room);
            member.AddCargoAtUnitPrice(good, take, price);
            officeStock -= take;
            remaining -= take;
            moved = true;
            member.m_changeFlags |= SHIP_CHANGED_CARGO;
            member.UpdateLoad();
            return true;
        });
    } else {
        int32_t remaining = RoundToUnit(wanted, unit);
        ForEachMember(*convoy, [&](uint16_t, CShip& member) {
            if (remaining <= 0)
                return false;
            if (!member.IsLive() || member.m_owner != ownerIndex)
                return true;
            // Each ship gives what it has without rounding: for 600 wanted from ships holding 250
            // and 500, the first gives 250 and the second 350.
            const int32_t give = std::min(remaining, member.m_cargo[good]);
            if (give <= 0)
                return true;
            member.m_cargo[good] -= give;
            // Booked ship by ship, because each member has its own average price for the good.
            office->AddStockAtUnitPrice(good, give, member.m_avgPrice[good]);
            remaining -= give;
            moved = true;
            member.m_changeFlags |= SHIP_CHANGED_CARGO;
            member.UpdateLoad();
            return true;
        });
    }
    return moved ? kDone : Refuse(CommandRefusal::NothingToMove);
}

CommandResult CmdSetKontorAutotrade(GameCommand& cmd) {
    const int32_t keep = Signed(cmd.p1);
    const int32_t limit = Signed(cmd.p2);
    const uint32_t good = cmd.p4;
    // Larger values become kNone16 instead of being cut to 16 bits, which would turn 0x10005 into
    // office 5.
    CKontor* office = g_World.GetKontor(cmd.p3 < kNone16 ? static_cast<uint16_t>(cmd.p3) : kNone16);
    // A keep amount above the goods bound would make the office unloadable from a save.
    if (good >= static_cast<uint32_t>(kGoodsCount) || keep < 0 || keep > kStockAmountLimit)
        return Refuse(CommandRefusal::BadParameter);
    if (!office || office->IsFree())
        return Refuse(CommandRefusal::NoSuchRecord);
    const uint16_t autoTradeBits = CKontor::KF_AUTO_TRADE | CKontor::KF_BUY_MISSING;

    // Without an administrator there is no automatic trade: the settings of all goods are wiped,
    // the values sent are not stored, and the command still counts as done.
    if (!g_Fleet.GetCaptain(office->m_administrator)) {
        for (int g = 0; g < kGoodsCount; ++g) {
            office->m_tradePrice[g] = 0;
            office->m_keepAmount[g] = 0;
        }
        office->m_flags &= static_cast<uint16_t>(~autoTradeBits);
        return kDone;
    }
    office->m_tradePrice[good] = limit;
    office->m_keepAmount[good] = keep;
    if (limit != 0) {
        office->m_flags |= CKontor::KF_AUTO_TRADE;
        return kDone;
    }
    // A limit of 0 takes the good out of automatic trade. The flags fall only when no other good
    // has a limit left, since the daily run goes by them.
    for (int g = 0; g < kGoodsCount; ++g)
        if (office->m_tradePrice[g] != 0)
            return kDone;
    office->m_flags &= static_cast<uint16_t>(~autoTradeBits);
    return kDone;
}

// The price is the total for the whole count and is not multiplied by it. All checks come before
// the first change, so a refused trade leaves both stores and the money as they were.
CommandResult CmdKontorWeaponsTown(GameCommand& cmd) {
    const int32_t price = Signed(cmd.p1);
    const uint16_t traderIndex = Lo16(cmd.p2);
    const uint16_t town = Hi16(cmd.p2);
    const uint16_t kind = Lo16(cmd.p3);
    const uint16_t count = Hi16(cmd.p3);
    const bool officeBuys = cmd.p4 != 0;
    CTrader* trader = TraderOf(traderIndex);
    if (!IsTown(town) || kind >= kShipWeaponKinds || count < 1 || price < 0)
        return Refuse(CommandRefusal::BadParameter);
    if (!trader)
        return Refuse(CommandRefusal::NoSuchRecord);
    CKontor* office = g_World.FindKontor(traderIndex, town, false);
    if (!office)
        return Refuse(CommandRefusal::NoSuchRecord);
    uint16_t& officeStore = office->m_goods.m_shipWeapons[kind];
    uint16_t& townStore = g_Towns[town].m_goods.m_shipWeapons[kind];

    if (officeBuys) {
        if (townStore < count)
            return Refuse(CommandRefusal::NothingToMove);
        // The sum is formed as int, so it cannot wrap before the comparison: 60000 + 6000 gives
        // 66000 and is refused.
        if (officeStore + count > kMaxWeaponStore)
            return Refuse(CommandRefusal::NoRoom);
        if (trader->m_money < price)
            return Refuse(CommandRefusal::NoMoney);
        townStore = static_cast<uint16_t>(townStore - count);
        officeStore = static_cast<uint16_t>(officeStore + count);
        trader->Spend(ACC_PURCHASES, price);
    } else {
        if (officeStore < count)
            return Refuse(CommandRefusal::NothingToMove);
        const int32_t raised = std::min<int32_t>(townStore + count, kTownWeaponStoreCap);
        // A store at 49900 taking 300 stops at 50000, while the office still gives up all 300 and
        // gets the full price. The max keeps a store already above the cap, which sales to the
        // smith can bring about, from being cut down to it.
        townStore = static_cast<uint16_t>(std::max<int32_t>(townStore, raised));
        officeStore = static_cast<uint16_t>(officeStore - count);
        trader->Earn(ACC_SALES, price);
    }
    return kDone;
}

// Trades exactly one piece per command. The smith has no store of his own: he uses the same town
// store as CmdKontorWeaponsTown.
CommandResult CmdSmithWeaponTrade(GameCommand& cmd) {
    const uint16_t traderIndex = cmd.p1 < kNone16 ? static_cast<uint16_t>(cmd.p1) : kNone16;
    const uint32_t kind = cmd.p2;
    const int32_t price = Signed(cmd.p3);
    const uint8_t town = Byte(cmd.p4, 0);
    const bool sells = cmd.p4 >= kSmithSaleThreshold;
    CTrader* trader = TraderOf(traderIndex);
    if (kind >= static_cast<uint32_t>(kShipWeaponKinds) || !IsTown(town) || price < 0)
        return Refuse(CommandRefusal::BadParameter);
    if (!trader)
        return Refuse(CommandRefusal::NoSuchRecord);
    CKontor* office = g_World.FindKontor(traderIndex, town, false);
    if (!office)
        return Refuse(CommandRefusal::NoSuchRecord);
    CTown& smithTown = g_Towns[town];
    uint16_t& officeStore = office->m_goods.m_shipWeapons[kind];
    uint16_t& smithStore = smithTown.m_goods.m_shipWeapons[kind];

    if (!sells) {
        if (trader->m_money < price)
            return Refuse(CommandRefusal::NoMoney);
        if (officeStore >= kMaxWeaponStore)
            return Refuse(CommandRefusal::NoRoom);
        if (smithStore > 0) {
            --smithStore;
        } else {
            // Nothing finished: the piece is made from the smith's material at once; a piece
            // takes as much material as it weighs.
            int32_t& material = smithTown.m_smithProgress[kind];
            // The material must exceed the piece's weight: at a weight of 100, 100 is refused and
            // 101 leaves 1. This is the last check, so a refusal never uses up material.
            if (material <= g_WeaponWeight[kind])
                return Refuse(CommandRefusal::NothingToMove);
            material -= g_WeaponWeight[kind];
        }
        ++officeStore;
        trader->Spend(ACC_OTHER_EXPENSES, price);
    } else {
        if (officeStore < 1)
            return Refuse(CommandRefusal::NothingToMove);
        // Only the limit of the counter holds here, not kTownWeaponStoreCap.
        if (smithStore >= kMaxWeaponStore)
            return Refuse(CommandRefusal::NoRoom);
        --officeStore;
        ++smithStore;
        trader->Earn(ACC_OTHER_INCOME, price);
    }
    return kDone;
}
