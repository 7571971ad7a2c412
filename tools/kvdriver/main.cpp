// Headless simulation driver: starts a new game from a seed the way the new-game screen does
// (the game settings from the options, the command sequence run through the session), starts
// time at fast speed and steps frames of 20 ms through the session, printing one line per game
// day with the voyages started ("sailed": ships put to sea) and completed ("docked") that day,
// the escorted convoys that sailed and arrived, the escort fees paid and the ships back from
// repair. After each month a line "shipyards" gives the ships ordered, built and repaired in it
// (ShipyardWatch.h), and after the run their totals.
//   kvdriver [--days N] [--year Y] [--seed S] [--production 0|1] [--pirates 0..2]
//            [--folder PATH] [--load NAME] [--save NAME] [--post DAY:TYPE:P1:P2:P3:P4]...
//            [--name FIRST FAMILY] [--home TOWN] [--hotseat N] [--notices] [--fleet] [--loans]
//            [--expeditions] [--politics] [--trade] [--objective K] [--duration D]
//            [--host PORT [--players N] [--bind ADDRESS] [--frames N] | --join ADDRESS:PORT] [--sync N]
//            [--debug-page N [--debug-town T]] [--debug-window] [--debug-menu]
//   (default 365 days of a game started in 1300 from seed 1, fixed town production, pirate
//   activity 0, in the current folder)
// A new game gets the player's trader as the new-game screen makes it (--name, --home).
// --folder runs in that game folder; --load starts from the single-player saved game of that
// name there instead of a new game; --save saves the world under that name when the days have
// run, at the first frame where no command but the next time step waits.
// The new game loads the towns' maps of the game folder, or the fixture towns when it has none;
// before the run one line per town gives its map's size, its lots in use and the cells where a
// house could still stand.
// --post posts a command at the start of that day of the run, before the day's time step, so it
// runs through the executor like a player's command; a line "post day D ..." says it was
// posted and "run day D ..." that it reached the executor (refusals follow as "message" lines).
// Each day line ends with the letters kept by the traders, the chronicle's length and the number
// of events waiting in the event queue; a day line
// that starts a month is followed by one line per town with the people in its tavern, then one
// per town with its guard strength and its church's stage, progress, money paid and fund, then
// a "weather" line for the month just ended (WeatherWatch.h). Each
// trader's line ends with its letters. Then per town its houses, production buildings and housed
// citizens, and per trader with buildings their number. The last lines are the count of commands
// whose handler is not built yet and the 64-bit digest of the whole simulation state at the end;
// then one voyage from Lubeck to London on the router's route, with the day the ship docks.
// --hotseat N starts a hot-seat game of N players (2..8) instead, as the hot-seat page does, and
// runs it: each player ends the turn after a few frames, and one line per change of turn gives
// the day, tick, player and notice kind; the digest ends the run. --notices prints every line of
// the game screen's tickers (the local player's notices) with its tick. --fleet prints the
// player's ships and what its home town offers them before and after the run (FleetReport.h).
// --loans prints the loans as they are granted and, per month, the loans running, the money
// lent and repaid, the towns' offers and the shares held (LoanReport.h).
// --politics prints every mayor election (town, winner, each candidate's votes) and alderman
// election (town, winner, each candidate town's votes), and the council seats of a town on
// each day they change.
// A town under siege gets a line a day with the siege's phase and both sides' units
// (SiegeWatch.h).
// --walls prints, at the start of each month, one line per town with its wall stage and size,
// the pending wall lots, its towers, wells, large wells and paved street cells (WallWatch.h).
// --pirate-lines prints the pirate convoys at sea and the chases of each month, checks the
// fleet's lists after every day and sums the run up (PirateWatch.h).
// With --host or --join the driver runs one machine of a LAN game instead (LanRun.h).
// --debug-page N prints that page of the debug window after the digest (--debug-town T its
// town); --debug-window shows the window beside the run, which then goes in real time;
// --debug-menu prints which "Einstellungen" items the window offers (DebugMenuReport.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

#include "BattleReport.h"
#include "CourtAuctionWatch.h"
#include "DebugMenuReport.h"
#include "DebugWindowModule.h"
#include "DemoRun.h"
#include "DemoWorld.h"
#include "DriverOptions.h"
#include "ExpeditionReport.h"
#include "FleetReport.h"
#include "HotSeatRun.h"
#include "LanRun.h"
#include "LoanReport.h"
#include "MissionFileWriter.h"
#include "NameFixture.h"
#include "PirateWatch.h"
#include "PoliticsReport.h"
#include "RouteWatch.h"
#include "ShipyardWatch.h"
#include "SiegeWatch.h"
#include "StatsWatch.h"
#include "TownEventWatch.h"
#include "TradeWatch.h"
#include "WallWatch.h"
#include "WeatherWatch.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "debug/DebugWnd.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileFind.h"
#include "files/ArchiveFileImage.h"
#include "files/IniCache.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionList.h"
#include "fleet/MissionScript.h"
#include "fleet/SeaRouter.h"
#include "platform/Archive.h"
#include "platform/Time.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/BuildingTypes.h"
#include "world/ExplorationMap.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
// Runs load in the game folder when it has its own data; otherwise writes the fixture into a
// temporary folder and runs load there (data file names resolve in the current folder, and the
// INI files are read anew). False (reported) when the fixture cannot be written.
template <class WriteFixture, class Load>
bool LoadFromGameFolderOrFixture(bool own, const char* what, WriteFixture writeFixture, Load load) {
    namespace fs = std::filesystem;
    if (own) {
        load();
        return true;
    }
    const fs::path gameFolder = fs::current_path();
    const fs::path fixtureFolder =
        fs::temp_directory_path() / ("kvdriver_" + std::string(what) + "_" + std::to_string(::getpid()));
    std::string error;
    const bool written = writeFixture(fixtureFolder.string(), &error);
    if (written) {
        fs::current_path(fixtureFolder);
        g_IniCache.Clear();
        load();
        fs::current_path(gameFolder);
        g_IniCache.Clear();
    } else {
        std::fprintf(stderr, "kvdriver: cannot write the %s fixture: %s\n", what, error.c_str());
    }
    std::error_code ec;
    fs::remove_all(fixtureFolder, ec);
    return written;
}

// The navigation set of the game folder when it has one (the new-world command loads it);
// otherwise the chart fixture. False (reported) when the fixture does not load.
bool PrepareNavigation() {
    const bool own = GameFolderHasNavigation();
    if (!own && !EnsureDemoNavigation())
        return false;
    std::printf("navigation %s\n", own ? "of the game folder" : "fixture");
    return true;
}

// The game folder's numbered data archives in one container, as the game mounts them; none
// (the loose layout, or a folder without data) leaves the container unset, and the archive
// layer then serves the plain files.
void MountGameArchives() {
    kvplat::ArcContainer* container = kvplat::ArcCreateContainerEx("kvdriver", 0);
    int mounted = 0;
    while (container) {
        char name[64];
        std::snprintf(name, sizeof name, "kvarch%d_eng_demo.cpr", mounted);
        if (!kvplat::ArcAppendArchive(container, name))
            break;
        ++mounted;
    }
    if (mounted == 0 && container) {
        kvplat::ArcReleaseContainer(container);
        container = nullptr;
    }
    g_GameArchiveContainer = container;
}

// The name lists of the game's data when it has them; otherwise the name fixture of invented
// names.
bool LoadNames() {
    CArchiveFileImage probe;
    const bool own = probe.Create(g_GameArchiveContainer, "scripts/NamenMaenner.txt") != nullptr;
    probe.Release();
    if (!LoadFromGameFolderOrFixture(own, "names", WriteNameFixture, [] { g_NameGenerator.LoadFromIni(); }))
        return false;
    std::printf("names %s  ship names %u\n", own ? "of the game folder" : "fixture",
                g_NameGenerator.GetShipNameCount());
    return true;
}

// The exploration chart's points of the game's data when it has them; otherwise the fixture.
bool LoadExplorationPoints() {
    CArchiveFileImage probe;
    const bool own = probe.Create(g_GameArchiveContainer, "scripts/Expeditionen.dat") != nullptr;
    probe.Release();
    CExplorationMap::ForgetPointTable();
    return LoadFromGameFolderOrFixture(own, "exploration", WriteExplorationFixture,
                                       [] { CExplorationMap::GetPointTable(); });
}

// The fixture mission's folder; removed when the run ends.
struct MissionFixtureFolder {
    std::string path;
    ~MissionFixtureFolder() {
        if (path.empty())
            return;
        CMissionList::SetSourceFolder({});
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The game folder's missions when it holds any; otherwise the fixture free-play mission,
// written by the mission writer into a temporary folder that the mission list reads for the
// whole run (new games scan it, loaded games find their missions in it again). False
// (reported) when the fixture cannot be written.
bool PrepareMissions(MissionFixtureFolder& fixture) {
    CArchiveFileFind find;
    if (find.FindFile("missions\\*.kvm")) {
        std::printf("missions of the game folder\n");
        return true;
    }
    fixture.path =
        (std::filesystem::temp_directory_path() / ("kvdriver_missions_" + std::to_string(::getpid())))
            .string();
    std::string error;
    if (!WriteMissionFile(MakeFixtureMission(), fixture.path, FixtureMission::kNumber,
                          FixtureMission::kLetter, &error)) {
        std::fprintf(stderr, "kvdriver: cannot write the mission fixture: %s\n", error.c_str());
        return false;
    }
    CMissionList::SetSourceFolder(fixture.path);
    std::printf("missions fixture %u%c\n", FixtureMission::kNumber, FixtureMission::kLetter);
    return true;
}

// The debug window beside the run: its module loaded, the window made on it; the run then
// goes in real time, one frame of 20 ms at a time, with the window's messages between frames.
class DebugWindowRun {
public:
    bool Open() {
        m_module = dlopen(kDebugWindowModuleFile, RTLD_NOW | RTLD_LOCAL);
        if (!m_module) {
            std::fprintf(stderr, "kvdriver: no debug window: %s\n", dlerror());
            return false;
        }
        auto entry = reinterpret_cast<decltype(&kvdebug_GetModule)>(dlsym(m_module, kDebugWindowModuleEntry));
        m_calls = entry ? entry() : nullptr;
        IDebugWindowHost* host = m_calls ? m_calls->open(m_window.get()) : nullptr;
        if (!host || !m_window->Create(host)) {
            std::fprintf(stderr, "kvdriver: the debug window cannot be shown\n");
            return false;
        }
        std::printf("debug window open\n");
        return true;
    }
    // Between two frames: the window's messages, then the rest of the frame's 20 ms.
    bool Frame() {
        const uint32_t now = kvplat::TimeGetTime();
        const bool open = m_calls->pump();
        const uint32_t spent = kvplat::TimeGetTime() - now;
        if (spent < kFrameMs)
            kvplat::Sleep(kFrameMs - spent);
        return open;
    }
    ~DebugWindowRun() {
        m_window.reset();  // the window goes before its host
        if (m_calls)
            m_calls->close();
        if (m_module)
            dlclose(m_module);
    }

private:
    static constexpr uint32_t kFrameMs = 20;
    void* m_module = nullptr;
    const KvDebugWindowModule* m_calls = nullptr;
    std::unique_ptr<CDebugWnd> m_window = std::make_unique<CDebugWnd>();
};

// The debug window's page as the window would paint it for the town: a line with the page,
// the town and the number of items, then one line "x y text" per item in draw order.
void PrintDebugPage(uint32_t page, uint32_t town) {
    CDebugWnd window;
    window.m_page = static_cast<uint16_t>(page);
    window.m_town = static_cast<uint16_t>(town);
    CRecordingCanvas canvas;
    window.OnPaint(canvas);
    std::printf("debug page %u town %u items %zu\n", page, town, canvas.Items().size());
    std::fputs(canvas.Listing().c_str(), stdout);
}

uint32_t LiveShips() {
    uint32_t ships = 0;
    for (uint16_t s = 0; s < g_Fleet.GetShipCapacity(); ++s)
        ships += g_Fleet.GetLiveShip(s) != nullptr;
    return ships;
}

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Population and stock totals of the 20 towns (stock in whole loads or barrels).
std::string TownSummary() {
    int64_t population = 0, units = 0;
    for (int t = 0; t < kTownCount; ++t) {
        population += g_Towns[t].m_population;
        for (int g = 0; g < kGoodsCount; ++g)
            units += g_Towns[t].m_goods.m_stock[g] / GoodUnitSize(g);
    }
    char line[96];
    std::snprintf(line, sizeof line, "population %lld  stock %lld", static_cast<long long>(population),
                  static_cast<long long>(units));
    return line;
}

// At the start of a month, one line per town with the people in its tavern: the burglar and the
// surplus buyer (0 absent, 255 free, else the trader who took him), the traveller, the informant
// and the captains waiting.
void PrintTaverns() {
    for (const CTown& town : g_Towns) {
        const TownTavern& t = town.m_tavern;
        uint32_t captains = 0;
        for ([[maybe_unused]] uint16_t c :
             IndexChain(t.captainListHead, g_Fleet.GetCaptainCapacity(),
                        [](uint16_t i) { return g_Fleet.m_captains[i].m_link; }))
            ++captains;
        std::printf(
            "  tavern %2u  burglar %3u  surplus buyer %3u  traveller %3u  informant %3u  captains %u\n",
            town.m_index, t.burglar, t.surplusBuyer, t.traveller, t.informant, captains);
    }
}

// At the start of a month, one line per town with its guard and its church: the guard strength
// (the soldiers), the extension stage, its progress (0..2 thirds paid, 3 paid, 4 no stage open,
// 5 all done), the money paid towards it and the decoration fund.
void PrintTownServices() {
    for (const CTown& town : g_Towns) {
        const CChurchProject& church = town.m_church;
        std::printf("  town %2u  guard %u  church stage %u progress %d paid %d fund %d\n", town.m_index,
                    town.m_businesses[WF_SOLDIERS].m_workers, church.m_stage, church.GetStageProgress(),
                    church.m_paid, church.m_fund);
    }
}

// Running counts of the voyages started (departures of the traders' ships) and completed
// (ships docked in the towns, StatsWatch). Both are 16-bit counters; the differences of one day
// are taken modulo 2^16.
uint16_t DeparturesSoFar() {
    uint16_t sum = 0;
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i)
        sum = static_cast<uint16_t>(sum + g_World.GetTrader(i)->m_departures);
    return sum;
}

// What the harbours of the demo world see: convoys leaving (with their ships, and those of
// other owners who joined the escort), convoys arriving, and ships back from the shipyard's
// repair work. A repaired ship is announced by the shipyard and again by the port pass in the
// same tick; it counts once.
struct HarbourWatch : IHarbourTrafficView {
    uint32_t convoysSailed = 0, convoyShips = 0, joined = 0, convoysArrived = 0, repaired = 0;
    std::map<uint16_t, uint32_t> lastInPort;  // ship -> tick of its last return

    void OnShipLeaving(uint16_t ship, int) override {
        const CConvoy* convoy = ConvoyLedBy(ship);
        if (!convoy)
            return;
        ++convoysSailed;
        for (uint16_t m : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
            ++convoyShips;
            if (g_Fleet.m_ships[m].m_owner != convoy->m_owner)
                ++joined;
        }
    }
    void OnShipArriving(uint16_t ship) override {
        if (ConvoyLedBy(ship))
            ++convoysArrived;
    }
    void OnShipInPort(uint16_t ship) override {
        const uint32_t tick = g_World.GetTick();
        auto [at, fresh] = lastInPort.try_emplace(ship, tick);
        if (fresh || at->second != tick)
            ++repaired;
        at->second = tick;
    }
    static const CConvoy* ConvoyLedBy(uint16_t ship) {
        const CShip* s = g_Fleet.GetShip(ship);
        const CConvoy* convoy = s ? g_Fleet.GetLiveConvoy(s->m_convoy) : nullptr;
        return convoy && convoy->m_leader == ship ? convoy : nullptr;
    }
};

// The escort fees all traders have received so far (no other income arises in the demo world):
// what the daily samples took and what came in since.
StatsWatch g_stats;
int64_t EscortFeesSoFar() { return g_stats.EscortFeesSoFar(); }
uint16_t ArrivalsSoFar() { return g_stats.ArrivalsSoFar(); }

// Letters kept in the traders' letter boxes, and the length of the chronicle.
std::string LetterSummary() {
    uint32_t kept = 0;
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i)
        kept += g_Letters.CountLetters(i);
    char line[64];
    uint32_t events = 0;
    for ([[maybe_unused]] uint16_t e : g_EventQueue.Chain(g_EventQueue.m_head))
        ++events;
    std::snprintf(line, sizeof line, "letters %u  chronicle %u  events %u", kept, g_Letters.CountLetters(-1),
                  events);
    return line;
}
// Per town the lots in use and the cells where a house could still stand (in either
// orientation).
void PrintTownLots() {
    std::printf("town maps %s\n", GameFolderHasTownMaps() ? "of the game folder" : "fixture");
    for (const CTown& town : g_Towns) {
        uint32_t lots = 0;
        for (const TownLot& lot : town.m_lots)
            lots += lot.type != 255;
        uint32_t houseSites = 0;
        const CTownLotMap& map = town.m_lotMap;
        for (int r = 0; r < map.m_rows; ++r)
            for (int c = 0; c < map.m_columns; ++c)
                houseSites += map.IsCellFreeFor(BT_GABLED_HOUSE, r, c, false) != 0;
        std::printf("  town %2u  map %ux%u  lots %u  free house sites %u\n", town.m_index,
                    static_cast<unsigned>(map.m_rows), static_cast<unsigned>(map.m_columns), lots,
                    houseSites);
    }
}

// After the run: per town its houses, production buildings and housed citizens (the town's own
// and all its offices'), and per trader the buildings of its offices.
void PrintBuildings() {
    std::vector<uint32_t> traderBuildings(g_World.GetTraderCount());
    for (const CTown& town : g_Towns) {
        uint32_t houses = 0, businesses = 0;
        int64_t housed = 0;
        auto count = [&](uint16_t first) {
            uint32_t n = 0;
            for (uint16_t i : LotChain(town, first)) {
                const TownLot& lot = town.m_lots[i];
                houses += IsHouseType(lot.type);
                businesses += lot.type <= BT_LAST_PRODUCTION;
                ++n;
            }
            return n;
        };
        count(town.m_publicList);
        count(town.m_productionList);
        for (uint16_t occupants : town.m_townOccupants)
            housed += occupants;
        for (uint16_t k : TownKontors(town)) {
            const CKontor& office = *g_World.GetKontor(k);
            const uint32_t n = count(office.m_firstProductionLot) + count(office.m_firstHouseLot);
            if (office.m_owner < traderBuildings.size())
                traderBuildings[office.m_owner] += n;
            for (uint16_t tenants : office.m_tenants)
                housed += tenants;
        }
        std::printf("town %2u  houses %u  businesses %u  housed citizens %lld\n", town.m_index, houses,
                    businesses, static_cast<long long>(housed));
    }
    for (size_t t = 0; t < traderBuildings.size(); ++t)
        if (traderBuildings[t] != 0)
            std::printf("trader %zu  buildings %u\n", t, traderBuildings[t]);
}

uint32_t g_FirstTickOfRun = 0;

// After the run: a snaikka of trader 0 puts to sea in Lubeck (town 0) for London (town 15)
// and sails the router's route; the line gives the days it took and the day it docks. The
// digest is taken before, so the voyage does not change it.
void SailLubeckToLondon() {
    uint16_t i = kNone16;
    CShip* ship = g_World.GetTraderCount() > 0 ? g_Fleet.CreateShip(i, 0, NEW_SHIP_IN_PORT) : nullptr;
    if (!ship) {
        std::printf("voyage Lubeck -> London: no ship\n");
        return;
    }
    ship->m_owner = 0;
    ship->m_capacity = 10000;
    ship->m_maxHull = ship->m_hull = 100000;
    ship->m_destTown = 15;
    g_Fleet.RemoveFromPortList(i);
    g_Fleet.PutShipToSea(i);
    const uint32_t start = g_World.GetTick();
    uint32_t ticks = 0;
    while (ticks < 100 * kTicksPerDay) {
        ++g_World.m_tick;
        ++ticks;
        if (!ship->MoveStep(i))
            break;
    }
    const uint32_t end = start + ticks;
    std::printf("voyage Lubeck -> London: %s after %u ticks (%u days), day %u of the year's run\n",
                ship->m_currentTown == 15 ? "docked" : "not arrived", ticks,
                (ticks + kTicksPerDay - 1) / kTicksPerDay, (end - g_FirstTickOfRun) / kTicksPerDay + 1);
}
// A hot-seat game of the players from the seed: one line per change of turn, then the digest.
int RunHotSeat(const DriverOptions& opts) {
    if (!opts.loadName.empty() || !opts.saveName.empty()) {
        std::fprintf(stderr, "kvdriver: --hotseat starts a new game and saves none\n");
        return 2;
    }
    g_GameSettings = GameSettings();
    if (!StartHotSeatGame(opts.hotSeatPlayers, opts.seed, static_cast<int32_t>(opts.year))) {
        std::fprintf(stderr, "kvdriver: no hot-seat game was started\n");
        return 1;
    }
    std::printf("hot-seat game of %u players from seed %u  traders %u  ships %u\n", opts.hotSeatPlayers,
                opts.seed, g_World.GetTraderCount(), LiveShips());
    if (opts.notices)
        InstallNoticePrinter();
    if (!RunHotSeatDays(opts.days))
        return 1;
    std::printf("digest %016llx\n", static_cast<unsigned long long>(HashSimulation()));
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    DriverOptions opts;
    std::string error;
    if (!ParseDriverOptions(argc, argv, opts, error)) {
        std::fprintf(
            stderr,
            "kvdriver: %s\nusage: kvdriver [--days N] [--year Y] [--seed S] [--production 0|1] "
            "[--pirates 0..2] [--folder PATH] [--load NAME] [--save NAME]\n"
            "       [--post DAY:TYPE:P1:P2:P3:P4]... [--name FIRST FAMILY] [--home TOWN] [--hotseat N] "
            "[--notices] [--fleet] [--loans] [--expeditions] [--politics] [--route] [--trade]\n"
            "       [--pirate-lines] [--auctions] [--walls] [--objective K] [--duration D]\n"
            "       [--host PORT [--players N] [--bind ADDRESS] [--frames N] | --join ADDRESS:PORT] "
            "[--sync N]\n"
            "       [--debug-page N [--debug-town T]] [--debug-window] [--debug-menu]\n",
            error.c_str());
        return 2;
    }
    if (!opts.folder.empty()) {
        std::error_code ec;
        std::filesystem::current_path(opts.folder, ec);
        if (ec) {
            std::fprintf(stderr, "kvdriver: cannot run in %s: %s\n", opts.folder.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    const uint32_t days = opts.days;
    MountGameArchives();
    struct ReleaseArchives {
        ~ReleaseArchives() {
            if (g_GameArchiveContainer)
                kvplat::ArcReleaseContainer(g_GameArchiveContainer);
            g_GameArchiveContainer = nullptr;
        }
    } releaseArchives;
    MissionFixtureFolder missionFixture;
    if (!PrepareNavigation() || !LoadNames() || !PrepareMissions(missionFixture) || !LoadExplorationPoints())
        return 1;
    if (opts.hotSeatPlayers != 0)
        return RunHotSeat(opts);
    if (opts.Joining())
        return RunLanClient(opts) ? 0 : 1;
    if (!opts.loadName.empty()) {
        if (!LoadDemoGame(opts.loadName, &error)) {
            std::fprintf(stderr, "kvdriver: %s\n", error.c_str());
            return 1;
        }
        std::printf("loaded %s  day %u %s %u  tick %u  traders %u  ships %u\n", opts.loadName.c_str(),
                    g_World.m_day, kMonthNames[g_World.m_month % 12], g_World.m_year, g_World.GetTick(),
                    g_World.GetTraderCount(), LiveShips());
    } else {
        DemoNewGame game;
        game.year = opts.year;
        game.seed = opts.seed;
        game.production = static_cast<uint8_t>(opts.production);
        game.pirates = static_cast<uint8_t>(opts.pirates);
        game.objective = static_cast<uint8_t>(opts.objective);
        game.duration = static_cast<uint8_t>(opts.duration);
        game.singlePlayer = !opts.Hosting();
        // In a LAN game every machine makes its own player through the lobby.
        if (opts.Hosting()) {
            if (!StartDemoGame(DemoGameSettings(game), opts.seed)) {
                std::fprintf(stderr, "kvdriver: no new game was started\n");
                return 1;
            }
            std::printf("new game of %u from seed %u  nav points %d  traders %u  ships %u\n", opts.year,
                        opts.seed, g_SeaRouter.NavPointCount(), g_World.GetTraderCount(), LiveShips());
            return RunLanHost(opts) ? 0 : 1;
        }
        // The player, as the new-game screen makes one.
        DemoPlayer player;
        player.firstName = opts.firstName;
        player.familyName = opts.familyName;
        player.homeTown = static_cast<uint8_t>(opts.homeTown);
        const uint16_t trader = StartDemoPlayerGame(game, player);
        if (trader == 0xFFFF)
            return 1;
        std::printf("new game of %u from seed %u  nav points %d  traders %u  ships %u\n", opts.year,
                    opts.seed, g_SeaRouter.NavPointCount(), g_World.GetTraderCount(), LiveShips());
        const CTrader& human = *g_World.GetTrader(trader);
        std::printf("player trader %u  %s %s  home %u  money %d\n", trader, human.m_firstName,
                    human.m_familyName, human.m_homeTown, static_cast<int32_t>(human.m_money));
    }
    PrintTownLots();
    if (opts.Hosting())
        return RunLanHost(opts) ? 0 : 1;
    const uint16_t player = static_cast<uint16_t>(g_GameSession.m_currentPlayer);
    if (opts.fleet)
        PrintPlayerFleet("before", player);
    LoanReport loans(player);
    if (opts.loans)
        loans.PrintBefore();
    if (opts.expeditions)
        PrintExpeditions("before", player);
    g_FirstTickOfRun = g_World.GetTick();
    HarbourWatch harbours;
    Views().harbourTraffic = &harbours;
    if (opts.notices)
        InstallNoticePrinter();

    uint16_t departures = DeparturesSoFar();
    uint16_t arrivals = ArrivalsSoFar();
    uint64_t started = 0, completed = 0;
    HarbourWatch dayStart;
    WeatherWatch weather;
    TownEventWatch townEvents;
    int64_t feesBefore = EscortFeesSoFar();
    // The posted commands, and every command of theirs that reaches the executor.
    uint32_t runDay = 0;
    const MessageReceiver previousReceiver =
        SetMessageReceiver([](const std::string& text) { std::printf("message %s\n", text.c_str()); });
    bool postedRunning = false;
    if (opts.politics)
        InstallPoliticsReport(&runDay);
    SetCommandObserver([&opts, &runDay, &postedRunning](const GameCommand& cmd) {
        postedRunning = IsPostedCommand(opts, cmd);
        if (postedRunning)
            std::printf("run day %u  type %u  peer %u  p %u %u %u %u\n", runDay, CommandTypeOf(cmd),
                        StampSlotOf(cmd), cmd.p1, cmd.p2, cmd.p3, cmd.p4);
    });
    // Every statement a mission runs.
    SetMissionTrace([&runDay](const MissionStep& step) {
        std::printf("mission %u%c  day %u  tick %u  position %u  opcode %u\n", step.number, step.letter,
                    runDay, step.tick, step.position, step.opcode);
    });
    // With --fleet, what became of each posted command (the run's session is made anew when
    // time starts, so the hook is set with each day's posts).
    const auto reportOutcome = [&runDay, &postedRunning](const GameCommand& cmd) {
        if (!postedRunning || CommandTypeOf(cmd) > kLastWorldCommand)
            return;
        postedRunning = false;
        std::printf("fleet day %u  type %u  %s\n", runDay, CommandTypeOf(cmd),
                    OutcomeWord(g_GameSession.m_lastResult.outcome));
    };
    TradeWatch trade;
    const auto afterCommand = [&opts, &runDay, &reportOutcome, &trade](const GameCommand& cmd) {
        if (opts.trade)
            trade.AfterCommand(runDay, cmd);
        if (opts.fleet)
            reportOutcome(cmd);
    };
    const auto postForDay = [&opts, &runDay, &afterCommand](uint32_t day) {
        runDay = day;
        if (opts.fleet || opts.trade)
            g_GameSession.m_onCommandDone = afterCommand;
        for (const DriverPost& post : opts.posts) {
            if (post.day != day)
                continue;
            const GameCommand& c = post.command;
            const bool queued = g_GameSession.PostCommand(c);
            std::printf("post day %u  type %u  p %u %u %u %u%s\n", day, CommandTypeOf(c), c.p1, c.p2, c.p3,
                        c.p4, queued ? "" : "  not queued");
        }
    };
    CourtAuctionWatch courts;
    if (opts.auctions)
        Views().guildParchment = &courts;
    // The end film of the objective ends the run (the driver's own line block).
    GameEndRecorder gameEnd;
    Views().videoParchment = &gameEnd;
    uint32_t endDay = 0;
    ShipyardWatch shipyards;
    shipyards.Start();
    std::unique_ptr<PirateWatch> pirates;
    if (opts.pirateLines)
        pirates = std::make_unique<PirateWatch>();
    const CSeaBattleList::Totals battlesAtStart = g_SeaBattleList.m_totals;
    CSeaBattleList::Totals battlesBefore = battlesAtStart;
    RouteWatch routes(player);
    WallWatch walls;
    SiegeWatch sieges;
    std::unique_ptr<DebugWindowRun> debugWindow;
    if (opts.debugWindow) {
        debugWindow = std::make_unique<DebugWindowRun>();
        if (!debugWindow->Open())
            return 1;
    }
    const bool ran = RunDemoDays(
        days,
        [&](uint32_t day, uint32_t commands) {
            g_stats.Day();
            const uint16_t nowDepartures = DeparturesSoFar();
            const uint16_t nowArrivals = ArrivalsSoFar();
            const uint16_t out = static_cast<uint16_t>(nowDepartures - departures);
            const uint16_t in = static_cast<uint16_t>(nowArrivals - arrivals);
            departures = nowDepartures;
            arrivals = nowArrivals;
            started += out;
            completed += in;
            const int64_t fees = EscortFeesSoFar();
            std::printf(
                "day %u  %2u %s %u  tick %u  commands %u  sailed %u docked %u  convoys sailed %u (ships %u, "
                "joined %u) arrived %u  fees %lld  repaired %u  %s  %s\n",
                day, g_World.m_day, kMonthNames[g_World.m_month % 12], g_World.m_year, g_World.GetTick(),
                commands, out, in, harbours.convoysSailed - dayStart.convoysSailed,
                harbours.convoyShips - dayStart.convoyShips, harbours.joined - dayStart.joined,
                harbours.convoysArrived - dayStart.convoysArrived, static_cast<long long>(fees - feesBefore),
                harbours.repaired - dayStart.repaired, TownSummary().c_str(), LetterSummary().c_str());
            feesBefore = fees;
            dayStart.convoysSailed = harbours.convoysSailed;
            dayStart.convoyShips = harbours.convoyShips;
            dayStart.joined = harbours.joined;
            dayStart.convoysArrived = harbours.convoysArrived;
            dayStart.repaired = harbours.repaired;
            if (g_World.m_day == 1)
                PrintTaverns();
            if (opts.politics)
                PrintCouncilSeatChanges(day);
            if (g_World.m_day == 1)
                PrintTownServices();
            shipyards.Day();
            if (g_World.m_day == 1) {
                const bool january = g_World.m_month % 12 == 0;
                shipyards.PrintMonth(kMonthNames[(g_World.m_month + 11) % 12],
                                     g_World.m_year - (january ? 1 : 0));
            }
            weather.Day();
            if (g_World.m_day == 1)
                weather.PrintMonth();
            PrintSeaBattleDay(day, battlesBefore);
            if (opts.route)
                routes.Day(day);
            townEvents.Day(day);
            if (opts.loans)
                loans.AfterDay(day);
            if (opts.walls)
                walls.Day();
            if (opts.auctions)
                courts.Day(day);
            if (opts.trade)
                trade.Day(day);
            endDay = day;
            if (pirates)
                pirates->Day(day);
            sieges.Day(day);
        },
        postForDay,
        [&debugWindow, &gameEnd] { return !gameEnd.ended && (!debugWindow || debugWindow->Frame()); });
    if (gameEnd.ended)
        TradeWatch::PrintEnd(endDay + 1, gameEnd);
    debugWindow.reset();
    SetCommandObserver({});
    if (opts.politics)
        RemovePoliticsReport();
    SetMissionTrace({});
    g_GameSession.m_onCommandDone = nullptr;
    SetMessageReceiver(previousReceiver);
    ResetViews();
    if (!ran)
        return 1;
    if (!opts.saveName.empty()) {
        if (!SaveDemoGame(opts.saveName, &error)) {
            std::fprintf(stderr, "kvdriver: %s\n", error.c_str());
            return 1;
        }
        std::printf("saved %s  tick %u\n", opts.saveName.c_str(), g_World.GetTick());
    }
    if (opts.fleet)
        PrintPlayerFleet("after", player);
    if (opts.expeditions)
        PrintExpeditions("after", player);
    std::printf("voyages started %llu completed %llu\n", static_cast<unsigned long long>(started),
                static_cast<unsigned long long>(completed));
    std::printf("convoys sailed %u with %u ships (%u joined from other owners) arrived %u  escort fees %lld  "
                "ships back from repair %u\n",
                harbours.convoysSailed, harbours.convoyShips, harbours.joined, harbours.convoysArrived,
                static_cast<long long>(EscortFeesSoFar()), harbours.repaired);
    shipyards.PrintRun();
    if (opts.auctions)
        courts.PrintRun();
    if (opts.route)
        routes.PrintRun();
    if (pirates)
        pirates->PrintRun();
    pirates.reset();
    PrintSeaBattleRun(battlesAtStart);

    // Every trader's money, social rank at home, number of trading offices and of ships, and the
    // goods its offices keep a stock of.
    for (uint16_t i = 0; i < g_World.GetTraderCount(); ++i) {
        const CTrader& trader = *g_World.GetTrader(i);
        uint32_t offices = 0;
        uint32_t targets = 0;  // goods an office keeps a stock of
        for (uint16_t k : TraderKontors(trader)) {
            ++offices;
            for (int32_t keep : g_World.GetKontor(k)->m_keepAmount)
                targets += keep > 0;
        }
        uint32_t ships = 0;
        for ([[maybe_unused]] uint16_t s : TraderShips(trader))
            ++ships;
        const uint8_t rank = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
        std::printf(
            "trader %u  money %d  rank %u  offices %u  ships %u  stock targets %u  letters %u  name %s %s\n",
            i, static_cast<int32_t>(trader.m_money), rank, offices, ships, targets, g_Letters.CountLetters(i),
            trader.m_firstName, trader.m_familyName);
    }
    // Every ship in use by its name.
    for (uint16_t s = 0; s < g_Fleet.GetShipCapacity(); ++s)
        if (const CShip* ship = g_Fleet.GetLiveShip(s))
            std::printf("ship %u  owner %u  %s\n", s, ship->m_owner, ship->m_name);
    PrintBuildings();
    StatsWatch::PrintSummary();
    // Commands that reached a handler still to be written changed nothing.
    std::printf("commands not built %u\n", g_GameSession.m_notBuiltCommands);
    std::printf("digest %016llx\n", static_cast<unsigned long long>(HashSimulation()));
    if (opts.debugPage != DriverOptions::kNoDebugPage)
        PrintDebugPage(opts.debugPage, opts.debugTown);
    if (opts.debugMenu)
        PrintDebugMenu();
    SailLubeckToLondon();
    return 0;
}
