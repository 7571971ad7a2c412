/*
 * Turns a menu id into a change of the running world, by one of two routes. RunWorldCommand picks
 * the item's function; for fire, plague, pirate attack and siege a Make function packs a
 * GameCommand and Post hands it to the session, while the other items write g_World, g_Towns or
 * g_Letters themselves or call ExecuteCommand. Only IsWorldCommandEnabled looks at the session's
 * network flags, so it has to be asked before RunWorldCommand. Town, ship and player indices are
 * checked or wrapped in the item functions, not in the dispatcher.
 */
#include "debug/DebugWorldCommands.h"

#include <algorithm>

#include "common/CommandTypes.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "debug/DebugPages.h"
#include "fleet/Fleet.h"
#include "fleet/MissionPoints.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "world/BuildingTypes.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace debugcommands {

namespace {

using debugpages::ValidShip;
using debugpages::ValidTown;
using debugpages::ValidTrader;

constexpr uint32_t kFireDelay = 10;
constexpr uint16_t kFireSize = 20;
// Both tick spans count 256 ticks to a day: 30 * 256 = 7680 and 12 * 256 = 3072.
constexpr uint32_t kPlagueTicks = 7680;     // 30 days
constexpr uint32_t kTravellerTicks = 3072;  // 12 days
constexpr uint8_t kTravellerKind = 9;
constexpr uint16_t kTravellerValue = 20;
constexpr int16_t kGoodLife = 60;
constexpr int16_t kBadLife = -20;
constexpr uint16_t kWeaponPieces = 40;
constexpr uint16_t kReliability = 1000;

// A byte or a little-endian u16 at a byte offset of the 20-byte command record.
void PutByte(GameCommand& cmd, int offset, uint8_t value) {
    // Offsets 0-3 fall in type, 4-7 in p1, 8-11 in p2, 12-15 in p3 and 16-19 in p4. Offset 14
    // gives word 3 (p3) and shift 16. Shifting instead of copying memory keeps the layout the same
    // on any byte order.
    uint32_t* words[5] = {&cmd.type, &cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4};
    uint32_t& word = *words[offset / 4];
    const int shift = (offset % 4) * 8;
    // Clears only the addressed byte, so fields packed into the same word can be written in any
    // order.
    word = (word & ~(0xFFu << shift)) | (uint32_t(value) << shift);
}
void PutU16(GameCommand& cmd, int offset, uint16_t value) {
    PutByte(cmd, offset, static_cast<uint8_t>(value));
    PutByte(cmd, offset + 1, static_cast<uint8_t>(value >> 8));
}

bool Post(const GameCommand& cmd) { return g_GameSession.PostCommand(cmd); }

bool Networked() { return (CurrentSession().m_flags & (kSessionNetwork | kSessionInternet)) != 0; }

}  // namespace

bool IsWorldCommand(uint32_t id) {
    switch (id) {
    case ID_SOCIAL_TRADERS:
    case ID_PROFIT_TRADERS:
    case ID_MAYOR:
    case ID_TRAVELLER:
    case ID_CAPTAIN:
    case ID_GOOD_LIFE:
    case ID_BAD_LIFE:
    case ID_FIRE:
    case ID_NEW_WEAPONS:
    case ID_TREASURE_MAP:
    case ID_PIRATE_ATTACK:
    case ID_SIEGE:
    case ID_FINISH_WALL: return true;
    default: return false;
    }
}

// Defined by exclusion: an id added to IsWorldCommand counts as direct, and is disabled in
// networked sessions, until it is listed here as posted.
bool WritesDirectly(uint32_t id) {
    return IsWorldCommand(id) && id != ID_FIRE && id != ID_PIRATE_ATTACK && id != ID_SIEGE;
}

bool IsWorldCommandEnabled(uint32_t id, uint16_t town) {
    if (!IsWorldCommand(id))
        return false;
    if (WritesDirectly(id) && Networked())
        return false;
    return id != ID_FINISH_WALL || ValidTown(town);
}

bool RunWorldCommand(uint32_t id, uint16_t town, uint16_t ship) {
    switch (id) {
    case ID_SOCIAL_TRADERS: SetProfitOrientation(0); return true;
    case ID_PROFIT_TRADERS: SetProfitOrientation(255); return true;
    case ID_MAYOR: return MakePlayerMayor();
    case ID_TRAVELLER: return SetUpTraveller();
    case ID_CAPTAIN: return AddCaptain(town);
    case ID_GOOD_LIFE: return RaiseQualityOfLife(town);
    case ID_BAD_LIFE: return LowerQualityOfLife(town);
    case ID_FIRE: return PostFireOrPlague(town);
    case ID_NEW_WEAPONS: return RaiseShipWeapons(town);
    case ID_TREASURE_MAP: return SendTreasureMap(town);
    case ID_PIRATE_ATTACK: return PostPirateAttack(ship);
    case ID_SIEGE: return PostSiege(town);
    case ID_FINISH_WALL: return FinishWall(town);
    default: return false;
    }
}

void SetProfitOrientation(uint8_t value) {
    // The test comes before the decrement, so the body sees count - 1 down to 0 and an unsigned
    // count of 0 runs no pass.
    for (uint32_t t = g_World.GetTraderCount(); t-- > 0;)
        g_World.GetTrader(static_cast<uint16_t>(t))->m_boldness = value;
}

bool MakePlayerMayor() {
    const uint32_t player = debugpages::LocalPlayer();
    if (!ValidTrader(player))
        return false;
    CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(player));
    // A home town outside the 20 towns has no council to write.
    if (ValidTown(trader.m_homeTown))
        g_Towns[trader.m_homeTown].m_council.m_mayor = static_cast<uint8_t>(player);
    // Set even when the home town is out of range and no council was written; the item still
    // reports success.
    trader.m_reputation = kReliability;
    return true;
}

bool SetUpTraveller() {
    TownTavern& tavern = g_Towns[0].m_tavern;
    // Any non-zero value means the place is taken. The 255 written below is non-zero too, so a
    // second call changes nothing until the field is 0 again.
    if (tavern.traveller != 0)
        return false;
    tavern.traveller = 255;
    tavern.travellerDestination = kTravellerKind;
    tavern.travellerSpare = 0;
    tavern.travellerFare = kTravellerValue;
    tavern.travellerDeadline = g_World.m_tick + kTravellerTicks;
    return true;
}

bool AddCaptain(uint16_t town) {
    // The window's town is not checked where it is chosen; 20 and more would name no town.
    if (!ValidTown(town))
        return false;
    // The result is a captain index; one at or above the capacity means that none was added.
    return g_Towns[town].AddTavernCaptain(0) < g_Fleet.GetCaptainCapacity();
}

bool RaiseQualityOfLife(uint16_t town) {
    if (!ValidTown(town))
        return false;
    // Only raises: -5 becomes 60, while 75 stays.
    for (int16_t& s : g_Towns[town].m_satisfaction)
        s = std::max(s, kGoodLife);
    return true;
}

bool LowerQualityOfLife(uint16_t town) {
    if (!ValidTown(town))
        return false;
    // Only lowers: 10 becomes -20, while -35 stays.
    for (int16_t& s : g_Towns[town].m_satisfaction)
        if (s > kBadLife)
            s = kBadLife;
    return true;
}

bool MakeFireCommand(uint16_t town, GameCommand& out) {
    if (!ValidTown(town))
        return false;
    const CTown& t = g_Towns[town];
    // The walk is bounded by the town's lot count.
    for (uint16_t lot : LotChain(t, t.m_publicList)) {
        const TownLot& l = t.m_lots[lot];
        // A range test that relies on the order of the building type values; both ends are
        // included. The first match ends the walk, and out is left untouched when there is none.
        if (l.type < BT_MERCHANTS_HOUSE || l.type > BT_WAREHOUSE)
            continue;
        GameCommand cmd;
        cmd.type = CMD_START_FIRE;
        cmd.p1 = g_World.m_tick + kFireDelay;
        PutU16(cmd, 8, 0);
        PutU16(cmd, 10, kFireSize);
        PutByte(cmd, 12, l.row);
        PutByte(cmd, 13, l.column);
        PutByte(cmd, 14, static_cast<uint8_t>(town));
        out = cmd;
        return true;
    }
    return false;
}

GameCommand MakePlagueCommand(uint16_t town) {
    GameCommand cmd;
    cmd.type = CMD_START_PLAGUE;
    // Fills p1 with four characters from '1' (49) to 'P' (80). They are drawn before posting, so
    // the command itself carries the values.
    for (int i = 0; i < 4; ++i)
        PutByte(cmd, 4 + i, static_cast<uint8_t>('1' + (g_UiRandom.Next() & 31)));
    cmd.p2 = g_World.m_tick + kPlagueTicks;
    PutU16(cmd, 12, 0);
    // One fortieth of the population, so 4000 people give 100; an invalid town gives 0 instead of
    // an index past the table.
    PutU16(cmd, 14, ValidTown(town) ? static_cast<uint16_t>(g_Towns[town].m_population / 40) : 0);
    PutU16(cmd, 16, static_cast<uint16_t>(g_World.m_dayOfYear + 1));
    PutByte(cmd, 18, static_cast<uint8_t>(town));
    return cmd;
}

bool PostFireOrPlague(uint16_t town) {
    if (!ValidTown(town))
        return false;
    // An odd day without a matching building returns false; it does not fall back to the plague.
    if (g_World.m_day % 2 == 1) {
        GameCommand fire;
        return MakeFireCommand(town, fire) && Post(fire);
    }
    return Post(MakePlagueCommand(town));
}

bool RaiseShipWeapons(uint16_t town) {
    if (!ValidTown(town))
        return false;
    for (uint16_t& pieces : g_Towns[town].m_goods.m_shipWeapons)
        pieces = std::max(pieces, kWeaponPieces);
    return true;
}

bool SendTreasureMap(uint16_t town) {
    const uint32_t player = debugpages::LocalPlayer();
    if (!ValidTown(town) || !ValidTrader(player))
        return false;
    int r = g_UiRandom.Next() & 127;
    // Folds 0-127 into the table's 0-99: 100 becomes 0 and 127 becomes 27, so entries 0-27 come up
    // twice as often as the rest.
    if (r > 99)
        r -= 100;
    const uint16_t second = static_cast<uint16_t>(g_UiRandom.Next() & 31);
    CMessage letter;
    letter.m_kind = kLetterLocation;
    letter.m_subKind = static_cast<uint8_t>(town);
    letter.m_next = 0;
    letter.SetPayloadU16(0, 0);
    letter.SetPayloadU16(2, second);
    letter.SetPayloadU16(4, static_cast<uint16_t>(MissionPoints[r].x));
    letter.SetPayloadU16(6, static_cast<uint16_t>(MissionPoints[r].y));
    // The store keeps its own copy; the local record goes with this scope.
    g_Letters.Post(static_cast<int>(player), letter);
    return true;
}

// The ship fills the low half of p1, with 45 and 80 in the bytes above it; p2 becomes 0x0100FFFF.
GameCommand MakePirateAttackCommand(uint16_t ship) {
    GameCommand cmd;
    cmd.type = CMD_PIRATE_ATTACK;
    PutU16(cmd, 4, ship);
    PutByte(cmd, 6, 45);
    PutByte(cmd, 7, 80);
    PutU16(cmd, 8, 0xFFFF);
    PutByte(cmd, 10, 0);
    PutByte(cmd, 11, 1);
    return cmd;
}

bool PostPirateAttack(uint16_t ship) { return ValidShip(ship) && Post(MakePirateAttackCommand(ship)); }

GameCommand MakeSiegeCommand(uint16_t town) {
    GameCommand cmd;
    cmd.type = CMD_START_SIEGE;
    // Wraps instead of refusing, so town 23 means town 3; PostSiege therefore needs no range
    // check.
    cmd.p1 = town % kTownCount;
    cmd.p2 = 1;
    cmd.p3 = 0;
    cmd.p4 = 127;
    return cmd;
}

bool PostSiege(uint16_t town) { return Post(MakeSiegeCommand(town)); }

bool FinishWall(uint16_t town) {
    if (!ValidTown(town))
        return false;
    CTown& t = g_Towns[town];
    bool executed = false;
    // An index at or past the lot capacity means no wall lot is pending. Only then is the next
    // stage ordered, from stage 0 or 1; a wall already under way is just continued.
    if (t.m_pendingWallList >= t.GetLotCapacity()) {
        const int stage = t.GetWallStage();
        if (stage != 0 && stage != 1)
            return false;
        GameCommand order(CMD_BUILD_WALL_STAGE, static_cast<uint32_t>(stage + 1), town);
        // Executed at once, not posted, because the loop below reads the pending index this order
        // may have changed.
        ExecuteCommand(order);
        executed = true;
    }
    // Each pass builds the pending lot; the loop ends when a pass leaves the pending index as
    // it was, and at the latest after as many passes as the town has lots.
    const uint32_t passes = t.GetLotCapacity();
    for (uint32_t pass = 0; pass < passes && t.m_pendingWallList < t.GetLotCapacity(); ++pass) {
        const uint16_t before = t.m_pendingWallList;
        uint16_t& slot = t.m_constructionSlots[0];
        // Ends the work in the first construction slot and frees the slot before the next order is
        // run.
        if (slot < t.GetLotCapacity()) {
            t.m_lots[slot].remaining = 0;
            slot = 0xFFFF;
        }
        // Setting the low bits lifts a smaller stock to at least 2047, 511 and 65535 without
        // reducing a larger one: timber of 5000 becomes 6143. Repeated each pass, so what earlier
        // orders used up is replaced.
        t.m_goods.m_stock[GOOD_TIMBER] |= 0x7FF;
        t.m_goods.m_stock[GOOD_IRON_GOODS] |= 0x1FF;
        t.m_goods.m_stock[GOOD_TILES] |= 0xFFFF;
        GameCommand build(CMD_PLACE_BUILDING_ORDERS, town, town,
                          t.m_lots[before].type != BT_TOWN_WALL ? 1u : 0u);
        ExecuteCommand(build);
        executed = true;
        if (t.m_pendingWallList == before)
            break;
    }
    return executed;
}

}  // namespace debugcommands
