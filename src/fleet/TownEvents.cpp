// What happens to a town as event records: feasts, crop failures, plagues, fires in the town
// and in its towers and sieges, and the weekly shipyard experience.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/Goods.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "world/BuildingTypes.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

constexpr int kPoor = 2;
constexpr int kBeggars = 3;
// A receiver that is no trader index; harvest, plague and fire news about the town is posted to
// it.
constexpr int kChronicle = -2;
constexpr uint8_t kFeastFilm = 9;
constexpr uint8_t kPlagueFilm = 18;
constexpr uint8_t kFireFilm = 19;
// Both flags are cleared when a plague takes an office's administrator.
constexpr uint16_t kAdministratorFlags = CKontor::KF_AUTO_TRADE | CKontor::KF_BUY_MISSING;
constexpr int kWallTileCategory = 46;

void PostTownLetter(int receiver, uint8_t kind, uint8_t town, uint32_t a = 0, uint32_t b = 0) {
    CMessage letter;
    letter.m_kind = kind;
    letter.m_subKind = town;
    letter.SetPayloadU32(0, a);
    letter.SetPayloadU32(4, b);
    g_Letters.Post(receiver, letter);
}

bool TownShown(uint8_t town) { return Views().townView->Exists() && Views().townView->ShownTown() == town; }

void ShowFilm(uint8_t film, uint8_t town) { Views().videoParchment->Announce(film, town, 0, "", ""); }

// The local player's home town is struck: every human trader is told and the film runs.
void InterruptForDisaster(uint8_t town, uint32_t notice, uint8_t film) {
    const uint32_t local = CurrentSession().m_currentPlayer;
    // The range check must come first, since the index is used to fetch the trader right after it.
    if (local >= g_World.GetTraderCount() ||
        g_World.GetTrader(static_cast<uint16_t>(local))->m_homeTown != town)
        return;
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
        if (g_World.GetTrader(t)->IsHuman())
            SessionEvents().InterruptForEvent(t, 1, 0, town, notice, town);
    ShowFilm(film, town);
}

// Takes a lot out of the list that starts at head; false when the list does not hold it.
bool UnlinkLot(CTown& town, uint16_t& head, uint16_t lot) {
    // The head has no predecessor and is handled apart. In both cases the lot's own link is
    // cleared, so it carries no trace of the old list.
    if (head == lot) {
        head = town.m_lots[lot].next;
        town.m_lots[lot].next = kNone16;
        return true;
    }
    // The walk stops as soon as a link has been changed, so it never continues over the altered
    // chain.
    for (uint16_t i : LotChain(town, head)) {
        if (town.m_lots[i].next == lot) {
            town.m_lots[i].next = town.m_lots[lot].next;
            town.m_lots[lot].next = kNone16;
            return true;
        }
    }
    return false;
}

bool ListHolds(const CTown& town, uint16_t head, uint16_t lot) {
    for (uint16_t i : LotChain(town, head))
        if (i == lot)
            return true;
    return false;
}

void PushLot(CTown& town, uint16_t& head, uint16_t lot) {
    // This overwrites the lot's link, so the lot must already be out of its former list; otherwise
    // that list would run on into this one.
    town.m_lots[lot].next = head;
    head = lot;
}

// The burning countdown after the building's finished share: a building still under
// construction burns faster. A type with no construction work gives no reduction.
int32_t StartCountdown(const TownLot& lot) {
    // lot.remaining is the construction work still to do. With 20 of 40 left the countdown starts
    // at 100 - 25 = 75; a finished building starts at 100.
    const int32_t work = lot.type < BT_COUNT ? g_BuildingTypes[lot.type].time : 0;
    return work > 0 ? 100 - lot.remaining * 50 / work : 100;
}

// The first step from above 50 drops by 51, so 100 becomes 49 and 75 becomes 24; after that it
// falls by one a run. A finished building thus burns for 50 runs before the run that finds zero.
int32_t CountDown(int32_t countdown) { return countdown > 50 ? countdown - 51 : countdown - 1; }

// A burnt lot's building goes: the view takes it away and the lot is freed.
void BurnDown(CTown& town, uint8_t townIndex, uint16_t lot, int row, int column) {
    // The caller must have unlinked the lot from the fire list first, because its link is cleared
    // here before it is freed.
    if (TownShown(townIndex))
        Views().townView->DemolishBuilding(row, column);
    town.m_lots[lot].next = kNone16;
    town.RemoveBuildings(lot);
}

// One run of a tower's or a siege's fire: the view shows it, the countdown drops and the
// record comes back in 5 ticks; false once the countdown has run out.
bool BurnsOn(EventRecord& record, uint8_t townIndex, TownLot& lot, int row, int column, int32_t countdown) {
    if (TownShown(townIndex))
        Views().townView->SetTileOverlay(row, column, countdown, 50, 1);
    if (countdown <= 0)
        return false;
    countdown = CountDown(countdown);
    // The value that counts for the next run is the one in the record at 10, which the callers
    // read back; the lot only gets a copy that fits its byte.
    lot.remaining = static_cast<uint8_t>(std::max(countdown, 0));
    record.SetU16(10, static_cast<uint16_t>(countdown));
    record.m_due += 5;
    return true;
}

// The owners of the offices in the town that made any of the crops today.
void PostHarvestLetters(uint8_t townIndex, uint8_t crop, uint32_t failing) {
    static constexpr int kCrops[] = {GOOD_GRAIN, GOOD_HONEY, GOOD_WINE, GOOD_HEMP};
    for (uint16_t k : TownKontors(g_Towns[townIndex])) {
        const CKontor& office = *g_World.GetKontor(k);
        // An office gets one letter however many of the crops it made, and none if it made none
        // today.
        const bool produced = std::any_of(std::begin(kCrops), std::end(kCrops),
                                          [&](int g) { return office.m_goods.m_producedToday[g] > 0; });
        if (produced && office.m_owner < g_World.GetTraderCount())
            PostTownLetter(office.m_owner, 8, townIndex, crop, failing);
    }
}

constexpr uint32_t kCropFlags = TSF_BAD_HARVEST | TSF_GOOD_HARVEST;

// One death among the workers of a business: a worker and 4 poor citizens fewer.
void TakeWorker(CTown& town, CBusiness& business, int32_t& deaths, uint32_t& dead) {
    // A worker stands for 4 citizens. Callers check beforehand that more than 3 deaths are left,
    // more than 4 poor citizens remain and the business has more than one worker, so no count
    // reaches zero here.
    --business.m_workers;
    town.m_citizens[kPoor] -= 4;
    deaths -= 4;
    dead += 4;
}

// The record at the index and the town its payload names at the offset; false when the record
// is gone or the byte names no town.
bool FetchTownRecord(CEventQueue& queue, uint16_t index, int townAt, EventRecord*& record, uint8_t& town) {
    record = queue.GetRecord(index);
    if (!record)
        return false;
    town = record->U8(townAt);
    return town < kTownCount;
}

}  // namespace

// A feast happens once, so every path returns 0 and the record ends. The handlers below return 1
// after moving m_due on when they want to run again.
uint32_t HandleTownFeast(CEventQueue& queue, uint16_t index, uint32_t now) {
    const EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint32_t host = record->U32(8);
    const uint32_t townIndex = record->U32(12);
    const uint32_t film = record->U32(16);
    if (host >= g_World.GetTraderCount() || townIndex >= static_cast<uint32_t>(kTownCount))
        return 0;
    const uint8_t town = static_cast<uint8_t>(townIndex);
    CKontor* office = g_World.FindKontor(static_cast<uint16_t>(host), town, false);
    if (!office)
        return 0;
    CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(host));
    CTown& t = g_Towns[town];
    // For a host that is not human only the feast's time is noted; no supplies are used and no
    // standing is gained.
    if (!trader.IsHuman()) {
        t.m_feastWord = now;
        return 0;
    }
    // The two standings decide which percentage of the town comes. Standings of 20 and 11 give 70,
    // so a town of 5000 sends 3500 guests.
    const int32_t g = std::clamp(static_cast<int32_t>(trader.m_standingB[town]) +
                                     static_cast<int32_t>(trader.m_standingA[town]) + 39,
                                 0, 99);
    const int64_t guests = static_cast<int64_t>(t.m_population) * g / 100;
    static constexpr int32_t kPerGuest[] = {3, 2, 2, 2, 0, 1, 0, 2};
    int32_t k = 0;
    // k counts the goods whose stock is enough for all guests. Six entries of the table are above
    // zero, so k is at most 6, which is why it is divided by 6 below.
    for (int good = 0; good < 8; ++good)
        if (kPerGuest[good] > 0 && kPerGuest[good] * guests <= office->m_goods.m_stock[good])
            ++k;
    // With g at 70 and 3 goods in full supply the share is 35 percent, so 1750 of 5000 people are
    // served. A poor feast still serves 2 percent, and at least 5 people.
    const int32_t share = std::clamp(k * g / 6, 2, 99);
    const int32_t served =
        std::max<int32_t>(static_cast<int32_t>(static_cast<int64_t>(t.m_population) * share / 100), 5);
    office->ConsumeFeastSupplies(served);
    if (k > 1)
        t.m_feastWord = now;
    trader.AddFeastStanding(town, k / 2);
    // The last payload word holds two values: the number served in the low 24 bits and the
    // standing step, 0 to 3, in the top byte.
    PostTownLetter(static_cast<int>(host), 36, town, film, static_cast<uint32_t>(served) | (k / 2) << 24);
    if (k >= 2 && film != 0) {
        SessionEvents().InterruptForEvent(host, 0, 0, town, 26, 0);
        if (IsLocalPlayer(static_cast<uint8_t>(host)) || CurrentSession().IsHotSeat())
            ShowFilm(kFeastFilm, town);
    }
    return 0;
}

// The stage at offset 8 drives the event. Stages 0 to 2 set the flag, tell the offices a week
// later and the chronicle a week after that; stages 3 to 5 end it in the same order. A week is
// 1792 ticks, 7 days of 256.
uint32_t HandleCropFailure(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint16_t townIndex = record->U16(16);
    if (townIndex >= kTownCount)
        return 0;
    const uint8_t town = static_cast<uint8_t>(townIndex);
    CTown& t = g_Towns[town];
    // 0 is a bad harvest and 1 a good one; both run through the same stages.
    const uint8_t crop = record->U8(20) & 1;
    const uint32_t dayTicks = static_cast<uint32_t>(g_World.m_dayOfYear) * 256;
    const uint32_t stage = record->U32(8);
    switch (stage) {
    case 0:
        t.m_stateFlags = (t.m_stateFlags & ~kCropFlags) | (crop ? TSF_GOOD_HARVEST : TSF_BAD_HARVEST);
        record->m_due += 1792;
        break;
    case 1:
        PostHarvestLetters(town, crop, 1);
        record->m_due += 1792;
        break;
    case 2: {
        PostTownLetter(kChronicle, 9, town, crop, 1);
        // The record's duration is turned into a tick counted from the start of this year, so that
        // it can be compared with the season.
        uint32_t d = record->U32(12) + dayTicks;
        // A failure would end in the growing season: it lasts on to the next harvest instead.
        if (d > 36352 && d < 67840)
            d = 83322 - ((83322 - d) % 15483);
        // Taking dayTicks off again leaves the duration, lengthened where needed. An end at 50000
        // is moved to 83322 - 2356 = 80966; moved ends lie from 67840 to 83322, past the barred
        // span.
        record->m_due = record->m_due + d - dayTicks;
        break;
    }
    case 3:
        t.m_stateFlags &= ~kCropFlags;
        record->m_due += 1792;
        break;
    case 4:
        PostHarvestLetters(town, crop, 0);
        record->m_due += 1792;
        break;
    case 5: {
        t.m_stateFlags &= ~kCropFlags;
        PostTownLetter(kChronicle, 9, town, crop, 0);
        // Zero means no repeat, a negative value repeats with the opposite harvest and a positive
        // one with the same. The field is then cleared, so there is one repeat at most.
        const int16_t repeat = static_cast<int16_t>(record->U16(18));
        if (repeat == 0)
            return 0;
        if (repeat < 0)
            record->SetU8(20, crop ^ 1);
        record->SetU16(18, 0);
        record->SetU32(8, 0);
        // The repeat starts on day 501 counted from the start of this year, which is day 136 of
        // the next if the year has 365 days. Returning here skips the stage increase below, which
        // would overwrite the 0.
        record->m_due = record->m_due + 128256 - dayTicks;
        return 1;
    }
    default: t.m_stateFlags &= ~kCropFlags; return 0;
    }
    record->SetU32(8, stage + 1);
    return 1;
}

uint32_t HandlePlague(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = nullptr;
    uint8_t town = 0;
    if (!FetchTownRecord(queue, index, 22, record, town))
        return 0;
    CTown& t = g_Towns[town];
    // The low bits of the tick and of the chain links decide who is struck, so no random number is
    // drawn here.
    const uint32_t r = now & 3;
    const uint32_t interval = record->U8(8 + static_cast<int>(record->m_due & 3));
    // The added 1 moves the record on even when the interval byte is 0.
    record->m_due += interval + 1;
    uint32_t dead = record->U16(16);
    uint32_t sick = record->U16(18);
    // A low byte under the interval means the step crossed into a new day: 250 plus 21 gives 15,
    // below an interval of 20. The day's dead are then reset and one in 200 inhabitants falls
    // sick.
    if ((record->m_due & 0xFF) < interval) {
        dead = 0;
        sick = static_cast<uint32_t>(std::max(t.m_population, 0)) / 200;
    }
    // About a quarter of the sick die in a run, in multiples of 4, but never more than are left
    // for the day. With 50 sick and none dead yet, 12 + 4 gives 16.
    int32_t deaths = static_cast<int32_t>(((sick >> 2) + 4) & ~3u);
    deaths = std::min(deaths, static_cast<int32_t>(sick) - static_cast<int32_t>(dead));
    // Beggars are topped up by 4 and the same number of deaths is added. Lowering dead or raising
    // sick by 4 keeps the day's remaining total in step with that.
    if (t.m_citizens[kBeggars] < 4) {
        t.m_citizens[kBeggars] += 4;
        deaths += 4;
        if (dead >= 4)
            dead -= 4;
        else
            sick += 4;
    }
    // Rounds over the offices' businesses; a round that takes nobody ends them, the rest
    // falls to the town's businesses and the beggars.
    bool tookSomeone = true;
    while (deaths > 3 && tookSomeone) {
        tookSomeone = false;
        for (uint16_t k : TownKontors(t)) {
            CKontor& office = *g_World.GetKontor(k);
            for (uint16_t b : KontorBusinesses(office)) {
                CBusiness& business = *g_World.GetBusiness(b);
                // Only businesses whose link has the same low two bits as the tick are struck, and
                // each loses one worker a round, so the deaths are spread. The last worker stays.
                if ((business.m_next & 3) != r || business.m_workers <= 1 || t.m_citizens[kPoor] <= 4 ||
                    deaths <= 3)
                    continue;
                TakeWorker(t, business, deaths, dead);
                tookSomeone = true;
            }
            // The administrator falls ill only when the low 7 bits of the office's link equal
            // those of the tick. The office then loses its automatic trading flags.
            if (((office.m_nextInTown ^ now) & 0x7F) == 0 && office.m_administrator != kNone16) {
                g_Fleet.FreeCaptain(office.m_administrator);
                office.m_flags &= ~kAdministratorFlags;
            }
        }
    }
    // The walk starts at kind r + 1 and takes every kind or every second one, by the lowest bit of
    // the interval byte. With r at 2 and a stride of 2 it visits 3, 5, 7 and so on.
    const int32_t stride = static_cast<int32_t>(record->U8(8 + static_cast<int>(r)) & 1) + 1;
    for (int kind = static_cast<int>(r) + 1; kind < 21 && kind < kWorkforceTypeCount; kind += stride) {
        CBusiness& business = t.m_businesses[kind];
        // Unlike the offices' rounds, this empties one business down to its last worker before
        // going on to the next.
        while (deaths > 3 && t.m_citizens[kPoor] > 4 && business.m_workers > 1)
            TakeWorker(t, business, deaths, dead);
    }
    if (deaths > 0) {
        // One beggar is always left. Deaths that find nobody are dropped, and dead counts only
        // those who really died.
        const int32_t fromBeggars = std::clamp(t.m_citizens[kBeggars] - 1, 0, deaths);
        t.m_citizens[kBeggars] -= fromBeggars;
        dead += static_cast<uint32_t>(fromBeggars);
    }
    t.RecountPopulation();
    record->SetU16(16, static_cast<uint16_t>(dead));
    record->SetU16(18, static_cast<uint16_t>(sick));
    // The end is tested before the announcement, so a plague already past its end is never
    // announced.
    if (record->m_due > record->U32(12)) {
        t.m_stateFlags &= ~static_cast<uint32_t>(TSF_PLAGUE);
        return 0;
    }
    // The flag also marks that the news is out, so the letter and the film come only in the first
    // run.
    if (!(t.m_stateFlags & TSF_PLAGUE)) {
        PostTownLetter(kChronicle, 88, town);
        InterruptForDisaster(town, 19, kPlagueFilm);
        t.m_stateFlags |= TSF_PLAGUE;
    }
    return 1;
}

namespace {

// The fire takes the nearest lot to its centre that is no well, from the town's houses and
// public buildings or an office's lists.
void SpreadFire(EventRecord& record, CTown& t) {
    const int row = record.U8(16);
    const int column = record.U8(17);
    // Distances are squared, so a lot must lie less than 10 tiles away: 6 and 7 give 85 and count,
    // 6 and 8 give 100 and do not. On a tie the lot found first is kept.
    int best = 100;
    uint16_t found = kNone16;
    uint16_t* foundList = nullptr;
    CKontor* foundOffice = nullptr;
    auto search = [&](uint16_t& head, CKontor* office) {
        for (uint16_t i : LotChain(t, head)) {
            const TownLot& lot = t.m_lots[i];
            if (lot.type == BT_WELL)
                continue;
            const int dr = lot.row - row;
            const int dc = lot.column - column;
            if (dr * dr + dc * dc < best) {
                best = dr * dr + dc * dc;
                found = i;
                // The head's address is kept, since the lot has to be unlinked later from the very
                // list it was found in.
                foundList = &head;
                foundOffice = office;
            }
        }
    };
    search(t.m_publicList, nullptr);
    for (uint16_t k : TownKontors(t)) {
        CKontor& office = *g_World.GetKontor(k);
        search(office.m_firstProductionLot, &office);
        search(office.m_firstHouseLot, &office);
    }
    if (found == kNone16) {
        // With nothing in reach the target at 14 is lowered to the lots already taken at 12, so
        // the fire stops spreading and can end.
        record.SetU16(14, record.U16(12));
        return;
    }
    UnlinkLot(t, *foundList, found);
    TownLot& lot = t.m_lots[found];
    // The centre moves to the lot just taken, so the fire wanders from building to building.
    record.SetU8(16, lot.row);
    record.SetU8(17, lot.column);
    record.SetU16(12, static_cast<uint16_t>(record.U16(12) + 1));
    PushLot(t, t.m_fireList, found);
    lot.remaining = 50;
    // A lot still being built gives up its construction slot, so no slot points to a lot that is
    // about to be freed.
    for (uint16_t& slot : t.m_constructionSlots)
        if (slot == found)
            slot = kNone16;
    if (foundOffice)
        foundOffice->RecountBuildings();
}

}  // namespace

uint32_t HandleTownFire(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    EventRecord* record = nullptr;
    uint8_t town = 0;
    if (!FetchTownRecord(queue, index, 18, record, town))
        return 0;
    CTown& t = g_Towns[town];
    // m_due grows by 8 a run, so this holds on every eighth run: the fire takes a new lot each 64
    // ticks until the target is reached.
    if (((record->m_due >> 3) & 7) == 0 && record->U16(12) < record->U16(14))
        SpreadFire(*record, t);

    // The indexes are copied first because the loop below unlinks and frees lots of the list it
    // would be walking.
    std::vector<uint16_t> burning;
    for (uint16_t i : LotChain(t, t.m_fireList))
        burning.push_back(i);
    for (uint16_t i : burning) {
        TownLot& lot = t.m_lots[i];
        // A burning gate tower shares this list, but HandleTowerFire counts it down and turns it
        // into a wall.
        if (lot.type == BT_GATE_TOWER)
            continue;
        if (TownShown(town))
            Views().townView->SetTileOverlay(lot.row, lot.column, lot.remaining, 50, 1);
        if (lot.remaining > 0) {
            lot.remaining = static_cast<uint8_t>(CountDown(lot.remaining));
            continue;
        }
        UnlinkLot(t, t.m_fireList, i);
        BurnDown(t, town, i, lot.row, lot.column);
    }
    record->m_due += 8;
    // Both conditions are needed: between two spreads the list may be empty while more lots are
    // still to burn.
    if (record->U16(12) >= record->U16(14) && t.m_fireList == kNone16) {
        t.m_stateFlags &= ~static_cast<uint32_t>(TSF_FIRE);
        return 0;
    }
    if (!(t.m_stateFlags & TSF_FIRE)) {
        PostTownLetter(kChronicle, 89, town);
        InterruptForDisaster(town, 20, kFireFilm);
        t.m_stateFlags |= TSF_FIRE;
    }
    return 1;
}

uint32_t HandleTowerFire(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    EventRecord* record = nullptr;
    uint8_t town = 0;
    if (!FetchTownRecord(queue, index, 16, record, town))
        return 0;
    CTown& t = g_Towns[town];
    const int row = record->U16(12);
    const int column = record->U16(14);
    // The record stores the countdown as an unsigned word; the cast brings back its sign.
    int32_t countdown = static_cast<int16_t>(record->U16(10));
    // The byte at 17 marks the first run. The tower is then looked up by its position, since the
    // record does not hold its lot yet; if the wall list has none there, the event ends.
    if (record->U8(17)) {
        record->SetU8(17, 0);
        uint16_t found = kNone16;
        for (uint16_t i : LotChain(t, t.m_wallList))
            if (t.m_lots[i].row == row && t.m_lots[i].column == column) {
                found = i;
                break;
            }
        if (found == kNone16)
            return 0;
        UnlinkLot(t, t.m_wallList, found);
        PushLot(t, t.m_fireList, found);
        record->SetU16(8, found);
        countdown = StartCountdown(t.m_lots[found]);
    }
    // Read only now, because the first run has just written it.
    const uint16_t lotIndex = record->U16(8);
    if (lotIndex >= t.GetLotCapacity())
        return 0;
    TownLot& lot = t.m_lots[lotIndex];
    if (BurnsOn(*record, town, lot, row, column, countdown))
        return 1;
    UnlinkLot(t, t.m_fireList, lotIndex);
    // The lot is kept and goes back to the wall list under its new type, which is why it had to
    // leave the fire list first.
    if (lot.type == BT_GATE_TOWER) {
        // The gate's tower burns out, its wall part stands.
        lot.type = BT_TOWN_WALL;
        lot.remaining = 0;
        PushLot(t, t.m_wallList, lotIndex);
        if (TownShown(town)) {
            Views().townView->DemolishBuilding(row, column);
            Views().townView->PlaceTile(row, column, kWallTileCategory, lot.orientation, lot.owner);
        }
        return 0;
    }
    BurnDown(t, town, lotIndex, row, column);
    return 0;
}

uint32_t HandleSiegeFire(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    EventRecord* record = nullptr;
    uint8_t town = 0;
    if (!FetchTownRecord(queue, index, 16, record, town))
        return 0;
    CTown& t = g_Towns[town];
    const uint16_t lotIndex = record->U16(8);
    if (lotIndex >= t.GetLotCapacity())
        return 0;
    TownLot& lot = t.m_lots[lotIndex];
    int32_t countdown = static_cast<int16_t>(record->U16(10));
    if (record->U8(17)) {
        record->SetU8(17, 0);
        if (lot.type == BT_WELL || lot.type == BT_GATE_TOWER)
            return 0;
        // Unlike a tower fire, this record names the lot from the start, and the position is
        // filled in from it for the later runs.
        record->SetU16(12, lot.row);
        record->SetU16(14, lot.column);
        uint16_t* lists[2] = {nullptr, nullptr};
        // A lot without a trader as owner, and any hospital, is looked for in the town's lists;
        // other lots are in the lists of the owner's office here.
        if (lot.owner >= g_World.GetTraderCount() || lot.type == BT_HOSPITAL) {
            lists[0] = &t.m_productionList;
            lists[1] = &t.m_publicList;
        } else if (CKontor* office = g_World.FindKontor(lot.owner, town, false)) {
            lists[0] = &office->m_firstProductionLot;
            lists[1] = &office->m_firstHouseLot;
        }
        uint16_t* holder = nullptr;
        for (uint16_t* list : lists)
            if (list && !holder && ListHolds(t, *list, lotIndex))
                holder = list;
        // A lot in neither list, such as one that is already burning, ends the event without being
        // touched.
        if (!holder)
            return 0;
        UnlinkLot(t, *holder, lotIndex);
        PushLot(t, t.m_fireList, lotIndex);
        countdown = StartCountdown(lot);
        record->SetU16(10, static_cast<uint16_t>(countdown));
    }
    // A town fire burning here takes over the lot.
    if (t.m_stateFlags & TSF_FIRE)
        return 0;
    const int row = record->U16(12);
    const int column = record->U16(14);
    if (BurnsOn(*record, town, lot, row, column, countdown))
        return 1;
    UnlinkLot(t, t.m_fireList, lotIndex);
    BurnDown(t, town, lotIndex, row, column);
    return 0;
}

// Turns the week's shipyard work into experience and quality levels for each town.
void RunShipyardQuality(CEventQueue& /*queue*/) {
    static constexpr uint32_t kQualitySteps[4][3] = {
        {100, 300, 1050}, {100, 600, 900}, {200, 400, 800}, {500, 600, 1200}};
    for (CTown& t : g_Towns) {
        TownShipyard& yard = t.m_shipyard;
        int64_t sum = 0;
        for (uint16_t s : ShipChain(yard.constructionList, &CShip::m_nextInList))
            sum += g_Fleet.GetShip(s)->m_capacity;
        const uint32_t work = yard.weekWork;
        // Cleared once read, so the daily work starts the next week from zero.
        yard.weekWork = 0;
        yard.totalWork += work;
        const int64_t units = (sum + work / 19600) / 2000;
        // A running average in which the new week weighs 1/26 and the old value 25/26: with 52
        // units and an experience of 26 the result is 2 + 25 = 27.
        yard.experience = static_cast<float>(units) / 26.0f + yard.experience * 0.96153843f;
        for (int type = 0; type < 4; ++type) {
            int8_t& level = yard.qualityLevels[type];
            // The row is the ship type and the column its present level. Type 0 leaves level 0
            // once the total work passes 2800 * 100 = 280000. A level rises by one a week at most,
            // stops at 3, and a negative one never changes.
            if (level >= 0 && level < 3 && yard.totalWork > 2800 * kQualitySteps[type][level])
                ++level;
        }
    }
}
