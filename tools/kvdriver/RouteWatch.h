#pragma once
// The driver's view of the single player's automatic trade routes (--route): after each day a
// line for every trip report the player received at a route's balance stop,
//   route day D  DD.MM.YYYY  town T  ship N  balance B
// (N the ship's name index), and at the end the player's ships that sail a route with their
// current stop ("route ship S  stop I  town T  running 0|1  cargo C").
#include <cstdint>
#include <set>
#include <tuple>

class RouteWatch {
public:
    explicit RouteWatch(uint16_t player) : m_player(player) {}
    // Prints the reports that arrived since the last call.
    void Day(uint32_t day);
    void PrintRun() const;

private:
    uint16_t m_player;
    std::set<std::tuple<uint16_t, uint32_t, uint32_t>> m_seen;  // letter, date, balance
};
