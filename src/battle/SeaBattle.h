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
#include <vector>

#include "battle/ShipScene.h"
#include "common/BoundedText.h"
#include "common/ByteIO.h"
#include "common/IndexChain.h"
#include "common/Views.h"

class CSalvo;

// What a finished battle tells of each side's ships (by the side each started on): the lines
// of its own ships and of the ships it captured, how many were listed, how many are afloat
// with their side.
struct ShipLines {
    explicit ShipLines(size_t room)
        : own{CBoundedText(room), CBoundedText(room)}, captured{CBoundedText(room), CBoundedText(room)} {}
    // The own-ship, captured and enemy sections of a side's report.
    void AppendSections(CBoundedText& report, int side) const;
    CBoundedText own[2];
    CBoundedText captured[2];
    int listed[2] = {0, 0};
    int survivors[2] = {0, 0};
};

// An island or a rock of the battlefield, in cells of the 124 x 220 battle map; column
// 0xFFFF marks a free record.
struct BattleObstacle {
    static constexpr uint16_t kFree = 0xFFFF;
    uint16_t column = kFree;
    uint16_t row = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool IsUsed() const { return column != kFree; }
};

// A view point of the course arrows (x -1: none).
struct ViewPoint {
    int32_t x = -1;
    int32_t y = 0;
};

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
    static constexpr int kCloudCount = 56;
    static constexpr int kMapColumns = 124;
    static constexpr int kMapRows = 220;
    // Decision waits: a human entry still to choose, the local choice on its way, ran out.
    static constexpr uint16_t kDecisionWait = 250;
    static constexpr uint16_t kWaitPosted = 0xFFFF;
    static constexpr uint16_t kWaitRanOut = 0xFFFE;
    static constexpr uint16_t kNoShip = 0xFFFF;
    static constexpr uint16_t kNoConvoy = 0xFFFF;
    // Bytes of the battle's record besides 8 per entry, the participants and the salvos.
    static constexpr uint32_t kFixedSaveSize = 1597;
    // Sound lists of firing and boarding.
    static constexpr uint32_t kSoundBroadside = 60000;
    static constexpr uint32_t kSoundBoarding = 60090;

    explicit CSeaBattle(uint8_t slot = 0);
    ~CSeaBattle() override;

    CSeaBattle* AsSeaBattle() override { return this; }
    virtual bool IsTownAttack() const { return false; }

    // --- set-up, steps and decisions ---
    // Set-up of a new battle between the side of ship1 (attacker) and of ship2. A battle with
    // nothing to fight ends at once: it asks its list to end it (RequestsEnd).
    void Start(uint16_t ship1, uint16_t ship2, uint8_t followUp, uint8_t defenderUnarmedOnly);
    // Places the participants in rows by side.
    virtual void ArrangeShips();
    // Islands and rocks with their contact boxes.
    void GenerateObstacles();
    // Activation: with place set the ships are placed and the battlefield laid out; an ended
    // battle only finishes.
    virtual void Begin(uint8_t place);
    // One command 117 worth of time steps.
    virtual void Step(uint16_t steps);
    // Command 119: a trader commands its ships itself (computer 0) or leaves them to the computer.
    void SetPlayerDecision(uint16_t trader, uint8_t computer);
    // The name under which the battle's pirate captain is shown.
    void GetPirateName(std::string& out) const;

    // The end rule: a battle never deletes itself. Start, Begin and Step ask for the end with
    // this flag; the list, right after the call returns, takes the battle out of its slot,
    // calls End and destroys it.
    bool RequestsEnd() const { return m_endRequested; }
    void RequestEnd() { m_endRequested = true; }
    // What the end of a battle hands on: the parchment, the speed, the chart marker and view,
    // then a follow-up battle or the convoys back to the fleet. Called once by the list after
    // the battle has left its slot; the battle is destroyed right after.
    virtual void End();

    // --- the saved record ---
    virtual uint32_t GetSaveSize() const;
    virtual void Save(ByteWriter& out) const;
    // Reads the record of a battle into this fresh battle (constructed for its slot). A record
    // that is cut short or inconsistent is refused with error naming the fault; the battle is
    // then to be thrown away.
    virtual bool Load(ByteReader& in, uint32_t version, std::string* error = nullptr);
    // The record as the digest covers it: the saved record with every salvo's fall values 0,
    // and what every machine runs alike but the record leaves out.
    virtual void HashInto(ByteWriter& out) const;
    // The pirate captain's names from the pirate side's convoy leader (none: 255).
    void TakePirateCaptain();

    // --- the view side (the local player's machine only) ---
    void EnterView();
    void LeaveView();
    // Move order to a plane point: course arrows only, or posted as command 118 with post 1.
    void OrderShipsToPoint(int32_t x, int32_t y, uint8_t post);
    void PlaceObstacleTiles() const;
    // The local player's trader, or kNoPlayer.
    static uint32_t LocalPlayer();

    // --- the end of the battle ---
    // Runs once in the step after a side has no ship left in action: the follow-up choice,
    // the reports and letters, the headline and the end countdown.
    virtual void Finish(uint8_t a);

    // --- contacts ---
    void OnSceneEvent(uint16_t boxA, uint16_t boxB) override;
    bool CollideShips(uint8_t a, uint8_t b);
    bool CollideEnemies(uint8_t a, uint8_t b);
    bool FindHullContact(uint8_t a, uint8_t b, int32_t& x, int32_t& y) const;
    void FindImpactEdge(uint8_t slot, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t& x,
                        int32_t& y, uint8_t& edge) const;
    uint8_t SalvoCrossesHull(uint8_t salvo, uint8_t slot) const;
    bool HullTouchesObstacle(uint16_t box, uint8_t slot, uint8_t& direction) const;
    bool IsInObstacleCircle(uint16_t box, uint8_t slot) const;
    void MarkDanger(uint16_t box, uint8_t slot, int32_t margin, int32_t reach, uint8_t intensity);

    // --- contacts and the outcome: helpers ---
    // The ship of convoy B that a follow-up battle attacks, weighted by capacity; 0xFFFF none.
    uint16_t ChooseFollowUpShip(uint8_t a);
    // The ship lines of both sides, and the room a report of them needs.
    void ListShips(ShipLines& lines) const;
    size_t ReportRoom() const;
    // The local player's headline for an entry on side s; empty when there is nothing to tell.
    std::string LocalHeadline(uint8_t s, uint8_t a) const;
    // "the pirate <first> <family>" of the battle's pirate names, or "the unknown pirate".
    std::string PirateByRecord() const;
    // How a boarding message names the party of an entry.
    std::string BoardingPartyName(uint8_t entry) const;
    // The chronicle letter of a pirate victory and its announcement; lost: ships the victim lost.
    void PostPirateChronicle(uint8_t a, int lost);
    // Shows a message of this battle to the local player now, or once the shared parchment is
    // free.
    void ShowBattleMessage(const std::string& text);
    // What an ended battle gives up on this machine: the shared parchment, the slow world
    // speed, the battle's view and its clouds.
    void ReleaseAtEnd();
    // Both convoys back to the fleet, the attacker's first; the side that lost with its loss.
    void ReturnConvoys();
    // What an ended battle hands on to the fleet: a follow-up battle, or both convoys back.
    void HandOver();

    // The battle's generator: rotate right by one of 2718281827 - seed x 1153374643.
    uint32_t NextRandom();
    // The entry's trader is a human trader.
    bool IsEntryHuman(uint8_t entry) const;
    // The participant sailing the fleet ship, among the slots of both sides; null when none.
    class CBattleShip* FindBattleShip(uint16_t shipIndex) const;
    // A ship captured by boarding changes hands (the outcome of a battle).
    void CaptureShip(uint8_t winnerSlot, uint8_t capturedSlot);

    // Entries 0 (side A) and 1 (side B) for the owners of the first ships and the participants
    // of each side in slots 0.. (side A) and after them (side B), each slot with its hull and
    // range boxes, in the given order. False, with nothing formed, when a list is empty, a
    // ship is not a live fleet ship or there are more ships than slots.
    bool FormSides(std::span<const uint16_t> sideA, std::span<const uint16_t> sideB);
    // Puts a participant at a point of the plane with a heading (its ordered heading too).
    void PlaceShip(uint8_t slot, int32_t x, int32_t y, uint8_t heading);
    // Who commands entries 0 and 1: the computer in a hot-seat game, else a human trader
    // himself; fast mode while only computers command. True when a human commands.
    bool AssignControl();
    // Both sides' participants in slots, side A first, each side by descending fighting
    // strength; a side beyond the slots left is cut.
    void FormBothSides(std::vector<uint16_t> (&sides)[2]);
    // The wind's strength and direction around a chart point.
    void DrawWind(int32_t chartX, int32_t chartY);
    // A battle of computers begins at once; otherwise a local player among its traders is
    // asked (its decision command posted, its entry waiting for it).
    void BeginOrAskLocalPlayer();
    // The ships in rows by side along the direction (e, d) (256 = one unit), side A's first row
    // firstRowA units from the centre; headingOnly places them without their ordered heading
    // and boxes.
    void LayOutRows(int32_t e, int32_t d, int32_t firstRowA, bool headingOnly);
    // The side figures the ships' decisions read, from the ships in action.
    void UpdateSideStatistics();
    // One step of the ships: statistics, every ship of side A then side B, the end test and
    // the contacts. Returns whether the battle has ended.
    bool StepShips();
    // Every ship of side A, then of side B, takes its step; out tells per side whether none
    // is left in action.
    void UpdateShips(bool out[2]);

    // Side list heads, and the slots of a side's list in order.
    uint8_t SideHead(int side) const { return side == 0 ? m_usedHead : m_sideBHead; }
    auto SideSlots(int side) const {
        return IndexChain(SideHead(side), kSlotCount, [this](uint16_t s) { return m_nextSlot[s]; });
    }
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
    BattleObstacle m_rocks[kObstacleCount];
    BattleObstacle m_islands[kObstacleCount];
    int32_t m_planeWidth = 4216;
    int32_t m_viewHeight = 2420;
    uint8_t m_stepRemainder = 0;
    uint8_t m_markerPending = 0;

    // --- per machine: the local player's view, questions and messages ---
    // They differ between machines by design and change the battle only through the commands
    // they post; neither the record nor the digest holds them.
    CBattleShip* m_selection[kSalvoCount] = {};
    ViewPoint m_courseFrom[kSlotCount];
    int32_t m_moveOrderX = 0;
    int32_t m_moveOrderY = 0;
    uint8_t m_moveOrderRepeat = 0;
    const void* m_selectionSource = nullptr;
    uint8_t m_messagePending = 0;
    uint8_t m_messageOpen = 0;
    ParchmentRequest m_message;
    std::string m_messageText;  // at most 2047 characters
    uint32_t m_clouds[kCloudCount] = {};

protected:
    bool m_endRequested = false;

    // Set-up helpers: the side in slots first.. ordered by descending fighting strength; the
    // pirate captain's names from the pirate side's convoy leader; the sea-chart marker where
    // the local player's ships fight; an obstacle's two contact boxes.
    void SortSide(uint8_t first, uint8_t count);
    void UpdateChartMarker();
    void AddObstacleBoxes(const BattleObstacle& obstacle, uint8_t index, bool rock);
    // The hull and range boxes of a participant around its position.
    void SetShipBoxes(uint8_t slot);
    void WriteRecord(ByteWriter& out, bool zeroFalls) const;
    // The view of the battle on this machine: the battle map, the town view shown.
    void ShowBattleMap();
    // The local player's last entry, or kNoEntry.
    uint8_t LocalEntry() const;
    static constexpr uint8_t kNoEntry = 255;
    // Both participants of a contact exist and differ.
    bool ContactShips(uint8_t slotA, uint8_t slotB, CBattleShip*& a, CBattleShip*& b) const;
    // A ship bumped an island or rock: speed lost and the sound of it.
    void ObstacleBump(CBattleShip& ship, uint32_t sound);
    // A ship's answer to a collision at an impact point on an edge: pushed off, slowed when hit
    // ahead of its centre; returns its turn (16.16 sine).
    int32_t ReactToImpact(CBattleShip& ship, int32_t ix, int32_t iy, uint8_t edge);
    // The obstacle record a box of kind 2..5 belongs to.
    const BattleObstacle* ObstacleOfBox(uint16_t box) const;

    // Builds the participants of one side in consecutive slots from first on; returns the
    // side's head.
    uint8_t FormSide(std::span<const uint16_t> ships, uint8_t first, uint8_t entry);
    // Constructs the participant for a slot (both sides of a town battle sail town-attack ships).
    virtual std::unique_ptr<class CBattleShip> MakeShip(uint16_t shipIndex, uint8_t slot, uint8_t entry);

    // What a battle at a town adds to the common step: more members of a side's figures, a
    // step of its own after the ships' (out may be changed: a side still in action), the result
    // the finish is given, and its own work before the steps.
    virtual void AddSideExtras(int /*side*/, uint64_t& /*strength*/, uint32_t& /*maxWeapon*/,
                               int64_t& /*sumX*/, int64_t& /*sumY*/, uint32_t& /*count*/) const {}
    virtual void AfterShipsStep(bool /*out*/[2]) {}
    // 1 when the defending side still has a ship in action.
    virtual uint8_t DefenceHeld() const;
    virtual void BeforeSteps(uint32_t /*steps*/) {}
};

// printf into a battle text piece of at most 255 characters.
std::string FormatBattleText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The chronicle letter of a sea battle with pirates: the trader's person bytes, the pirate
// captain's names and the ships lost.
void PostPirateBattleLetter(const class CTrader& trader, uint8_t pirateFirstName, uint8_t pirateFamilyName,
                            uint8_t shipsLost);
