#include "world/Business.h"

#include "common/ByteIO.h"
#include "common/SaveVersions.h"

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
    {"soldiers", 100, 30, 30},      {"shipyard worker", 30, 0, 0}, {"bricklayer", 30, 36, 36},
    {"skin hunter", 60, 56, 68},    {"fisherman", 60, 30, 37},     {"brewer", 90, 16, 22},
    {"workshop", 90, 36, 45},       {"beekeeper", 50, 16, 20},     {"grain growers", 90, 6, 8},
    {"cattle breeder", 80, 39, 48}, {"forest warden", 40, 6, 8},   {"weaver", 90, 33, 44},
    {"salt maker", 50, 9, 12},      {"coalminer", 60, 36, 44},     {"shepard", 70, 36, 44},
    {"wine maker", 60, 36, 44},     {"potter", 60, 26, 32},        {"tile maker", 60, 3, 3},
    {"Pitch distillery", 50, 0, 3}, {"smithy", 5, 26, 26},         {"hemp planters", 50, 6, 8},
};

bool IsType(int type) { return type >= 0 && type < kWorkforceTypeCount; }

}  // namespace

const char* GetWorkforceName(int type) { return IsType(type) ? kWorkforce[type].name : ""; }
int32_t GetTownWorkerCap(int type) { return IsType(type) ? kWorkforce[type].townCap : 0; }
int32_t GetWorkforceWage(int type, bool humanOwner) {
    if (!IsType(type))
        return 0;
    return humanOwner ? kWorkforce[type].wageHuman : kWorkforce[type].wageComputer;
}

namespace {
using fields::Member;
using fields::Wire;
using Field = fields::Field<CBusiness>;

// Capacities of records that predate the two later ones all take the favoured one.
void CopyFavouredCapacity(CBusiness& b, uint32_t) {
    b.m_finishedCapacity = b.m_totalCapacity = b.m_favouredCapacity;
}

// Bounds of a business in use (a free pool record holds 0xFF bytes): productivity and
// workers are refused beyond what keeps a day's output of one business far inside the goods
// bounds; the level (a factor or a fraction accumulator) beyond +-kLevelLimit or NaN.
constexpr uint32_t kProductivityLimit = 200000;
constexpr uint16_t kWorkersLimit = 4000;
constexpr float kLevelLimit = 1000.0f;

constexpr Field kLayout[] = {
    Member<&CBusiness::m_productivity>(Wire::U32)
        .Refuse(0, kProductivityLimit, "a business's productivity out of range")
        .InUse(),
    Member<&CBusiness::m_workers>(Wire::U16)
        .Refuse(0, kWorkersLimit, "a business's workers out of range")
        .InUse(),
    Member<&CBusiness::m_type>(Wire::U8),
    Member<&CBusiness::m_town>(Wire::U8),
    Member<&CBusiness::m_next>(Wire::U16),
    Member<&CBusiness::m_favouredCapacity>(Wire::U16),
    Member<&CBusiness::m_finishedCapacity>(Wire::U16).Since(kSaveVersionBusinessCapacity),
    Member<&CBusiness::m_totalCapacity>(Wire::U16).Since(kSaveVersionBusinessCapacity),
    fields::Fixup<CBusiness>(&CopyFavouredCapacity).Until(kSaveVersionBusinessCapacity),
    Member<&CBusiness::m_level>(Wire::F32)
        .Refuse(-kLevelLimit, kLevelLimit, "a business's level out of range")
        .InUse(),
};

// Pool records before the 16-byte form: 8 leading bytes, and 2 spare bytes in the 26-byte form.
constexpr Field kOldPoolLayout[] = {
    fields::Pad<CBusiness>(8).Until(kSaveVersionBusiness16),
    Member<&CBusiness::m_productivity>(Wire::U32)
        .Until(kSaveVersionBusiness16)
        .Refuse(0, kProductivityLimit, "a business's productivity out of range")
        .InUse(),
    Member<&CBusiness::m_workers>(Wire::U16)
        .Until(kSaveVersionBusiness16)
        .Refuse(0, kWorkersLimit, "a business's workers out of range")
        .InUse(),
    Member<&CBusiness::m_type>(Wire::U8).Until(kSaveVersionBusiness16),
    Member<&CBusiness::m_town>(Wire::U8).Until(kSaveVersionBusiness16),
    Member<&CBusiness::m_next>(Wire::U16).Until(kSaveVersionBusiness16),
    Member<&CBusiness::m_favouredCapacity>(Wire::U16).Until(kSaveVersionBusiness16),
    fields::Fixup<CBusiness>(&CopyFavouredCapacity).Until(kSaveVersionBusiness16),
    fields::Pad<CBusiness>(2).Since(kSaveVersionBusiness26).Until(kSaveVersionBusiness16),
    Member<&CBusiness::m_level>(Wire::F32)
        .Until(kSaveVersionBusiness16)
        .Refuse(-kLevelLimit, kLevelLimit, "a business's level out of range")
        .InUse(),
};
}  // namespace

fields::Layout<CBusiness> CBusiness::SaveLayout() { return kLayout; }
fields::Layout<CBusiness> CBusiness::OldPoolLayout() { return kOldPoolLayout; }
fields::Layout<CBusiness> CBusiness::PoolLayout(uint32_t version) {
    return version < kSaveVersionBusiness16 ? OldPoolLayout() : SaveLayout();
}

void CBusiness::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kSaveVersion); }

void CBusiness::Load(ByteReader& in, uint32_t version) { fields::Read(SaveLayout(), *this, in, version); }

void CBusiness::LoadOld24(ByteReader& in) { fields::Read(OldPoolLayout(), *this, in, kSaveVersionFirst); }
void CBusiness::LoadOld26(ByteReader& in) {
    fields::Read(OldPoolLayout(), *this, in, kSaveVersionBusiness26);
}
