#include "session/CommandTable.h"

#include <iterator>
#include <utility>

#include "common/CommandTypes.h"
#include "fleet/CrewWeaponCommands.h"
#include "fleet/NewGameCommands.h"
#include "fleet/ShipCommands.h"
#include "world/TradeCommands.h"

namespace {
std::function<void(const GameCommand&)> g_observer;

using CommandHandler = CommandResult (*)(GameCommand&);

// Reserved types and the sync digests, which carry nothing to do here.
CommandResult NoHandler(GameCommand&) { return kDone; }
// Types whose handlers are still to be written; they change nothing until then.
CommandResult NotYetBuilt(GameCommand&) { return CommandResult::NotBuilt(); }

struct CommandEntry {
    uint32_t type;
    CommandHandler handler;
};

// Every world command type, in type order, with the one handler that carries it out.
constexpr CommandEntry kCommandTable[] = {
    {CMD_SHIP_SAIL_TO, CmdShipSailTo},
    {CMD_SELL_FROM_SHIP, CmdSellFromShip},
    {CMD_BUY_INTO_SHIP, CmdBuyIntoShip},
    {CMD_REPAIR_SHIP, NotYetBuilt},
    {CMD_HIRE_SAILORS, CmdHireSailors},
    {CMD_DISMISS_SAILORS, CmdDismissSailors},
    {CMD_HIRE_CAPTAIN, CmdHireCaptain},
    {CMD_DISMISS_CAPTAIN, CmdDismissCaptain},
    {CMD_SHIP_KONTOR_GOODS, CmdShipKontorGoods},
    {CMD_SHIP_KONTOR_WEAPONS, CmdShipKontorWeapons},
    {CMD_REMOVE_SHIP, CmdRemoveShip},
    {CMD_SET_SHIP_WAYPOINTS, CmdSetShipWaypoints},
    {CMD_SHIPYARD_REPAIR, NotYetBuilt},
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
    {CMD_REPAIR_CONVOY, NotYetBuilt},
    {CMD_SEND_EXPEDITION, CmdSendExpedition},
    {CMD_SET_CONVOY_DEPARTURE, CmdSetConvoyDeparture},
    {CMD_BUILD_BY_CODE, NotYetBuilt},
    {CMD_BUILD_BUILDING, NotYetBuilt},
    {CMD_BUILD_WALL_STAGE, NotYetBuilt},
    {CMD_PLACE_BUILDING_ORDERS, NotYetBuilt},
    {CMD_ORDER_TOWN_WORK, NotYetBuilt},
    {CMD_DEMOLISH_BUILDING, NotYetBuilt},
    {CMD_GRANT_LOAN, NotYetBuilt},
    {CMD_REPAY_LOAN, NotYetBuilt},
    {CMD_BUY_SHARES, NotYetBuilt},
    {CMD_ORDER_SHIP, NotYetBuilt},
    {CMD_SET_SHIP_NAME, CmdSetShipName},
    {CMD_APPEND_SHIP_NAME, CmdAppendShipName},
    {CMD_CANCEL_SHIP_ORDER, NotYetBuilt},
    {CMD_FEED_THE_POOR, NotYetBuilt},
    {CMD_PAY_CHURCH_STAGE, NotYetBuilt},
    {CMD_DONATE_TO_CHURCH, NotYetBuilt},
    {CMD_BID_AT_AUCTION, NotYetBuilt},
    {CMD_SET_AUCTION_INTEREST, NotYetBuilt},
    {CMD_AUCTION_FOLLOW_UP, NotYetBuilt},
    {CMD_START_SHIP_AUCTION, NotYetBuilt},
    {CMD_JOIN_GUILD, NotYetBuilt},
    {CMD_SCHEDULE_AUCTION, NotYetBuilt},
    {CMD_VISIT_BATH_HOUSE, NotYetBuilt},
    {CMD_ACCEPT_DELIVERY, NotYetBuilt},
    {CMD_MOVE_HOME_TOWN, NotYetBuilt},
    {CMD_LEAGUE_VOTE, NotYetBuilt},
    {CMD_ARSENAL_DISMISS, NotYetBuilt},
    {CMD_ARSENAL_RECRUIT, NotYetBuilt},
    {CMD_BRIBE_COUNCILLOR, NotYetBuilt},
    {CMD_BRIBE_REFUSED, NotYetBuilt},
    {CMD_HIRE_HARBOUR_GUARD, CmdHireHarbourGuard},
    {CMD_STAND_FOR_ELECTION, NotYetBuilt},
    {CMD_BUY_INFORMATION, NotYetBuilt},
    {CMD_TAVERN_BUY_GOODS, CmdTavernBuyGoods},
    {CMD_HIRE_PIRATE_CAPTAIN, NotYetBuilt},
    {CMD_HIRE_BURGLAR, NotYetBuilt},
    {CMD_BUY_WEAPONS_TAVERN, CmdBuyWeaponsTavern},
    {CMD_DELIVER_ORDER, CmdDeliverOrder},
    {CMD_TAVERN_CONTACT, NotYetBuilt},
    {CMD_TAKE_TRAVELLER, NotYetBuilt},
    {CMD_ASSIGN_MISSION_SHIP, NotYetBuilt},
    {CMD_RENEW_MISSION_LETTER, NotYetBuilt},
    {CMD_SELL_FROM_KONTOR, CmdSellFromKontor},
    {CMD_BUY_INTO_KONTOR, CmdBuyIntoKontor},
    {CMD_SET_BUSINESS_LEVEL, NotYetBuilt},
    {CMD_SET_KONTOR_AUTOTRADE, CmdSetKontorAutotrade},
    {CMD_KONTOR_WEAPONS_TOWN, CmdKontorWeaponsTown},
    {CMD_FOUND_KONTOR, NotYetBuilt},
    {CMD_KONTOR_ADMINISTRATOR, NotYetBuilt},
    {CMD_BUILD_KONTOR_EXTENSION, NotYetBuilt},
    {CMD_MAKE_PLAYER_OFFER, NotYetBuilt},
    {CMD_SCHEDULE_WEDDING, NotYetBuilt},
    {CMD_SMITH_WEAPON_TRADE, CmdSmithWeaponTrade},
    {CMD_HOLD_CELEBRATION, NotYetBuilt},
    {CMD_START_TRADE_ROUTE, NotYetBuilt},
    {CMD_SET_ROUTE_STOP_GOOD, NotYetBuilt},
    {CMD_EDIT_ROUTE_STOP, NotYetBuilt},
    {CMD_MOVE_ROUTE_STOP, NotYetBuilt},
    {CMD_ADD_ROUTE_STOP, NotYetBuilt},
    {CMD_MARK_LETTER_READ, NotYetBuilt},
    {CMD_DELETE_LETTER, NotYetBuilt},
    {CMD_SET_LETTER_SETTINGS, NotYetBuilt},
    {CMD_EXPIRE_LETTERS, NotYetBuilt},
    {CMD_SEND_SUITOR, NotYetBuilt},
    {CMD_RESERVED_97, NoHandler},
    {CMD_SET_MISSION_VALUE, NotYetBuilt},
    {CMD_ANSWER_PLAYER_OFFER, NotYetBuilt},
    {CMD_ADD_WEATHER, NotYetBuilt},
    {CMD_SET_TAVERN_GUESTS, NotYetBuilt},
    {CMD_PLACE_TRAVELLER, NotYetBuilt},
    {CMD_SET_TOWN_LOAN_OFFER, NotYetBuilt},
    {CMD_START_PLAGUE, NotYetBuilt},
    {CMD_START_FIRE, NotYetBuilt},
    {CMD_SCHEDULE_TOWN_LOGIC, NotYetBuilt},
    {CMD_FREEZE_HARBOUR, NotYetBuilt},
    {CMD_UPDATE_ACCUSATION, NotYetBuilt},
    {CMD_SCHEDULE_ACCUSATION, NotYetBuilt},
    {CMD_PIRATE_ATTACK, NotYetBuilt},
    {CMD_SCHEDULE_PEPPER, NotYetBuilt},
    {CMD_START_SIEGE, NotYetBuilt},
    {CMD_PLUNDER_TOWN, NotYetBuilt},
    {CMD_CAPTURE_SHIP, NotYetBuilt},
    {CMD_BATTLE_ORDER, NotYetBuilt},
    {CMD_BATTLE_SET, NotYetBuilt},
    {CMD_STEP_SEA_BATTLES, NotYetBuilt},
    {CMD_BATTLE_MOVE_TO, NotYetBuilt},
    {CMD_BATTLE_DECISION, NotYetBuilt},
    {CMD_BATTLE_SET_A, NotYetBuilt},
    {CMD_BATTLE_SET_B, NotYetBuilt},
    {CMD_START_SEA_BATTLE, NotYetBuilt},
    {CMD_RESERVED_123, NoHandler},
    {CMD_RESERVED_124, NoHandler},
    {CMD_RESERVED_125, NoHandler},
    {CMD_RESERVED_126, NoHandler},
    {CMD_LOBBY_PLAYER, NotYetBuilt},
    {CMD_LOBBY_CHAT, NotYetBuilt},
    {CMD_LOBBY_SLOTS, NotYetBuilt},
    {CMD_LOBBY_RESET_SLOT, NotYetBuilt},
    {CMD_CREATE_PLAYER_TRADER, NotYetBuilt},
    {CMD_TAKE_OVER_TRADER, NotYetBuilt},
    {CMD_REQUEST_PLAYER_TRADERS, NotYetBuilt},
    {CMD_SET_TRADER_FIRST_NAME, NotYetBuilt},
    {CMD_SET_TRADER_SURNAME, NotYetBuilt},
    {CMD_SET_END_CONDITION, NotYetBuilt},
    {CMD_SET_DIFFICULTY, CmdSetDifficulty},
    {CMD_SET_EXPEDITION_TARGET, CmdSetExpeditionTarget},
    {CMD_CREATE_PIRATE_BAND, NotYetBuilt},
    {CMD_PIRATE_BAND_SAIL, NotYetBuilt},
    {CMD_NAME_TRADER, NotYetBuilt},
    {CMD_SYNC_ROUND, NotYetBuilt},
    {CMD_SYNC_SHIP_DIGEST, NoHandler},
    {CMD_SYNC_TOWN_DIGEST, NoHandler},
    {CMD_SYNC_DIGEST_C, NoHandler},
    {CMD_SYNC_DIGEST_A, NoHandler},
    {CMD_SHOW_SYNC_FAILURE, NotYetBuilt},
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
}  // namespace

void SetCommandObserver(std::function<void(const GameCommand&)> observer) {
    g_observer = std::move(observer);
}

CommandResult ExecuteCommand(GameCommand& cmd) {
    if (cmd.type > kLastWorldCommand)
        return Refuse(CommandRefusal::BadParameter);
    if (g_observer)
        g_observer(cmd);
    return kCommandTable[cmd.type].handler(cmd);
}
