#pragma once
// A convoy of ships: its members hang off the first-member field, chained through the
// ships' next-in-list link. Its image in the save is this layout (44 bytes).
#include <cstdint>
#include <string>

#include "common/FieldLayout.h"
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
    static constexpr uint32_t kSaveSize = 44;

    bool IsLive() const { return m_state != kConvoyStateFree && m_state != kConvoyStateNew; }
    // This entry's index in the fleet's convoy pool.
    uint16_t GetIndex() const;
    // The far point counts only while both coordinates are below 0x7FFF, read unsigned.
    bool HasFarPoint() const {
        return static_cast<uint16_t>(m_farX) < 0x7FFF && static_cast<uint16_t>(m_farY) < 0x7FFF;
    }

    // --- the saved record: 44 bytes, field by field ---
    static fields::Layout<CConvoy> SaveLayout();
    uint32_t GetSaveSize() const { return kSaveSize; }
    void Save(ByteWriter& out) const;
    // Reads a record of the fleet section's format; on failure the convoy is unchanged, error
    // names the fault and the reader is marked failed.
    bool Load(ByteReader& in, uint32_t format, std::string* error = nullptr);

    // --- members and leader ---
    // The ship becomes the only member and the leader; the convoy's figures follow from it.
    void Init(uint16_t ship, uint16_t flags);
    // Recomputes the class mask, capacity, speed, towns, state and timer from the members and
    // their leader. A leader that is no longer a member, or whose state drops it, is dropped:
    // 1 when a leader was found, else 0 (leader none).
    int UpdateFromMembers();
    // Keeps a fit leader or chooses another: true when a fit or captained leader leads.
    bool SelectLeader();
    uint32_t GetShipCount() const;
    bool IsMember(uint16_t ship) const;

    // --- the voyage ---
    // The convoy leaves its town: false (and back in port) when its leader may not sail.
    bool Depart();
    // One tick at sea: 1 still sailing, 0 the voyage ended.
    int MoveStep(bool every32);
    // The convoy has sailed out through the west exit: false, with nothing changed, when no
    // event record could be had to bring it back.
    bool StartExpedition();
    void ApplyExpeditionLosses();
    // Every member afloat loses twice the amount of hull, stopping at 0.
    void DamageMembers(uint32_t amount);
    // The end of an expedition begun at the start tick: lost ships sink, the rest come back
    // to the chart at the west exit and sail for the convoy's origin.
    void ReturnFromExpedition(uint32_t startTick);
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
