/*
 * Prints one trader's ships, then the state of that trader's home town, as plain text lines read
 * from the global world, fleet and town tables. Ships come from the trader's own chain, waiting
 * captains from a chain that starts in the town's tavern, and the office from a lookup by trader
 * and town.
 */
#include "FleetReport.h"

#include <cstdio>
#include <string>

#include "common/IndexChain.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
std::string Index(uint16_t i) { return i == kNone16 ? std::string("none") : std::to_string(i); }
}  // namespace

void PrintPlayerFleet(const char* when, uint16_t trader) {
    const CTrader* t = g_World.GetTrader(trader);
    if (!t) {
        std::printf("fleet %s  no player\n", when);
        return;
    }
    for (uint16_t i : TraderShips(*t)) {
        const CShip& s = g_Fleet.m_ships[i];
        // A town index outside the table prints as -1; an empty captain or convoy link prints as
        // "none" through Index.
        std::printf("fleet %s  ship %u  town %d  state %u  crew %u  captain %s  strength %d  convoy %s  "
                    "can lead %d\n",
                    when, i, s.m_currentTown < kTownCount ? s.m_currentTown : -1, s.m_state, s.m_crew,
                    Index(s.m_captain).c_str(), s.m_weaponStrength, Index(s.m_convoy).c_str(),
                    s.CanLeadConvoy() ? 1 : 0);
    }
    // The home town indexes g_Towns below, so a value past the table ends the report after the
    // ship lines.
    const uint8_t home = t->m_homeTown;
    if (home >= kTownCount)
        return;
    const CTown& town = g_Towns[home];
    std::string captains;
    for (uint16_t c : IndexChain(town.m_tavern.captainListHead, g_Fleet.GetCaptainCapacity(),
                                 [](uint16_t i) { return g_Fleet.m_captains[i].m_link; }))
        captains += " " + std::to_string(c);
    std::printf("fleet %s  town %u  tavern captains%s  sailors allowed %u  beggars %d\n", when, home,
                captains.empty() ? " none" : captains.c_str(), t->m_townBytes[home],
                town.m_citizens[CITIZENS_BEGGARS]);
    const CKontor* office = g_World.FindKontor(static_cast<uint8_t>(trader), home, false);
    std::string smith, stored;
    for (int k = 0; k < kShipWeaponKinds; ++k) {
        // Each pair is stock+progress; kinds from kSmithWeaponKinds up have no progress entry and
        // print +0.
        smith += " " + std::to_string(town.m_goods.m_shipWeapons[k]) + "+" +
                 std::to_string(k < CTown::kSmithWeaponKinds ? town.m_smithProgress[k] : 0);
        stored += " " + std::to_string(office ? office->m_goods.m_shipWeapons[k] : 0);
    }
    std::printf("fleet %s  town %u  smith weapons+material%s  office weapons%s\n", when, home, smith.c_str(),
                office ? stored.c_str() : " (no office)");
}
