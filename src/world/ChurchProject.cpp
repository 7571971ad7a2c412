#include "world/ChurchProject.h"

#include "common/ByteIO.h"
#include "world/World.h"

void CChurchProject::Reset() {
    m_fund = 0;
    m_paid = 0;
    m_dayCounter = 255;
    m_timber = m_ironGoods = m_tiles = m_stage = 0;
}

void CChurchProject::Save(ByteWriter& w) const {
    w.I32(m_fund);
    w.I32(m_paid);
    w.U32(m_dayCounter);
    w.U8(m_timber);
    w.U8(m_ironGoods);
    w.U8(m_tiles);
    w.U8(m_stage);
}

bool CChurchProject::Load(ByteReader& r, uint32_t version) {
    m_fund = r.I32();
    m_paid = r.I32();
    m_dayCounter = r.U32();
    if (version >= 12 && version <= 48) r.Skip(4);
    m_timber = r.U8();
    m_ironGoods = r.U8();
    m_tiles = r.U8();
    m_stage = r.U8();
    return r.Ok();
}

int CChurchProject::GetDonationLevel() const {
    int level = m_fund / (2000 * (g_World.m_moneyScale + 1));
    return level > 5 ? 5 : level;
}

// The stage work is built with the church's windows and commands.
void CChurchProject::AdvanceDaily(uint8_t /*town*/) {}
