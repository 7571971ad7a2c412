#include "world/Business.h"

#include "common/ByteIO.h"

namespace {

// The workforce table: name, worker cap of a town business, daily wage per worker in thirds
// of a coin for a computer and for a human owner.
struct WorkforceRow {
    const char* name;
    int32_t townCap;
    int32_t wageComputer;
    int32_t wageHuman;
};
constexpr WorkforceRow kWorkforce[kWorkforceTypeCount] = {
    {"soldiers", 100, 30, 30},        {"shipyard worker", 30, 0, 0},   {"bricklayer", 30, 36, 36},
    {"skin hunter", 60, 56, 68},      {"fisherman", 60, 30, 37},       {"brewer", 90, 16, 22},
    {"workshop", 90, 36, 45},         {"beekeeper", 50, 16, 20},       {"grain growers", 90, 6, 8},
    {"cattle breeder", 80, 39, 48},   {"forest warden", 40, 6, 8},     {"weaver", 90, 33, 44},
    {"salt maker", 50, 9, 12},        {"coalminer", 60, 36, 44},       {"shepard", 70, 36, 44},
    {"wine maker", 60, 36, 44},       {"potter", 60, 26, 32},          {"tile maker", 60, 3, 3},
    {"Pitch distillery", 50, 0, 3},   {"smithy", 5, 26, 26},           {"hemp planters", 50, 6, 8},
};

bool IsType(int type) { return type >= 0 && type < kWorkforceTypeCount; }

} // namespace

const char* GetWorkforceName(int type) { return IsType(type) ? kWorkforce[type].name : ""; }
int32_t GetTownWorkerCap(int type) { return IsType(type) ? kWorkforce[type].townCap : 0; }
int32_t GetWorkforceWage(int type, bool humanOwner) {
    if (!IsType(type)) return 0;
    return humanOwner ? kWorkforce[type].wageHuman : kWorkforce[type].wageComputer;
}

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
