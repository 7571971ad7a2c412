#pragma once
// A hook that sees each chase the pirates decide on (the driver counts them); not game state.
#include <cstdint>
#include <functional>

// The leader of a pirate convoy goes after the target ship (attack is true when it strikes at
// once).
using ChaseTrace = std::function<void(uint16_t leader, uint16_t target, bool attack)>;
// Installs a trace and returns the one it replaces; an empty one traces nothing.
ChaseTrace SetChaseTrace(ChaseTrace trace);
