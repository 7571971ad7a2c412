#include "session/CommandTable.h"

#include <iterator>
#include <utility>

#include <string>

#include "battle/BattleCommands.h"
#include "common/CommandTypes.h"
#include "common/MessageSink.h"
#include "fleet/BattleCommands.h"
#include "fleet/CrewWeaponCommands.h"
#include "fleet/EventCommands.h"
#include "fleet/Fleet.h"
#include "fleet/NewGameCommands.h"
#include "fleet/ShipCommands.h"
#include "session/PlayerCommands.h"
#include "world/BuildingTypes.h"
#include "world/PoliticsCommands.h"
#include "world/Town.h"
#include "world/TownCommands.h"
#include "world/TradeCommands.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

namespace {
std::function<void(const GameCommand&)> g_observer;

using CommandHandler = CommandResult (*)(GameCommand&);

// Reserved types and the sync digests, which carry nothing to do here.
CommandResult NoHandler(GameCommand&) { return kDone; }
// Types whose handlers are still to be written change nothing until then (every type has one now).
[[maybe_unused]] CommandResult NotYetBuilt(GameCommand&) { return CommandResult::NotBuilt(); }

struct CommandEntry {
    uint32_t type;
    CommandHandler handler;
};

// Every world command type, in type order, with the one handler that carries it out.
constexpr CommandEntry kCommandTable[] = {
    {CMD_SHIP_SAIL_TO, CmdShipSailTo},
    {CMD_SELL_FROM_SHIP, CmdSellFromShip},
    {CMD_BUY_INTO_SHIP, CmdBuyIntoShip},
    {CMD_REPAIR_SHIP, CmdRepairShip},
    {CMD_HIRE_SAILORS, CmdHireSailors},
    {CMD_DISMISS_SAILORS, CmdDismissSailors},
    {CMD_HIRE_CAPTAIN, CmdHireCaptain},
    {CMD_DISMISS_CAPTAIN, CmdDismissCaptain},
    {CMD_SHIP_KONTOR_GOODS, CmdShipKontorGoods},
    {CMD_SHIP_KONTOR_WEAPONS, CmdShipKontorWeapons},
    {CMD_REMOVE_SHIP, CmdRemoveShip},
    {CMD_SET_SHIP_WAYPOINTS, CmdSetShipWaypoints},
    {CMD_SHIPYARD_REPAIR, CmdShipyardRepair},
    {CMD_ARM_CREW, CmdArmCrew},
    {CMD_SET_ATTACK_MODE, CmdSetAttackMode},
    {CMD_CHASE_SHIP, CmdChaseShip},
    {CMD_SWAP_CAPTAINS, CmdSwapCaptains},
    {CMD_TRANSFER_SAILORS, CmdTransferSailors},
    {CMD_TRANSFER_HAND_WEAPONS, CmdTransferHandWeapons},
    {CMD_TRAIN_CAPTAIN, CmdTrainCaptain},
    {CMD_CAPTAIN_LEAVES, CmdCaptainLeaves},
    {CMD_RESERVED_21, NoHandler},
    {CMD_CREATE_CONVOY, CmdCreateConvoy},
    {CMD_DISSOLVE_CONVOY, CmdDissolveConvoy},
    {CMD_LEAVE_CONVOY, CmdLeaveConvoy},
    {CMD_JOIN_CONVOY, CmdJoinConvoy},
    {CMD_CONVOY_SELL, CmdConvoyTrade},
    {CMD_CONVOY_BUY, CmdConvoyTrade},
    {CMD_CONVOY_KONTOR_GOODS, CmdConvoyKontorGoods},
    {CMD_CONVOY_SAIL_TO, CmdConvoySailTo},
    {CMD_REPAIR_CONVOY, CmdRepairConvoy},
    {CMD_SEND_EXPEDITION, CmdSendExpedition},
    {CMD_SET_CONVOY_DEPARTURE, CmdSetConvoyDeparture},
    {CMD_BUILD_BY_CODE, CmdBuild},
    {CMD_BUILD_BUILDING, CmdBuild},
    {CMD_BUILD_WALL_STAGE, CmdBuildWallStage},
    {CMD_PLACE_BUILDING_ORDERS, CmdPlaceBuildingOrders},
    {CMD_ORDER_TOWN_WORK, CmdOrderTownWork},
    {CMD_DEMOLISH_BUILDING, CmdDemolishBuilding},
    {CMD_GRANT_LOAN, CmdGrantLoan},
    {CMD_REPAY_LOAN, CmdRepayLoan},
    {CMD_BUY_SHARES, CmdBuyShares},
    {CMD_ORDER_SHIP, CmdOrderShip},
    {CMD_SET_SHIP_NAME, CmdSetShipName},
    {CMD_APPEND_SHIP_NAME, CmdAppendShipName},
    {CMD_CANCEL_SHIP_ORDER, CmdCancelShipOrder},
    {CMD_FEED_THE_POOR, CmdFeedThePoor},
    {CMD_PAY_CHURCH_STAGE, CmdPayChurchStage},
    {CMD_DONATE_TO_CHURCH, CmdDonateToChurch},
    {CMD_BID_AT_AUCTION, CmdBidAtAuction},
    {CMD_SET_AUCTION_INTEREST, CmdSetAuctionInterest},
    {CMD_AUCTION_FOLLOW_UP, CmdAuctionFollowUp},
    {CMD_START_SHIP_AUCTION, CmdStartShipAuction},
    {CMD_JOIN_GUILD, CmdJoinGuild},
    {CMD_SCHEDULE_AUCTION, CmdScheduleAuction},
    {CMD_VISIT_BATH_HOUSE, CmdVisitBathHouse},
    {CMD_ACCEPT_DELIVERY, CmdAcceptDelivery},
    {CMD_MOVE_HOME_TOWN, CmdMoveHomeTown},
    {CMD_LEAGUE_VOTE, CmdLeagueVote},
    {CMD_ARSENAL_DISMISS, CmdArsenal},
    {CMD_ARSENAL_RECRUIT, CmdArsenal},
    {CMD_BRIBE_COUNCILLOR, CmdBribeCouncillor},
    {CMD_BRIBE_REFUSED, CmdBribeRefused},
    {CMD_HIRE_HARBOUR_GUARD, CmdHireHarbourGuard},
    {CMD_STAND_FOR_ELECTION, CmdStandForElection},
    {CMD_BUY_INFORMATION, CmdBuyInformation},
    {CMD_TAVERN_BUY_GOODS, CmdTavernBuyGoods},
    {CMD_HIRE_PIRATE_CAPTAIN, CmdHirePirateCaptain},
    {CMD_HIRE_BURGLAR, CmdHireBurglar},
    {CMD_BUY_WEAPONS_TAVERN, CmdBuyWeaponsTavern},
    {CMD_DELIVER_ORDER, CmdDeliverOrder},
    {CMD_TAVERN_CONTACT, CmdTavernContact},
    {CMD_TAKE_TRAVELLER, CmdTakeTraveller},
    {CMD_ASSIGN_MISSION_SHIP, CmdAssignMissionShip},
    {CMD_RENEW_MISSION_LETTER, CmdRenewMissionLetter},
    {CMD_SELL_FROM_KONTOR, CmdSellFromKontor},
    {CMD_BUY_INTO_KONTOR, CmdBuyIntoKontor},
    {CMD_SET_BUSINESS_LEVEL, CmdSetBusinessLevel},
    {CMD_SET_KONTOR_AUTOTRADE, CmdSetKontorAutotrade},
    {CMD_KONTOR_WEAPONS_TOWN, CmdKontorWeaponsTown},
    {CMD_FOUND_KONTOR, CmdFoundKontor},
    {CMD_KONTOR_ADMINISTRATOR, CmdKontorAdministrator},
    {CMD_BUILD_KONTOR_EXTENSION, CmdBuildKontorExtension},
    {CMD_MAKE_PLAYER_OFFER, CmdMakePlayerOffer},
    {CMD_SCHEDULE_WEDDING, CmdScheduleWedding},
    {CMD_SMITH_WEAPON_TRADE, CmdSmithWeaponTrade},
    {CMD_HOLD_CELEBRATION, CmdHoldCelebration},
    {CMD_START_TRADE_ROUTE, CmdStartTradeRoute},
    {CMD_SET_ROUTE_STOP_GOOD, CmdSetRouteStopGood},
    {CMD_EDIT_ROUTE_STOP, CmdEditRouteStop},
    {CMD_MOVE_ROUTE_STOP, CmdMoveRouteStop},
    {CMD_ADD_ROUTE_STOP, CmdAddRouteStop},
    {CMD_MARK_LETTER_READ, CmdLetter},
    {CMD_DELETE_LETTER, CmdLetter},
    {CMD_SET_LETTER_SETTINGS, CmdLetter},
    {CMD_EXPIRE_LETTERS, CmdLetter},
    {CMD_SEND_SUITOR, CmdSendSuitor},
    {CMD_RESERVED_97, NoHandler},
    {CMD_SET_MISSION_VALUE, CmdSetMissionValue},
    {CMD_ANSWER_PLAYER_OFFER, CmdAnswerPlayerOffer},
    {CMD_ADD_WEATHER, CmdAddWeather},
    {CMD_SET_TAVERN_GUESTS, CmdSetTavernGuests},
    {CMD_PLACE_TRAVELLER, CmdPlaceTraveller},
    {CMD_SET_TOWN_LOAN_OFFER, CmdSetTownLoanOffer},
    {CMD_START_PLAGUE, CmdStartPlague},
    {CMD_START_FIRE, CmdStartFire},
    {CMD_SCHEDULE_TOWN_LOGIC, CmdScheduleTownLogic},
    {CMD_FREEZE_HARBOUR, CmdFreezeHarbour},
    {CMD_UPDATE_ACCUSATION, CmdUpdateAccusation},
    {CMD_SCHEDULE_ACCUSATION, CmdScheduleAccusation},
    {CMD_PIRATE_ATTACK, CmdPirateAttack},
    {CMD_SCHEDULE_PEPPER, CmdSchedulePepper},
    {CMD_START_SIEGE, CmdStartSiege},
    {CMD_PLUNDER_TOWN, CmdPlunderTown},
    {CMD_CAPTURE_SHIP, CmdCaptureShip},
    {CMD_BATTLE_ORDER, CmdBattleOrder},
    {CMD_BATTLE_SET, CmdBattleSetTarget},
    {CMD_STEP_SEA_BATTLES, CmdStepSeaBattles},
    {CMD_BATTLE_MOVE_TO, CmdBattleMoveTo},
    {CMD_BATTLE_DECISION, CmdBattleDecision},
    {CMD_BATTLE_SET_A, CmdBattleBoardOrder},
    {CMD_BATTLE_SET_B, CmdBattleSailLevel},
    {CMD_START_SEA_BATTLE, CmdStartSeaBattle},
    {CMD_RESERVED_123, NoHandler},
    {CMD_RESERVED_124, NoHandler},
    {CMD_RESERVED_125, NoHandler},
    {CMD_RESERVED_126, NoHandler},
    {CMD_LOBBY_PLAYER, CmdLobbyPlayer},
    {CMD_LOBBY_CHAT, CmdLobbyChat},
    {CMD_LOBBY_SLOTS, CmdLobbySlots},
    {CMD_LOBBY_RESET_SLOT, CmdLobbyResetSlot},
    {CMD_CREATE_PLAYER_TRADER, CmdCreatePlayerTrader},
    {CMD_TAKE_OVER_TRADER, CmdTakeOverTrader},
    {CMD_REQUEST_PLAYER_TRADERS, CmdRequestPlayerTraders},
    {CMD_SET_TRADER_FIRST_NAME, CmdSetTraderFirstName},
    {CMD_SET_TRADER_SURNAME, CmdSetTraderSurname},
    {CMD_SET_END_CONDITION, CmdSetEndCondition},
    {CMD_SET_DIFFICULTY, CmdSetDifficulty},
    {CMD_SET_EXPEDITION_TARGET, CmdSetExpeditionTarget},
    {CMD_CREATE_PIRATE_BAND, CmdCreatePirateBand},
    {CMD_PIRATE_BAND_SAIL, CmdPirateBandSail},
    {CMD_NAME_TRADER, CmdNameTrader},
    {CMD_SYNC_ROUND, CmdSyncRound},
    {CMD_SYNC_SHIP_DIGEST, NoHandler},
    {CMD_SYNC_TOWN_DIGEST, NoHandler},
    {CMD_SYNC_DIGEST_C, NoHandler},
    {CMD_SYNC_DIGEST_A, NoHandler},
    {CMD_SHOW_SYNC_FAILURE, CmdShowSyncFailure},
    {CMD_SYNC_DIGEST_B, NoHandler},
};

constexpr bool TableIsInTypeOrder() {
    for (uint32_t i = 0; i < std::size(kCommandTable); ++i)
        if (kCommandTable[i].type != i)
            return false;
    return true;
}
static_assert(std::size(kCommandTable) == kLastWorldCommand + 1, "one entry per world command type");
static_assert(TableIsInTypeOrder(), "entry i carries type i");

// --- peer rules ---

// The trader a ship, convoy or office belongs to; kNoActingTrader when it is not live.
uint32_t ShipOwner(uint32_t ship) {
    const CShip* s = g_Fleet.GetLiveShip(ship);
    return s ? s->m_owner : kNoActingTrader;
}
uint32_t ConvoyOwner(uint32_t convoy) {
    const CConvoy* c = g_Fleet.GetLiveConvoy(convoy);
    return c ? c->m_owner : kNoActingTrader;
}
uint32_t KontorOwner(uint32_t kontor) {
    const CKontor* k = kontor <= 0xFFFF ? g_World.GetKontor(static_cast<uint16_t>(kontor)) : nullptr;
    return k && !k->IsFree() ? k->m_owner : kNoActingTrader;
}

// The lookups of the parameter layouts; a trader index is compared as it stands (a value
// that names no trader never equals a stamp).
uint32_t ShipInP1(const GameCommand& c) { return ShipOwner(c.p1); }
uint32_t ShipInP2Lo(const GameCommand& c) { return ShipOwner(c.p2 & 0xFFFF); }
uint32_t ShipInP2Hi(const GameCommand& c) { return ShipOwner(c.p2 >> 16); }
uint32_t ShipInP3(const GameCommand& c) { return ShipOwner(c.p3); }
uint32_t ConvoyInP2Lo(const GameCommand& c) { return ConvoyOwner(c.p2 & 0xFFFF); }
uint32_t ConvoyInP2Hi(const GameCommand& c) { return ConvoyOwner(c.p2 >> 16); }
uint32_t KontorInP3(const GameCommand& c) { return KontorOwner(c.p3); }
uint32_t ShipInP2(const GameCommand& c) { return ShipOwner(c.p2); }
uint32_t ShipInP4(const GameCommand& c) { return ShipOwner(c.p4); }
uint32_t ConvoyInP1(const GameCommand& c) { return ConvoyOwner(c.p1); }
uint32_t ConvoyInP1Lo(const GameCommand& c) { return ConvoyOwner(c.p1 & 0xFFFF); }
uint32_t ConvoyInP4Lo(const GameCommand& c) { return ConvoyOwner(c.p4 & 0xFFFF); }
// Two ships that must both be the acting trader's.
uint32_t ShipsInP1AndP2(const GameCommand& c) {
    const uint32_t owner = ShipOwner(c.p1);
    return owner == ShipOwner(c.p2) ? owner : kNoActingTrader;
}
uint32_t TraderInP2(const GameCommand& c) { return c.p2; }
uint32_t TraderInP1(const GameCommand& c) { return c.p1; }
uint32_t TraderInP1Lo(const GameCommand& c) { return c.p1 & 0xFFFF; }
uint32_t TraderInP2Lo(const GameCommand& c) { return c.p2 & 0xFFFF; }
uint32_t TraderInP2Hi(const GameCommand& c) { return c.p2 >> 16; }
uint32_t TraderInP3B1(const GameCommand& c) { return (c.p3 >> 8) & 0xFF; }
uint32_t TraderInP4B1(const GameCommand& c) { return (c.p4 >> 8) & 0xFF; }
uint32_t TraderInP4B0(const GameCommand& c) { return c.p4 & 0xFF; }
uint32_t TraderInP4B2(const GameCommand& c) { return (c.p4 >> 16) & 0xFF; }
uint32_t TraderInP3B0(const GameCommand& c) { return c.p3 & 0xFF; }
uint32_t ShipInP1Lo(const GameCommand& c) { return ShipOwner(c.p1 & 0xFFFF); }
// A player's loan is one of a town's offer slots with the citizens on the other side; it acts
// for the lender when a trader lends, else for the borrower. Loans without a slot (the
// computer traders' emergency loans) come only from the host.
uint32_t LoanGiver(const GameCommand& c) {
    const uint32_t lender = (c.p3 >> 16) & 0xFF, borrower = c.p3 >> 24, slot = (c.p4 >> 8) & 0xFF;
    constexpr uint32_t kCitizens = 255, kOfferSlots = 6;
    if (slot >= kOfferSlots || (lender == kCitizens) == (borrower == kCitizens))
        return kNoActingTrader;
    return lender != kCitizens ? lender : borrower;
}
// A share trade acts for its buyer, or for its seller when no trader buys.
uint32_t ShareTrader(const GameCommand& c) {
    const uint32_t buyer = c.p1 >> 24;
    return buyer < g_World.GetTraderCount() ? buyer : (c.p1 >> 16) & 0xFF;
}
// A mission answer comes from the owner of the question it answers.
uint32_t MissionQuestionOwner(const GameCommand& c) { return MissionAnswerOwner(c); }
// The answer to an offer comes from its seller or its buyer.
uint32_t OfferParty(const GameCommand& c) {
    const uint32_t sender = StampTraderOf(c);
    return sender < g_World.GetTraderCount() && (c.p2 == sender || c.p3 == sender) ? sender : kNoActingTrader;
}
uint32_t TraderInP3B3(const GameCommand& c) { return c.p3 >> 24; }
uint32_t TraderInP3Lo(const GameCommand& c) { return c.p3 & 0xFFFF; }

// A ship order acts for the trader in p2.b0; its free flag (p4.b0 = 1, no money check) is the
// computer's planner's alone, so a client's order with it acts for no one.
uint32_t PaidShipOrderOf(const GameCommand& c) { return (c.p4 & 0xFF) == 1 ? kNoActingTrader : c.p2 & 0xFF; }

// The lobby's own pieces: a slot speaks only for itself (whatever trader it plays).
uint32_t OwnSlotInP1B0(const GameCommand& c) {
    return (c.p1 & 0xFF) == StampSlotOf(c) ? StampTraderOf(c) : kNoActingTrader;
}
uint32_t OwnSlotInP1(const GameCommand& c) {
    return c.p1 == StampSlotOf(c) ? StampTraderOf(c) : kNoActingTrader;
}
// A new player's trader: only for the sender's own slot while that slot plays none yet, so a
// client cannot add traders at will.
uint32_t NewPlayerOfOwnSlot(const GameCommand& c) {
    return c.p1 == StampSlotOf(c) ? kStampNoTrader : kNoActingTrader;
}
// A trader of a loaded game: only for the sender's own slot and only one held for a joining
// player, so a client cannot take over a computer trader in the middle of a game.
uint32_t HeldTraderForOwnSlot(const GameCommand& c) {
    if (c.p1 != StampSlotOf(c) || c.p2 >= g_World.GetTraderCount())
        return kNoActingTrader;
    const CTrader* t = g_World.GetTrader(static_cast<uint16_t>(c.p2));
    return (t->m_flags & CTrader::kHeldForPlayer) != 0 ? StampTraderOf(c) : kNoActingTrader;
}

// What only the Lord Mayor may order: the town's mayor acts (none for a town out of range or
// without a trader as mayor).
uint32_t MayorOf(uint32_t town) {
    if (town >= static_cast<uint32_t>(kTownCount))
        return kNoActingTrader;
    const uint8_t mayor = g_Towns[town].m_council.m_mayor;
    return mayor < g_World.GetTraderCount() ? mayor : kNoActingTrader;
}
uint32_t MayorOfTownInP2(const GameCommand& c) { return MayorOf(c.p2); }
// The wall parts' order: the mayor, paying himself.
uint32_t MayorPayingInP1(const GameCommand& c) { return c.p1 == MayorOf(c.p2) ? c.p1 : kNoActingTrader; }
// A building order acts for the trader it names; towers and wall stages are the mayor's, and
// the town's own orders (owner 255) come only from the host.
uint32_t BuilderOf(const GameCommand& c) {
    const uint32_t owner = c.p1 & 0xFF, town = (c.p1 >> 8) & 0xFF;
    if (owner == 255)
        return kNoActingTrader;
    int type = static_cast<int>(c.p2 & 0xFF);
    if (CommandTypeOf(c) == CMD_BUILD_BY_CODE) {
        if (type == kFoundOfficeCode)
            return owner;
        type = BuildingTypeOfCode(type);
    }
    if (type >= BT_PORT_TOWER)
        return MayorOf(town) == owner ? owner : kNoActingTrader;
    return owner;
}

// A route order for a ship is its leader's owner's (the leader acts for a convoy member).
uint32_t RouteShipInP1(const GameCommand& c) { return ShipOwner(RouteActingShip(c.p1)); }
// A stop records no owner: an order naming one acts for the stamped trader only while some
// ship of that trader stands on a stop of the stop's ring.
uint32_t RingOfStampedTrader(const GameCommand& c) {
    const CTradeRoutePool& pool = g_TradeRoutePool;
    const uint32_t trader = StampTraderOf(c);
    if (c.p1 >= pool.GetCount() || trader >= g_World.GetTraderCount())
        return kNoActingTrader;
    const auto stop = static_cast<uint16_t>(c.p1);
    for (uint16_t s : g_Fleet.ShipChain(g_World.GetTrader(static_cast<uint16_t>(trader))->m_firstShip,
                                        &CShip::m_nextOfOwner)) {
        const uint16_t at = g_Fleet.m_ships[s].m_routeStop;
        if (pool.GetStop(at) && pool.RingHolds(at, stop))
            return trader;
    }
    return kNoActingTrader;
}

// A battle order acts for the trader whose participants it marks.
uint32_t BattleParticipantsOwner(const GameCommand& c) { return BattleOrderTrader(c); }

constexpr PeerRuleRow HostOnly(uint32_t type) { return {type, PeerRule::HostOnly, nullptr}; }
constexpr PeerRuleRow AnyPeer(uint32_t type) { return {type, PeerRule::AnyPeer, nullptr}; }
constexpr PeerRuleRow Acting(uint32_t type, ActingTraderLookup lookup) {
    return {type, PeerRule::ActingTrader, lookup};
}
// A type whose handler is still to be written has no row of its own yet: host only until the
// handler gives it one.
constexpr PeerRuleRow NoRowYet(uint32_t type) { return HostOnly(type); }

// One row per world command type, in type order. The code that builds a type's handler
// gives the type its row here.
constexpr PeerRuleRow kPeerRules[] = {
    Acting(CMD_SHIP_SAIL_TO, ShipInP1),
    Acting(CMD_SELL_FROM_SHIP, ShipInP2Hi),
    Acting(CMD_BUY_INTO_SHIP, ShipInP2Hi),
    Acting(CMD_REPAIR_SHIP, ShipInP1),
    Acting(CMD_HIRE_SAILORS, ShipInP1),
    Acting(CMD_DISMISS_SAILORS, ShipInP1),
    Acting(CMD_HIRE_CAPTAIN, ShipInP2),
    Acting(CMD_DISMISS_CAPTAIN, ShipInP1),
    Acting(CMD_SHIP_KONTOR_GOODS, ShipInP2Lo),
    Acting(CMD_SHIP_KONTOR_WEAPONS, ShipInP3),
    Acting(CMD_REMOVE_SHIP, TraderInP2),
    Acting(CMD_SET_SHIP_WAYPOINTS, ShipInP1),
    Acting(CMD_SHIPYARD_REPAIR, ShipInP1),
    Acting(CMD_ARM_CREW, ShipInP1),
    Acting(CMD_SET_ATTACK_MODE, ShipInP1),
    Acting(CMD_CHASE_SHIP, ShipInP1),
    Acting(CMD_SWAP_CAPTAINS, ShipsInP1AndP2),
    Acting(CMD_TRANSFER_SAILORS, ShipsInP1AndP2),
    Acting(CMD_TRANSFER_HAND_WEAPONS, ShipInP1),
    Acting(CMD_TRAIN_CAPTAIN, ShipInP1),
    Acting(CMD_CAPTAIN_LEAVES, ShipInP1),
    HostOnly(CMD_RESERVED_21),
    Acting(CMD_CREATE_CONVOY, ShipInP1),
    Acting(CMD_DISSOLVE_CONVOY, ConvoyInP1),
    Acting(CMD_LEAVE_CONVOY, ShipInP1),
    Acting(CMD_JOIN_CONVOY, ShipInP2),
    Acting(CMD_CONVOY_SELL, ConvoyInP2Hi),
    Acting(CMD_CONVOY_BUY, ConvoyInP2Hi),
    Acting(CMD_CONVOY_KONTOR_GOODS, ConvoyInP2Lo),
    Acting(CMD_CONVOY_SAIL_TO, ConvoyInP1Lo),
    Acting(CMD_REPAIR_CONVOY, ConvoyInP1),
    Acting(CMD_SEND_EXPEDITION, ConvoyInP4Lo),
    Acting(CMD_SET_CONVOY_DEPARTURE, ConvoyInP1),
    Acting(CMD_BUILD_BY_CODE, BuilderOf),
    Acting(CMD_BUILD_BUILDING, BuilderOf),
    Acting(CMD_BUILD_WALL_STAGE, MayorOfTownInP2),
    Acting(CMD_PLACE_BUILDING_ORDERS, MayorPayingInP1),
    Acting(CMD_ORDER_TOWN_WORK, TraderInP2),
    Acting(CMD_DEMOLISH_BUILDING, TraderInP2),
    Acting(CMD_GRANT_LOAN, LoanGiver),
    Acting(CMD_REPAY_LOAN, TraderInP1),
    Acting(CMD_BUY_SHARES, ShareTrader),
    Acting(CMD_ORDER_SHIP, PaidShipOrderOf),
    Acting(CMD_SET_SHIP_NAME, ShipInP4),
    Acting(CMD_APPEND_SHIP_NAME, ShipInP4),
    Acting(CMD_CANCEL_SHIP_ORDER, TraderInP1),
    Acting(CMD_FEED_THE_POOR, TraderInP1Lo),
    Acting(CMD_PAY_CHURCH_STAGE, TraderInP1),
    Acting(CMD_DONATE_TO_CHURCH, TraderInP1),
    Acting(CMD_BID_AT_AUCTION, TraderInP1),
    Acting(CMD_SET_AUCTION_INTEREST, TraderInP1),
    Acting(CMD_AUCTION_FOLLOW_UP, TraderInP4B0),
    HostOnly(CMD_START_SHIP_AUCTION),
    Acting(CMD_JOIN_GUILD, TraderInP1),
    HostOnly(CMD_SCHEDULE_AUCTION),
    Acting(CMD_VISIT_BATH_HOUSE, TraderInP1),
    Acting(CMD_ACCEPT_DELIVERY, TraderInP4B2),
    Acting(CMD_MOVE_HOME_TOWN, TraderInP1),
    Acting(CMD_LEAGUE_VOTE, TraderInP1),
    Acting(CMD_ARSENAL_DISMISS, MayorOfTownInP2),
    Acting(CMD_ARSENAL_RECRUIT, MayorOfTownInP2),
    Acting(CMD_BRIBE_COUNCILLOR, TraderInP2),
    Acting(CMD_BRIBE_REFUSED, TraderInP2),
    Acting(CMD_HIRE_HARBOUR_GUARD, ShipInP2),
    Acting(CMD_STAND_FOR_ELECTION, TraderInP1),
    Acting(CMD_BUY_INFORMATION, TraderInP1),
    Acting(CMD_TAVERN_BUY_GOODS, TraderInP4B1),
    Acting(CMD_HIRE_PIRATE_CAPTAIN, ShipInP2),
    Acting(CMD_HIRE_BURGLAR, TraderInP3Lo),
    Acting(CMD_BUY_WEAPONS_TAVERN, TraderInP3B1),
    Acting(CMD_DELIVER_ORDER, TraderInP1),
    Acting(CMD_TAVERN_CONTACT, TraderInP2),
    Acting(CMD_TAKE_TRAVELLER, ShipInP1Lo),
    Acting(CMD_ASSIGN_MISSION_SHIP, ShipInP1Lo),
    Acting(CMD_RENEW_MISSION_LETTER, TraderInP1),
    Acting(CMD_SELL_FROM_KONTOR, TraderInP2Hi),
    Acting(CMD_BUY_INTO_KONTOR, TraderInP2Hi),
    Acting(CMD_SET_BUSINESS_LEVEL, TraderInP1Lo),
    Acting(CMD_SET_KONTOR_AUTOTRADE, KontorInP3),
    Acting(CMD_KONTOR_WEAPONS_TOWN, TraderInP2Lo),
    Acting(CMD_FOUND_KONTOR, TraderInP1),
    Acting(CMD_KONTOR_ADMINISTRATOR, TraderInP1Lo),
    Acting(CMD_BUILD_KONTOR_EXTENSION, TraderInP1Lo),
    Acting(CMD_MAKE_PLAYER_OFFER, TraderInP3B0),
    Acting(CMD_SCHEDULE_WEDDING, TraderInP4B2),
    Acting(CMD_SMITH_WEAPON_TRADE, TraderInP1),
    Acting(CMD_HOLD_CELEBRATION, TraderInP1),
    Acting(CMD_START_TRADE_ROUTE, RouteShipInP1),
    Acting(CMD_SET_ROUTE_STOP_GOOD, RingOfStampedTrader),
    Acting(CMD_EDIT_ROUTE_STOP, RingOfStampedTrader),
    Acting(CMD_MOVE_ROUTE_STOP, RouteShipInP1),
    Acting(CMD_ADD_ROUTE_STOP, RouteShipInP1),
    Acting(CMD_MARK_LETTER_READ, TraderInP1),
    Acting(CMD_DELETE_LETTER, TraderInP1),
    Acting(CMD_SET_LETTER_SETTINGS, TraderInP1Lo),
    Acting(CMD_EXPIRE_LETTERS, TraderInP1),
    Acting(CMD_SEND_SUITOR, TraderInP3B3),
    HostOnly(CMD_RESERVED_97),
    Acting(CMD_SET_MISSION_VALUE, MissionQuestionOwner),
    Acting(CMD_ANSWER_PLAYER_OFFER, OfferParty),
    HostOnly(CMD_ADD_WEATHER),
    HostOnly(CMD_SET_TAVERN_GUESTS),
    HostOnly(CMD_PLACE_TRAVELLER),
    HostOnly(CMD_SET_TOWN_LOAN_OFFER),
    HostOnly(CMD_START_PLAGUE),
    HostOnly(CMD_START_FIRE),
    HostOnly(CMD_SCHEDULE_TOWN_LOGIC),
    HostOnly(CMD_FREEZE_HARBOUR),
    HostOnly(CMD_UPDATE_ACCUSATION),
    HostOnly(CMD_SCHEDULE_ACCUSATION),
    HostOnly(CMD_PIRATE_ATTACK),
    HostOnly(CMD_SCHEDULE_PEPPER),
    HostOnly(CMD_START_SIEGE),
    HostOnly(CMD_PLUNDER_TOWN),
    HostOnly(CMD_CAPTURE_SHIP),
    Acting(CMD_BATTLE_ORDER, BattleParticipantsOwner),
    Acting(CMD_BATTLE_SET, BattleParticipantsOwner),
    HostOnly(CMD_STEP_SEA_BATTLES),
    Acting(CMD_BATTLE_MOVE_TO, BattleParticipantsOwner),
    Acting(CMD_BATTLE_DECISION, TraderInP2Lo),
    Acting(CMD_BATTLE_SET_A, BattleParticipantsOwner),
    Acting(CMD_BATTLE_SET_B, BattleParticipantsOwner),
    HostOnly(CMD_START_SEA_BATTLE),
    HostOnly(CMD_RESERVED_123),
    HostOnly(CMD_RESERVED_124),
    HostOnly(CMD_RESERVED_125),
    HostOnly(CMD_RESERVED_126),
    Acting(CMD_LOBBY_PLAYER, OwnSlotInP1B0),
    Acting(CMD_LOBBY_CHAT, OwnSlotInP1B0),
    HostOnly(CMD_LOBBY_SLOTS),
    Acting(CMD_LOBBY_RESET_SLOT, OwnSlotInP1),
    Acting(CMD_CREATE_PLAYER_TRADER, NewPlayerOfOwnSlot),
    Acting(CMD_TAKE_OVER_TRADER, HeldTraderForOwnSlot),
    HostOnly(CMD_REQUEST_PLAYER_TRADERS),
    Acting(CMD_SET_TRADER_FIRST_NAME, TraderInP1Lo),
    Acting(CMD_SET_TRADER_SURNAME, TraderInP1Lo),
    HostOnly(CMD_SET_END_CONDITION),
    HostOnly(CMD_SET_DIFFICULTY),
    HostOnly(CMD_SET_EXPEDITION_TARGET),
    HostOnly(CMD_CREATE_PIRATE_BAND),
    HostOnly(CMD_PIRATE_BAND_SAIL),
    Acting(CMD_NAME_TRADER, TraderInP1),
    HostOnly(CMD_SYNC_ROUND),
    HostOnly(CMD_SYNC_SHIP_DIGEST),
    HostOnly(CMD_SYNC_TOWN_DIGEST),
    AnyPeer(CMD_SYNC_DIGEST_C),
    HostOnly(CMD_SYNC_DIGEST_A),
    HostOnly(CMD_SHOW_SYNC_FAILURE),
    HostOnly(CMD_SYNC_DIGEST_B),
};

constexpr bool PeerRulesAreInTypeOrder() {
    for (uint32_t i = 0; i < std::size(kPeerRules); ++i)
        if (kPeerRules[i].type != i ||
            (kPeerRules[i].rule == PeerRule::ActingTrader) != (kPeerRules[i].actingTrader != nullptr))
            return false;
    return true;
}
static_assert(std::size(kPeerRules) == kLastWorldCommand + 1, "one peer rule per world command type");
static_assert(PeerRulesAreInTypeOrder(), "row i holds type i; acting-trader rows have a lookup");
constexpr PeerRuleRow kBeyondTable = HostOnly(0xFFFFFFFFu);
}  // namespace

void SetCommandObserver(std::function<void(const GameCommand&)> observer) {
    g_observer = std::move(observer);
}

const PeerRuleRow& PeerRuleOf(uint32_t type) {
    type &= kCommandTypeMask;
    return type <= kLastWorldCommand ? kPeerRules[type] : kBeyondTable;
}

bool PeerMayRun(const GameCommand& cmd) {
    const uint32_t slot = StampSlotOf(cmd);
    if (slot == 0)
        return true;
    const PeerRuleRow& row = PeerRuleOf(cmd.type);
    switch (row.rule) {
    case PeerRule::AnyPeer: return true;
    case PeerRule::ActingTrader: return row.actingTrader(cmd) == StampTraderOf(cmd);
    case PeerRule::HostOnly: break;
    }
    return false;
}

CommandResult ExecuteCommand(GameCommand& cmd) {
    const uint32_t type = CommandTypeOf(cmd);
    if (type > kLastWorldCommand)
        return Refuse(CommandRefusal::BadParameter);
    if (g_observer)
        g_observer(cmd);
    if (!PeerMayRun(cmd)) {
        ReportMessage("Refused command " + std::to_string(type) + " of peer " +
                      std::to_string(StampSlotOf(cmd)) + " (trader " + std::to_string(StampTraderOf(cmd)) +
                      "): not its to give");
        return Refuse(CommandRefusal::NotAllowed);
    }
    ClearStamp(cmd);
    return kCommandTable[type].handler(cmd);
}
