#pragma once
// A battle list for the fleet's tests: it hands out a number of slots, records the sides each
// battle starts with and ends a battle the way a battle's end does: the accusation first, then
// each side back to the fleet.
#include <cstdint>
#include <vector>

#include "common/Views.h"
#include "fleet/Fleet.h"

struct ScriptedBattles : ISeaBattleListView {
    struct Battle {
        int slot;
        uint16_t shipA, shipB;
        uint16_t convoyA, convoyB;  // the sides' convoys when the battle started
        uint8_t ownerA, ownerB;
    };
    int freeSlots = 255;
    int asked = 0;
    std::vector<Battle> battles;

    int CreateBattle() override {
        ++asked;
        if (freeSlots <= 0)
            return -1;
        --freeSlots;
        return static_cast<int>(battles.size());
    }
    void StartBattle(int slot, uint16_t shipA, uint16_t shipB, uint8_t, uint8_t) override {
        const uint16_t a = g_Fleet.m_ships[shipA].m_convoy, b = g_Fleet.m_ships[shipB].m_convoy;
        battles.push_back({slot, shipA, shipB, a, b, OwnerOf(a), OwnerOf(b)});
    }
    // Ends the battle: loser 0 side A lost, 1 side B lost, anything else nobody did.
    void End(size_t battle, int loser) {
        const Battle& b = battles.at(battle);
        const bool second = b.convoyB < g_Fleet.GetConvoyCapacity();
        g_Fleet.ScheduleAccusation(b.convoyA, second ? b.convoyB : CFleet::kNoSecondConvoy);
        g_Fleet.ReturnConvoyFromBattle(b.convoyA, loser == 0, second ? b.ownerB : kNone8);
        if (second)
            g_Fleet.ReturnConvoyFromBattle(b.convoyB, loser == 1, b.ownerA);
        ++freeSlots;
    }
    static uint8_t OwnerOf(uint16_t convoy) {
        const CConvoy* c = g_Fleet.GetConvoy(convoy);
        return c ? c->m_owner : kNone8;
    }
};
