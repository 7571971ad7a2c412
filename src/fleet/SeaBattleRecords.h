#pragma once
// What fights leave behind besides the ships: the accusation record a court will hear and the
// letter that names a captured pirate captain.
#include <cstdint>

#include "fleet/EventQueue.h"

struct CCaptain;

// Payload of an accusation record (type 5), as the event queue lays it out (kAccusedAt and
// kAccusationStageAt stand there).
constexpr int kAccusationTownAt = 9;       // u8 town of the deed
constexpr int kAccusationVictimAt = 10;    // u8 the other trader involved
constexpr int kAccusationCourtAt = 11;     // u8 the accused's home town
constexpr int kAccusationTickAt = 12;      // u32 tick of the deed
constexpr int kAccusationChargeAt = 16;    // u8 charge
constexpr int kAccusationShipNameAt = 22;  // u16 name index of the ship involved

// An accusation against the trader, due at the tick, for a deed done now in his home town
// (which is also the court). Nothing for an index that is no trader or a full queue.
void ScheduleAccusationRecord(uint32_t due, uint8_t accused, uint8_t victim, uint8_t charge,
                              uint16_t shipName);
// Letter 84 to the receiver: the captain's names and index and the ship he commanded.
void PostCaptainTakenLetter(uint8_t receiver, const CCaptain& captain, uint16_t captainIndex, uint16_t ship);
