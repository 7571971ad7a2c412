/*
 * Puts the simulation's global state back to its start and boils it down to one 64-bit number, so
 * that runs or machines holding the same game can be compared. A table gives each global a reset
 * function, a write function and a note on what the write leaves out; resetting and hashing both
 * walk that table from top to bottom. The write functions turn live state into plain bytes through
 * a ByteWriter, and FNV-1a hashes the bytes. State that belongs to one machine is skipped or
 * replaced by a fixed value on the way. A second table lists globals outside the simulation, each
 * with its reason.
 */
#include "session/SimulationState.h"

#include <cstring>
#include <memory>
#include <vector>

#include "battle/SeaBattleList.h"
#include "common/ByteIO.h"
#include "common/GameSettings.h"
#include "common/Random.h"
#include "fleet/ControlEvent.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionList.h"
#include "fleet/MissionScript.h"
#include "fleet/RoutePointList.h"
#include "session/GameSession.h"
#include "session/WorldDigest.h"
#include "world/ExplorationMap.h"
#include "world/LabourRequestList.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

namespace {

// Objects whose type cannot be assigned a fresh copy are destroyed and built again in place.
template <typename T> void Rebuild(T& object) {
    // The new object stands at the same address, so references to the global itself stay good, but
    // pointers into its former contents, such as to a single ship, do not survive the reset.
    std::destroy_at(&object);
    std::construct_at(&object);
}

// --- the fleet, field by field until it has its save section ------------------------------

void WriteShip(ByteWriter& w, const CShip& s) {
    // Fields are written singly rather than as one block of memory, so padding bytes and pointers
    // never reach the hash. A field added to CShip is not compared until it gets a line here, and
    // changing the order or width of a line changes the hash of the same game.
    w.U8(s.m_owner);
    w.U8(s.m_heading);
    w.U16(s.m_detourMark);
    w.U16(s.m_nextOfOwner);
    w.U16(s.m_nextInList);
    w.U16(s.m_convoy);
    w.U16(s.m_seaPrev);
    w.U16(s.m_seaNext);
    w.U8(s.m_class);
    w.U8(s.m_level);
    w.I32(s.m_capacity);
    w.I32(s.m_maxHull);
    w.I32(s.m_hull);
    w.I32(s.m_x);
    w.I32(s.m_y);
    // The route by its points (the pointer differs from run to run).
    const int32_t points = s.m_route ? s.m_route->Count() : -1;
    // The count tells a ship without a route from one with an empty route: -1 against 0. In both
    // cases the loop below writes nothing, so without the count the two would hash alike.
    w.I32(points);
    for (int32_t i = 0; i < points; ++i) {
        w.I16(s.m_route->m_points[i].x);
        w.I16(s.m_route->m_points[i].y);
    }
    w.I32(s.m_stepX);
    w.I32(s.m_stepY);
    w.I32(s.m_speedFigure);
    w.U16(s.m_routeIndex);
    w.U8(s.m_routeOwned);
    w.U8(s.m_originTown);
    w.U8(s.m_destTown);
    w.U8(s.m_currentTown);
    w.U16(s.m_chaseTarget);
    w.I16(s.m_readiness);
    w.U16(s.m_crew);
    w.U16(s.m_captain);
    w.U32(s.m_arrivalTick);
    w.I32(s.m_plannedArrival);
    w.U32(s.m_lastDecisionTick);
    // A trader's ships in sight are what this machine's lookout saw for its own player; a
    // pirate's are its chosen target, which the simulation acts on.
    const bool lookout = s.m_owner < g_World.GetTraderCount();
    // Both slots are still written for a trader's ship, as kNone16, so its record differs from a
    // pirate's in values and not in layout.
    w.U16(lookout ? kNone16 : s.m_shipsInSight[0]);
    w.U16(lookout ? kNone16 : s.m_shipsInSight[1]);
    for (int g = 0; g < kGoodsCount; ++g) {
        w.I32(s.m_cargo[g]);
        w.F32(s.m_avgPrice[g]);
    }
    w.I32(s.m_cargoValue);
    w.I32(s.m_cargoLoad);
    w.I32(s.m_extraWeight);
    w.I32(s.m_weaponStrength);
    w.I32(s.m_tradeBalance);
    w.I32(s.m_account2);
    w.F32(s.m_shippedCargoSum);
    w.U16(s.m_voyageCount);
    w.U16(s.m_routeStop);
    w.U16(s.m_state);
    w.U16(s.m_flags);
    w.U16(s.m_stateTimer);
    w.U8(s.m_homeTown);
    w.U8(s.m_finalDest);
    w.Bytes(s.m_weaponSlots, sizeof s.m_weaponSlots);
    w.U16(s.m_armedCrew);
    w.U8(s.m_passengerLoads);
    w.U8(s.m_travellerFlag);
    w.U8(s.m_attackFlag);
    w.U8(s.m_formerOwner);
    w.U16(s.m_nameIndex);
    // The whole fixed-size field goes in, so bytes behind the end of a shorter name count too. Two
    // ships that show the same name can hash differently if a longer name stood there before.
    w.Bytes(s.m_name, sizeof s.m_name);
}

// Writes one convoy record. The caller has to work out waitingAtBandHome, because the convoy
// itself does not tell whether it hangs on a pirate band's waiting chain. For such a convoy the
// timer goes in as 0: timers of 12 on one machine and 65530 on another then give the same bytes.
void WriteConvoy(ByteWriter& w, const CConvoy& c, bool waitingAtBandHome) {
    w.U8(c.m_owner);
    w.U8(c.m_classMask);
    w.Bytes(c.m_expeditionChoice, sizeof c.m_expeditionChoice);
    w.I32(c.m_capacity);
    w.U16(c.m_next);
    w.U16(c.m_firstMember);
    w.U32(c.m_minSpeed);
    w.U16(c.m_leader);
    w.U16(c.m_state);
    w.U16(c.m_flags);
    // A band's waiting timers run only on the host; a client's run on and wrap.
    w.U16(waitingAtBandHome ? uint16_t{0} : c.m_timer);
    w.U16(c.m_currentTown);
    w.U8(c.m_originTown);
    w.U8(c.m_destTown);
    w.I16(c.m_farX);
    w.I16(c.m_farY);
    w.U32(c.m_expeditionWord);
    w.I32(c.m_voyageMoney);
}

// Writes one captain. The caller runs over the whole captain array without asking whether an entry
// is in use, so values left in an idle entry count as well.
void WriteCaptain(ByteWriter& w, const CCaptain& c) {
    w.U16(c.m_link);
    w.U8(c.m_firstName);
    w.U8(c.m_familyName);
    w.U32(c.m_birthTick);
    w.I32(c.m_wage);
    w.U8(c.m_tavern);
    w.Bytes(c.m_skills, sizeof c.m_skills);
    w.U16(c.m_word);
    w.U8(c.m_flag);
    w.U8(c.m_reservedFor);
}

// Writes the fleet's arrays in slot order: ships, convoys, captains and bands, each behind its
// count, then the weather and the list heads. The same ships in other slots give another hash,
// which is intended, since the rest of the state refers to ships and convoys by index.
void WriteFleet(ByteWriter& w) {
    const CFleet& f = g_Fleet;
    w.U32(static_cast<uint32_t>(f.m_ships.size()));
    for (const CShip& s : f.m_ships)
        WriteShip(w, s);
    // The marks are gathered before any convoy is written, because a convoy's timer depends on the
    // bands, which come later in the output. Each band's chain is followed from its first waiting
    // convoy through m_next, and each convoy met is marked.
    std::vector<bool> waiting(f.m_convoys.size(), false);
    for (const CPirateBand& b : f.m_bands)
        for (uint16_t c : IndexChain(b.m_firstWaitingConvoy, f.GetConvoyCapacity(),
                                     [&f](uint16_t i) { return f.m_convoys[i].m_next; }))
            waiting[c] = true;
    w.U32(static_cast<uint32_t>(f.m_convoys.size()));
    for (size_t c = 0; c < f.m_convoys.size(); ++c)
        WriteConvoy(w, f.m_convoys[c], waiting[c]);
    w.U32(static_cast<uint32_t>(f.m_captains.size()));
    for (const CCaptain& c : f.m_captains)
        WriteCaptain(w, c);
    w.U32(static_cast<uint32_t>(f.m_bands.size()));
    for (const CPirateBand& b : f.m_bands) {
        w.U16(b.m_firstShip);
        w.U16(b.m_firstWaitingConvoy);
        w.I16(b.m_homeX);
        w.I16(b.m_homeY);
        for (int32_t v : b.m_spare)
            w.I32(v);
    }
    for (const WeatherSlot& slot : f.m_weather) {
        w.U16(slot.m_ship);
        w.U16(slot.m_duration);
        w.I16(slot.m_x);
        w.I16(slot.m_y);
        w.U16(slot.m_kind);
    }
    // The heads of the free lists matter as much as those of the lists in use: two fleets with
    // equal records but different free heads would hand out different slots next. The members in
    // the braces must all have the same type, or the loop does not compile.
    for (uint16_t v : {f.m_captainFreeHead, f.m_shipFreeHead, f.m_convoyFreeHead, f.m_portListHead,
                       f.m_seaListHead, f.m_convoyListHead, f.m_nameCursor, f.m_nameStep, f.m_spareWord,
                       f.m_acquisitionRange2, f.m_pursuitRange2, f.m_scanHalfWidth})
        w.U16(v);
}

// In a network game only the host draws: the generator's state is then the host's own.
void WriteSimRandom(ByteWriter& w) {
    // Either sign of a network game is enough to leave the generator out: the LAN game type in the
    // settings or a network flag in the session. Nothing at all is written then, so this object
    // adds no bytes to the whole hash, and its own hash is that of empty input.
    const uint8_t type = g_GameSettings.m_gameType;
    const bool lan = type == GameSettings::kLanHost || type == GameSettings::kLanClient;
    if (!lan && !(CurrentSession().m_flags & (kSessionNetwork | kSessionInternet)))
        w.U32(g_SimRandom.State());
}

// Writes the event records in pool order, not in the order they fall due. The due order is still
// covered, because each record's m_next and the head of the queue are written too. The masking
// below works on a copy, so hashing leaves the live queue unchanged.
void WriteEventQueue(ByteWriter& w) {
    w.U32(static_cast<uint32_t>(g_EventQueue.m_records.size()));
    for (const EventRecord& e : g_EventQueue.m_records) {
        w.U32(e.m_due);
        w.U16(e.m_next);
        w.U16(e.m_type);
        EventRecord hashed = e;
        // Changed only where the world's random decisions are drawn.
        if (e.m_type == EREIGNIS_CONTROL) {
            hashed.SetU32(kControlLenderCursorAt, 0);
            hashed.SetU32(kControlBandCountersAt, 0);
        } else if (e.m_type == EREIGNIS_HANDLER) {
            hashed.SetU8(kTraderPassBuildSkipAt, 0);
        } else if (e.m_type == EREIGNIS_MISSION) {
            // The ids into the side tables differ after a load; whether each is held does not.
            hashed.SetU32(kMissionIdAt, e.U32(kMissionIdAt) != 0);
            // Only held or not held remains of the id: 7 on one machine and 12 on another both
            // become 1, while 0 stays 0.
            hashed.SetU32(kMissionRegistersAt, e.U32(kMissionRegistersAt) != 0);
        } else if (e.m_type == EREIGNIS_KREDITUPDATER) {
            hashed.SetU8(kLoanUpdaterCursorAt, 0);
        }
        w.Bytes(hashed.m_payload, sizeof hashed.m_payload);
    }
    // The free head is part of the state because it decides which record the next scheduled event
    // receives, and with it the indices stored from then on.
    w.U16(g_EventQueue.m_head);
    w.U16(g_EventQueue.m_freeHead);
    g_EventQueue.HashRegisters(w);
}

// --- the session: the game's settings and turns, which every machine holds alike ------------

void WriteSession(ByteWriter& w) {
    // Covers only what ResetGameState and all machines share: speed mode, running flag, hot seat,
    // autosave switches, tick lengths and waiting turns. The current player is left out on
    // purpose, since it differs between machines in a network game.
    const CGameSession& s = g_GameSession;
    for (uint32_t v : {s.m_speedMode, s.m_running, s.m_hotSeat, s.m_autosaveOn, s.m_saveOnEveryMachine,
                       s.m_msPerTickNormal, s.m_msPerTickFast})
        w.U32(v);
    // The slot order is hashed along with the contents, because ProcessPendingTurns serves the
    // first valid slot it finds. The same two players waiting in swapped slots mean a different
    // next turn.
    for (const PendingTurn& turn : s.m_pendingTurns) {
        w.U16(turn.trader);
        w.U16(turn.placeX);
        w.U16(turn.placeY);
        w.U8(turn.noticeKind);
        w.U16(turn.noticeRow);
    }
}

// --- the game's settings: all but the player's own display and sound options -----------------

void WriteSettings(ByteWriter& w) {
    // The settings are first laid out exactly as in a saved game, then two pieces are taken from
    // that buffer: the leading kGameBytes and the very last byte. What lies between is left out as
    // the player's own. A setting added to the save layout must therefore land on the right side
    // of these cuts.
    std::vector<uint8_t> bytes;
    ByteWriter all(bytes);
    fields::Write(GameSettings::SaveLayout(), g_GameSettings, all, kSaveVersion);
    w.Bytes(bytes.data(), GameSettings::kGameBytes);
    w.U8(bytes[GameSettings::kSaveSize - 1]);
}

// The defaults of a new program, keeping the options this machine's player chose.
void ResetSettings() {
    // Since old refers to the live settings, all options must be copied into fresh before the
    // final assignment overwrites them. A new display or sound option needs a line here, or each
    // reset would put it back to its default.
    GameSettings fresh;
    const GameSettings& old = g_GameSettings;
    fresh.m_resolutionOption = old.m_resolutionOption;
    fresh.m_colourDepthOption = old.m_colourDepthOption;
    fresh.m_musicVolume = old.m_musicVolume;
    fresh.m_filmVolume = old.m_filmVolume;
    fresh.m_soundVolume = old.m_soundVolume;
    fresh.m_detailLevel = old.m_detailLevel;
    fresh.m_tooltipsOn = old.m_tooltipsOn;
    fresh.m_filmsOn = old.m_filmsOn;
    g_GameSettings = fresh;
}

void WriteWorld(ByteWriter& w) { g_World.Save(w); }

void WriteTowns(ByteWriter& w) {
    for (const CTown& town : g_Towns)
        town.Save(w);
}

void WriteGoodsEnRoute(ByteWriter& w) {
    for (const auto& town : g_GoodsEnRoute)
        for (int32_t amount : town)
            w.I32(amount);
}

void WritePriceTable(ByteWriter& w) {
    const CPriceTable& p = g_PriceTable;
    for (int g = 0; g < kGoodsCount; ++g) {
        w.F32(p.m_inverseBase[g]);
        w.F32(p.m_inverseBase2[g]);
    }
    w.F32(p.m_leatherMeatRatio);
    w.F32(p.m_saleFactor0);
}

// The size goes first, then the entries in list order, so the same requests in another order give
// another hash.
void WriteLabourRequests(ByteWriter& w) {
    w.I32(g_LabourRequests.Size());
    for (int i = 0; i < g_LabourRequests.Size(); ++i) {
        w.I16(g_LabourRequests[i].key);
        w.U8(g_LabourRequests[i].count);
    }
}

// Writes all stops of the pool, whether or not a route uses them, together with the free head that
// decides which stop is handed out next.
void WriteTradeRoutePool(ByteWriter& w) {
    const CTradeRoutePool& p = g_TradeRoutePool;
    w.U16(p.m_freeHead);
    w.U32(static_cast<uint32_t>(p.m_stops.size()));
    for (const TradeRouteStop& s : p.m_stops) {
        w.U16(s.m_next);
        w.U8(s.m_town);
        w.U8(s.m_flags);
        w.Bytes(s.m_goods, sizeof s.m_goods);
        for (int i = 0; i < TradeRouteStop::kSlots; ++i) {
            w.I32(s.m_priceLimit[i]);
            w.I32(s.m_amount[i]);
        }
    }
}

// The needs level is a static of CTown, so building the towns afresh does not touch it. That is
// why it has a row of its own in the table below.
constexpr int kStartNeedsLevel = 1;

// Each row holds the name, the reset, the write and the note on what is left out, with nullptr
// where nothing is. The row order is part of the whole hash, so moving a row changes the result
// for an unchanged game. New simulation state needs a row here, otherwise it outlives a reset and
// differences in it go unseen.
const SimulationObject kObjects[] = {
    {"g_SimRandom", [] { g_SimRandom.Seed(1); }, WriteSimRandom,
     "its state in a network game (networked session or LAN game type), where only the host draws and "
     "the values travel in the commands"},
    {"g_World", [] { g_World = CWorld(); }, WriteWorld, nullptr},
    {"g_Towns",
     [] {
         // A freshly built town cannot know which one it is, so Reset is given its index right
         // after the assignment.
         for (int t = 0; t < kTownCount; ++t) {
             g_Towns[t] = CTown();
             g_Towns[t].Reset(static_cast<uint8_t>(t));
         }
     },
     WriteTowns, nullptr},
    {"CTown::s_needsLevel", [] { CTown::SetCitizenNeedsLevel(kStartNeedsLevel); },
     [](ByteWriter& w) { w.I32(CTown::GetCitizenNeedsLevel()); }, nullptr},
    {"g_GoodsEnRoute", [] { std::memset(g_GoodsEnRoute, 0, sizeof g_GoodsEnRoute); }, WriteGoodsEnRoute,
     nullptr},
    {"g_Fleet", [] { Rebuild(g_Fleet); }, WriteFleet,
     "the ships' and convoys' change flags (cleared by each machine's redraw), the weather slots' fade "
     "counters and the traders' ships' ships in sight (the local lookout's sightings) and the local "
     "player's fleet counts"},
    {"g_EventQueue", [] { g_EventQueue = CEventQueue(); }, WriteEventQueue,
     "the control record's lender cursor and pirate band counters and the computer traders' build-skip "
     "bytes, which only the drawing machine moves"},
    {"g_TradeRoutePool", [] { g_TradeRoutePool = CTradeRoutePool(); }, WriteTradeRoutePool, nullptr},
    {"g_Letters", [] { g_Letters = CMessageList(); }, [](ByteWriter& w) { g_Letters.WriteSection(w); },
     nullptr},
    {"g_PriceTable", [] { g_PriceTable = CPriceTable(); }, WritePriceTable, nullptr},
    {"g_GuildExploration", [] { g_GuildExploration = CExplorationMap(); },
     [](ByteWriter& w) { g_GuildExploration.Save(w); }, nullptr},
    {"g_LabourRequests", [] { g_LabourRequests = CLabourRequestList(); }, WriteLabourRequests, nullptr},
    {"g_StatHistory", [] { g_StatHistory.Clear(); }, [](ByteWriter& w) { g_StatHistory.Save(w); },
     "the new-data marks, which each machine's statistics windows clear"},
    {"g_MissionList", [] { g_MissionList.Clear(); }, [](ByteWriter& w) { g_MissionList.HashInto(w); },
     "the order of the loaded missions and their ids, which a loaded game gives anew"},
    // A bound that decides when a mission ends: tests lower it, the reset puts it back.
    {"g_missionStatementLimit", [] { g_missionStatementLimit = kMissionStatementLimit; },
     [](ByteWriter& w) { w.U32(g_missionStatementLimit); }, nullptr},
    {"g_NameGenerator", [] { g_NameGenerator.ResetGameNames(); },
     [](ByteWriter& w) { g_NameGenerator.HashInto(w); }, nullptr},
    {"g_GameSession", [] { g_GameSession.ResetGameState(); }, WriteSession,
     "everything but the game's settings and turns: the flags, role and current player, the command queues "
     "and "
     "page rings, the peers, the network and chat state, the sync digest, the frame-clock timers of steps "
     "and "
     "autosaves, and the results of the commands run here (this machine's session; the reset keeps them "
     "too)"},
    {"g_SeaBattleList", [] { g_SeaBattleList.Clear(); }, [](ByteWriter& w) { g_SeaBattleList.HashInto(w); },
     "the battle shown, the shared parchment's use and the battle information, each battle's questions, "
     "messages, decision countdown of the local entry, chart marker, selection, course arrows and clouds "
     "(this machine's view), the game clock of the last time step, and the salvos' fall values (drawn "
     "from the machine's own generator): hashed as 0"},
    {"g_GameSettings", ResetSettings, WriteSettings,
     "the player's display and sound options (resolution, colour depth, volumes, detail, tooltips, films), "
     "which each machine chooses for itself; the reset keeps them too"},
};

// Neither the reset nor the hash reads this table; it records why a global may be left out of
// both. An entry belongs here only while its value cannot change the course of the game.
const OtherGlobal kOtherGlobals[] = {
    {"g_UiRandom", "effects and sounds draw from it, never the simulation"},
    {"g_views", "the seam to the screens; no-op objects by default"},
    {"g_noNetworkSetup", "a no-op view"},
    {"g_noTownView", "a no-op view"},
    {"g_noGameScreen", "a no-op view"},
    {"g_noNavMap", "a no-op view"},
    {"g_noHarbourTraffic", "a no-op view"},
    {"g_noTownSieges", "a no-op view"},
    {"g_noVideoParchment", "a no-op view"},
    {"g_noShipSideMenu", "a no-op view"},
    {"g_noShipList", "a no-op view"},
    {"g_noSoundManager", "a no-op view"},
    {"g_noSeaMap", "a no-op view"},
    {"g_noParchment", "a no-op view"},
    {"g_noStatisticsMenu", "a no-op view"},
    {"g_noMissionScreen", "a no-op view"},
    {"g_noGuildParchment", "a no-op view"},
    {"g_noBattleFigures", "a no-op view"},
    {"g_noKeyboard", "a no-op view"},
    {"g_SeaRouter", "the sea router; navigation data read once; requests only rewrite the first points of "
                    "fixed routes, alike on every machine"},
    {"g_noSession", "the session record the world reads while no session is linked"},
    {"g_noSessionEvents", "the no-op event sink"},
    {"g_session", "the link to the session record (g_GameSession)"},
    {"g_sessionEvents", "the link to the session's event sink (g_GameSession)"},
    {"g_sessionLinked", "links g_GameSession at start-up"},
    {"g_observer", "a test hook that sees the commands executed"},
    {"g_townWork", "the wall, street and church operations the town commands call, code rather than state; "
                   "tests install recorders"},
    {"s_now", "the frame clock, real time of this machine"},
    {"s_frame", "the frame loop's frame count, which the command journal stamps; not game state"},
    {"s_budget", "a test hook that makes command blocks fail to grow"},
    {"g_EventTable", "the event types' handlers, code rather than state; tests install their own"},
    {"g_missionTrace", "a hook that sees each statement a mission runs (the driver prints them); not state"},
    {"g_chaseTrace", "a hook that sees each chase the pirates decide on (the driver counts them); not state"},
    {"g_diskWriter", "writes saved games into the game folder; holds no state between saves"},
    {"g_saveWriter", "the writer saved games go through (tests put in one that fails on purpose)"},
};

}  // namespace

// The span looks straight into the constant table, which lives as long as the program, so callers
// may keep it.
std::span<const SimulationObject> SimulationObjects() { return kObjects; }
std::span<const OtherGlobal> OtherGlobals() { return kOtherGlobals; }

// Runs the resets in table order. Some keep part of their object: the settings hold on to the
// player's options, and the session to what belongs to this machine.
void ResetSimulation() {
    for (const SimulationObject& object : kObjects)
        object.reset();
}

// Collects the bytes of all objects in one buffer and hashes them in one go. The reserve, the
// world's save size plus 262144 bytes, only spares regrowth; the buffer still grows if the rest
// needs more.
uint64_t HashSimulation() {
    std::vector<uint8_t> bytes;
    bytes.reserve(g_World.GetSaveSize() + 256 * 1024);
    ByteWriter out(bytes);
    for (const SimulationObject& object : kObjects)
        object.write(out);
    return Fnv1a64(bytes.data(), bytes.size());
}

// Hashes a single row, which narrows a difference in the whole hash down to the object that causes
// it. The whole hash is taken over the joined bytes and cannot be put together from these single
// values.
uint64_t HashSimulationObject(const SimulationObject& object) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    object.write(out);
    return Fnv1a64(bytes.data(), bytes.size());
}
