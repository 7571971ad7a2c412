// The council block of the town record: its reset and save layout.
#include "common/ByteIO.h"
#include "common/SaveVersions.h"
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

namespace {
using Co = TownCouncil;
using fields::Member;
using fields::Wire;

// Read from the council's own version on; older towns keep the reset council.
constexpr fields::Field<Co> kLayout[] = {
    Member<&Co::m_firstNames>(Wire::U8),
    Member<&Co::m_familyNames>(Wire::U8),
    Member<&Co::m_seats>(Wire::U8),
    Member<&Co::m_rankLevels>(Wire::U8).Since(kSaveVersionRankLevels).Default(5),
    Member<&Co::m_rankBytes>(Wire::U8).Since(kSaveVersionHarbourGuard).Default(5),
    Member<&Co::m_furtherNames>(Wire::U8).Since(kSaveVersionFurtherNames).Default(0),
    Member<&Co::m_surchargeGood>(Wire::U8),
    Member<&Co::m_mayor>(Wire::U8).Since(kSaveVersionMayor).Default(255),
    Member<&Co::m_spare>(Wire::U8).Since(kSaveVersionMayor),
    Member<&Co::m_terms>(Wire::U8).Since(kSaveVersionMayor),
};
}  // namespace

fields::Layout<TownCouncil> TownCouncil::SaveLayout() { return kLayout; }

// The built-in members keep their reset names until councils are drawn.
void CTown::InitCouncil(uint32_t /*a*/, uint32_t /*b*/) {}
