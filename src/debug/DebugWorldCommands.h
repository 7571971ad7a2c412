#pragma once
// The debug window's items that change the world ("Einstellungen" menu). Fire, plague, pirate
// attack and siege are posted as commands through the game session, like any player's, so a
// networked game keeps them in its command stream (and a client's host-only ones are dropped
// by the host's relay). The other items write world records directly or run commands at once;
// they are offered only outside networked sessions, since the other machines would never see
// those changes. A game changed by them no longer replays from its command stream alone.
#include <cstdint>

#include "common/GameCommand.h"

namespace debugcommands {

enum WorldCommandId : uint32_t {
    ID_SOCIAL_TRADERS = 32813,
    ID_PROFIT_TRADERS = 32814,
    ID_MAYOR = 32821,
    ID_TRAVELLER = 32828,
    ID_CAPTAIN = 32831,
    ID_GOOD_LIFE = 32833,
    ID_BAD_LIFE = 32835,
    ID_FIRE = 32834,
    ID_NEW_WEAPONS = 32836,
    ID_TREASURE_MAP = 32837,
    ID_PIRATE_ATTACK = 32838,
    ID_SIEGE = 32842,
    ID_FINISH_WALL = 32843,
};

// Whether the id is one of the thirteen items.
bool IsWorldCommand(uint32_t id);
// Whether the item writes world records or runs commands itself instead of posting them.
bool WritesDirectly(uint32_t id);
// Whether the item is offered: the direct ones only outside networked sessions, and
// "Mauer fertigstellen" only for a town below 20 as well.
bool IsWorldCommandEnabled(uint32_t id, uint16_t town);
// Carries the item out for the window's town and ship; false when it did nothing.
bool RunWorldCommand(uint32_t id, uint16_t town, uint16_t ship);

// --- the items one by one ---
// Every trader's profit orientation, last to first.
void SetProfitOrientation(uint8_t value);
// The local player becomes mayor of its home town; its reliability 1000.
bool MakePlayerMayor();
// The traveller of town 0's tavern, when nobody has reserved him.
bool SetUpTraveller();
// A new captain at the head of the town's tavern list; nothing for a town of 20 or more.
bool AddCaptain(uint16_t town);
// The town's four satisfactions raised to at least 60, or those of -19 and more lowered to -20.
bool RaiseQualityOfLife(uint16_t town);
bool LowerQualityOfLife(uint16_t town);
// A fire on odd days of the month (at the first house or warehouse of the town's public list),
// a plague on even days; the command posted, or false when none was.
bool PostFireOrPlague(uint16_t town);
// The fire and plague commands as posted (the plague's four characters from the UI's generator).
bool MakeFireCommand(uint16_t town, GameCommand& out);
GameCommand MakePlagueCommand(uint16_t town);
// The town's six ship-weapon piece counts raised to at least 40.
bool RaiseShipWeapons(uint16_t town);
// A treasure-map letter to the local player, at one of the 100 chart points the missions name
// (the table of treasure positions is that table).
bool SendTreasureMap(uint16_t town);
// The pirate attack on a valid ship and the siege of the town (mod 20), posted.
bool PostPirateAttack(uint16_t ship);
GameCommand MakePirateAttackCommand(uint16_t ship);
bool PostSiege(uint16_t town);
GameCommand MakeSiegeCommand(uint16_t town);
// Builds the town's wall to completion at once; false when nothing was executed.
bool FinishWall(uint16_t town);

}  // namespace debugcommands
