#pragma once
// A running battle between two groups of fleet ships: the attacking side A and the
// defending side B, on a plane of 4216 x 3740 units. It is a ship scene whose participants
// are battle ships; its entries say which trader each share belongs to, whether the computer
// drives it and on which side it fights. Every random choice of a battle draws from its own
// generator, so every machine of a network game fights it alike.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "battle/ShipScene.h"

class CSalvo;

class CSeaBattle : public CShipScene {
public:
    static constexpr int kEntryCount = 255;
    static constexpr int kSalvoCount = 256;
    static constexpr uint16_t kNoTrader = 255;
    static constexpr uint8_t kNoEvent = 255;
    // Contact box kinds.
    static constexpr uint8_t kBoxHull = 0;
    static constexpr uint8_t kBoxSalvo = 1;
    static constexpr uint8_t kBoxIsland = 2;
    static constexpr uint8_t kBoxRock = 3;
    static constexpr uint8_t kBoxIslandZone = 4;
    static constexpr uint8_t kBoxRockZone = 5;
    static constexpr uint8_t kBoxRange = 6;
    static constexpr int kObstacleCount = 64;
    // An island or rock in cells of the battle map; column 0xFFFF is a free record.
    struct Obstacle {
        uint16_t column = 0xFFFF;
        uint16_t row = 0;
        uint16_t width = 0;
        uint16_t height = 0;
    };
    // Sound lists of firing and boarding.
    static constexpr uint32_t kSoundBroadside = 60000;
    static constexpr uint32_t kSoundBoarding = 60090;

    explicit CSeaBattle(uint8_t slot = 0);
    ~CSeaBattle() override;

    CSeaBattle* AsSeaBattle() override { return this; }
    virtual bool IsTownAttack() const { return false; }

    // The battle's generator: rotate right by one of 2718281827 - seed x 1153374643.
    uint32_t NextRandom();
    // The entry's trader is a human trader.
    bool IsEntryHuman(uint8_t entry) const;
    // The participant sailing the fleet ship, among the slots of both sides; null when none.
    class CBattleShip* FindBattleShip(uint16_t shipIndex) const;
    // The battle's result, once a side has no ship left in action: the follow-up choice, the
    // reports and letters, the local headline, the pirate chronicle and the end countdown.
    // a = 1 when the defender held. Acts only while the end countdown is 0 or above 0xEFFF.
    virtual void Finish(uint8_t a);
    // A ship captured by boarding changes hands at once: in the battle, and in the fleet
    // through the capture command run inside this step.
    void CaptureShip(uint8_t winnerSlot, uint8_t capturedSlot);

    // Entries 0 (side A) and 1 (side B) for the owners of the first ships and the participants
    // of each side in slots 0.. (side A) and after them (side B), each slot with its hull and
    // range boxes, in the given order. False, with nothing formed, when a list is empty, a
    // ship is not a live fleet ship or there are more ships than slots.
    bool FormSides(std::span<const uint16_t> sideA, std::span<const uint16_t> sideB);
    // Puts a participant at a point of the plane with a heading (its ordered heading too).
    void PlaceShip(uint8_t slot, int32_t x, int32_t y, uint8_t heading);
    // The side figures the ships' decisions read, from the ships in action.
    void UpdateSideStatistics();
    // One step of the ships: statistics, every ship of side A then side B, the end test and
    // the contacts. Returns whether the battle has ended.
    bool StepShips();

    // Side list heads.
    uint8_t SideHead(int side) const { return side == 0 ? m_usedHead : m_sideBHead; }
    // Sound of a list at a point of the plane, only on the machine that shows the battle; a
    // draw of the machine's own generator picks the sample. Returns the view's handle or 0.
    uint32_t PlaySound(uint32_t list, int32_t x, int32_t y) const;
    bool IsShown() const;
    // The first free salvo entry, or kSalvoCount when all are used.
    int FindFreeSalvo() const;
    bool IsSalvoUsed(int index) const { return (m_salvoUsed[index >> 5] >> (index & 31)) & 1; }

    // --- the record ---
    uint8_t m_ended = 0;
    uint8_t m_entryComputer[kEntryCount] = {};
    uint16_t m_entryWait[kEntryCount] = {};
    uint16_t m_entryTrader[kEntryCount] = {};
    uint8_t m_entryCount = 0;
    uint8_t m_entrySide[kEntryCount] = {};
    uint8_t m_sideShipCount[2] = {};
    uint8_t m_sideBHead = kNoSlot;
    uint16_t m_convoy[2] = {};
    uint16_t m_slot = 0;
    uint32_t m_salvoUsed[8] = {};
    CSalvo* m_salvos[kSalvoCount] = {};  // owned; a salvo detaches itself when destroyed
    uint8_t m_windDirection = 64;
    uint8_t m_windStrength = 5;
    uint16_t m_hullBox[kSlotCount];
    uint16_t m_rangeBox[kSlotCount];
    uint32_t m_entryFirstShip[kEntryCount] = {};
    uint8_t m_stepCycle = 0;
    uint32_t m_sideStrength[2] = {};
    uint16_t m_sideMaxCrew[2] = {};
    uint16_t m_sideMaxBoarding[2] = {};
    uint32_t m_sideMaxWeapon[2] = {};
    uint8_t m_sideStrengthFactor[2] = {1, 1};
    uint32_t m_sideCentreX[2] = {2108, 2108};
    uint32_t m_sideCentreY[2] = {1870, 1870};
    uint8_t m_lastEventKind = kNoEvent;
    uint8_t m_lastEventSlot = kNoEvent;
    uint8_t m_fastMode = 0;
    uint8_t m_sideAFleeing = 0;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    uint32_t m_seed = 0;
    uint8_t m_noFollowUp = 0;
    uint16_t m_followUpShip = 0xFFFF;
    uint8_t m_defenderHeld = 1;
    uint8_t m_pirateFirstName = 255;
    uint8_t m_pirateFamilyName = 255;
    Obstacle m_rocks[kObstacleCount];
    Obstacle m_islands[kObstacleCount];

    // --- contacts and salvos ---
    // A contact of two boxes, by their kinds: ships against ships, obstacles and danger zones,
    // salvos against hulls.
    void OnSceneEvent(uint16_t boxA, uint16_t boxB) override;
    // Two participants touch (a below b; the other order does nothing). True on contact.
    bool CollideShips(uint8_t a, uint8_t b);
    // Two enemies touch; a boarding begins when either wants it.
    bool CollideEnemies(uint8_t a, uint8_t b);
    // The average crossing point of the two hull outlines; false when they do not cross.
    bool FindHullContact(uint8_t a, uint8_t b, int32_t& x, int32_t& y) const;
    // The crossing of the segment with the participant's outline nearest to its start, and the
    // edge crossed; the end point (edge kept) when there is none.
    void FindImpactEdge(uint8_t slot, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t& x,
                        int32_t& y, uint8_t& edge) const;
    // The weapon side a salvo's next step strikes on the hull: 0 none, 1 port, 2 starboard, 3 either.
    uint8_t SalvoCrossesHull(uint8_t salvo, uint8_t slot) const;
    // Whether the hull touches the obstacle of the box, and the direction to bounce away in.
    bool HullTouchesObstacle(uint16_t box, uint8_t slot, uint8_t& direction) const;
    // Whether the participant's centre lies inside the circle of the box (half its width).
    bool IsInObstacleCircle(uint16_t box, uint8_t slot) const;
    // Raises the participant's danger values around the heading towards the box's centre.
    void MarkDanger(uint16_t box, uint8_t slot, int32_t margin, int32_t reach, int32_t intensity);

protected:
    // Both participants of a contact exist and differ.
    bool ContactShips(uint8_t slotA, uint8_t slotB, CBattleShip*& a, CBattleShip*& b) const;
    // A ship bumped an island or rock: speed lost and the sound of it.
    void ObstacleBump(CBattleShip& ship, uint32_t sound);
    // A ship's answer to a collision at an impact point on an edge: pushed off, slowed when hit
    // ahead of its centre; returns its turn (16.16 sine).
    int32_t ReactToImpact(CBattleShip& ship, int32_t ix, int32_t iy, uint8_t edge);
    // The ship of convoy B that a follow-up battle attacks, weighted by capacity; 0xFFFF none.
    uint16_t ChooseFollowUpShip(uint8_t a);
    // The local player's headline for an entry on side s; empty when there is nothing to tell.
    std::string LocalHeadline(uint8_t s, uint8_t a) const;
    // "the pirate <first> <family>" of the battle's pirate names, or "the unknown pirate".
    std::string PirateByRecord() const;
    // How a boarding message names the party of an entry.
    std::string BoardingPartyName(uint8_t entry) const;
    // The chronicle letter of a pirate victory and its announcement; lost: ships the victim lost.
    void PostPirateChronicle(uint8_t a, int lost);
    // Shows a message of this battle to the local player.
    void ShowBattleMessage(const std::string& text);
    // The obstacle record a box of kind 2..5 belongs to.
    const Obstacle* ObstacleOfBox(uint16_t box) const;

    // Builds the participants of one side in consecutive slots from first on; returns the
    // side's head.
    uint8_t FormSide(std::span<const uint16_t> ships, uint8_t first, uint8_t entry);
    // Constructs the participant for a slot (both sides of a town battle sail town-attack ships).
    virtual std::unique_ptr<class CBattleShip> MakeShip(uint16_t shipIndex, uint8_t slot, uint8_t entry);
};

// A battle at a town: the attackers against the town's outrigger and its four defence
// positions. So far only the defence positions the ships read and fire at.
class CTownAttackBattle : public CSeaBattle {
public:
    static constexpr int kBatteryCount = 4;

    explicit CTownAttackBattle(uint8_t slot = 0);
    bool IsTownAttack() const override { return true; }
    // A hit on a defence position.
    void DamageBattery(int battery, uint32_t damage);

    int16_t m_batteryX[kBatteryCount] = {-1, -1, -1, -1};
    int16_t m_batteryY[kBatteryCount] = {-1, -1, -1, -1};
    int32_t m_batteryStrength[kBatteryCount] = {};

protected:
    std::unique_ptr<class CBattleShip> MakeShip(uint16_t shipIndex, uint8_t slot, uint8_t entry) override;
};
