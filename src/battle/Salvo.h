#pragma once
// One volley in flight: the 1..12 projectiles one broadside (or a defence position) fires at
// an aim point. It holds an entry of its battle's salvo table and a contact box of its own.
#include <cstdint>
#include <string>

#include "common/ByteIO.h"

class CSeaBattle;

class CSalvo {
public:
    static constexpr int kMaxProjectiles = 12;
    static constexpr uint8_t kHeightShip = 8;
    static constexpr uint8_t kHeightTower = 28;

    // Made in a free entry of the battle's table: flies from 30 units out of the start towards
    // the aim at about 5.2 units a step and does 1.5 times the damage given. The start must
    // differ from the aim. The contact box is kNoBox when the battle's pool is used up.
    CSalvo(uint8_t index, int32_t aimX, int32_t aimY, int32_t startX, int32_t startY, int32_t damage,
           uint8_t count, CSeaBattle* battle, uint8_t heavyMask, uint16_t launchHeight);
    // Detaches the salvo: its table entry and used bit, its contact box, its figures.
    ~CSalvo();
    CSalvo(const CSalvo&) = delete;
    CSalvo& operator=(const CSalvo&) = delete;

    // Made in its battle's entry with placeholder values and read from a record over them;
    // null, with the entry free again, when the record is refused.
    static CSalvo* LoadNew(ByteReader& in, CSeaBattle& battle, uint8_t index, std::string* error = nullptr);

    // One step of flight. A salvo that reaches its aim point lands harmlessly and deletes
    // itself; the caller must not touch it afterwards.
    void Step();
    // The salvo strikes the participant in the slot from a weapon side (1 port, 2 starboard,
    // 3 either) and deletes itself: one salvo hits at most one ship.
    void HitShip(uint8_t slot, uint8_t weaponSide);
    // Once per frame of the shown battle: the projectiles' figures along the flight.
    void UpdateFigures();

    // 29 + 2 x count bytes.
    uint32_t GetSaveSize() const { return 29 + 2u * m_projectileCount; }
    void Save(ByteWriter& out) const;
    // Reads a record over the salvo; a record cut short or with a count outside 1..12 is
    // refused and changes nothing.
    bool Load(ByteReader& in, std::string* error = nullptr);

    int16_t m_aimX = 0;
    int16_t m_aimY = 0;
    int32_t m_posX = 0;  // 16.16
    int32_t m_posY = 0;
    int32_t m_vx = 0;  // 16.16 per step
    int32_t m_vy = 0;
    int32_t m_damage = 0;
    uint8_t m_projectileCount = 0;
    int32_t m_range = 0;
    uint32_t m_figures[kMaxProjectiles] = {};
    int16_t m_fall[kMaxProjectiles] = {};
    CSeaBattle* m_battle = nullptr;
    uint8_t m_index = 0;
    uint16_t m_box = 0xFFFF;
    uint8_t m_heading = 0;
    uint16_t m_launchHeight = kHeightShip;
    uint8_t m_heavyMask = 0;
};
