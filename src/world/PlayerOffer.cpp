#include "world/PlayerOffer.h"

#include "common/ByteIO.h"

void CPlayerOffer::Save(ByteWriter& out, bool hasNext) const {
    out.U32(m_id);
    out.I32(m_price);
    out.U8(m_seller);
    out.U8(m_buyer);
    out.U8(m_town);
    out.U8(m_kind);
    out.Bytes(m_object, 4);
    out.U16(0);  // no extra data
    out.U8(hasNext ? 1 : 0);
}

bool CPlayerOffer::Load(ByteReader& in) {
    m_id = in.U32();
    m_price = in.I32();
    m_seller = in.U8();
    m_buyer = in.U8();
    m_town = in.U8();
    m_kind = in.U8();
    in.Bytes(m_object, 4);
    in.Skip(in.U16());
    return in.U8() != 0;
}
