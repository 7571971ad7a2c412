#include "OldWorldWriter.h"

#include "common/ByteIO.h"
#include "common/GameTime.h"
#include "world/Town.h"
#include "world/World.h"

namespace old_world {
namespace {

// The delivery offers: 7 records of 12 bytes, 5 of them before, and before that 5 of 8 bytes
// with an 8-bit price and no flag; none at all in the oldest sections.
void WriteDeliveryOffers(const CWorld& w, uint32_t v, ByteWriter& out) {
    if (v < 60)
        return;
    const int count = v >= 82 ? 7 : 5;
    for (int i = 0; i < count; ++i) {
        const TownDeliveryOffer& o = w.m_deliveryOffers[i];
        out.U8(o.m_town);
        out.U8(o.m_good);
        if (v >= 67) {
            out.U8(o.m_flag);
            out.U8(o.m_amount);
            out.U32(o.m_dueTick);
            out.I32(o.m_price);
        } else {
            out.I8(static_cast<int8_t>(o.m_price));
            out.U8(o.m_amount);
            out.U32(o.m_dueTick);
        }
    }
}

// A business: 20 bytes, 16 before the two capacities (from version 77). The pool's oldest
// forms lead with 8 bytes and have no capacities, and 2 spare bytes before the level in the
// later of them (versions 3 and 4).
void WriteBusinessFields(const CBusiness& b, uint32_t v, ByteWriter& out, bool spareBeforeLevel = false) {
    out.U32(b.m_productivity);
    out.U16(b.m_workers);
    out.U8(b.m_type);
    out.U8(b.m_town);
    out.U16(b.m_next);
    out.U16(b.m_favouredCapacity);
    if (v >= 77) {
        out.U16(b.m_finishedCapacity);
        out.U16(b.m_totalCapacity);
    }
    if (spareBeforeLevel)
        out.Zeros(2);
    out.F32(b.m_level);
}

void WritePoolBusiness(const CBusiness& b, uint32_t v, ByteWriter& out) {
    if (v < 5)
        out.Zeros(8);
    WriteBusinessFields(b, v, out, v >= 3 && v < 5);
}

// The trader's fixed part of the oldest layout, up to version 26.
void WriteTraderOldest(const CTrader& t, uint32_t v, ByteWriter& out) {
    out.I32(t.m_money);
    out.I32(t.m_reserved);
    out.U16(t.m_flags);
    out.Zeros(2);
    out.U16(t.m_firstKontor);
    out.U16(t.m_firstShip);
    if (v >= 7)
        out.Bytes(t.m_letterSettings, 8);
    out.U16(t.m_firstLetter);
    out.U16(static_cast<uint16_t>((t.m_birthTick % kTicksPerYear) >> 8));
    out.U16(static_cast<uint16_t>(t.m_birthTick / kTicksPerYear));
    out.U8(t.m_homeTown);
    out.U8(t.m_male);
    out.Zeros(8);  // old name data
    if (v < 6)
        out.Zeros(4);
}

// The first 28 bytes, alike from version 27 on.
void WriteTraderHead(const CTrader& t, ByteWriter& out) {
    out.I32(t.m_money);
    out.I32(t.m_reserved);
    out.U16(t.m_flags);
    out.U16(t.m_firstLetter);
    out.U16(t.m_firstKontor);
    out.U16(t.m_firstShip);
    out.U32(t.m_birthTick);
    out.U16(t.m_experience);
    out.I16(t.m_penalty);
    out.U8(t.m_birthTown);
    out.U8(t.m_homeTown);
    out.U8(t.m_male);
    out.U8(t.m_fightFame);
}

void WriteSpouseToLetterSettings(const CTrader& t, ByteWriter& out) {
    out.U8(t.m_spouseFirstName);
    out.U8(t.m_spouseTown);
    out.U8(t.m_spouseStandingA);
    out.U8(t.m_spouseStandingB);
    out.Bytes(t.m_spouseBytes, 2);
    out.U16(t.m_word);
    out.Bytes(t.m_letterSettings, 8);
}

// The 112-byte fixed part of versions 27 to 37.
void WriteTrader112(const CTrader& t, ByteWriter& out) {
    WriteTraderHead(t, out);
    out.Zeros(64);
    out.I32(t.m_value1);
    WriteSpouseToLetterSettings(t, out);
}

// The current fixed part, from version 38, with its later fields.
void WriteTraderFixed(const CTrader& t, uint32_t v, ByteWriter& out) {
    WriteTraderHead(t, out);
    out.U8(t.m_firstNameIndex);
    out.U8(t.m_familyNameIndex);
    out.U8(t.m_loanBlock);
    if (v >= 43) {
        out.U8(t.m_dayCounter);
        out.I8(t.m_fightCount);
        if (v >= 64) {
            out.U8(t.m_byteAfterFightCount);
            out.U16BE(static_cast<uint16_t>(t.m_reputation));
            out.U8(t.m_byteAfterReputation);
        }
        out.U8(t.m_weeklyFlag);
        out.U8(t.m_letterOptions);
    }
    out.U8(t.m_byteAfterOptions);
    out.I32(t.m_value1);
    if (v >= 56)
        out.I32(t.m_value2);
    WriteSpouseToLetterSettings(t, out);
}

void WriteF32s(const float* values, int n, ByteWriter& out) {
    for (int i = 0; i < n; ++i)
        out.F32(values[i]);
}

void WriteAccounts(const CTrader& t, int first, int n, ByteWriter& out) {
    for (int i = first; i < first + n; ++i)
        out.I32(t.m_accounts[i]);
}

void WriteTrader(const CTrader& t, uint32_t v, ByteWriter& out) {
    if (v <= 26)
        WriteTraderOldest(t, v, out);
    else if (v <= 37)
        WriteTrader112(t, out);
    else
        WriteTraderFixed(t, v, out);

    if (v >= 46)
        out.Bytes(t.m_townBytes, kTownCount);
    if (v >= 58)
        for (uint32_t mask : t.m_idleMasks)
            out.U32(mask);
    if (v >= 83)
        out.I32(t.m_candidate);
    if (v >= 59) {
        WriteF32s(&t.m_standingPartsA[0][0], 2 * kTownCount, out);
        WriteF32s(&t.m_standingPartsB[0][0], 2 * kTownCount, out);
    } else {
        out.Zeros(v < 39 ? 640 : 800);
    }
    if (v < 28)
        out.Zeros(400);
    WriteF32s(t.m_standingA, kTownCount, out);
    WriteF32s(t.m_standingB, kTownCount, out);
    out.Bytes(t.m_socialRank, kTownCount);
    out.U32(t.m_guildMask);
    out.I32(t.m_companyValue);
    out.I32(t.m_fleetCapacity);
    out.I32(t.m_fleetCrew);
    out.U16(t.m_usableShips);
    out.U16(t.m_fleetCondition);
    if (v < 23)
        out.Zeros(4);

    if (v >= 1)
        WriteAccounts(t, 0, 6, out);
    if (v >= 2)
        WriteAccounts(t, 6, 1, out);
    if (v >= 4) {
        WriteAccounts(t, 7, 2, out);
        if (v < 32)
            out.Zeros(4);
        WriteAccounts(t, 9, 10, out);
    }
    if (v >= 38)
        WriteAccounts(t, 19, 2, out);
    if (v >= 55)
        WriteAccounts(t, 21, 1, out);

    if (v >= 30) {
        out.U32(t.m_exploration.m_flags);
        for (uint32_t bits : t.m_exploration.m_bits)
            out.U32(bits);
    }
    out.I32(t.m_fleetTarget);
    out.F32(t.m_loadRatioSum);
    out.U16(t.m_departures);
    if (v < 78)
        out.Zeros(1);
    out.U8(t.m_boldness);
    out.U8(t.m_caution);
    if (v < 78)
        out.Zeros(8);
    if (v == 0)
        out.Zeros(3);
}

// The ring of town states, then a row count and each row behind its marker.
void WriteTownInfo(const CTownInfoHistory& info, ByteWriter& out) {
    for (const auto& town : info.m_ring)
        for (uint32_t entry : town)
            out.U32(entry);
    out.U32(static_cast<uint32_t>(info.m_rows.size()));
    for (const auto& row : info.m_rows) {
        if (!row) {
            out.U8(0);
            continue;
        }
        out.U8(127);
        out.Bytes(row->data(), row->size());
    }
}

void WriteDestination(const CExpeditionDestination& d, ByteWriter& out) {
    out.Bytes(d.m_offered, 2);
    out.Bytes(d.m_wanted, 2);
    out.U8(d.m_id);
    out.U8(d.m_type);
    out.U8(d.m_discoverer);
    out.U8(d.m_spare);
    out.U32(d.m_discoveryTick);
    out.I32(d.m_stock[0]);
    out.I32(d.m_stock[1]);
    out.I32(d.m_holding[0]);
    out.I32(d.m_holding[1]);
}

template <class T, size_t N> void WriteI32s(const T (&values)[N], ByteWriter& out) {
    for (T value : values)
        out.I32(static_cast<int32_t>(value));
}

template <class T, size_t N> void WriteU16s(const T (&values)[N], ByteWriter& out) {
    for (T value : values)
        out.U16(static_cast<uint16_t>(value));
}

// The goods block: the status word from version 24, the stock, the two arrays of today and
// the smith's ship weapons, the eight days' production ring from version 21.
void WriteGoods(const CGoodsStore& g, uint32_t v, ByteWriter& out) {
    if (v >= 24)
        out.U32(g.m_status);
    WriteI32s(g.m_stock, out);
    WriteI32s(g.m_usedToday, out);
    WriteI32s(g.m_producedToday, out);
    WriteU16s(g.m_shipWeapons, out);
    if (v >= 21)
        for (const auto& good : g.m_history)
            WriteU16s(good, out);
}

// An office: a free one is its owner and two links; one in use holds its goods block and
// the fields of its version.
void WriteKontor(const CKontor& k, uint32_t v, ByteWriter& out) {
    out.U16(k.m_owner);
    if (k.IsFree()) {
        out.U16(k.m_nextOfOwner);
        out.U16(k.m_nextInTown);
        return;
    }
    WriteGoods(k.m_goods, v, out);
    if (v >= 52)
        out.U32(k.m_foundingTick);
    for (uint16_t word :
         {k.m_nextOfOwner, k.m_town, k.m_nextInTown, k.m_firstBusiness, k.m_productionBuildings})
        out.U16(word);
    if (v >= 10) {
        out.U16(k.m_houses);
        if (v <= 65)
            out.Zeros(2);
    }
    out.U16(k.m_firstProductionLot);
    if (v >= 1)
        WriteU16s(k.m_tenants, out);
    else
        out.Zeros(2);  // an old value where the tenants came later
    if (v >= 72)
        WriteU16s(k.m_housingCapacity, out);
    out.U16(k.m_firstHouseLot);
    if (v < 66)
        out.Zeros(2);
    out.U16(k.m_flags);
    out.U8(k.m_extensionLevel);
    out.U8(k.m_buildDays);
    out.U16(k.m_administrator);
    WriteI32s(k.m_tradePrice, out);
    WriteI32s(k.m_keepAmount, out);
    if (v >= 8)
        for (float price : k.m_averagePrice)
            out.F32(price);
    if (v >= 24) {
        for (const auto& sum : k.m_weeklyStats)  // this week, then last week
            WriteI32s(sum, out);
        out.U16(k.m_workersToday);
        out.U16(k.m_workerCapacity);
    } else {
        out.Zeros(8);
    }
}

// The town's 1652-byte fixed part after the goods block, less what a version lacks.
void WriteTownFixed(const CTown& t, uint32_t v, ByteWriter& out) {
    WriteGoods(t.m_goods, v, out);
    out.U8(t.m_index);
    out.U8(t.m_famineCounter);
    out.U16(t.m_upkeepRate);
    out.U32(t.m_stateFlags);
    if (v >= 74)
        out.U32(t.m_townWord);
    out.U32(t.m_feastWord);
    out.I32(t.m_population);
    WriteI32s(t.m_citizens, out);
    if (v >= 47)
        WriteI32s(t.m_yesterdayCitizens, out);
    WriteU16s(t.m_housing, out);
    WriteU16s(t.m_satisfaction, out);
    WriteU16s(t.m_satisfactionTarget, out);
    if (v >= 52 && v <= 54)
        out.Zeros(12);
    WriteI32s(t.m_demandToday, out);
    WriteI32s(t.m_tradeBalance, out);
    WriteI32s(t.m_consumptionBalance, out);
    WriteI32s(t.m_averageOutflow, out);
    WriteI32s(t.m_pendingProduction, out);
    for (const auto& good : t.m_thresholds)
        WriteI32s(good, out);
    if (v >= 17)
        WriteI32s(t.m_smithProgress, out);
}

// The tavern, from version 11: 16 leading bytes up to 61; before 34 the slot bytes (from 13)
// and 4 spare bytes (from 17) stand where the traveller's fields came later.
void WriteTavern(const TownTavern& t, uint32_t v, ByteWriter& out) {
    if (v <= 61)
        out.Zeros(16);
    out.U8(t.informant);
    out.U8(t.spare);
    out.U16(t.captainListHead);
    out.U16(t.deliveryOrders[0]);
    out.U16(t.deliveryOrders[1]);
    if (v >= 34) {
        out.U8(t.travellerDestination);
        out.U8(t.travellerSpare);
        out.U16(t.travellerFare);
        out.U32(t.travellerDeadline);
    }
    if (v >= 13)
        for (uint8_t slot : {t.burglar, t.weaponsDealer, t.surplusBuyer, t.traveller})
            out.U8(slot);
    if (v >= 17 && v <= 33)
        out.Zeros(4);
}

// The shipyard's 26 bytes; 24 without the convoy repair list before version 9.
void WriteShipyard(const TownShipyard& y, uint32_t v, ByteWriter& out) {
    out.U32(y.totalWork);
    out.U32(y.weekWork);
    out.F32(y.experience);
    out.U16(y.constructionList);
    out.U16(y.repairList);
    if (v >= 9)
        out.U16(y.convoyRepairList);
    for (int8_t level : y.qualityLevels)
        out.I8(level);
    out.Bytes(y.capacityBonus, 4);
}

// The council, from version 56: names and seats, the rank levels from 61, the rank bytes from
// 62, the further names from 63, the surcharge good, then from 57 the mayor, spare and terms.
void WriteCouncil(const TownCouncil& c, uint32_t v, ByteWriter& out) {
    if (v < 56)
        return;
    out.Bytes(c.m_firstNames, 4);
    out.Bytes(c.m_familyNames, 4);
    out.Bytes(c.m_seats, 4);
    if (v >= 61)
        out.Bytes(c.m_rankLevels, 4);
    if (v >= 62)
        out.Bytes(c.m_rankBytes, 4);
    if (v >= 63)
        out.Bytes(c.m_furtherNames, 8);
    out.U8(c.m_surchargeGood);
    if (v >= 57) {
        out.U8(c.m_mayor);
        out.U8(c.m_spare);
        out.U8(c.m_terms);
    }
}

// A lot's building type as a version stored it: houses and public buildings were numbered
// apart before version 40, and four lower still before version 3. The smallest stored type
// that the older numbering turns into today's; a free lot keeps 255.
uint8_t TodaysLotType(uint8_t stored, uint32_t v) {
    uint32_t t = stored;
    if (t == 255 || v >= 40)
        return static_cast<uint8_t>(t);
    if (v < 3 && t >= 21 && t <= 42)
        t -= 4;
    if (t >= 21 && t <= 32)
        t = (t - 21) / 4 * 3 + 21;
    else if (t >= 33)
        t -= 3;
    return static_cast<uint8_t>(t);
}

uint8_t StoredLotType(uint8_t today, uint32_t v) {
    for (uint32_t s = 0; s < 255; ++s)
        if (TodaysLotType(static_cast<uint8_t>(s), v) == today)
            return static_cast<uint8_t>(s);
    return today;
}

void WritePoint(const TownPoint& p, ByteWriter& out) {
    out.U8(p.row);
    out.U8(p.column);
}

// The lot map's image: size, the wall entry points from version 15 (a spare word after them
// up to 40), points 0..3, points 4 and 5 from 19, 6 and 7 from 48, then the cells.
void WriteLotMap(const CTownLotMap& m, uint32_t v, ByteWriter& out) {
    out.I32(m.m_rows);
    out.I32(m.m_columns);
    if (v >= 15) {
        for (const TownPoint& p : m.m_entryPoints)
            WritePoint(p, out);
        if (v <= 40)
            out.Zeros(4);
    }
    const int points = v >= 48 ? 8 : v >= 19 ? 6 : 4;
    for (int i = 0; i < points; ++i)
        WritePoint(m.m_points[i], out);
    out.Bytes(m.m_cells.data(), m.m_cells.size());
}

// The church record, with 4 spare bytes after its words in versions 12 to 48.
void WriteChurch(const CChurchProject& c, uint32_t v, ByteWriter& out) {
    out.I32(c.m_fund);
    out.I32(c.m_paid);
    out.U32(c.m_dayCounter);
    if (v >= 12 && v <= 48)
        out.Zeros(4);
    out.U8(c.m_timber);
    out.U8(c.m_ironGoods);
    out.U8(c.m_tiles);
    out.U8(c.m_stage);
}

// The lot part: the lists and counters by their versions, the church from 10, the lot table,
// the construction slots and the lot map from 2.
void WriteLots(const CTown& t, uint32_t v, ByteWriter& out) {
    out.U16(static_cast<uint16_t>(t.m_lots.size()));
    out.U16(t.m_lotFreeHead);
    out.U16(t.m_productionList);
    out.U16(t.m_publicList);
    if (v >= 54)
        out.U16(t.m_fireList);
    out.U16(t.m_wallList);
    out.U16(t.m_firstKontor);
    out.U8(t.m_hospitals);
    out.U8(t.m_wells);
    out.U8(t.m_towers);
    out.U8(t.m_spareCounter);
    if (v >= 42) {
        out.U16(t.m_pendingWallList);
        out.I16(t.m_houseBalance);
    }
    if (v >= 53)
        for (uint16_t word : {t.m_productionInside, t.m_productionTotal, t.m_wallSize, t.m_tenthWord})
            out.U16(word);
    if (v >= 44) {
        out.U16(t.m_pavedStreetCells);
        out.U16(t.m_streetCells);
    }
    if (v >= 1)
        WriteU16s(t.m_townOccupants, out);
    if (v >= 10)
        WriteChurch(t.m_church, v, out);
    for (const TownLot& lot : t.m_lots) {
        out.U8(lot.row);
        out.U8(lot.column);
        out.U8(lot.owner);
        out.U8(StoredLotType(lot.type, v));
        out.U16(lot.next);
        out.U8(lot.remaining);
        out.U8(lot.orientation);
    }
    WriteU16s(t.m_constructionSlots, out);
    if (v >= 2)
        WriteLotMap(t.m_lotMap, v, out);
}

// A citizen's loan offer or borrowing request: the citizen's three bytes, term, amount.
void WriteLoanOffer(const TownLoanOffer& offer, ByteWriter& out) {
    out.Bytes(offer.citizen, 3);
    out.U8(offer.term);
    out.U16(offer.amount);
}

// An extra record: 12 bytes with the rates and the value high byte first; 16 bytes before,
// with one 32-bit rate.
void WriteExtraRecord(const CTownExtraRecord& r, uint32_t v, ByteWriter& out) {
    if (v < 6)
        out.Zeros(8);
    if (v >= 69) {
        out.U32(r.m_amount);
        out.U16BE(r.m_maximumRate);
        out.U16BE(r.m_currentRate);
        out.U8(r.m_type);
        out.U8(r.m_town);
        out.U16BE(r.m_value);
        return;
    }
    out.Zeros(6);
    out.U8(r.m_type);
    out.U8(r.m_town);
    out.U32(r.m_maximumRate);
    out.U32(r.m_amount);
}

}  // namespace

void WriteTown(const CTown& t, uint32_t v, ByteWriter& out) {
    WriteTownFixed(t, v, out);
    if (v >= 11)
        WriteTavern(t.m_tavern, v, out);
    WriteLots(t, v, out);
    WriteShipyard(t.m_shipyard, v, out);
    WriteCouncil(t.m_council, v, out);
    for (const CBusiness& b : t.m_businesses) {
        if (v < 6)
            out.Zeros(8);
        WriteBusinessFields(b, v, out);
    }
    if (v < 49)
        out.Zeros(96);
    WriteU16s(t.m_immigrationRing, out);
    if (v < 57)
        out.Zeros(4);
    if (v >= 62)
        out.I32(t.m_harbourGuardPay);
    out.U16(t.m_harbourGuardShip);
    out.U16(t.m_shipCounter);
    if (v >= 65) {
        for (int kind = 0; kind < CTown::kGuardKinds; ++kind) {
            out.U8(t.m_guardStanding[kind]);
            out.U8(t.m_guardRecruited[kind]);
        }
    } else {
        out.Zeros(16);
    }
    // Before the tavern had its own block this word held its captain list head.
    out.U16(t.m_reservedWord);
    out.U16(t.m_auctionRecord);
    if (v >= 7)
        out.U32(t.m_winterValue);
    if (v >= 29 && v < 45)
        out.Zeros(4);
    if (v >= 45) {
        for (const TownLoanOffer& offer : t.m_loanOffers)
            WriteLoanOffer(offer, out);
        for (const TownLoanOffer& request : t.m_depositRequests)
            WriteLoanOffer(request, out);
    }
    uint16_t count = 0;
    for (auto it = t.m_extraRecords.begin(); it != t.m_extraRecords.end(); ++it)
        ++count;
    out.U16(count);
    for (const CTownExtraRecord& r : t.m_extraRecords)
        WriteExtraRecord(r, v, out);
    // The guild's shared exploration record after each town.
    if (v >= 30 && v <= 83)
        out.Zeros(52);
}

void WriteWorld(const CWorld& w, uint32_t v, ByteWriter& out) {
    out.U32(0xAFFEu | v << 16);
    out.U8(w.m_day);
    out.U8(w.m_month);
    out.U16(w.m_year);
    out.U16(w.m_dayOfYear);
    out.U16(static_cast<uint16_t>(w.m_businesses.size()));
    out.U16(static_cast<uint16_t>(w.m_kontors.size()));
    out.U16(w.m_traderCount);
    if (v >= 73)
        out.F32(w.m_standingFactor);
    if (v >= 76) {
        out.U8(w.m_expeditionFeatDone);
        out.U8(w.m_moneyScale);
        out.U8(w.m_optionByte3);
        out.U8(w.m_optionByte4);
    }
    if (v >= 59)
        out.U32(w.m_startTick);
    out.U32(w.m_tick);
    out.U16(w.m_businessFreeHead);
    out.U16(w.m_kontorFreeHead);
    if (v >= 60) {
        out.U8(w.m_alderman);
        out.U8(w.m_aldermanTown);
    }
    WriteDeliveryOffers(w, v, out);
    if (v >= 60)
        out.Bytes(w.m_shortageMasks, kTownCount);

    for (const CBusiness& b : w.m_businesses)
        WritePoolBusiness(b, v, out);
    for (const CKontor& k : w.m_kontors)
        WriteKontor(k, v, out);
    for (uint16_t i = 0; i < w.m_traderCount; ++i)
        WriteTrader(w.m_traders[i], v, out);
    if (v >= 9)
        WriteTownInfo(w.m_townInfo, out);
    if (v >= 22) {
        const int count = v >= 72 ? CWorld::kDestinationCount : 10;
        for (int i = 0; i < count; ++i)
            WriteDestination(w.m_destinations[i], out);
    }
    if (v >= 25) {
        out.U8(w.m_offers.empty() ? 0 : 1);
        for (size_t i = 0; i < w.m_offers.size(); ++i) {
            const CPlayerOffer& offer = w.m_offers[i];
            out.U32(offer.m_id);
            out.I32(offer.m_price);
            out.U8(offer.m_seller);
            out.U8(offer.m_buyer);
            out.U8(offer.m_town);
            out.U8(offer.m_kind);
            out.Bytes(offer.m_object, 4);
            out.U16(0);  // no extra data
            out.U8(i + 1 < w.m_offers.size() ? 1 : 0);
        }
    }
    if (v >= 26 && v <= 29)
        out.U16(0);  // no trailer words
}

}  // namespace old_world
