// Swords of the crew: between a ship's cargo and its crew, and from one ship's crew to
// another's. Each sword weighs 10 goods units in the cargo and in the crew's hands alike.
#include "fleet/CrewWeaponCommands.h"

#include <algorithm>

#include "common/CommandParams.h"
#include "common/Indexes.h"
#include "fleet/Fleet.h"

CommandResult CmdArmCrew(GameCommand& cmd) {
    CShip* ship = g_Fleet.GetLiveShip(cmd.p1);
    int32_t count = Signed(cmd.p2);
    if (count < 1)
        return Refuse(CommandRefusal::BadParameter);
    if (!ship)
        return Refuse(CommandRefusal::NoSuchRecord);
    int32_t& swords = ship->m_cargo[GOOD_SWORD];

    if (cmd.p3 != 0) {
        // Back into the cargo.
        count = std::min<int32_t>(count, ship->m_armedCrew);
        if (count < 1)
            return Refuse(CommandRefusal::NothingToMove);
        ship->m_armedCrew = static_cast<uint16_t>(ship->m_armedCrew - count);
        swords += count * kUnitsPerWeapon;
    } else {
        // Every sailor carries at most one sword.
        count = std::min<int32_t>(count, ship->m_crew - ship->m_armedCrew);
        if (count < 1 || swords < kUnitsPerWeapon)
            return Refuse(CommandRefusal::NothingToMove);
        if (swords < count * kUnitsPerWeapon) {
            ship->m_armedCrew = static_cast<uint16_t>(ship->m_armedCrew + swords / kUnitsPerWeapon);
            swords = 0;
        } else {
            swords -= count * kUnitsPerWeapon;
            ship->m_armedCrew = static_cast<uint16_t>(ship->m_armedCrew + count);
        }
    }
    ship->m_changeFlags |= SHIP_CHANGED_ARMAMENT;
    ship->UpdateLoad();
    return kDone;
}

CommandResult CmdTransferHandWeapons(GameCommand& cmd) {
    CShip* from = g_Fleet.GetLiveShip(cmd.p1);
    CShip* to = g_Fleet.GetLiveShip(cmd.p2);
    int32_t count = Signed(cmd.p3);
    // Two different ships of one owner lying in the same town.
    if (count < 1)
        return Refuse(CommandRefusal::BadParameter);
    if (!from || !to)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (from == to || from->m_owner != to->m_owner)
        return Refuse(CommandRefusal::NotAllowed);
    if (from->m_currentTown >= kTownCount || from->m_currentTown != to->m_currentTown)
        return Refuse(CommandRefusal::WrongPlace);
    count = std::min<int32_t>(count, from->m_armedCrew);
    count = std::min<int32_t>(count, std::max<int32_t>(0, to->UpdateLoad()) / kUnitsPerWeapon);
    count = std::min<int32_t>(count, to->m_crew - to->m_armedCrew);
    if (count < 1)
        return Refuse(CommandRefusal::NothingToMove);
    from->m_armedCrew = static_cast<uint16_t>(from->m_armedCrew - count);
    to->m_armedCrew = static_cast<uint16_t>(to->m_armedCrew + count);
    for (CShip* ship : {from, to}) {
        ship->m_changeFlags |= SHIP_CHANGED_CARGO | SHIP_CHANGED_ARMAMENT;
        ship->UpdateLoad();
    }
    return kDone;
}
