#pragma once
// Fits a ship out to lead a convoy: three large ballistas in its weapon slots and a captain.
#include "fleet/Fleet.h"

inline void FitAsEscort(CShip& s) {
    s.InitWeaponSlots();
    int placed = 0;
    for (int slot = 0; slot + 1 < kWeaponSlotCount && placed < 3; slot += 2)
        if (s.m_weaponSlots[slot] == kSlotEmpty && s.m_weaponSlots[slot + 1] == kSlotEmpty) {
            s.m_weaponSlots[slot] = 3;
            s.m_weaponSlots[slot + 1] = kSlotHeavySecondHalf;
            ++placed;
        }
    s.m_captain = g_Fleet.CreateCaptain(0);
    s.UpdateLoad();
}
