// The council block of the town record: its reset and save layout.
#include "common/ByteIO.h"
#include "world/Town.h"
#include "world/World.h"

void CTown::ResetCouncil() {
    TownCouncil& c = m_council;
    c.m_rankBytes[0] = 5;
    c.m_rankBytes[1] = 5;
    c.m_rankBytes[2] = 4;
    c.m_rankBytes[3] = 4;
    c.m_surchargeGood = 255;
    c.m_mayor = 255;
    c.m_spare = 255;
    c.m_terms = 0;
    // Mayor byte 255 names built-in member 0 while the trader count leaves 255 free.
    if (g_World.GetTraderCount() <= 255)
        c.m_rankBytes[0] = (g_World.m_aldermanTown == m_index && g_World.m_alderman == 255) ? 7 : 6;
}

void CTown::SaveCouncil(ByteWriter& w) const {
    const TownCouncil& c = m_council;
    w.Bytes(c.m_firstNames, 4);
    w.Bytes(c.m_familyNames, 4);
    w.Bytes(c.m_seats, 4);
    w.Bytes(c.m_rankLevels, 4);
    w.Bytes(c.m_rankBytes, 4);
    w.Bytes(c.m_furtherNames, 8);
    w.U8(c.m_surchargeGood);
    w.U8(c.m_mayor);
    w.U8(c.m_spare);
    w.U8(c.m_terms);
}

bool CTown::LoadCouncil(ByteReader& r, uint32_t v) {
    TownCouncil& c = m_council;
    if (v < 56) return r.Ok();
    r.Bytes(c.m_firstNames, 4);
    r.Bytes(c.m_familyNames, 4);
    r.Bytes(c.m_seats, 4);
    if (v >= 61) {
        r.Bytes(c.m_rankLevels, 4);
    } else {
        for (uint8_t& b : c.m_rankLevels) b = 5;
    }
    if (v >= 62) {
        r.Bytes(c.m_rankBytes, 4);
    } else {
        for (uint8_t& b : c.m_rankBytes) b = 5;
    }
    if (v > 62)
        r.Bytes(c.m_furtherNames, 8);
    else
        for (uint8_t& b : c.m_furtherNames) b = 0;
    c.m_surchargeGood = r.U8();
    if (v < 57) {
        c.m_mayor = 255;
    } else {
        c.m_mayor = r.U8();
        c.m_spare = r.U8();
        c.m_terms = r.U8();
    }
    return r.Ok();
}
