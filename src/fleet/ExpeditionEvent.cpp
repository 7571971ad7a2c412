// The expedition event: a convoy away off the chart sails out to its far points and home, leg
// by leg, then trades at the destinations it reached, discovers them and reports to its owner.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/BoundedText.h"
#include "common/Indexes.h"
#include "common/NoticeKinds.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/ShipStates.h"
#include "world/ExpeditionDestination.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"

namespace {

// Record layout: the convoy at 8, the stage at 10, the start tick at 12..15; 16..23 unused.
constexpr int kConvoyAt = 8;
constexpr int kStageAt = 10;
constexpr int kStartAt = 12;
constexpr uint16_t kToFirstPoint = 0, kToSecondPoint = 1, kHomeward = 2;
// The report letter holds at most 4,000 bytes with its closing zero.
constexpr size_t kReportLimit = 3999;
constexpr uint32_t kFeatNotice = 15;

struct FarPoint {
    uint16_t x, y;  // as stored; 0x7FFF or more is unset
    bool XSet() const { return x < 0x7FFF; }
    bool AnyUnset() const { return x >= 0x7FFF || y >= 0x7FFF; }
    bool BothUnset() const { return x >= 0x7FFF && y >= 0x7FFF; }
    int16_t X() const { return static_cast<int16_t>(x); }
    int16_t Y() const { return static_cast<int16_t>(y); }
};

FarPoint FirstPoint(const CConvoy& c) {
    return {static_cast<uint16_t>(c.m_farX), static_cast<uint16_t>(c.m_farY)};
}
// The four bytes after the first far point.
FarPoint SecondPoint(const CConvoy& c) {
    return {static_cast<uint16_t>(c.m_expeditionWord), static_cast<uint16_t>(c.m_expeditionWord >> 16)};
}

// One leg of the voyage: its length in ticks at the convoy's speed wears the hulls and moves the
// record's due tick on.
void SailLeg(EventRecord& record, CConvoy& c, uint32_t distance) {
    // The speed floor keeps the minimum speed above 0; a convoy read from elsewhere is not
    // trusted with a division by it.
    const uint32_t speed = std::max<uint32_t>(c.m_minSpeed, 1);
    const uint32_t ticks =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{distance} * 128 / speed, UINT32_MAX));
    c.DamageMembers(ticks);
    record.m_due += ticks;
}

struct Finds {
    int newly = 0;
    int known = 0;
    uint8_t place[2] = {255, 255};  // trading places found for the first time, per far point
};

// The far point's discovery, and the trade at the first destination lying there.
void VisitFarPoint(uint16_t convoy, const FarPoint& point, int pass, CTrader* owner, Finds& finds,
                   CBoundedText& trade) {
    CConvoy& c = g_Fleet.m_convoys[convoy];
    if (point.XSet() && owner && owner->DiscoverPoint(point.X(), point.Y())) {
        const bool interrupt = g_World.PostExpeditionFeat(c.m_owner, owner->m_firstName, owner->m_familyName);
        if (interrupt)
            SessionEvents().InterruptForEvent(CurrentSession().m_currentPlayer, 0, 0, owner->m_homeTown,
                                              kFeatNotice, c.m_owner);
    }
    for (int i = 0; i < CWorld::kDestinationCount; ++i) {
        CExpeditionDestination& place = g_World.m_destinations[i];
        if (!place.IsAtPosition(point.X(), point.Y()))
            continue;
        if (owner)
            owner->m_exploration.SetFlag(static_cast<uint32_t>(i));
        if (place.Discover(convoy)) {
            if (place.m_type < CExpeditionDestination::kIndianTribe)
                finds.place[pass] = place.m_id;
            ++finds.newly;
        } else {
            ++finds.known;
        }
        place.TradeWithConvoy(convoy, pass, trade);
        break;
    }
}

std::string Money(int32_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%u\\C", static_cast<uint32_t>(value));
    return text;
}

// The owner's report letter; it is built from the finds, the trade and the gold.
void PostReport(const CConvoy& c, uint8_t owner, CBoundedText& report, const FarPoint& first,
                const FarPoint& second, const Finds& finds, const CBoundedText& trade, int32_t g0,
                int32_t g1) {
    if (finds.newly == 0) {
        const int k = finds.known + (first.AnyUnset() ? 1 : 0) + (second.AnyUnset() ? 1 : 0);
        if (k < 2) {
            report.Append("\n");
            report.Append("No new trading centres could be made accessible.");
        }
    }
    const uint8_t P = finds.place[0], Q = finds.place[1];
    const int n = (P < CExpeditionDestination::kTradingPlaceCount ? 1 : 0) +
                  (Q < CExpeditionDestination::kTradingPlaceCount ? 1 : 0);
    if (finds.newly > 0) {
        if (n == 2) {
            report.Append("\n");
            report.Append(
                "You owe to the trained eyes of your lookout and to your captain's nose that two new, "
                "profitable trading possibilities, namely ");
            report.Append(CExpeditionDestination::GetName(P));
            report.Append(" and ");
            report.Append(CExpeditionDestination::GetName(Q));
            report.Append(", could be discovered.");
            report.Append("\n");
        } else if (n == 1) {
            report.Append(" The disco_very of ");
            report.Append(
                CExpeditionDestination::GetName(P < CExpeditionDestination::kTradingPlaceCount ? P : Q));
            report.Append(" has brought about new and profi_table possi_bili_ties of trade.");
        }
    }
    if (finds.newly > n) {
        report.Append("\n");
        report.Append("After the strains of a long journey to the new world ");
        report.Append(
            finds.newly - n == 1
                ? "an Indian village could be discovered that is interested in commercial transactions."
                : "two Indian villages could be discovered that are interested in commercial "
                  "transactions.");
        report.Append("\n");
    }
    report.AppendLines(trade);
    if (g0 != 0 || g1 != 0) {
        report.Append("\n");
        report.Append("You have given your captain ");
        const CShip* leader = g_Fleet.GetShip(c.m_leader);
        if (const CCaptain* captain = leader ? g_Fleet.GetCaptain(leader->m_captain) : nullptr) {
            report.Append(g_NameGenerator.GetFirstName(captain->m_firstName));
            report.Append(" ");
            report.Append(g_NameGenerator.GetFamilyName(captain->m_familyName));
            report.Append(" ");
        }
        report.Append(Money(g0));
        report.Append(" to take with him on his voyage. He returns with ");
        report.Append(Money(g1));
        report.Append(" .");
    }
    const CTrader* trader = g_World.GetTrader(owner);
    CMessage letter;
    letter.m_kind = kLetterExpedition;
    letter.m_subKind = static_cast<uint8_t>(trader->m_homeTown % kTownCount);
    const std::string& text = report.Text();
    letter.SetText(text.c_str(), static_cast<uint32_t>(text.size() + 1));
    g_Letters.Post(owner, letter);
}

// The end of the voyage: trade, discoveries, the return onto the chart and the report.
void ComeHome(uint16_t convoy, uint32_t start) {
    CFleet& fleet = g_Fleet;
    CConvoy& c = fleet.m_convoys[convoy];
    bool afloat = false;
    for (uint16_t m : fleet.ShipChain(c.m_firstMember, &CShip::m_nextInList))
        afloat = afloat || fleet.m_ships[m].m_hull > 0;
    if (!afloat) {
        c.ReturnFromExpedition(start);
        return;
    }
    const uint8_t owner = c.m_owner;
    CTrader* trader = TraderOf(owner);

    CBoundedText report(kReportLimit);
    report.Append("\n");
    report.Append("\\lThe convoy led by the ");
    const CShip* leader = fleet.GetShip(c.m_leader);
    report.Append(leader ? std::string(leader->m_name, strnlen(leader->m_name, sizeof leader->m_name))
                         : std::string(g_NameGenerator.GetShipName(0xFFFF)));
    report.Append(" has success_fully returned from an expe_dition and is now heading for ");
    report.Append(GetTownName(c.m_destTown < kTownCount ? c.m_destTown : c.m_originTown % kTownCount));
    report.Append(".");

    const int32_t g0 = c.m_voyageMoney;
    const FarPoint first = FirstPoint(c), second = SecondPoint(c);
    Finds finds;
    CBoundedText trade(kReportLimit);
    VisitFarPoint(convoy, first, 0, trader, finds, trade);
    VisitFarPoint(convoy, second, 1, trader, finds, trade);
    const int32_t g1 = fleet.m_convoys[convoy].m_voyageMoney;
    fleet.m_convoys[convoy].ReturnFromExpedition(start);

    if (trader && trader->IsHuman())
        PostReport(fleet.m_convoys[convoy], owner, report, first, second, finds, trade, g0, g1);
}

}  // namespace

uint32_t HandleExpedition(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint16_t convoy = record->U16(kConvoyAt);
    // Only a convoy still away on its expedition comes back through this record.
    CConvoy* c = g_Fleet.GetLiveConvoy(convoy);
    if (!c || c->m_state != ShipState::kExpedition)
        return 0;
    switch (record->U16(kStageAt)) {
    case kToFirstPoint: {
        const FarPoint first = FirstPoint(*c), second = SecondPoint(*c);
        if (second.BothUnset()) {
            record->SetU16(kStageAt, kHomeward);
            SailLeg(*record, *c, ComputeExpeditionDistance(first.X(), first.Y()));
        } else {
            record->SetU16(kStageAt, kToSecondPoint);
            SailLeg(*record, *c, ComputeExpeditionLegDistance(first.X(), first.Y(), second.X(), second.Y()));
        }
        return 1;
    }
    case kToSecondPoint: {
        const FarPoint second = SecondPoint(*c);
        record->SetU16(kStageAt, kHomeward);
        SailLeg(*record, *c, ComputeExpeditionDistance(second.X(), second.Y()));
        return 1;
    }
    case kHomeward: ComeHome(convoy, record->U32(kStartAt)); return 0;
    default: return 0;
    }
}
