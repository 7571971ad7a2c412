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

// Packs up to `len` characters of a text into consecutive parameter bytes starting at
// parameter `firstParam` (1..4); unused bytes stay zero.
void PackCommandText(GameCommand& cmd, int firstParam, const char* text, int len);
// Reads back such a text (at most `len` characters, stops at the first zero byte).
int UnpackCommandText(const GameCommand& cmd, int firstParam, char* out, int len);
