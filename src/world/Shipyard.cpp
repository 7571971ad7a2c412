// The shipyard block of the town record: its save layout.
#include "common/ByteIO.h"
#include "world/Town.h"

void CTown::SaveShipyard(ByteWriter& w) const {
    const TownShipyard& s = m_shipyard;
    w.U32(s.totalWork);
    w.U32(s.weekWork);
    w.F32(s.experience);
    w.U16(s.constructionList);
    w.U16(s.repairList);
    w.U16(s.convoyRepairList);
    for (int8_t q : s.qualityLevels) w.I8(q);
    w.Bytes(s.capacityBonus, 4);
}

bool CTown::LoadShipyard(ByteReader& r, uint32_t v) {
    TownShipyard& s = m_shipyard;
    s.totalWork = r.U32();
    s.weekWork = r.U32();
    s.experience = r.F32();
    s.constructionList = r.U16();
    s.repairList = r.U16();
    s.convoyRepairList = v >= 9 ? r.U16() : kNone16;
    for (int8_t& q : s.qualityLevels) q = r.I8();
    r.Bytes(s.capacityBonus, 4);
    return r.Ok();
}
