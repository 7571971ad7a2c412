#pragma once
// The one table of running sea battles: 255 slots, the battle the local player watches, the
// time steps the battles get through command 117, the world speed they ask for, and the
// memory of which fleet ships met in battle lately (a countdown in world ticks per pair).
// It is the fleet's and the session's view of the battles (the seam's battle list).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ByteIO.h"
#include "common/Views.h"

class CSeaBattle;

class CSeaBattleList : public ISeaBattleListView {
public:
    static constexpr int kSlotCount = 255;
    static constexpr uint8_t kNoSlot = 255;
    // Encounter lists grow in steps of 100, an encounter list in steps of 10.
    static constexpr uint32_t kListStep = 100;
    static constexpr uint32_t kEntryStep = 10;
    // The countdown of ships that just fought each other (about a day).
    static constexpr uint8_t kMetCountdown = 255;
    // Time steps: 40 ms each, at most 100 ms of a frame at normal and slow speed, at most
    // 21,600 steps a command.
    static constexpr uint32_t kStepMs = 40;
    static constexpr uint32_t kMaxSteps = 21600;

    struct Encounter {
        uint32_t other = 0;
        uint8_t countdown = 0;
    };

    CSeaBattleList();
    ~CSeaBattleList() override;
    CSeaBattleList(const CSeaBattleList&) = delete;
    CSeaBattleList& operator=(const CSeaBattleList&) = delete;

    // --- the seam ---
    // The encounter countdown (once per world tick).
    void Tick() override;
    // Posts command 117 with the steps due since the last one (the host's time step).
    void PostTimeStep() override;
    void ClearTimeStepRequest() override { m_stepPending = 0; }
    // Destroys every battle without handing anything to the fleet; forgets the encounters.
    void Clear() override;
    int ShownBattle() const override { return m_shownBattle; }
    void ReleaseParchment() override { m_parchmentBusy = 0; }
    // The first free slot gets a new battle at a town; -1 when all 255 are in use.
    int CreateTownAttackBattle() override;
    // Starts the battle at a town of a slot taken with CreateTownAttackBattle.
    void StartTownAttack(int slot, uint16_t leader, uint8_t town) override;
    // The first free slot gets a new battle; -1 when all 255 are in use.
    int CreateBattle() override;
    // Starts the battle of a slot taken with CreateBattle; ends it at once when its set-up
    // found nothing to fight.
    void StartBattle(int slot, uint16_t shipA, uint16_t shipB, uint8_t followUp,
                     uint8_t defenderUnarmedOnly) override;

    // Battle speed of a fleet ship from its class, hull, load and captain; 1 for a ship
    // without capacity or maximum hull (or not a ship).
    static uint32_t GetShipSpeed(uint32_t shipIndex);

    CSeaBattle* GetBattle(uint32_t slot) const;
    uint8_t GetBattleCount() const { return m_battleCount; }

    // Command 117: every battle present in a slot below the battle count steps (an ended one
    // too: it runs its end countdown), then the speed is asked for and the next step allowed.
    void StepBattles(uint16_t steps);
    // The end rule: when the battle of the slot asked for its end, it leaves its slot, its
    // End runs and it is destroyed. Called right after its Start, Begin or Step returns.
    void EndIfRequested(uint8_t slot);

    // Ask the session for slow world time while a human commands ships in a battle, and for
    // normal time once none does; a network client asks only when forced.
    void RequestSlowSpeed(bool force);
    void RequestNormalSpeed(bool force);

    // --- encounter memory ---
    void SetEncounter(uint32_t shipA, uint32_t shipB, uint8_t countdown);
    // The countdown of that pair, -1 when b is not in a's list.
    int GetEncounter(uint32_t shipA, uint32_t shipB) const;
    // Every ship of convoy A met every ship of convoy B (both ways).
    void MarkConvoysMet(uint16_t convoyA, uint16_t convoyB);

    // The name under which a pirate ship is shown.
    static void GetPirateName(std::string& out, uint16_t shipIndex);

    // --- the sea-battle section of the save game ---
    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Reads the section of that save version. A section that fails a check is refused whole
    // (error names the fault) and the list stays as it was.
    bool Load(ByteReader& in, uint32_t version, std::string* error = nullptr);
    // The bytes the digest covers: the section with every salvo's fall values 0.
    void HashInto(ByteWriter& out) const;

    // --- the record ---
    std::unique_ptr<CSeaBattle> m_battles[kSlotCount];
    uint8_t m_battleCount = 0;
    uint8_t m_stepPending = 1;
    // Per machine: the battle shown, the shared parchment in use, the battle information.
    uint8_t m_shownBattle = kNoSlot;
    uint8_t m_parchmentBusy = 0;
    uint8_t m_infoPending = 0;
    uint8_t m_infoSlot = kNoSlot;
    // What the battles of this run came to (the driver's report; not game state).
    struct Totals {
        uint32_t begun = 0;
        uint32_t ended = 0;
        uint32_t sunk = 0;
        uint32_t captured = 0;
        // Battles at towns: begun, and how they ended.
        uint32_t townAttacks = 0;
        uint32_t townsPlundered = 0;
        uint32_t defencesHeld = 0;
    };
    Totals m_totals;
    // One list per fleet ship index (grown in steps of 100).
    std::vector<std::vector<Encounter>> m_encounters;
    uint32_t m_lastStepClock = 0xFFFFFFFF;

private:
    void SaveSection(ByteWriter& out, bool zeroFalls) const;
    // A new battle of the kind (0 at sea, 1 at a town) in the first free slot; -1 none.
    int CreateInFreeSlot(uint8_t kind);
};

extern CSeaBattleList g_SeaBattleList;
