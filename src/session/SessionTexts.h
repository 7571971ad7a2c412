#pragma once
// The texts the session shows the players: the notices of events, the parchment that hands a
// hot-seat turn on, and the lines of players who leave. Each is built with bounded formatting;
// an index that names nothing gives an empty text, never a table read.
#include <cstdint>
#include <string>

// The ticker line of a notice kind (0..33) about its row; empty for a kind without a line, for
// a kind above 33 and for a row that names no valid ship, town or trader for its kind.
std::string EventNoticeText(uint32_t kind, uint32_t row);
// The text of the parchment that gives the turn to the trader.
std::string NextPlayerText(uint32_t trader);
// The lines of a player who left (the second only when the leaver was the host).
std::string PlayerLeftText(uint32_t trader);
std::string ServerEndedText(uint32_t trader);
// The start of a chat line: the sender's first and family name.
std::string ChatLinePrefix(uint32_t trader);
