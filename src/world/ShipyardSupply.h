#pragma once
// Materials for the shipyard's work (new ships and extensions): what a trader has at hand in
// the town, what must be bought there, and taking the materials in whole loads or barrels.
#include <cstdint>

class CTown;
class CShip;

namespace ShipyardSupply {

// Which of the trader's ships lying in the town give their cargo.
enum class Ships {
    InPort,            // idle, waiting, leaving or entering (states 0..3)
    InPortNoRoute,     // the same, without a running automatic route
    InPortOrUpgrading  // the same, or in the shipyard for an extension (state 7)
};
bool Gives(const CShip& ship, uint8_t town, Ships which);

// The trader's amount of the good in whole units of the unit's size, at its office in the town
// and on each of its ships lying there in port without a running automatic route (each source
// counted in whole units on its own).
int32_t CountAvailable(const CTown& town, uint16_t trader, int good, int32_t unit);

// One material of a need: what comes from the trader's stock, what is bought in the town and at
// what cost. False when the town holds fewer whole units than are to be bought (then cut to
// those).
bool PlanMaterial(const CTown& town, int good, int32_t unit, int32_t need, int32_t available, int32_t& taken,
                  int32_t& toBuy, int32_t& cost);

// Takes count whole units of the good from the trader's office in the town, then from its ships
// there that the choice names, in the order of its ship chain; ships that gave any are
// reloaded.
void TakeFromOwner(const CTown& town, uint16_t trader, int good, int32_t unit, int32_t count, Ships which);

}  // namespace ShipyardSupply
