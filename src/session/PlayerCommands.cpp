// The player set-up commands: a human player's trader (131), a trader of a loaded game taken
// over (132), every machine's request for its player (133) and the players' names (134, 135,
// 141).
#include "session/PlayerCommands.h"

#include <algorithm>
#include <cstring>

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/Random.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "world/NameGenerator.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint16_t kFirstPlayerTrader = 20;
// The first decision pass of a player's trader comes 90 days after its creation.
constexpr uint32_t kPlayerPassDelay = 23040;
constexpr int32_t kPlayerAge = 21;
// Players sail crayers; the upgraded last ship is a crayer of level 2, which holds 2 x 10,000
// less.
constexpr int kPlayerShipClass = SHIP_CRAYER;
constexpr uint8_t kUpgradedLevel = 2;
constexpr int32_t kUpgradeCapacityLoss = 20000;
constexpr int kUpgradedWeaponSlots = 4;
constexpr uint16_t kStartCrew[4] = {5, 8, 10, 12};
constexpr int16_t kStartReadiness = 5 << 8;
// Milliseconds per day of each game speed; a tick is a 256th of a day.
constexpr uint32_t kDayLengthMs[6] = {120, 90, 60, 30, 20, 900};
constexpr uint32_t kKeep = 0xFFFFFFFFu;

uint8_t Byte(uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); }

// The local slot is the session's role (0 on the host and in local and hot-seat games).
bool IsLocalSlot(uint32_t slot) {
    return g_GameSession.m_role >= 0 && slot == static_cast<uint32_t>(g_GameSession.m_role);
}

bool IsLanHost() { return g_GameSession.m_role == 0 && g_GameSession.IsNetworked(); }

// A new player's ship lying in the home town, as the player set-up makes it.
bool GivePlayerShip(uint16_t trader, uint8_t home, bool upgraded) {
    uint16_t index = kNone16;
    if (!g_Fleet.CreateShip(index, home, NEW_SHIP_IN_PORT))
        return false;
    g_Towns[home].SetNewShipSpecs(index, kPlayerShipClass);
    CShip& ship = g_Fleet.m_ships[index];
    if (upgraded) {
        ship.m_level = kUpgradedLevel;
        ship.m_capacity -= kUpgradeCapacityLoss;
    }
    ship.InitWeaponSlots();
    if (upgraded) {
        // The upgrade's first four free even slots are ready for a weapon of kind 0.
        int given = 0;
        for (int s = 0; s < kWeaponSlotCount && given < kUpgradedWeaponSlots; s += 2)
            if (ship.m_weaponSlots[s] == kSlotEmpty) {
                ship.m_weaponSlots[s] = 0;
                ++given;
            }
    }
    ship.UpdateLoad();
    ship.m_owner = static_cast<uint8_t>(trader);
    CTrader& owner = *g_World.GetTrader(trader);
    ship.m_nextOfOwner = owner.m_firstShip;
    owner.m_firstShip = index;
    ship.m_hull = ship.m_maxHull;
    ship.m_homeTown = home;
    g_Fleet.GiveShipName(index);
    CShip& named = g_Fleet.m_ships[index];
    named.m_crew = kStartCrew[named.Class()];
    named.m_readiness = kStartReadiness;
    return true;
}

// The number of human traders (flag word 0) from the first player on.
uint32_t CountHumanPlayers() {
    uint32_t humans = 0;
    for (uint16_t t = kFirstPlayerTrader; t < g_World.GetTraderCount(); ++t)
        humans += g_World.GetTrader(t)->IsHuman() ? 1 : 0;
    return humans;
}

// Appends a piece to the first or family name of a trader.
CommandResult AppendTraderName(const GameCommand& cmd, bool family) {
    const uint32_t t = cmd.p1 & 0xFFFF;
    if (t >= g_World.GetTraderCount())
        return Refuse(CommandRefusal::NoSuchRecord);
    char piece[13];
    UnpackCommandText(cmd, 2, piece, sizeof piece);
    CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(t));
    if (family) {
        g_NameGenerator.AppendNameText(NAMES_FAMILY, trader.m_familyNameIndex, piece);
        trader.UpdateFamilyName();
    } else {
        g_NameGenerator.AppendNameText(trader.m_male ? NAMES_MALE : NAMES_FEMALE, trader.m_firstNameIndex,
                                       piece);
        trader.UpdateFirstName();
    }
    return kDone;
}
}  // namespace

bool PostNamePieces(uint32_t type, uint16_t trader, const std::string& text) {
    const std::string name = text.substr(0, std::min(text.size(), kPersonNameMax));
    for (size_t offset = 0; offset <= name.size(); offset += 12) {
        GameCommand piece(type, trader | static_cast<uint32_t>(offset) << 16);
        const std::string part = name.substr(offset, 12);
        PackCommandText(piece, 2, part.c_str(), 12);
        if (!g_GameSession.PostCommand(piece))
            return false;
    }
    return true;
}

GameCommand MakeCreatePlayerCommand(uint32_t slot, uint8_t equipment, uint8_t homeTown, uint8_t capital,
                                    uint8_t ships, bool male, uint16_t day, uint16_t word) {
    return GameCommand(
        CMD_CREATE_PLAYER_TRADER, slot, 0,
        equipment | homeTown << 8 | static_cast<uint32_t>(capital) << 16 | static_cast<uint32_t>(ships) << 24,
        (male ? 1u : 0u) | static_cast<uint32_t>(day & 0xFF) << 8 | static_cast<uint32_t>(word) << 16);
}

CommandResult CmdCreatePlayerTrader(GameCommand& cmd) {
    const uint32_t slot = cmd.p1;
    const uint8_t equipment = Byte(cmd.p3, 0);
    const uint8_t home = static_cast<uint8_t>(Byte(cmd.p3, 1) % kTownCount);
    const uint8_t capital = Byte(cmd.p3, 2);
    const uint32_t ships = std::min<uint32_t>(Byte(cmd.p3, 3), kMostStartShips);
    const bool male = Byte(cmd.p4, 0) != 0;
    const uint8_t day = Byte(cmd.p4, 1);
    const uint16_t word = static_cast<uint16_t>(cmd.p4 >> 16);
    // The slot names one of the eight player slots; the capital one of three options.
    if (slot >= kLobbySlotCount || capital >= std::size(kStartCapital))
        return Refuse(CommandRefusal::BadParameter);

    const uint16_t t =
        g_World.AddTrader(home, 0, static_cast<uint8_t>(word), static_cast<uint8_t>(word + day));
    if (t == kNone16)
        return Refuse(CommandRefusal::NoRoom);
    {
        CTrader& trader = *g_World.GetTrader(t);
        trader.m_money = kStartCapital[capital];
        trader.m_flags = 0;
        trader.m_reserved = 0;
        trader.InitPersonalData(day, kPlayerAge, true, male);
        if (EventRecord* pass = g_EventQueue.Schedule(g_World.GetTick() + kPlayerPassDelay)) {
            pass->m_type = EREIGNIS_HANDLER;
            std::memset(pass->m_payload, 0, sizeof pass->m_payload);
            pass->SetU16(8, t);
        }
        g_NameGenerator.ClearCustomPersonName(trader.m_firstNameIndex, trader.m_familyNameIndex, t, male);
        trader.UpdateFirstName();
        trader.UpdateFamilyName();
    }
    const bool local = IsLocalSlot(slot);
    if (local)
        g_GameSession.m_currentPlayer = t;
    // The host writes the slot's trader into the stamp of the slot's later commands.
    if (IsLanHost() && slot != 0)
        g_GameSession.SetSlotTrader(slot, t);

    g_World.FindKontor(t, home, true);
    for (uint32_t s = 0; s < ships; ++s)
        if (!GivePlayerShip(t, home, equipment == 0 && s + 1 == ships))
            break;
    g_World.GetTrader(t)->DailyUpdate(t);
    g_StatHistory.GetTraderHistory(t);

    // The host starts the game once every connected machine (itself included) has its player.
    if (IsLanHost() && CountHumanPlayers() == g_GameSession.CountConnectedPeers() + 1) {
        const uint32_t speed = std::min<uint32_t>(static_cast<uint32_t>(g_GameSettings.m_speedOption), 5);
        static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_START_NETWORK_GAME)));
        static_cast<void>(g_GameSession.PostCommand(
            GameCommand(CMD_SET_SPEED, kDayLengthMs[speed] * 1000 / 256, kKeep, 0, kKeep)));
    }
    // In a network game this machine sends its own player's names from the set-up screen.
    INetworkSetupView& setup = *Views().networkSetup;
    if (local && g_GameSession.IsNetworked() && setup.Exists()) {
        if (PostNamePieces(CMD_SET_TRADER_FIRST_NAME, t, setup.OwnFirstName()))
            static_cast<void>(PostNamePieces(CMD_SET_TRADER_SURNAME, t, setup.OwnFamilyName()));
    }
    return kDone;
}

CommandResult CmdTakeOverTrader(GameCommand& cmd) {
    const uint32_t slot = cmd.p1;
    const uint32_t t = cmd.p2;
    if (slot >= kLobbySlotCount || t >= g_World.GetTraderCount())
        return Refuse(CommandRefusal::BadParameter);
    CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(t));
    if (trader.IsHuman())
        return Refuse(CommandRefusal::NotAllowed);

    INetworkSetupView& setup = *Views().networkSetup;
    const bool lobby = g_GameSession.IsHotSeat() || g_GameSession.IsNetworked();
    if (lobby && setup.Exists()) {
        // A trader another slot holds stays with it.
        if (!setup.IsTraderUnassigned(t))
            return Refuse(CommandRefusal::NotAllowed);
        const LobbySlot* row = setup.Slot(slot);
        if (row && row->trader < g_World.GetTraderCount())
            g_World.GetTrader(row->trader)->m_flags |= CTrader::kHeldForPlayer;
        trader.m_flags = 0;
        setup.AssignTraderToSlot(slot, t);
        if (IsLocalSlot(slot))
            setup.SelectOwnTrader(t);
        setup.RefreshTraderSelection();
        setup.RedrawNameFields();
    } else {
        trader.m_flags = 0;
    }
    if (IsLanHost() && slot != 0)
        g_GameSession.SetSlotTrader(slot, t);
    if (IsLocalSlot(slot)) {
        g_GameSession.m_currentPlayer = t;
        INavMapView& chart = *Views().navMap;
        chart.ClearKontorMarks();
        for (uint16_t k : TraderKontors(trader))
            chart.SetKontorMark(static_cast<uint16_t>(t), g_World.GetKontor(k)->m_town);
    }
    return kDone;
}

CommandResult CmdRequestPlayerTraders(GameCommand& cmd) {
    INetworkSetupView& setup = *Views().networkSetup;
    if (!setup.Exists() || g_GameSession.m_role < 0)
        return Refuse(CommandRefusal::NotAllowed);
    g_GameSettings.m_difficulty = static_cast<uint8_t>(Byte(cmd.p3, 0) % 5);
    // Each machine draws its own day and word from the UI's generator, so the simulation's
    // generator keeps its sequence; only the values in the posted 131 count.
    const uint16_t day = static_cast<uint16_t>(g_UiRandom.Next() % 365);
    const uint16_t word = static_cast<uint16_t>(g_UiRandom.Next() & 0xFFFF);
    const GameCommand create = MakeCreatePlayerCommand(static_cast<uint32_t>(g_GameSession.m_role),
                                                       Byte(cmd.p3, 0), setup.OwnHomeTown(), Byte(cmd.p1, 0),
                                                       Byte(cmd.p2, 0), setup.OwnMale(), day, word);
    if (!g_GameSession.PostCommand(create))
        return Refuse(CommandRefusal::NoRoom);
    return kDone;
}

CommandResult CmdSetTraderFirstName(GameCommand& cmd) { return AppendTraderName(cmd, false); }

CommandResult CmdSetTraderSurname(GameCommand& cmd) { return AppendTraderName(cmd, true); }

CommandResult CmdNameTrader(GameCommand& cmd) {
    if (cmd.p1 < kFirstPlayerTrader || cmd.p1 >= g_World.GetTraderCount())
        return Refuse(CommandRefusal::NoSuchRecord);
    const uint16_t t = static_cast<uint16_t>(cmd.p1);
    CTrader& trader = *g_World.GetTrader(t);
    g_NameGenerator.ClearCustomPersonName(trader.m_firstNameIndex, trader.m_familyNameIndex, t,
                                          trader.m_male != 0);
    trader.UpdateFirstName();
    trader.UpdateFamilyName();
    return kDone;
}
