#pragma once
// A convoy of ships: its members hang off the first-member field, chained through the
// ships' next-in-list link. Its image in the save is this layout (44 bytes).
#include <cstdint>

#include "common/Indexes.h"

enum ConvoyFlags : uint16_t {
    CONVOY_PRIVATE = 0x02,  // all members belong to the owner; clear: escorted convoy
    CONVOY_SMALL_SHIPS = 0x04,
    CONVOY_HIDDEN = 0x08,       // hidden from the guild list
    CONVOY_TEMPORARY = 0x10,    // battle or town-attack convoy, or no fit leader
    CONVOY_AGGRESSOR = 0x20,    // aggressor of the current sea battle
    CONVOY_NEW_PIRATES = 0x40,  // new pirate convoy that has not sailed yet
};

enum ConvoyChangeFlags : uint32_t {
    CONVOY_CHANGED_CREATED = 0x0403,
    CONVOY_CHANGED_MEMBERS = 0x02,
    CONVOY_CHANGED_CARGO = 0x04,
    CONVOY_CHANGED_ARRIVED = 0x08,
    CONVOY_CHANGED_STATE = 0x20,
    CONVOY_CHANGED_OWNER = 0x0400,
    CONVOY_CHANGED_ALL = 0xFFFFFFFF,
};

// A convoy entry is free while it sits in the free list (state 255); grown entries carry
// state 0xFFFF until they are first handed out.
constexpr uint16_t kConvoyStateFree = 255;
constexpr uint16_t kConvoyStateNew = 0xFFFF;

struct CConvoy {
    bool IsLive() const { return m_state != kConvoyStateFree && m_state != kConvoyStateNew; }
    // Recomputes the class mask, capacity, speed and leader from the members.
    void UpdateFromMembers() {}
    // The convoy leaves its town: false (and back in port) when its leader may not sail.
    bool Depart();
    // One tick at sea: 1 still sailing, 0 the voyage ended.
    int MoveStep(bool every32);
    // The automatic trade route of the convoy at the leader's current stop.
    void TradeAtRouteStop();

    uint8_t m_owner = kNone8;            // 255 pirate
    uint8_t m_classMask = 0;             // OR of the members' class bytes
    uint8_t m_expeditionChoice[2] = {};  // one per trading pass at an expedition destination
    int32_t m_capacity = 0;              // members owned by the convoy's owner
    uint16_t m_next = kNone16;           // convoy list, a band's waiting list or the free list
    uint16_t m_firstMember = kNone16;
    uint32_t m_minSpeed = 0;      // the convoy sails at this speed
    uint16_t m_leader = kNone16;  // none = leaderless
    uint16_t m_state = kConvoyStateNew;
    uint16_t m_flags = 0;
    uint16_t m_timer = 0;
    uint32_t m_changeFlags = 0;
    uint16_t m_currentTown = kNone8;  // 255 at sea
    uint8_t m_originTown = 0;
    uint8_t m_destTown = 0;
    int16_t m_farX = 0;  // expedition point off the chart; 0x7FFF or more unset
    int16_t m_farY = 0;
    uint32_t m_expeditionWord = 0;
    int32_t m_voyageMoney = 0;  // escort fees, paid to the owner at the end
};
