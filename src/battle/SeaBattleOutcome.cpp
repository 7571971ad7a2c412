// The end of a sea battle: its finish (follow-up choice, reports, letters, headline, end
// countdown), the capture of a ship by boarding, and what the ended battle hands on.
#include "battle/SeaBattle.h"

void CSeaBattle::Finish(uint8_t) {}

void CSeaBattle::CaptureShip(uint8_t, uint8_t) {}

void CSeaBattle::End() {}
