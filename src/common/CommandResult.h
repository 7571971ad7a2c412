#pragma once
// What became of one command: carried out, refused (with the reason; a refused command
// changes nothing) or not carried out because its handler is not built yet. The result stays
// on the executing machine; the wire record is unchanged.
#include <cstdint>

enum class CommandOutcome : uint8_t { Done, Refused, NotBuilt };

enum class CommandRefusal : uint8_t {
    None,
    BadParameter,   // a good, amount, town or mode outside its range
    NoSuchRecord,   // the ship, convoy, office, trader or order named is not live
    WrongPlace,     // the records are not in the town (or not together) where the command needs them
    NotAllowed,     // the records do not belong together (owner, kind) or the state forbids it
    NothingToMove,  // after rounding to whole units nothing is left to move
    NoMoney,
    NoRoom,
};

struct CommandResult {
    CommandOutcome outcome = CommandOutcome::Done;
    CommandRefusal reason = CommandRefusal::None;

    static constexpr CommandResult Done() { return {}; }
    static constexpr CommandResult Refused(CommandRefusal why) { return {CommandOutcome::Refused, why}; }
    static constexpr CommandResult NotBuilt() { return {CommandOutcome::NotBuilt, CommandRefusal::None}; }

    bool IsDone() const { return outcome == CommandOutcome::Done; }
    bool operator==(const CommandResult&) const = default;
};

// Short names for handlers.
inline constexpr CommandResult kDone = CommandResult::Done();
constexpr CommandResult Refuse(CommandRefusal why) { return CommandResult::Refused(why); }
