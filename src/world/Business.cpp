#include "world/Business.h"

#include "common/ByteIO.h"

void CBusiness::Save(ByteWriter& out) const {
    out.U32(m_productivity);
    out.U16(m_workers);
    out.U8(m_type);
    out.U8(m_town);
    out.U16(m_next);
    out.U16(m_favouredCapacity);
    out.U16(m_finishedCapacity);
    out.U16(m_totalCapacity);
    out.F32(m_level);
}

void CBusiness::Load(ByteReader& in, uint32_t version) {
    m_productivity = in.U32();
    m_workers = in.U16();
    m_type = in.U8();
    m_town = in.U8();
    m_next = in.U16();
    m_favouredCapacity = in.U16();
    if (version >= 77) {
        m_finishedCapacity = in.U16();
        m_totalCapacity = in.U16();
    } else {
        m_finishedCapacity = m_favouredCapacity;
        m_totalCapacity = m_favouredCapacity;
    }
    m_level = in.F32();
}

namespace {
void LoadOldFields(CBusiness& b, ByteReader& in, size_t spare) {
    in.Skip(8);
    b.m_productivity = in.U32();
    b.m_workers = in.U16();
    b.m_type = in.U8();
    b.m_town = in.U8();
    b.m_next = in.U16();
    b.m_favouredCapacity = in.U16();
    b.m_finishedCapacity = b.m_favouredCapacity;
    b.m_totalCapacity = b.m_favouredCapacity;
    in.Skip(spare);
    b.m_level = in.F32();
}
} // namespace

void CBusiness::LoadOld24(ByteReader& in) { LoadOldFields(*this, in, 0); }
void CBusiness::LoadOld26(ByteReader& in) { LoadOldFields(*this, in, 2); }
