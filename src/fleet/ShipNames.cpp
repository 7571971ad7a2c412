// The fleet's walk over the ship names: every new ship of the computer, the towns and the
// pirates takes the next name the walk reaches.
#include <cstring>

#include "fleet/Fleet.h"
#include "world/NameGenerator.h"

namespace {
// The walk's modulus: a prime, so that any step visits every name below it.
constexpr uint16_t kNameWalk = 307;
}  // namespace

uint16_t CFleet::AdvanceShipNameCursor() {
    const uint16_t usable = g_NameGenerator.GetShipNameCount();
    // With no usable name, or a loaded step that is a multiple of the modulus, the walk would
    // never end: one full round decides.
    for (uint16_t n = 0; n < kNameWalk; ++n) {
        m_nameCursor = static_cast<uint16_t>((m_nameCursor + m_nameStep) % kNameWalk);
        if (m_nameCursor < usable)
            return m_nameCursor;
    }
    return kNone16;
}

void CFleet::GiveShipName(uint16_t index) {
    CShip* ship = GetShip(index);
    if (!ship)
        return;
    const uint16_t name = AdvanceShipNameCursor();
    ship->m_nameIndex = name != kNone16 ? name : static_cast<uint16_t>(0x7FFF - ship->Class());
    const char* text = g_NameGenerator.GetShipName(ship->m_nameIndex);
    const size_t length = strnlen(text, sizeof ship->m_name - 1);
    std::memcpy(ship->m_name, text, length);
    std::memset(ship->m_name + length, 0, sizeof ship->m_name - length);
    ship->m_changeFlags |= SHIP_CHANGED_NAME;
}
