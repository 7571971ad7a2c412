#pragma once
// The 20-byte game command: every change of the world travels as one of these.
#include <cstdint>
#include <cstring>

struct GameCommand {
    uint32_t type;
    uint32_t p1;
    uint32_t p2;
    uint32_t p3;
    uint32_t p4;

    // Commands are always zeroed before they are filled (lockstep peers compare bytes).
    GameCommand() { std::memset(this, 0, sizeof(*this)); }
    GameCommand(uint32_t t, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0)
        : type(t), p1(a), p2(b), p3(c), p4(d) {}

    bool operator==(const GameCommand&) const = default;
};
static_assert(sizeof(GameCommand) == 20, "GameCommand is a 20-byte wire record");

// Types 0..148 are world commands, 149..164 session commands.
constexpr uint32_t kFirstSessionCommand = 149;
constexpr uint32_t kLastCommandType = 164;
constexpr uint32_t kCommandTypeCount = 165;
constexpr uint32_t kEmptyCommandSlot = 0xFFFFFFFFu;

// The sender stamp. A command carries no sender of its own, so the host, when it merges a
// client's commands into the stream, writes the client's slot (1..7) into the second byte of
// the type word and the trader that slot plays (255 while it plays none) into the third,
// over whatever the client wrote there. The host's own commands, and every command of a
// local or hot-seat game, carry slot 0. The type itself is the low byte: every reader of the
// type masks the stamp off.
constexpr uint32_t kCommandTypeMask = 0xFF;
constexpr uint8_t kStampNoTrader = 0xFF;
inline uint32_t CommandTypeOf(const GameCommand& cmd) { return cmd.type & kCommandTypeMask; }
inline uint32_t StampSlotOf(const GameCommand& cmd) { return (cmd.type >> 8) & 0xFF; }
inline uint32_t StampTraderOf(const GameCommand& cmd) { return (cmd.type >> 16) & 0xFF; }
// Writes the sender stamp over the type word's upper bytes (the fourth byte is cleared too).
inline void StampCommand(GameCommand& cmd, uint32_t slot, uint32_t trader) {
    cmd.type = CommandTypeOf(cmd) | (slot & 0xFF) << 8 | (trader & 0xFF) << 16;
}
// Takes the stamp off, leaving the plain type.
inline void ClearStamp(GameCommand& cmd) { cmd.type = CommandTypeOf(cmd); }

// Packs up to `len` characters of a text into consecutive parameter bytes starting at
// parameter `firstParam` (1..4); unused bytes stay zero.
void PackCommandText(GameCommand& cmd, int firstParam, const char* text, int len);
// Reads back such a text (at most `len` characters, stops at the first zero byte).
int UnpackCommandText(const GameCommand& cmd, int firstParam, char* out, int len);
