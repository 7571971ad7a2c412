#pragma once
// The one place where world commands (types 0..148) are carried out, and the rule which
// peer of a LAN game may send each of them.
#include <cstdint>
#include <functional>

#include "common/CommandResult.h"
#include "common/GameCommand.h"

// Runs one world command and returns what became of it: done, refused with the reason (a
// type above 148 is refused as a bad parameter) or not built (the type's handler is still to
// be written). A command stamped with a client's slot must first pass its type's peer rule;
// a command that fails it changes nothing and is reported. The handler sees the plain type
// (the stamp is taken off). Some handlers rewrite the command in place before handing it on
// to a related handler.
CommandResult ExecuteCommand(GameCommand& cmd);

// Test hook: when set, sees every world command ExecuteCommand is given (types 0..148).
void SetCommandObserver(std::function<void(const GameCommand&)> observer);

// --- peer rules ---
// Who may send a world command in a LAN game. The host relays a client's commands to every
// machine; a command from a client is checked against its type's row:
// - HostOnly: computer decisions, event outcomes, the new-game sequence and the sync round.
//   The host's relay drops such a command from a client (and every machine refuses one
//   stamped with a client's slot).
// - ActingTrader: the row's lookup names the trader the command acts for (directly, or as the
//   owner of the ship, convoy, office or record it names); it must be the trader the sender's
//   slot plays (the stamp). This needs the world, so every machine checks it at execution.
// - AnyPeer: reports every machine posts of itself that change nothing.
enum class PeerRule : uint8_t {
    HostOnly,
    ActingTrader,
    AnyPeer,
};

// The acting trader of a command, compared with the stamped trader (0..254, or 255 while the
// slot plays none). kNoActingTrader when the record the command names does not exist, or the
// command may not come from that slot at all: never equal to a stamp.
constexpr uint32_t kNoActingTrader = 0xFFFFFFFFu;
using ActingTraderLookup = uint32_t (*)(const GameCommand& cmd);

struct PeerRuleRow {
    uint32_t type;
    PeerRule rule;
    ActingTraderLookup actingTrader;  // for ActingTrader rows; null otherwise
};

// The row of a world type (stamp masked off); types above 148 get a host-only row.
const PeerRuleRow& PeerRuleOf(uint32_t type);

// Whether a command stamped with a client's slot may run: its type's rule holds for the
// stamped slot and trader. Commands of slot 0 (the host, a local or hot-seat game) always may.
[[nodiscard]] bool PeerMayRun(const GameCommand& cmd);
