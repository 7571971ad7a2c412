/*
 * Turns game commands into changes to towns and trading offices. Each handler unpacks its
 * arguments from the words p1 to p4, checks the indices it uses itself, and answers with done or
 * with a reason for refusal. Lots are built through CTown, while towers, walls, streets, poor
 * relief and church payments go through a replaceable table of functions that return nothing, so
 * done there means only that the order was passed on. The layout of the words differs between
 * commands: the town may sit in p1, p2 or p4, sometimes as a byte or a half word.
 */
#include "world/TownCommands.h"

#include <iterator>

#include "common/CommandParams.h"
#include "common/CommandTypes.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/BuildingTypes.h"
#include "world/ChurchProject.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

// Indexed by building type. Several types share a code, such as 81 for types 21 to 23, so a code
// does not always lead back to the type it was read from.
constexpr int kBuildingCodes[BT_COUNT] = {11, 44, 11, 93, 87, 88, 91,  89, 83, 86, 100, 90, 94,
                                          96, 85, 92, 99, 98, 97, 8,   84, 81, 81, 81,  80, 80,
                                          80, 42, 42, 42, 4,  82, 101, 95, 41, 41, 46,  47, 47};
constexpr int kFirstWallStageType = 36;
constexpr int kLastWallStageType = 39;  // the wall has four stages, one past the type table
constexpr uint8_t kInsideBit = 0x80;
constexpr uint16_t kNoLot = 0xFFFF;
constexpr uint32_t kMostBusinessLevel = 100;
constexpr uint8_t kNoInformant = 255;
// Rows 0 to 19 are valid.
constexpr uint8_t kInformantRows = 20;
constexpr uint8_t kTravellerOffered = 255;
// Slots 0 to 2 are loan offers and 3 to 5 are deposit requests.
constexpr int kLoanSlots = 6;

// Takes the full 32-bit word, so a caller that checks before narrowing also catches values that
// would wrap into range.
bool IsTown(uint32_t town) { return town < static_cast<uint32_t>(kTownCount); }
bool IsTrader(uint32_t trader) { return trader < g_World.GetTraderCount(); }

// Lambdas without captures convert to the plain function pointers of the table. They also adapt
// the arguments, looking up the church by town and making amounts signed.
TownWorkOperations ModelOperations() {
    return {
        [](CTown& t, uint8_t payer, int row, int column) { t.BuildTower(payer, row, column); },
        [](CTown& t, int stage) { t.OrderWallStage(stage); },
        [](CTown& t, uint32_t payer, uint32_t gates) { t.BuildWallParts(payer, gates); },
        [](CTown& t, uint32_t trader) { t.PaveStreets(trader); },
        [](uint32_t trader, uint8_t town, const uint16_t(&amounts)[5]) {
            FeedThePoor(trader, town, amounts);
        },
        [](uint32_t trader, uint8_t town, uint32_t amount) {
            // The result of the payment is dropped, so the command reports done even when the
            // stage was not paid.
            static_cast<void>(g_Towns[town].m_church.PayStage(trader, town, static_cast<int32_t>(amount)));
        },
        [](uint32_t trader, uint8_t town, uint32_t amount) {
            g_Towns[town].m_church.Donate(trader, town, static_cast<int32_t>(amount));
        },
    };
}

TownWorkOperations g_townWork = ModelOperations();

const CommandResult kBadParameter = Refuse(CommandRefusal::BadParameter);
const CommandResult kNoRecord = Refuse(CommandRefusal::NoSuchRecord);

// The office lot at a cell in one of the office's two lists: its index and the link that
// points to it.
bool FindOfficeLot(CTown& town, CKontor& office, int row, int column, uint16_t& lot, uint16_t*& link) {
    // For the first lot of a list, link is the office's own head field, and for a later one it is
    // the next field of the lot before. Writing through it therefore unlinks the lot in both
    // cases. It may point into m_lots, so no lot may be allocated while it is in use.
    for (uint16_t* head : {&office.m_firstProductionLot, &office.m_firstHouseLot}) {
        uint16_t* at = head;
        for (uint16_t i : LotChain(town, *head)) {
            if (town.m_lots[i].row == row && town.m_lots[i].column == column) {
                lot = i;
                link = at;
                return true;
            }
            // Moves to the link that leads to the following lot, keeping it one step behind the
            // index.
            at = &town.m_lots[i].next;
        }
    }
    return false;
}

}  // namespace

TownWorkOperations& TownWork() { return g_townWork; }
void ResetTownWork() { g_townWork = ModelOperations(); }

int BuildingTypeOfCode(int code) {
    // Searched from the top so that the highest type wins: code 11 stands at types 0 and 2 and
    // gives 2.
    for (int type = BT_COUNT - 1; type >= 0; --type)
        if (kBuildingCodes[type] == code)
            return type;
    return -1;
}

// Builds by code or by type, with trader, town, row and column in p1, and the type and orientation
// in p2. Types up to BT_LARGE_WELL become lots at once, while towers and wall stages go to the
// operations table.
CommandResult CmdBuild(GameCommand& cmd) {
    const uint8_t trader = Byte(cmd.p1, 0), town = Byte(cmd.p1, 1);
    const int row = Byte(cmd.p1, 2), column = Byte(cmd.p1, 3);
    const int extra = Byte(cmd.p2, 1);
    if (!IsTown(town))
        return kBadParameter;
    CTown& t = g_Towns[town];
    int type = Byte(cmd.p2, 0);
    if (cmd.type == CMD_BUILD_BY_CODE) {
        // Tested before the table lookup, because code 44 also stands there for type 1 and would
        // otherwise start an ordinary building.
        if (type == kFoundOfficeCode)
            return t.FoundKontor(trader) ? kDone : Refuse(CommandRefusal::NoMoney);
        type = BuildingTypeOfCode(type);
        if (type < 0)
            return kBadParameter;
    }
    // StartBuilding gives no reason for a refusal, so a bad site, a lack of slots and a missing
    // office all come back as NotAllowed.
    if (type <= BT_LARGE_WELL)
        return t.StartBuilding(trader, row, column, type, extra) ? kDone : Refuse(CommandRefusal::NotAllowed);
    if (type <= BT_GATE_TOWER) {
        g_townWork.buildTower(t, trader, row, column);
        return kDone;
    }
    if (type <= kLastWallStageType) {
        // Types 36 to 39 become stages 0 to 3.
        g_townWork.orderWallStage(t, type - kFirstWallStageType);
        return kDone;
    }
    return kBadParameter;
}

CommandResult CmdBuildWallStage(GameCommand& cmd) {
    if (!IsTown(cmd.p2))
        return kBadParameter;
    g_townWork.orderWallStage(g_Towns[cmd.p2], static_cast<int>(cmd.p1));
    return kDone;
}

// The town is in p2, the payer in p1 and the gates in p3.
CommandResult CmdPlaceBuildingOrders(GameCommand& cmd) {
    if (!IsTown(cmd.p2))
        return kBadParameter;
    g_townWork.buildWallParts(g_Towns[cmd.p2], cmd.p1, cmd.p3);
    return kDone;
}

// Here the town is in p1 and the trader in p2, the reverse of the wall commands.
CommandResult CmdOrderTownWork(GameCommand& cmd) {
    if (!IsTown(cmd.p1))
        return kBadParameter;
    g_townWork.paveStreets(g_Towns[cmd.p1], cmd.p2);
    return kDone;
}

// Pulls down a building of the trader's own. The search covers only the two lists of the office,
// so public buildings and walls cannot be reached.
CommandResult CmdDemolishBuilding(GameCommand& cmd) {
    if (!IsTown(cmd.p1) || !IsTrader(cmd.p2))
        return kBadParameter;
    CTown& town = g_Towns[cmd.p1];
    CKontor* office = g_World.FindKontor(static_cast<uint16_t>(cmd.p2), town.m_index, false);
    if (!office)
        return kNoRecord;
    const int row = static_cast<int>(cmd.p3 & 0xFF), column = static_cast<int>(cmd.p4 & 0xFF);
    // Compares the full words, so that a row of 257 is refused and not taken as row 1.
    if (cmd.p3 > 0xFF || cmd.p4 > 0xFF)
        return kBadParameter;
    // During a siege only what stands inside the wall can be pulled down.
    if ((town.m_stateFlags & TSF_SIEGE) != 0 &&
        (!town.m_lotMap.InGrid(row, column) || (town.m_lotMap.Cell(row, column) & kInsideBit) == 0))
        return Refuse(CommandRefusal::NotAllowed);
    uint16_t lotIndex = kNoLot;
    uint16_t* link = nullptr;
    // An empty cell is no error: the office is only recounted and the command counts as done.
    if (!FindOfficeLot(town, *office, row, column, lotIndex, link)) {
        office->RecountBuildings();
        return kDone;
    }
    TownLot& lot = town.m_lots[lotIndex];
    *link = lot.next;
    // The lot is now out of its list, which FreeLot requires, as it refuses a lot that another one
    // still points to.
    lot.next = kNoLot;
    ILightningView* view = Views().townView;
    if (view->Exists() && view->ShownTown() == town.m_index)
        view->DemolishBuilding(row, column);
    // Needs the position, type and orientation from the record, so it has to run before FreeLot
    // wipes them.
    town.m_lotMap.ClearFootprint(lot.row, lot.column, lot.type, lot.orientation);
    // A building may go while still under construction. Its slot has to be emptied, or it would
    // stay occupied and point to a record that can be given to another building.
    for (uint16_t& slot : town.m_constructionSlots)
        if (slot == lotIndex)
            slot = kNoLot;
    // Runs after the unlinking, so the building is no longer in the lists that are counted.
    office->RecountBuildings();
    // Only types below BT_MERCHANTS_HOUSE cost standing. Houses can be pulled down without that
    // loss.
    if (lot.type < BT_MERCHANTS_HOUSE)
        g_World.GetTrader(static_cast<uint16_t>(cmd.p2))->LowerStanding(town.m_index);
    // Comes last, because the steps above still read the record through lot.
    town.FreeLot(lotIndex);
    return kDone;
}

// The trader is in the low half of p1 and the town in the high half.
CommandResult CmdFeedThePoor(GameCommand& cmd) {
    const uint16_t town = Hi16(cmd.p1);
    if (!IsTown(town))
        return kBadParameter;
    // Five 16-bit amounts packed two to a word, low half first. The high half of p4 is not used.
    const uint16_t amounts[5] = {Lo16(cmd.p2), Hi16(cmd.p2), Lo16(cmd.p3), Hi16(cmd.p3), Lo16(cmd.p4)};
    g_townWork.feedThePoor(Lo16(cmd.p1), static_cast<uint8_t>(town), amounts);
    return kDone;
}

CommandResult CmdPayChurchStage(GameCommand& cmd) {
    if (!IsTown(cmd.p2))
        return kBadParameter;
    g_townWork.payChurchStage(cmd.p1, static_cast<uint8_t>(cmd.p2), cmd.p3);
    return kDone;
}

CommandResult CmdDonateToChurch(GameCommand& cmd) {
    if (!IsTown(cmd.p2))
        return kBadParameter;
    g_townWork.donateToChurch(cmd.p1, static_cast<uint8_t>(cmd.p2), cmd.p3);
    return kDone;
}

// Serves both arsenal commands: recruiting adds a unit of the kind in p1, and the other command
// dismisses one.
CommandResult CmdArsenal(GameCommand& cmd) {
    if (!IsTown(cmd.p2) || cmd.p1 >= static_cast<uint32_t>(CTown::kGuardKinds))
        return kBadParameter;
    CTown& town = g_Towns[cmd.p2];
    if (cmd.type == CMD_ARSENAL_RECRUIT)
        town.HireGuardUnit(static_cast<int>(cmd.p1));
    else
        town.DismissGuardUnit(static_cast<int>(cmd.p1));
    return kDone;
}

CommandResult CmdSetBusinessLevel(GameCommand& cmd) {
    // The building information page offers levels 0..100 only.
    if (cmd.p4 > kMostBusinessLevel)
        return kBadParameter;
    // The indices are checked before the lookup. A bad trader, a bad town and a missing office all
    // lead to the same refusal.
    CKontor* office = IsTrader(Lo16(cmd.p1)) && IsTown(Lo16(cmd.p2))
                          ? g_World.FindKontor(Lo16(cmd.p1), Lo16(cmd.p2), false)
                          : nullptr;
    if (!office)
        return kNoRecord;
    for (uint16_t b : KontorBusinesses(*office)) {
        CBusiness& business = *g_World.GetBusiness(b);
        if (business.m_type == cmd.p3) {
            // Percent to a fraction: 75 becomes 0.75. Only the first business of the given type is
            // set.
            business.m_level = static_cast<float>(cmd.p4) * 0.01f;
            return kDone;
        }
    }
    return kNoRecord;
}

CommandResult CmdFoundKontor(GameCommand& cmd) {
    if (!IsTown(cmd.p2) || !IsTrader(cmd.p1))
        return kBadParameter;
    // The casts lose nothing, as both words were checked in full above. Any failure to found the
    // office is reported as a lack of money.
    return g_Towns[cmd.p2].FoundKontor(static_cast<uint16_t>(cmd.p1)) ? kDone
                                                                      : Refuse(CommandRefusal::NoMoney);
}

// With p3 at 0 an administrator is hired, with 1 he is dismissed, and other values are refused.
CommandResult CmdKontorAdministrator(GameCommand& cmd) {
    CKontor* office = IsTrader(Lo16(cmd.p1)) && IsTown(Lo16(cmd.p2))
                          ? g_World.FindKontor(Lo16(cmd.p1), Lo16(cmd.p2), false)
                          : nullptr;
    if (!office)
        return kNoRecord;
    if (cmd.p3 == 0) {
        // Tested before a captain is created. Otherwise the new index would replace the old one,
        // and the earlier captain would never be released.
        if (office->m_administrator != kNone16)
            return Refuse(CommandRefusal::NotAllowed);
        const uint16_t captain = g_Fleet.CreateCaptain(0);
        if (captain == kNone16)
            return Refuse(CommandRefusal::NoRoom);
        office->m_administrator = captain;
        // Follows the assignment, so the wage is worked out with the new administrator in place.
        office->UpdateAdministratorWage();
        return kDone;
    }
    if (cmd.p3 == 1) {
        if (office->m_administrator == kNone16)
            return Refuse(CommandRefusal::NotAllowed);
        // The captain is released while the office still holds his index.
        g_Fleet.FreeCaptain(office->m_administrator);
        office->m_administrator = kNone16;
        // Automatic trade and buying of missing goods are switched off together with the
        // administrator.
        office->m_flags &= static_cast<uint16_t>(~(CKontor::KF_AUTO_TRADE | CKontor::KF_BUY_MISSING));
        return kDone;
    }
    return kBadParameter;
}

CommandResult CmdBuildKontorExtension(GameCommand& cmd) {
    CKontor* office = IsTrader(Lo16(cmd.p1)) && IsTown(Lo16(cmd.p2))
                          ? g_World.FindKontor(Lo16(cmd.p1), Lo16(cmd.p2), false)
                          : nullptr;
    if (!office)
        return kNoRecord;
    // Checked before narrowing to a byte, where 256 would turn into 0.
    if (cmd.p3 > 0xFF)
        return kBadParameter;
    return office->BuildExtension(static_cast<uint8_t>(cmd.p3)) ? kDone : Refuse(CommandRefusal::NoMoney);
}

// The four words hold eight pairs of town and informant. A pair with a bad town or value is
// skipped without refusing the others, and if a town appears twice the later pair counts.
CommandResult CmdSetTavernGuests(GameCommand& cmd) {
    const uint32_t words[4] = {cmd.p1, cmd.p2, cmd.p3, cmd.p4};
    for (uint32_t word : words) {
        for (int pair = 0; pair < 2; ++pair) {
            const uint8_t town = Byte(word, 2 * pair), value = Byte(word, 2 * pair + 1);
            // The informant byte picks a row of the informants' table later: nothing else but
            // a row or "none" is taken.
            if (IsTown(town) && (value < kInformantRows || value == kNoInformant))
                g_Towns[town].m_tavern.informant = value;
        }
    }
    return kDone;
}

CommandResult CmdPlaceTraveller(GameCommand& cmd) {
    if (!IsTown(cmd.p1) || !IsTown(cmd.p2))
        return kBadParameter;
    TownTavern& tavern = g_Towns[cmd.p1].m_tavern;
    // A traveller already taken by a trader must not be replaced. A field that is 0 or holds no
    // trader index may be overwritten with a new offer.
    if (tavern.traveller != 0 && IsTrader(tavern.traveller))
        return Refuse(CommandRefusal::NotAllowed);
    tavern.traveller = kTravellerOffered;
    tavern.travellerDeadline = cmd.p3;
    tavern.travellerFare = Lo16(cmd.p4);
    tavern.travellerDestination = static_cast<uint8_t>(cmd.p2);
    return kDone;
}

CommandResult CmdSetTownLoanOffer(GameCommand& cmd) {
    const uint8_t town = Byte(cmd.p4, 0);
    // Three bits give 0 to 7, so 6 and 7 have to be refused. Slot 4 leads to m_depositRequests[1].
    const int slot = static_cast<int>((cmd.p4 >> 8) & 7);
    if (!IsTown(town) || slot >= kLoanSlots)
        return kBadParameter;
    CTown& t = g_Towns[town];
    TownLoanOffer& offer = slot < 3 ? t.m_loanOffers[slot] : t.m_depositRequests[slot - 3];
    // All fields are written, so nothing of the earlier offer in the slot remains.
    offer.citizen[0] = Byte(cmd.p1, 0);
    offer.citizen[1] = Byte(cmd.p1, 1);
    offer.citizen[2] = Byte(cmd.p1, 2);
    offer.term = Byte(cmd.p1, 3);
    offer.amount = Lo16(cmd.p2);
    return kDone;
}

CommandResult CmdFreezeHarbour(GameCommand& cmd) {
    if (!IsTown(cmd.p1))
        return kBadParameter;
    // The tick must lie ahead, as the event is scheduled for it.
    if (cmd.p2 <= g_World.GetTick())
        return Refuse(CommandRefusal::NotAllowed);
    // The event is booked before the ice flag is set. If the queue has no room, the harbour stays
    // open and is not left frozen without its event.
    EventRecord* record = g_EventQueue.Schedule(cmd.p2);
    if (!record)
        return Refuse(CommandRefusal::NoRoom);
    record->m_type = EREIGNIS_EISFELDENDE;
    record->SetU32(8, cmd.p1);
    g_Towns[cmd.p1].m_stateFlags |= TSF_ICE;
    return kDone;
}
