#pragma once
// The driver's command line: --days N, --year Y, --seed S, --production P (0 the fixed town
// set-up, 1 towns set up from a seed), --pirates V (pirate activity 0..2), each a decimal number
// in its range; --folder PATH, the game folder to run in; --save NAME and --load NAME, a saved
// game of that folder (at most 12 characters, a plain file name, checked when the game is saved
// or loaded); --post DAY:TYPE:P1:P2:P3:P4 (repeatable; each a decimal or 0x hexadecimal
// unsigned 32-bit number, DAY from 1) posts that command at the start of game day DAY of the
// run; --name FIRST FAMILY and --home TOWN (0..19) are the player's choices of the new game;
// --hotseat N (2..8) starts a hot-seat game of N players instead; --notices prints the lines of
// the game screen's tickers; --fleet prints the single player's ships and what its home town
// offers them (FleetReport.h) before and after the run; --loans the loans, the towns' loan offers
// and the shares (LoanReport.h); --expeditions prints the expedition destinations, the player's
// exploration record and fog picture and the expedition letters (ExpeditionReport.h) before and
// after the run.
// --auctions prints a daily line of the auctions held and ships sold and of the trials held,
// and the run's totals (CourtAuctionWatch.h).
// --trade prints the pepper ships' arrivals, the towns' delivery offers when they are renewed
// and the offers between players as they change (TradeWatch.h). --objective K (0..7) and
// --duration D (0..255) are the new game's objective and its duration index; when the objective
// ends the game the run stops there with a line naming the winner.
// --pirate-lines prints the pirate convoys at sea and the pirates' chases of each month and
// checks the fleet's lists after every day (PirateWatch.h), in a LAN run too.
// --route prints the trip reports of the single player's automatic trade routes and, at the
// end, the ships that sail one (RouteWatch.h).
// A LAN session over sockets: --host PORT publishes the game for --players N machines (2..8,
// the host one of them) answering searches on that UDP port (0: any free one, printed);
// --bind ADDRESS is the address it listens on. --join ADDRESS:PORT searches there and joins the
// game found. The host ends the lockstep run after --frames N frames (else after --days), and
// every machine prints its digest after every --sync N time steps.
// The debug window: --debug-page N prints that page of the debug window at the end of the run,
// one line "x y text" per item in draw order, for the town --debug-town T (0 by default; any
// number is taken as the window takes it); --debug-window shows the window beside the running
// world on a desktop, the days run in real time.
// --debug-menu prints the debug window's "Einstellungen" items with whether a window would offer
// them (DebugMenuReport.h): at the end of a run, and on a LAN machine once its game plays.
#include <cstdint>
#include <string>
#include <vector>

#include "common/CommandResult.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"

// A command the driver posts at the start of a day of the run (1 the first day).
struct DriverPost {
    uint32_t day = 0;
    GameCommand command;
};

struct DriverOptions {
    uint32_t days = 365;
    uint32_t year = 1300;
    uint32_t seed = 1;
    uint32_t production = GameSettings().m_townProduction;
    uint32_t pirates = GameSettings().m_pirateActivity;
    std::string folder;    // empty: the current folder
    std::string saveName;  // empty: no save
    std::string loadName;  // empty: a new world
    std::vector<DriverPost> posts;
    std::string firstName = "Karl";
    std::string familyName = "Ostmann";
    uint32_t homeTown = 0;
    uint32_t hotSeatPlayers = 0;  // 0: a single-player game
    bool notices = false;
    bool fleet = false;
    bool route = false;        // --route: trip reports of the player's routes (RouteWatch.h)
    bool loans = false;        // --loans: the loans, loan offers and shares (LoanReport.h)
    bool walls = false;        // --walls: the towns' walls, towers, wells and streets (WallWatch.h)
    bool expeditions = false;  // --expeditions: destinations, exploration record, letters
    bool politics = false;     // --politics: elections and council seats (PoliticsReport.h)
    bool auctions = false;     // --auctions: auctions and trials (CourtAuctionWatch.h)
    bool trade = false;        // --trade: pepper ships, delivery offers, offers between players
    uint32_t objective = 0;    // --objective: the game's objective (0 none)
    uint32_t duration = 0;     // --duration: the objective's duration index
    bool pirateLines = false;  // --pirate-lines: pirates at sea and chases by month (PirateWatch.h)
    static constexpr uint32_t kNotHosting = 0xFFFFFFFF;
    uint32_t hostPort = kNotHosting;
    uint32_t players = 2;
    std::string join;     // ADDRESS:PORT; empty: no join
    std::string bind;     // empty: the network settings' own
    uint32_t frames = 0;  // 0: as many as the days take
    uint32_t syncSteps = 50;
    static constexpr uint32_t kNoDebugPage = 0xFFFFFFFF;
    uint32_t debugPage = kNoDebugPage;
    uint32_t debugTown = 0;
    bool debugWindow = false;
    bool debugMenu = false;

    bool Hosting() const { return hostPort != kNotHosting; }
    bool Joining() const { return !join.empty(); }
};

// Reads one number of a --post: decimal or 0x hexadecimal, unsigned 32-bit.
bool ParseCommandNumber(const std::string& text, uint32_t& out);
// Whether the command is one of the --post commands (its type and parameters, the stamp aside).
bool IsPostedCommand(const DriverOptions& opts, const GameCommand& cmd);
// The word the driver prints for what became of a posted command: done, refused or not built.
const char* OutcomeWord(CommandOutcome outcome);
// Reads DAY:TYPE:P1:P2:P3:P4; false when a field is missing, extra or not a number, or the day is 0.
bool ParseDriverPost(const std::string& text, DriverPost& out);
// Splits "a.b.c.d:port" into a dotted IPv4 address and a port 1..65535; false when the text is
// anything else.
bool SplitAddressAndPort(const std::string& text, std::string& address, uint16_t& port);
// Whether the text is a dotted IPv4 address (four numbers 0..255).
bool IsDottedAddress(const std::string& text);

// Reads the options into opts; false with a message naming the option and its range when an
// option is unknown, lacks its value, or the value is not a plain number in range.
bool ParseDriverOptions(int argc, const char* const* argv, DriverOptions& opts, std::string& error);
