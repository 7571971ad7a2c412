#pragma once
// The game screen's rules that need no window: the pieces a chat text is posted in, the speed a
// tick length belongs to, the display mode asked for after the options, and the ship each
// cycling button takes next.
#include "2DLib/Graphics.h"
#include "common/GameCommand.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Characters of a chat piece.
constexpr size_t kChatPieceChars = 14;

// The chat commands of a text: byte 0 the session role, byte 1 the trader, bytes 2..15 the
// characters. Full pieces carry no terminator; the last piece holds the rest (0..13 characters)
// and the zero that ends the line, so a text of a multiple of 14 ends with a piece holding only
// the zero.
std::vector<GameCommand> ChatTextCommands(uint32_t role, uint32_t trader, std::string_view text);

// The speed index (0..5) whose tick length this is, -1 for none.
int32_t SpeedOfTickLength(int64_t msPerTick);

// The display mode asked for by the resolution and depth options: the current settings with the
// size and depth replaced, so a full-screen game stays full-screen. An option outside its table
// counts as 0.
GraphicsConfig DisplayModeRequest(const GraphicsConfig& current, int32_t resolution, int32_t depth);

// What a cycling button looks for among the local player's ships.
enum class CycleKind : uint8_t { ShipInPort, ShipAtSea, ConvoyInPort, ConvoyAtSea };

// Whether the ship is a candidate of the kind: a single ship, or the leader of a convoy, in port
// (state below 4) or at sea (state 13).
bool IsCycleCandidate(CycleKind kind, uint16_t ship);
// The ship the button takes, walking the trader's ship chain: the candidate after the selected
// ship when that is a candidate itself, else the first candidate; the walk wraps round once.
// 0xFFFF when there is none.
uint16_t NextCycleShip(CycleKind kind, uint16_t trader, uint16_t selected);
