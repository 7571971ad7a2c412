// The event queue's section of the save game: head, free head, capacity, the record array
// byte for byte (free records included), then the registers of every mission record in array
// order. The ids in mission records are written as they are and mean nothing in the file.
#include <string>

#include "common/ByteIO.h"
#include "common/MessageSink.h"
#include "fleet/EventQueue.h"
#include "fleet/MissionList.h"

namespace {
// The section has no version of its own.
constexpr uint32_t kEventSectionVersion = 0;

using fields::Member;
using fields::Wire;

constexpr fields::Field<EventRecord> kRecordLayout[] = {
    Member<&EventRecord::m_due>(Wire::U32),
    Member<&EventRecord::m_next>(Wire::U16),
    Member<&EventRecord::m_type>(Wire::U16),
    Member<&EventRecord::m_payload>(Wire::U8),
};
constexpr uint32_t kRecordSize = 24;
}  // namespace

fields::Layout<EventRecord> EventRecord::SaveLayout() { return kRecordLayout; }

uint32_t CEventQueue::RegisterCount(const EventRecord& record) const {
    return record.m_type == EREIGNIS_MISSION ? record.U16(kMissionRegisterCountAt) : 0;
}

struct EventQueueSaveHooks {
    // The capacity, then the array: the array is made only when the capacity is a whole number
    // of blocks within the pool's limit and its records fit in what is left.
    static void WriteRecords(const CEventQueue& queue, ByteWriter& out, uint32_t v) {
        out.U16(queue.GetCapacity());
        for (const EventRecord& record : queue.m_records)
            fields::Write(EventRecord::SaveLayout(), record, out, v);
    }
    static void ReadRecords(CEventQueue& queue, ByteReader& in, uint32_t v) {
        const uint16_t capacity = in.U16();
        if (in.Failed())
            return;
        if (capacity % CEventQueue::kGrowth != 0 || capacity > CEventQueue::kMaxRecords) {
            in.Fail("the capacity is not a whole number of blocks within the pool's limit");
            return;
        }
        if (!in.NeedRecords(capacity, kRecordSize)) {
            in.Fail("the record array runs past the section");
            return;
        }
        queue.m_records.resize(capacity);
        for (EventRecord& record : queue.m_records) {
            fields::Read(EventRecord::SaveLayout(), record, in, v);
            if (record.m_type >= kEventTypeCount && record.m_type != kEventTypeFree) {
                in.Fail("a record of an unknown type");
                return;
            }
        }
    }
    static uint32_t RecordsSize(const CEventQueue* queue, uint32_t) {
        return 2 + (queue ? kRecordSize * queue->GetCapacity() : 0);
    }

    // The registers of each mission record with a register count, in array order.
    static void WriteRegisters(const CEventQueue& queue, ByteWriter& out, uint32_t) {
        CEventQueue& q = const_cast<CEventQueue&>(queue);  // the block lookup changes nothing
        for (uint16_t i = 0; i < queue.GetCapacity(); ++i) {
            const uint32_t n = queue.RegisterCount(queue.m_records[i]);
            const std::vector<uint32_t>* block = q.GetRegisters(i);
            // A block shorter than the count the record states is filled out with zeros.
            for (uint32_t k = 0; k < n; ++k)
                out.U32(block && k < block->size() ? (*block)[k] : 0);
        }
    }
    static void ReadRegisters(CEventQueue& queue, ByteReader& in, uint32_t) {
        uint64_t total = 0;
        for (const EventRecord& record : queue.m_records)
            total += queue.RegisterCount(record);
        if (!in.NeedRecords(total, 4)) {
            in.Fail("the mission registers run past the section");
            return;
        }
        for (uint16_t i = 0; i < queue.GetCapacity(); ++i) {
            EventRecord& record = queue.m_records[i];
            if (record.m_type != EREIGNIS_MISSION)
                continue;
            record.SetU32(kMissionIdAt, g_MissionList.LoadMission(record.U16(kMissionNumberAt),
                                                                  record.U8(kMissionLetterAt)));
            // The file's id means nothing here: the record gets a block of its own, or none.
            const uint16_t n = record.U16(kMissionRegisterCountAt);
            record.SetU32(kMissionRegistersAt, 0);
            queue.AllocateRegisters(i, n);
            std::vector<uint32_t>* block = queue.GetRegisters(i);
            for (uint32_t k = 0; k < n; ++k)
                (*block)[k] = in.U32();
        }
    }
    static uint32_t RegistersSize(const CEventQueue* queue, uint32_t) {
        uint32_t size = 0;
        if (queue)
            for (const EventRecord& record : queue->m_records)
                size += 4 * queue->RegisterCount(record);
        return size;
    }

    static constexpr fields::Hooks<CEventQueue> kRecords = {&WriteRecords, &ReadRecords, &RecordsSize};
    static constexpr fields::Hooks<CEventQueue> kRegisters = {&WriteRegisters, &ReadRegisters,
                                                              &RegistersSize};
};

namespace {
using Hooks = EventQueueSaveHooks;

constexpr fields::Field<CEventQueue> kSectionLayout[] = {
    Member<&CEventQueue::m_head>(Wire::U16),
    Member<&CEventQueue::m_freeHead>(Wire::U16),
    fields::Custom(Hooks::kRecords).Named("the record array is cut short"),
    fields::Custom(Hooks::kRegisters).Named("the mission registers are cut short"),
};

// Whether the due list and the free list both end and together hold every index once.
const char* CheckLists(const CEventQueue& queue) {
    const uint32_t capacity = queue.GetCapacity();
    std::vector<bool> seen(capacity, false);
    for (uint16_t first : {queue.m_head, queue.m_freeHead}) {
        for (uint32_t at = first; at < capacity; at = queue.m_records[at].m_next) {
            if (seen[at])
                return "a record is on the lists twice, or a list runs in a circle";
            seen[at] = true;
        }
    }
    for (uint32_t i = 0; i < capacity; ++i)
        if (!seen[i])
            return "a record is on neither list";
    return nullptr;
}
}  // namespace

fields::Layout<CEventQueue> CEventQueue::SaveLayout() { return kSectionLayout; }

uint32_t CEventQueue::GetSaveSize() const { return fields::SizeOf(SaveLayout(), kEventSectionVersion, this); }

void CEventQueue::Save(ByteWriter& out) const {
    fields::Write(SaveLayout(), *this, out, kEventSectionVersion);
}

void CEventQueue::HashRegisters(ByteWriter& out) const {
    Hooks::WriteRegisters(*this, out, kEventSectionVersion);
}

bool CEventQueue::Load(ByteReader& in, std::string* error) {
    CEventQueue loaded;
    const char* failedAt = nullptr;
    fields::Read(SaveLayout(), loaded, in, kEventSectionVersion, &failedAt);
    const char* why = nullptr;
    if (in.Failed())
        why = in.Why() ? in.Why() : failedAt ? failedAt : "the section is cut short";
    else if ((why = CheckLists(loaded)) != nullptr)
        in.Fail(why);
    if (why) {
        if (error)
            *error = std::string("event section: ") + why;
        return false;
    }
    if (const uint32_t dropped = loaded.FreeUnscheduledTypes())
        ReportMessage("event section: " + std::to_string(dropped) +
                      " record(s) of a type nothing schedules were freed");
    *this = std::move(loaded);
    return true;
}

// Types 11, 40 and 41 have no handling; a loaded game that holds one loses it.
uint32_t CEventQueue::FreeUnscheduledTypes() {
    uint32_t freed = 0;
    for (uint16_t at : Chain(m_head)) {
        const uint16_t type = m_records[at].m_type;
        freed += type == EREIGNIS_SCHIFFNEUBAU || type == EREIGNIS_KAPITAEN_ABWERBEN ||
                 type == EREIGNIS_KAPITAEN_FREIGEBEN;
    }
    for (uint16_t type : {EREIGNIS_SCHIFFNEUBAU, EREIGNIS_KAPITAEN_ABWERBEN, EREIGNIS_KAPITAEN_FREIGEBEN})
        RemoveByType(type);
    return freed;
}
