// The letter store's section of the save game.
#include "world/MessageList.h"

struct MessageListSaveHooks {
    // The magic word carries the version written; the reader has taken the version before.
    static void WriteMagic(const CMessageList&, ByteWriter& out, uint32_t v) {
        // The version shares the word with the magic and has to stay within the low 16 bits, which
        // is all that Load looks at.
        out.U32(CMessageList::kSectionMagic | v);
    }
    // Load has only peeked at this word; it still has to be consumed here so that the count is
    // read from the right place.
    static void SkipMagic(CMessageList&, ByteReader& in, uint32_t) { in.U32(); }
    static uint32_t MagicSize(const CMessageList*, uint32_t) { return 4; }

    // The record count: the records are made only when each can have its 16 bytes in what is left.
    static void WriteCount(const CMessageList& list, ByteWriter& out, uint32_t) { out.U16(list.GetCount()); }
    static void ReadCount(CMessageList& list, ByteReader& in, uint32_t) {
        const uint16_t count = in.U16();
        if (in.Failed())
            return;
        // Limits the allocation by what the section can really hold: a count of 100 needs at least
        // 1600 bytes still to come.
        if (static_cast<uint64_t>(count) * 16u > in.Remaining()) {
            in.Fail("more letters than the section holds");
            return;
        }
        list.m_records = std::vector<CMessage>(count);
    }
    static uint32_t CountSize(const CMessageList*, uint32_t) { return 2; }

    static void WriteRecords(const CMessageList& list, ByteWriter& out, uint32_t v) {
        for (const CMessage& record : list.m_records)
            fields::Write(CMessage::SaveLayout(), record, out, v);
    }
    // Stops at the first record that fails. The reader stays failed, and that is how Load learns
    // of it.
    static void ReadRecords(CMessageList& list, ByteReader& in, uint32_t v) {
        for (CMessage& record : list.m_records)
            if (!record.Load(in, v))
                return;
    }
    static uint32_t RecordsSize(const CMessageList* list, uint32_t v) {
        uint32_t size = 0;
        if (list)
            for (const CMessage& record : list->m_records)
                size += fields::SizeOf(CMessage::SaveLayout(), v, &record);
        return size;
    }

    static constexpr fields::Hooks<CMessageList> kMagic = {&WriteMagic, &SkipMagic, &MagicSize};
    static constexpr fields::Hooks<CMessageList> kCount = {&WriteCount, &ReadCount, &CountSize};
    static constexpr fields::Hooks<CMessageList> kRecords = {&WriteRecords, &ReadRecords, &RecordsSize};
};

namespace {
using fields::Member;
using fields::Wire;
using Hooks = MessageListSaveHooks;

// The count has to come before the records, since reading it creates the vector that ReadRecords
// then fills. Sections older than the reserved word skip it and get 0.
constexpr fields::Field<CMessageList> kSectionLayout[] = {
    fields::Custom(Hooks::kMagic),
    fields::Custom(Hooks::kCount),
    Member<&CMessageList::m_freeHead>(Wire::U16),
    Member<&CMessageList::m_chronicleHead>(Wire::U16),
    Member<&CMessageList::m_reserved>(Wire::U16).Since(kLetterSectionReservedWord).Default(0),
    fields::Custom(Hooks::kRecords).Named("a letter record is cut short"),
};
}  // namespace

fields::Layout<CMessageList> CMessageList::SaveLayout() { return kSectionLayout; }

uint32_t CMessageList::GetSaveSize() const {
    return fields::SizeOf(SaveLayout(), kLetterSectionVersion, this);
}

void CMessageList::WriteSection(ByteWriter& out) const {
    fields::Write(SaveLayout(), *this, out, kLetterSectionVersion);
}

// The bytes are written before Validate runs, so the section shows the list as it stood at the
// call.
void CMessageList::Save(ByteWriter& out) {
    WriteSection(out);
    Validate();
}

// Reads into a separate list and replaces this one only when everything has succeeded; after a
// failure the old letters are still there, and the reason is in the reader and, if given, in
// error.
bool CMessageList::Load(ByteReader& in, std::string* error) {
    // The version is the low word of the magic; the high word is not checked.
    ByteReader peek = in;
    // Read through a copy, so the real reader still stands at the magic when the layout starts.
    const uint32_t version = peek.U32() & 0xFFFF;
    const char* why = nullptr;
    CMessageList loaded;
    if (peek.Failed())
        why = "the section is cut short";
    else if (version < kLetterSectionFirst || version > kLetterSectionVersion)
        why = "a letter section of an unknown version";
    else {
        const char* failedAt = nullptr;
        fields::Read(SaveLayout(), loaded, in, version, &failedAt);
        // The reader's own reason is the most exact and goes first, then the name of the layout
        // entry that failed, then the general text.
        if (in.Failed())
            why = in.Why() ? in.Why() : failedAt ? failedAt : "the section is cut short";
    }
    if (why) {
        // Needed for the cases found through peek, where the reader itself has not failed yet.
        in.Fail(why);
        if (error)
            *error = std::string("letter section: ") + why;
        return false;
    }
    *this = std::move(loaded);
    Validate();
    return true;
}
