#pragma once
// What fights leave behind besides the ships: the accusation record a court will hear and the
// letter that names a captured pirate captain.
#include <cstdint>

#include "fleet/EventQueue.h"  // the accusation record's payload

struct CCaptain;

// An accusation against the trader, due at the tick, for a deed done now in his home town
// (which is also the court). Nothing for an index that is no trader or a full queue.
void ScheduleAccusationRecord(uint32_t due, uint8_t accused, uint8_t victim, uint8_t charge,
                              uint16_t shipName);
// Letter 84 to the receiver: the captain's names and index and the ship he commanded.
void PostCaptainTakenLetter(uint8_t receiver, const CCaptain& captain, uint16_t captainIndex, uint16_t ship);
