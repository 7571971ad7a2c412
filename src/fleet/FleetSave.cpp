// The fleet's section of the world-state image.
#include "common/ByteIO.h"
#include "fleet/Fleet.h"

// The section is empty for now: nothing is written and nothing read.
uint32_t CFleet::GetSaveSize() const { return 0; }

void CFleet::Save(ByteWriter& /*out*/) {}

bool CFleet::Load(ByteReader& /*in*/, uint32_t /*version*/, std::string* /*error*/) { return true; }
