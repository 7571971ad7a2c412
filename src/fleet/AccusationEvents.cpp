// Charges before the court and hired burglars. An accusation is first announced to the accused
// and tried 8 to 15 days later in the council of his home town: acquitted, or fined, when the
// record turns into a debt to the town. A burglar robs a trading office once, fails, or is
// caught and becomes an accusation of his client.
#include <algorithm>
#include <bit>
#include <cstring>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Goods.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint32_t kTrialDelayDays = 8;
constexpr uint32_t kSecondHalfOfDay = 0x80;
constexpr uint32_t kDebtDueTicks = 20 * kTicksPerDay;
// The debt keeps the fine in 16 bits, so the cap has to stay below 65536.
constexpr uint32_t kMaxFine = 65000;
constexpr int32_t kLeastCompanyValue = 5000;
constexpr uint32_t kFineStep = 500;
constexpr uint32_t kVerdictDrawAcquits = 20000;
constexpr uint8_t kFirstLenderCharge = 5;
constexpr uint8_t kChargeBurglary = 3;
constexpr uint8_t kChargeAttack = 2;
constexpr uint32_t kNoticeCharge = 27;
constexpr uint32_t kNoticeConviction = 28;
constexpr int kSeats = 4;
// The burglar's luck: below this he gets in, from the second on he is caught.
constexpr uint32_t kLuckSucceeds = 128;
constexpr uint32_t kLuckCaught = 200;
// Lies between the two limits above, so the burglar neither gets in nor is caught.
constexpr uint32_t kLuckOfNoClient = 150;
constexpr int32_t kLeastCashWorthTaking = 100;
constexpr int64_t kMostCashStolen = 50000;
constexpr int kLootableGoods = 16;
constexpr int32_t kMostUnitsPerGood = 1000;

bool IsTown(uint32_t town) { return town < static_cast<uint32_t>(kTownCount); }

bool IsNetworked() { return (CurrentSession().m_flags & (kSessionNetwork | kSessionInternet)) != 0; }

// Each call moves the simulation's generator on, so adding, dropping or reordering draws changes
// what comes after them.
uint16_t Draw() { return static_cast<uint16_t>(g_SimRandom.Next()); }

// The other party of a charge as its letters name him: the victim, or the deed town's merchant
// when the record names no trader.
const CTrader& OtherParty(const EventRecord& r) {
    if (const CTrader* victim = g_World.FindTrader(r.U8(kOtherPartyAt)))
        return *victim;
    return *g_World.GetTrader(r.U8(kDeedTownAt));
}

void PostLetter(uint32_t receiver, CMessage& letter) { g_Letters.Post(static_cast<int>(receiver), letter); }

// Stage 0: the accused learns of the charge; the two draws of the trial are fixed.
void Announce(CEventQueue& queue, uint16_t index) {
    EventRecord& r = queue.m_records[index];
    // From now on HandleAccusation sends this record to Try instead of here.
    r.SetU8(kAccusationStageAt, kAccusationAnnounced);
    const uint8_t accusedIndex = r.U8(kAccusedAt);
    const CTrader& accused = *g_World.GetTrader(accusedIndex);
    const uint8_t court = r.U8(kCourtAt);
    const uint8_t charge = r.U8(kChargeAt);
    if (accused.IsHuman()) {
        CMessage letter;
        letter.m_subKind = court;
        // The two letter kinds lay out their payload differently: single bytes for the names here,
        // 16-bit values in the lender's letter. Whoever reads the payload has to look at m_kind
        // first.
        if (charge < kFirstLenderCharge) {
            letter.m_kind = kLetterCharge;
            letter.m_payload[0] = accused.m_firstNameIndex;
            letter.m_payload[1] = accused.m_familyNameIndex;
            letter.m_payload[2] = charge;
            letter.m_payload[3] = r.U8(kDeedTownAt);
            // The ship's name and the victim's two names use the same place from byte 4 on; the
            // charge in byte 2 tells which it is.
            if (charge == kChargeAttack) {
                letter.SetPayloadU16(4, r.U16(kDeedShipNameAt));
            } else if (charge == kChargeBurglary) {
                const CTrader& victim = OtherParty(r);
                letter.m_payload[4] = victim.m_firstNameIndex;
                letter.m_payload[5] = victim.m_familyNameIndex;
            }
        } else {
            letter.m_kind = kLetterLenderCharge;
            letter.SetPayloadU16(0, accused.m_firstNameIndex);
            letter.SetPayloadU16(2, accused.m_familyNameIndex);
            letter.SetPayloadU16(4, charge);
        }
        PostLetter(accusedIndex, letter);
        SessionEvents().InterruptForEvent(accusedIndex, 1, 0, court, kNoticeCharge, court);
    }
    // Fetched again by index, so what follows does not rest on the reference taken before the
    // letter and the interrupt.
    EventRecord& record = queue.m_records[index];
    if (IsNetworked()) {
        // Every machine waits for the drawing machine's draws; they arrive days before the trial.
        record.SetU16(kVerdictDrawAt, kDrawPending);
        record.SetU16(kFineDrawAt, kDrawPending);
        if (DrawsForWorld()) {
            // Two statements fix the order, verdict before fine. As arguments of one call, the
            // draws could be evaluated in either order.
            const uint16_t verdict = Draw();
            const uint16_t fine = Draw();
            PostFromSimulation(GameCommand(CMD_UPDATE_ACCUSATION, index, verdict, fine, 0));
        }
    } else {
        const uint16_t verdict = Draw();
        record.SetU16(kVerdictDrawAt, verdict);
        record.SetU16(kFineDrawAt, Draw());
    }
    // The low three bits of the due tick add 0 to 7 days, so the spread needs no random draw: a
    // tick ending in 0x85 gives 8 + 5 = 13 days.
    record.m_due += (kTrialDelayDays + (record.m_due & 7)) * kTicksPerDay;
    // Setting one bit can only move the trial later, by 128 ticks at most.
    record.m_due |= kSecondHalfOfDay;
}

// The accused's seats in the court's council, then in the deed town's while fewer than two
// were found, are given up; returns how many.
int GiveUpSeats(uint8_t accused, uint8_t court, uint8_t deedTown) {
    // The court's council is cleared of the accused completely; the limit of two applies to the
    // deed town. One seat at court and two in the deed town give up two in all, and one stays. 255
    // marks an empty seat.
    int n = 0;
    for (uint8_t& seat : g_Towns[court].m_council.m_seats)
        if (seat == accused) {
            seat = 255;
            ++n;
        }
    for (int i = 0; i < kSeats && n < 2; ++i) {
        uint8_t& seat = g_Towns[deedTown].m_council.m_seats[i];
        if (seat == accused) {
            seat = 255;
            ++n;
        }
    }
    return n;
}

// The mask keeps the low bits of the draw, which gives these ranges: charge 0 from 1025 to 2048,
// charge 1 from 3072 to 5119, charges 2 to 4 from 6144 to 8191, and the others from 308 to 819.
// AccusationFine scales the result by the company's value.
uint32_t BaseFine(uint8_t charge, uint16_t draw) {
    switch (charge) {
    case 0: return (draw & 1023u) + 1025u;
    case 1: return (draw & 2047u) + 3072u;
    case 2:
    case 3:
    case 4: return (draw & 2047u) + 6144u;
    default: return (draw & 511u) + 308u;
    }
}

void PostAcquittal(const EventRecord& r) {
    const CTrader& accused = *g_World.GetTrader(r.U8(kAccusedAt));
    const uint8_t charge = r.U8(kChargeAt);
    CMessage letter;
    letter.m_kind = kLetterAcquittal;
    letter.m_subKind = r.U8(kCourtAt);
    // The family name comes first here, the other way round than in the charge letter.
    letter.m_payload[0] = accused.m_familyNameIndex;
    letter.m_payload[1] = accused.m_firstNameIndex;
    if (charge == kChargeBurglary) {
        const CTrader& victim = OtherParty(r);
        letter.m_payload[2] = victim.m_familyNameIndex;
        letter.m_payload[3] = victim.m_firstNameIndex;
    }
    letter.SetPayloadU16(4, r.U8(kDeedTownAt));
    letter.SetPayloadU16(6, charge);
    PostLetter(r.U8(kAccusedAt), letter);
}

void PostConviction(const EventRecord& r, uint32_t fine) {
    const CTrader& accused = *g_World.GetTrader(r.U8(kAccusedAt));
    const uint8_t charge = r.U8(kChargeAt);
    CMessage letter;
    letter.m_kind = kLetterConviction;
    letter.m_subKind = r.U8(kCourtAt);
    uint32_t amount = fine;
    // Byte 7 has two uses: the deed town for charges 0 and 1, the victim's family name for
    // burglary.
    if (charge <= 1) {
        letter.m_payload[7] = r.U8(kDeedTownAt);
    } else if (charge == kChargeBurglary) {
        // The fine is a multiple of 500: the victim's first name rides below it.
        const CTrader& victim = OtherParty(r);
        // A fine of 1500 and name index 12 give 1512. The two can be told apart as long as the
        // index is below 500, so the fine's step must not shrink below the range of the names.
        amount += victim.m_firstNameIndex;
        letter.m_payload[7] = victim.m_familyNameIndex;
    }
    letter.SetPayloadU32(0, amount);
    letter.m_payload[4] = charge;
    letter.m_payload[5] = accused.m_firstNameIndex;
    letter.m_payload[6] = accused.m_familyNameIndex;
    PostLetter(r.U8(kAccusedAt), letter);
}

// Stage 1: the trial. Returns 1 when the record lives on as the fine's debt.
uint32_t Try(CEventQueue& queue, uint16_t index, uint32_t now) {
    // A copy, so the verdict and the letters read the charge as it was, while the queue's record
    // is turned into the debt below.
    const EventRecord r = queue.m_records[index];
    const uint8_t accusedIndex = r.U8(kAccusedAt);
    const uint8_t court = r.U8(kCourtAt);
    const uint8_t deedTown = r.U8(kDeedTownAt);
    const uint8_t charge = r.U8(kChargeAt);
    CTrader& accused = *g_World.GetTrader(accusedIndex);
    // The seats are lost before the verdict and whatever it is: they are what buys the acquittal.
    const int seats = GiveUpSeats(accusedIndex, court, deedTown);
    // Two seats or more acquit and none convicts, both without a look at the draw. With one seat,
    // a draw up to 20000 acquits and 20001 or more convicts.
    const bool guilty = seats == 0 || (seats == 1 && r.U16(kVerdictDrawAt) > kVerdictDrawAcquits);
    if (!guilty) {
        if (accused.IsHuman())
            PostAcquittal(r);
        return 0;
    }
    if (charge < kFirstLenderCharge) {
        accused.LowerStandingForAccusation(court, charge);
        if (charge == 0 || charge == kChargeBurglary)
            accused.LowerStandingForAccusation(deedTown, charge);
    }
    const uint32_t fine = AccusationFine(accused.m_companyValue, BaseFine(charge, r.U16(kFineDrawAt)));
    if (accused.IsHuman()) {
        PostConviction(r, fine);
        SessionEvents().InterruptForEvent(accusedIndex, 1, 0, court, kNoticeConviction, court);
    }
    // The fine becomes a debt to the town, falling due in 20 days.
    EventRecord& debt = queue.m_records[index];
    debt.m_type = EREIGNIS_KREDITE;
    // Counted from the tick on which the trial was due, not from now.
    debt.m_due += kDebtDueTicks;
    // The debt uses the same payload as the charge, so the old fields are wiped before the new
    // ones are set.
    std::memset(debt.m_payload, 0, sizeof debt.m_payload);
    debt.SetU16(kLoanToRepayAt, static_cast<uint16_t>(fine));
    debt.SetU8(kLoanLenderAt, kLoanCitizens);
    debt.SetU8(kLoanBorrowerAt, accusedIndex);
    // The low byte of the tick gives way to the town: tick 0x1234 and court 5 are stored as
    // 0x1205.
    debt.SetU32(kLoanTickAt, (now & ~0xFFu) | court);
    return 1;
}

void PostBurglaryLetter(uint32_t receiver, uint8_t kind, uint8_t town, const CTrader& victim, uint16_t loot,
                        uint16_t units, uint16_t money) {
    CMessage letter;
    letter.m_kind = kind;
    letter.m_subKind = town;
    letter.m_payload[0] = victim.m_familyNameIndex;
    letter.m_payload[1] = victim.m_firstNameIndex;
    letter.SetPayloadU16(2, loot);
    letter.SetPayloadU16(4, units);
    letter.SetPayloadU16(6, money);
    PostLetter(receiver, letter);
}

// The burglar is in: cash and goods of the victim's office, and the letters to both.
void Rob(CKontor& office, uint8_t town, uint8_t clientIndex, uint8_t victimIndex, uint32_t luck,
         uint32_t now) {
    CTrader& victim = *g_World.GetTrader(victimIndex);
    CTrader& client = *g_World.GetTrader(clientIndex);
    int64_t stolen = 0;
    if (victim.m_money > kLeastCashWorthTaking) {
        // The low three bits of luck choose 3 to 8 percent, with 5, 6 and 7 all giving 8. Luck 2
        // takes 5 percent, so 20000 in cash loses 1000. The cap of 50000 also keeps the sum within
        // the letter's 16 bits.
        const int64_t k = (luck & 7) >= 6 ? 8 : (luck & 7) + 3;
        stolen = std::min<int64_t>(static_cast<int64_t>(victim.m_money) * k / 100, kMostCashStolen);
        victim.Spend(CTrader::ACC_OTHER_EXPENSES, stolen);
        // The client gets half, rounded down; the other half is credited to no trader.
        client.Earn(CTrader::ACC_OTHER_INCOME, stolen / 2);
    }
    // Which goods suffer, and how much, follows the bits of the tick's float image.
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(now) / 1987.0f);
    uint16_t loot = 0;
    int32_t total = 0;
    for (int good = 0; good < kLootableGoods; ++good) {
        int32_t& stock = office.m_goods.m_stock[good];
        // Skipping a good also skips the shift at the end of the loop, so the next good uses the
        // same bits.
        if (stock < kUnitsPerBarrel)
            continue;
        // Takes 15 to 46 percent: low bits of 10 give 25 percent, so a stock of 40000 yields
        // 10000. Dividing the stock first drops the part below 100.
        const int64_t n = static_cast<int64_t>((bits & 31) + 15) * (stock / 100);
        // Goods counted in loads go in whole loads of ten units, so their number is a multiple of
        // ten; barrels go one by one.
        const int64_t units = std::min<int64_t>(
            g_GoodIsBarrel[good] ? n / kUnitsPerBarrel : n / kUnitsPerLoad * 10, kMostUnitsPerGood);
        if (units >= 1) {
            stock -= static_cast<int32_t>(units) * kUnitsPerBarrel;
            // One bit for each good, so good 3 adds 8. Sixteen goods fill the 16 bits of the
            // letter's field.
            loot = static_cast<uint16_t>(loot | 1u << good);
            total += static_cast<int32_t>(units);
        }
        // Two bits on for each good taken or tried, so neighbours share three of their five bits.
        bits >>= 2;
    }
    const uint16_t units = static_cast<uint16_t>(std::min(total, 0xFFFF));
    PostBurglaryLetter(victimIndex, kLetterBurglaryVictim, town, victim, loot, units,
                       static_cast<uint16_t>(stolen));
    // The client's letter names his half of the cash but the full number of units, although no
    // goods are added to his stock here.
    PostBurglaryLetter(clientIndex, kLetterBurglaryShare, town, victim, loot, units,
                       static_cast<uint16_t>(stolen / 2));
}

}  // namespace

// A company worth 100000 with base 2048 gives 204800000 / 51200000 = 4, plus 1, times 500: a fine
// of 2500. The added 1 makes 500 the least fine. The product needs 64 bits, as a large company's
// value times the base does not fit 32.
uint32_t AccusationFine(int32_t companyValue, uint32_t base) {
    const int64_t value = std::max(companyValue, kLeastCompanyValue);
    const int64_t fine = (value * base / 51200000 + 1) * kFineStep;
    return static_cast<uint32_t>(std::min<int64_t>(fine, kMaxFine));
}

// Follows from the tick and the day alone, without a random draw. Tick 0x1205 on day 10: the low
// byte 5 is odd and becomes 251, and 251 - 610 wraps to 153, a failed burglary. The unsigned wrap
// does no harm, since the low byte is all that is kept.
uint32_t BurglarLuck(uint32_t now, uint32_t dayOfYear) {
    uint32_t x = now & 255;
    if (now & 1)
        x = (256 - x) & 255;
    return (x - 61 * dayOfYear) & 255;
}

uint32_t HandleAccusation(CEventQueue& queue, uint16_t index, uint32_t now) {
    const EventRecord* r = queue.GetRecord(index);
    // Announce and Try use the towns as indices and the accused without a check, so bad records
    // have to end here. Indices below kTownCount belong to the towns' merchants, who are not
    // tried. As in HandleBurglar, 0 means that the record is finished and 1 that it lives on.
    if (!r || !IsTown(r->U8(kCourtAt)) || !IsTown(r->U8(kDeedTownAt)) || r->U8(kAccusedAt) < kTownCount ||
        !g_World.FindTrader(r->U8(kAccusedAt)))
        return 0;
    if (r->U8(kAccusationStageAt) == 0) {
        Announce(queue, index);
        return 1;
    }
    return Try(queue, index, now);
}

uint32_t HandleBurglar(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* r = queue.GetRecord(index);
    if (!r)
        return 0;
    uint32_t luck = BurglarLuck(now, g_World.m_dayOfYear);
    const uint8_t town = r->U8(kBurglarTownAt);
    if (!IsTown(town))
        return 0;
    // Cleared before the victim is looked up, so the tavern's place becomes free even when the
    // burglary comes to nothing.
    g_Towns[town].m_tavern.burglar = 255;
    const uint8_t victimIndex = r->U8(kBurglarVictimAt);
    if (!g_World.FindTrader(victimIndex))
        return 0;
    uint8_t clientIndex = r->U8(kBurglarClientAt);
    if (!g_World.FindTrader(clientIndex)) {
        // Without his client, trader 0 takes the share and the letters. Luck that would get the
        // burglar caught is lowered to 150, so trader 0 is not charged in the client's place.
        clientIndex = 0;
        if (luck >= kLuckCaught)
            luck = kLuckOfNoClient;
    }
    CKontor* office = g_World.FindKontor(victimIndex, town, false);
    // Luck from 0 to 127 gets him in, 128 to 199 fails and 200 to 255 gets him caught. Without an
    // office in the town he fails whatever his luck.
    if (office && luck < kLuckSucceeds) {
        Rob(*office, town, clientIndex, victimIndex, luck, now);
        return 0;
    }
    if (office && luck >= kLuckCaught) {
        // Caught: he names his client, who is charged.
        r->m_type = EREIGNIS_ANKLAGE;
        // Luck is 200 to 255 here, so the charge is announced 1456 to 1786 ticks after the
        // burglary was due.
        r->m_due += 6 * luck + 256;
        r->SetU8(kCourtAt, g_World.GetTrader(clientIndex)->m_homeTown);
        r->SetU32(kDeedTickAt, now);
        r->SetU8(kChargeAt, kChargeBurglary);
        // Stage 0 sends the record through Announce first, which then fills in the two draws
        // zeroed below. Payload fields not set here keep what the burglar's record held.
        r->SetU8(kAccusationStageAt, 0);
        r->SetU16(kVerdictDrawAt, 0);
        r->SetU16(kFineDrawAt, 0);
        r->SetU16(kDeedShipNameAt, 0);
        return 1;
    }
    // He failed: just the client hears of it, and the record ends. The names are 16-bit values
    // here, first name first, unlike in PostBurglaryLetter.
    CMessage letter;
    letter.m_kind = kLetterBurglaryFailed;
    letter.m_subKind = town;
    const CTrader& victim = *g_World.GetTrader(victimIndex);
    letter.SetPayloadU16(0, victim.m_firstNameIndex);
    letter.SetPayloadU16(2, victim.m_familyNameIndex);
    PostLetter(clientIndex, letter);
    return 0;
}
