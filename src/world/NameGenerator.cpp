/*
 * Supplies person and ship names from text lists in the game archive and keeps the names typed by
 * the player. A person list is one text buffer with an offset table: the names of the file, then
 * 20 fixed-size slots for typed ones. Ship names share one index space: file names below
 * m_shipCount, player-given names up to m_shipEnd, class names beyond. LoadFromIni has to run
 * before Load, which fills the slots of loaded lists only and numbers the given ship names from
 * m_shipCount on. At the end Load makes the traders refresh their names.
 */
#include "world/NameGenerator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/ByteIO.h"
#include "common/MessageSink.h"
#include "common/SaveVersions.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileImage.h"
#include "files/IniCache.h"
#include "world/World.h"

CNameGenerator g_NameGenerator;

namespace {

constexpr const char* kIniFile = "scripts/Namen.ini";
constexpr const char* kIniSection = "PERSONENNAMEN";
constexpr const char* kMaleFile = "scripts/NamenMaenner.txt";
constexpr const char* kFemaleFile = "scripts/NamenFrauen.txt";
constexpr const char* kFamilyFile = "scripts/NamenFamilien.txt";
constexpr const char* kShipFile = "scripts/NamenSchiffe_eng.txt";

// The bytes that the typed-name slots of a person list take behind its file names.
constexpr uint32_t kSlotRoom = CNameGenerator::kSlots * CNameGenerator::kSlotSize;
// Offsets are 16-bit: no text reaches past this.
constexpr uint32_t kMostTextBytes = 0xFFFF;
// The offset table and the text of the given names grow in these steps, so that not every new name
// reallocates them.
constexpr uint16_t kGivenTableGrowth = 32;
constexpr uint32_t kGivenTextGrowth = 256;
// The headroom the player-given text keeps for the next name.
constexpr uint32_t kGivenHeadroom = CNameGenerator::kSlotSize;

// Indexed by the ship class; GetShipClassName masks the class to its low two bits, so the four
// entries cover every value.
const char* const kShipClassNames[4] = {"snaikka", "crayer", "cog", "holk"};

// A count of the configuration, held to the range its index space can address.
uint16_t IniCount(const char* key, int32_t def, uint16_t most) {
    // A value out of range is used at the nearest bound and reported, so a count of -5 reads as 0
    // and the game goes on.
    const int32_t value = g_IniCache.GetInt(kIniSection, key, def, kIniFile);
    const int32_t held = std::clamp<int32_t>(value, 0, most);
    if (held != value)
        ReportMessage(std::string(kIniFile) + ": " + key + " " + std::to_string(value) + " taken as " +
                      std::to_string(held));
    return static_cast<uint16_t>(held);
}

// Bytes a name is made of: blanks, dots and everything from 'A' on (bytes above 127 included).
bool IsNameByte(uint8_t b) { return b == ' ' || b == '.' || b >= 'A'; }

// The ship's name text (32 bytes, perhaps without a zero) equals the name.
bool TextEquals(const char* text, const char* name) {
    // A text without a zero in its 32 bytes gives the full size here and counts as different;
    // strcmp therefore runs only on a terminated text.
    const size_t n = strnlen(text, CNameGenerator::kShipTextSize);
    return n < CNameGenerator::kShipTextSize && std::strcmp(text, name) == 0;
}

// Copies at most 31 characters of the name into a ship's 32-byte text, zero-filled behind.
void CopyShipText(char* text, const char* name) {
    // One byte is held back for the closing zero: a name of 40 characters gives n = 31 and leaves
    // one byte for the memset. Filling the whole rest also removes the tail of a longer earlier
    // name.
    const size_t n = strnlen(name, CNameGenerator::kShipTextSize - 1);
    std::memcpy(text, name, n);
    std::memset(text + n, 0, CNameGenerator::kShipTextSize - n);
}

// --- the save section -----------------------------------------------------------------------

using S = NameSection;

// An empty slot still writes its zero, so each name keeps its slot number when read back. The '#'
// closes a list at a place where the next name would start.
void WriteSlots(const S& s, ByteWriter& out, uint32_t) {
    for (const auto& list : s.m_slots) {
        for (const auto& slot : list) {
            out.Bytes(slot, strnlen(slot, CNameGenerator::kMaxNameLength));
            out.U8(0);
        }
        out.U8('#');
    }
}

// Each list: names up to their zeros into the slots from the first on, until a '#'. Only 20 are
// taken, each cut to 23 characters; a name must end before the section does.
void ReadSlots(S& s, ByteReader& in, uint32_t) {
    for (auto& list : s.m_slots) {
        int k = 0;
        for (;;) {
            const size_t left = in.Remaining();
            if (left == 0) {
                in.Fail("a name list without its end");
                return;
            }
            const uint8_t* p = in.Data() + in.Pos();
            // A '#' ends the list only as the first byte of a name; further inside it is an
            // ordinary character.
            if (*p == '#') {
                in.Skip(1);
                break;
            }
            // The search is limited to the bytes left, so an unterminated name is found out
            // without reading past the section.
            const void* zero = std::memchr(p, 0, left);
            if (!zero) {
                in.Fail("a name runs past the end of the section");
                return;
            }
            const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - p);
            // Names beyond the last slot are dropped but still skipped below, which keeps the
            // reader in step. No zero is copied, so the slots have to be zeroed before the read.
            if (k < S::kSlots)
                std::memcpy(list[k++], p, std::min<size_t>(n, CNameGenerator::kMaxNameLength));
            in.Skip(n + 1);
        }
    }
}

uint32_t SlotsSize(const S* s, uint32_t) {
    // An empty slot counts one byte for its zero: three lists of 20 empty slots take 3 + 60 = 63
    // bytes.
    uint32_t size = S::kLists;  // the three '#'
    if (!s)
        return size;
    for (const auto& list : s->m_slots)
        for (const auto& slot : list)
            size += static_cast<uint32_t>(strnlen(slot, CNameGenerator::kMaxNameLength)) + 1;
    return size;
}
constexpr fields::Hooks<S> kSlotLists = {&WriteSlots, &ReadSlots, &SlotsSize};

// The player-given names: their length L, then the L bytes. The names in them are counted, and
// the count C read before may not name more than there are.
void WriteShipText(const S& s, ByteWriter& out, uint32_t) {
    // The length fits 16 bits because names are added or extended only up to kMostTextBytes, and a
    // loaded text had a 16-bit length itself.
    out.U16(static_cast<uint16_t>(s.m_shipText.size()));
    out.Bytes(s.m_shipText.data(), s.m_shipText.size());
}
// Has to run after the name count is read, as it checks that count. A text of "Anna" and "Bella"
// with their zeros has 11 bytes and two names, so a count of 3 fails while a count of 1 passes.
void ReadShipText(S& s, ByteReader& in, uint32_t) {
    const uint16_t length = in.U16();
    if (!in.Need(length))
        return;
    s.m_shipText.resize(length);
    in.Bytes(s.m_shipText.data(), length);
    s.m_shipNamesInText = static_cast<uint16_t>(std::count(s.m_shipText.begin(), s.m_shipText.end(), '\0'));
    if (s.m_shipNameCount > s.m_shipNamesInText)
        in.Fail("more ship names than the section's text holds");
}
uint32_t ShipTextSize(const S* s, uint32_t) {
    return 2 + (s ? static_cast<uint32_t>(s->m_shipText.size()) : 0);
}
constexpr fields::Hooks<S> kShipText = {&WriteShipText, &ReadShipText, &ShipTextSize};

// The order of the save game. Sections from before kSaveVersionPlayerShipNames end after the slot
// lists, and both ship entries are then passed over together.
constexpr fields::Field<S> kLayout[] = {
    fields::Custom(kSlotLists),
    fields::Member<&S::m_shipNameCount>(fields::Wire::U16).Since(kSaveVersionPlayerShipNames),
    fields::Custom(kShipText).Since(kSaveVersionPlayerShipNames),
};

}  // namespace

fields::Layout<NameSection> NameSection::SaveLayout() { return kLayout; }

// --- reading the lists ----------------------------------------------------------------------

void CNameGenerator::LoadNameFile(uint16_t n, std::vector<uint16_t>& offsets, const char* file,
                                  std::unique_ptr<char[]>& text, uint32_t& textSize, uint32_t room) {
    // If the file holds fewer names than asked for, the entries left over stay 0 and so lead to
    // the start of the text: with n = 80 and 50 names in the file, indexes 50 to 79 all give the
    // first name.
    std::fill(offsets.begin(), offsets.end(), 0);
    CArchiveFileImage image;
    // A count of zero, a file name starting with '#' and a file that cannot be opened all end the
    // same way: a zeroed buffer with just the slot room, at least one byte, so that the list still
    // counts as present.
    if (n == 0 || file[0] == '#' || !image.Create(g_GameArchiveContainer, file)) {
        textSize = std::max<uint32_t>(room, 1);
        text = std::make_unique<char[]>(textSize);
        return;
    }
    const uint8_t* bytes = image.Data();
    const uint32_t length = image.Size();
    // Every name takes at most its bytes of the file and one more for its zero.
    textSize = length + 1 + room;
    text = std::make_unique<char[]>(textSize);
    // The room is taken off here so that the offsets of the slots behind the last name fit in 16
    // bits too.
    const uint32_t limit = kMostTextBytes - room;
    uint32_t pos = 0, end = 0;
    uint16_t names = 0;
    while (names < n && pos < length) {
        const uint32_t start = pos;
        while (pos < length && IsNameByte(bytes[pos]))
            ++pos;
        const uint32_t size = pos - start;
        // The test includes the closing zero and comes before anything is stored, so a cut list
        // ends with a whole name.
        if (end + size + 1 > limit) {
            ReportMessage(std::string(file) + ": cut after " + std::to_string(names) +
                          " names; the rest do not fit in 65535 bytes");
            break;
        }
        offsets[names++] = static_cast<uint16_t>(end);
        // No zero is copied; make_unique has zeroed the buffer, and the byte skipped below stays
        // as the terminator. "Hans" and "Otto" on two lines land at offsets 0 and 5, and the text
        // ends at 10.
        std::memcpy(text.get() + end, bytes + start, size);
        end += size + 1;
        // A name never starts with a byte below 'A' (bytes above 127 taken as negative).
        while (pos < length && static_cast<int8_t>(bytes[pos]) < 'A')
            ++pos;
    }
    // The entry behind the last name marks the end of the text. LoadPersonList lets the first slot
    // begin there.
    offsets[n] = static_cast<uint16_t>(end);
}

void CNameGenerator::LoadPersonList(PersonList& list, uint16_t count, const char* file) {
    list.count = count;
    // Room for the file names, the slots and one closing entry. LoadNameFile fills the table only
    // up to index count.
    list.offsets.assign(count + kSlots + 1u, 0);
    LoadNameFile(count, list.offsets, file, list.text, list.textSize, kSlotRoom);
    // Slot 0 already has its offset from LoadNameFile. With 80 file names whose text ends at 600,
    // index 81 is slot 1 at 600 + kSlotSize.
    for (int k = 1; k <= kSlots; ++k)
        list.offsets[count + k] = static_cast<uint16_t>(list.offsets[count] + kSlotSize * k);
}

// A list already present is kept with its typed names, so repeated calls do not read the files
// again. The player-given ship names are emptied on each call all the same.
void CNameGenerator::LoadFromIni() {
    if (!m_male.Loaded())
        LoadPersonList(m_male, IniCount("Maennernamen", 80, kMostFirstNames), kMaleFile);
    if (!m_female.Loaded())
        LoadPersonList(m_female, IniCount("Frauennamen", 80, kMostFirstNames), kFemaleFile);
    if (!m_family.Loaded()) {
        m_familyCount = IniCount("Familiennamen", 80, kMostFamilyNames);
        const uint16_t pirates = IniCount("Piratennamen", 6, kMostFamilyNames);
        // The pirate names follow the family names in the same file and list. With the defaults
        // this loads 80 + 6 = 86 names, while m_familyCount stays 80 and marks where the pirates
        // begin.
        const uint16_t all =
            static_cast<uint16_t>(std::min<uint32_t>(m_familyCount + pirates, kMostFamilyNames));
        LoadPersonList(m_family, all, kFamilyFile);
    }
    if (!m_shipText) {
        m_shipCount = IniCount("Schiffsnamen", 300, kMostShipNames);
        // One entry more than there are names, for the end offset that LoadNameFile writes. Ship
        // names have no slots in this text, hence the room of 0 below.
        m_shipOffsets.assign(m_shipCount + 1u, 0);
        LoadNameFile(m_shipCount, m_shipOffsets, kShipFile, m_shipText, m_shipTextSize, 0);
    }
    EmptyGivenShipNames();
}

// Afterwards the lists no longer count as loaded, so the next LoadFromIni reads the files anew.
// m_shipCount has to be zero before the last call, which derives m_shipEnd from it.
void CNameGenerator::Free() {
    m_male = PersonList();
    m_female = PersonList();
    m_family = PersonList();
    m_shipText.reset();
    m_shipTextSize = 0;
    m_shipOffsets.clear();
    m_familyCount = 0;
    m_shipCount = 0;
    EmptyGivenShipNames();
}

// Equal m_shipEnd and m_shipCount mean that there are no given names. With the tables empty the
// next name starts at offset 0, and the cleared flag keeps pieces from being appended to a name
// that is gone.
void CNameGenerator::EmptyGivenShipNames() {
    m_givenText = {};
    m_givenOffsets = {};
    m_shipEnd = m_shipCount;
    m_appendFlag = 0;
}

// The slots lie one behind the other, so a single memset from slot 0 clears all of them. The names
// from the files stay.
void CNameGenerator::ResetGameNames() {
    for (PersonList* list : {&m_male, &m_female, &m_family})
        if (list->Loaded())
            std::memset(list->Slot(0), 0, kSlotRoom);
    EmptyGivenShipNames();
}

// --- looking names up -----------------------------------------------------------------------

namespace {
// An index behind the slots falls back to the first name of the list, and a list that is not
// loaded gives an empty text, so the result is never null.
template <class List> const char* PersonName(const List& list, uint32_t index) {
    if (!list.Loaded())
        return "";
    if (index >= list.count + static_cast<uint32_t>(CNameGenerator::kSlots))
        index = 0;
    return list.text.get() + list.offsets[index];
}
}  // namespace

// Bit 7 chooses the female list and the other seven bits are the index: 0x05 is male name 5, 0x85
// is female name 5.
const char* CNameGenerator::GetFirstName(uint8_t index) const {
    return PersonName(index & 0x80 ? m_female : m_male, index & 0x7Fu);
}

const char* CNameGenerator::GetFamilyName(uint8_t index) const { return PersonName(m_family, index); }

const char* CNameGenerator::GetShipClassName(int shipClass) { return kShipClassNames[shipClass & 3]; }

const char* CNameGenerator::GetShipName(uint16_t index) const {
    if (index < m_shipCount)
        return m_shipText ? m_shipText.get() + m_shipOffsets[index] : "";
    if (index < m_shipEnd)
        return GivenName(static_cast<uint16_t>(index - m_shipCount));
    // Class indexes count down from 0x7FFF, so the inverted low bits give the class: 0x7FFF is
    // class 0 (snaikka) and 0x7FFC is class 3 (holk).
    return GetShipClassName(~index & 3);
}

// --- player-typed person names --------------------------------------------------------------

CNameGenerator::PersonList* CNameGenerator::ListOf(int list) {
    switch (list) {
    case NAMES_MALE: return &m_male;
    case NAMES_FEMALE: return &m_female;
    case NAMES_FAMILY: return &m_family;
    default: return nullptr;
    }
}

void CNameGenerator::ClearCustomPersonName(uint8_t& firstName, uint8_t& familyName, uint16_t trader,
                                           bool male) {
    // Players follow the computer competitors, so their indexes may lie past 39; the slot wraps
    // within the 20, and the at most eight players, whose indexes follow one another, keep
    // slots of their own.
    const int k = trader % kSlots;
    // Trader 43 gets slot 3: with 80 names in each list that is index 83 for a man and 83 with bit
    // 7 set, 0xD3, for a woman. The slots are cleared below because AppendNameText adds to
    // whatever text it finds.
    firstName =
        male ? static_cast<uint8_t>(m_male.count + k) : static_cast<uint8_t>((m_female.count + k) | 0x80);
    familyName = static_cast<uint8_t>(m_family.count + k);
    for (PersonList* list : {male ? &m_male : &m_female, &m_family})
        if (list->Loaded())
            std::memset(list->Slot(k), 0, kSlotSize);
}

// A typed name arrives in pieces of at most kPieceLength characters, each added behind the text
// already in the slot. What exceeds kMaxNameLength is dropped without a message.
void CNameGenerator::AppendNameText(int list, uint8_t index, const char* piece) {
    PersonList* names = ListOf(list);
    if (!names || !names->Loaded() || !piece)
        return;
    // Only a female index carries the marker bit; a family index uses all eight bits.
    const uint32_t i = list == NAMES_FEMALE ? index & 0x7Fu : index;
    // Only the slots take typed text: a file name has its neighbour right behind its zero.
    if (i < names->count || i >= names->count + static_cast<uint32_t>(kSlots))
        return;
    char* name = names->text.get() + names->offsets[i];
    size_t length = strnlen(name, kMaxNameLength);
    const size_t pieceLength = strnlen(piece, kPieceLength);
    // Leading '#' characters are dropped while the name is still empty, because ReadSlots takes a
    // '#' at the start of a name for the end of the list.
    size_t from = 0;
    if (length == 0)
        while (from < pieceLength && piece[from] == '#')
            ++from;
    for (; from < pieceLength && length < static_cast<size_t>(kMaxNameLength); ++from)
        name[length++] = piece[from];
    name[length] = 0;
}

// --- player-given ship names ----------------------------------------------------------------

void CNameGenerator::ReserveShipText(uint32_t at, uint32_t need) {
    // Grows in zeroed steps of kGivenTextGrowth: an empty text asked for 24 bytes becomes 256.
    // Growing may move the text, so a pointer into it has to be fetched again afterwards.
    while (m_givenText.size() < at + need)
        m_givenText.resize(m_givenText.size() + kGivenTextGrowth, 0);
}

// Looks through the file names, then the given ones, and adds the name only if neither has it. A
// name found closes the append flag, so that later pieces cannot change a name other ships may
// use; a new one opens it for AppendShipNameText. On failure index keeps its value.
bool CNameGenerator::FindOrAddShipName(const char* name, uint16_t& index) {
    if (!name)
        return false;
    for (uint16_t i = 0; i < m_shipCount; ++i) {
        if (std::strcmp(GetShipName(i), name) == 0) {
            index = i;
            m_appendFlag = 0;
            return true;
        }
    }
    const uint16_t count = GivenCount();
    for (uint16_t c = 0; c < count; ++c) {
        if (std::strcmp(GivenName(c), name) == 0) {
            index = static_cast<uint16_t>(m_shipCount + c);
            m_appendFlag = 0;
            return true;
        }
    }
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    // The first name of all meets an empty table and starts at 0. Otherwise the end of the last
    // name is the start of the new one.
    const uint32_t at = count < m_givenOffsets.size() ? m_givenOffsets[count] : 0;
    if (m_shipEnd >= kMostShipNames || at + length + 1 > kMostTextBytes) {
        ReportMessage("ship name \"" + std::string(name, std::min<uint32_t>(length, kShipTextSize)) +
                      "\" not added: the player-given names are full");
        return false;
    }
    // A name longer than the usual 23 characters (a loaded ship's text) gets the room it needs.
    ReserveShipText(at, std::max(kGivenHeadroom, length + 1));
    // The entry behind the new name has to exist, since it takes the end offset: the table goes
    // from 0 to 32 entries for the first name and to 64 when count reaches 31.
    if (count + 1u >= m_givenOffsets.size())
        m_givenOffsets.resize(m_givenOffsets.size() + kGivenTableGrowth, 0);
    std::memcpy(m_givenText.data() + at, name, length + 1);
    m_givenOffsets[count + 1] = static_cast<uint16_t>(at + length + 1);
    ++m_shipEnd;
    index = static_cast<uint16_t>(m_shipCount + count);
    m_appendFlag = 1;
    return true;
}

// Extends only the newest name, and only while the flag from its adding is open. Any earlier name
// has a neighbour directly behind its zero, which the piece would overwrite.
bool CNameGenerator::AppendShipNameText(const char* piece, uint16_t index) {
    if (!piece || !m_appendFlag || index < m_shipCount || index + 1u != m_shipEnd)
        return false;
    const uint16_t c = static_cast<uint16_t>(index - m_shipCount);
    const uint32_t at = m_givenOffsets[c + 1] - 1u;  // the name's zero
    const uint32_t length = static_cast<uint32_t>(strnlen(piece, kPieceLength));
    if (at + length + 1 > kMostTextBytes) {
        ReportMessage("ship name piece not appended: the player-given names are full");
        return false;
    }
    // Room for the piece, its zero and one more zero. Adding "gull" to "Sea" at offset 0 starts at
    // byte 3, puts zeros at 7 and 8, and moves the end offset from 4 to 8.
    ReserveShipText(at, length + 2);
    std::memcpy(m_givenText.data() + at, piece, length);
    m_givenText[at + length] = 0;
    m_givenText[at + length + 1] = 0;
    m_givenOffsets[c + 1] = static_cast<uint16_t>(at + length + 1);
    return true;
}

// Brings a ship's stored index and its own name text into agreement. For an index in the file list
// the list wins and the text is replaced. For a player-given index the text wins and is looked up
// or added anew. The class name is the fallback when that fails.
void CNameGenerator::RelinkShipName(uint16_t& index, char* text, int shipClass) {
    const char* className = GetShipClassName(shipClass);
    // The counterpart of the last line of GetShipName: class 2 gives 0x7FFD, whose inverted low
    // bits are 2 again.
    const uint16_t classIndex = static_cast<uint16_t>(0x7FFF - (shipClass & 3));
    if (index < m_shipCount) {
        if (!TextEquals(text, GetShipName(index)))
            CopyShipText(text, GetShipName(index));
        return;
    }
    if (index < m_shipEnd) {
        if (TextEquals(text, GetShipName(index)))
            return;
        // FindOrAddShipName measures the name up to its zero, so a text without one in its 32
        // bytes must not reach it.
        if (strnlen(text, kShipTextSize) < static_cast<size_t>(kShipTextSize) &&
            FindOrAddShipName(text, index))
            return;
        index = classIndex;
        CopyShipText(text, className);
        return;
    }
    if (TextEquals(text, className))
        index = classIndex;
    else
        CopyShipText(text, className);
}

// --- the save section -----------------------------------------------------------------------

NameSection CNameGenerator::Section() const {
    // Gathers the state to be saved in one value, so that GetSaveSize and Save work from the same
    // data and their byte counts agree.
    NameSection s;
    const PersonList* lists[NameSection::kLists] = {&m_male, &m_female, &m_family};
    for (int l = 0; l < NameSection::kLists; ++l)
        if (lists[l]->Loaded())
            for (int k = 0; k < kSlots; ++k)
                std::memcpy(s.m_slots[l][k], lists[l]->Slot(k), kMaxNameLength);
    s.m_shipNameCount = GivenCount();
    // The end of the last name, not the size of the buffer, which has been grown ahead: "Anna" and
    // "Bella" give 11 bytes out of 256.
    const uint32_t length = m_givenOffsets.empty() ? 0 : m_givenOffsets[GivenCount()];
    s.m_shipText.assign(m_givenText.begin(), m_givenText.begin() + length);
    return s;
}

uint32_t CNameGenerator::GetSaveSize() const {
    const NameSection s = Section();
    return fields::SizeOf(NameSection::SaveLayout(), kSaveVersion, &s);
}

void CNameGenerator::Save(ByteWriter& out) const {
    fields::Write(NameSection::SaveLayout(), Section(), out, kSaveVersion);
}

// Everything is read and checked in a separate section first; after a failure the current names
// are unchanged.
bool CNameGenerator::Load(ByteReader& in, uint32_t version) {
    NameSection s;
    fields::Read(NameSection::SaveLayout(), s, in, version);
    // The given names are numbered behind the file names, so it is the sum of both that has to
    // stay within the index space.
    if (in.Ok() && m_shipCount + static_cast<uint32_t>(s.m_shipNameCount) > kMostShipNames)
        in.Fail("more ship names than their index space holds");
    if (in.Failed())
        return false;

    PersonList* lists[3] = {&m_male, &m_female, &m_family};
    // Whole slots are copied, so nothing of an earlier, longer name remains. For a list that is
    // not loaded the saved names are dropped.
    for (int l = 0; l < 3; ++l)
        if (lists[l]->Loaded())
            for (int k = 0; k < kSlots; ++k)
                std::memcpy(lists[l]->Slot(k), s.m_slots[l][k], kSlotSize);

    // Done for every version: a section too old to hold given ship names leaves none from the game
    // before.
    EmptyGivenShipNames();
    if (version >= kSaveVersionPlayerShipNames) {
        // The table holds every name the text holds (at least C), with room to grow.
        const uint32_t length = static_cast<uint32_t>(s.m_shipText.size());
        m_givenText.assign(((length + 511) & 0xFF00) + 256, 0);
        std::copy(s.m_shipText.begin(), s.m_shipText.end(), m_givenText.begin());
        m_givenOffsets.assign(s.m_shipNamesInText + static_cast<size_t>(kGivenTableGrowth), 0);
        uint32_t at = 0;
        // The offsets are not saved but found again by walking from zero to zero: "Anna" and
        // "Bella" give 0 and 5, and 11 as the end. The names were counted by their zeros, so each
        // step ends inside the loaded text.
        for (uint16_t i = 0; i < s.m_shipNamesInText; ++i) {
            m_givenOffsets[i] = static_cast<uint16_t>(at);
            at += static_cast<uint32_t>(std::strlen(m_givenText.data() + at)) + 1;
        }
        m_givenOffsets[s.m_shipNamesInText] = static_cast<uint16_t>(at);
        // Only the saved count becomes addressable, even if the text holds more names.
        m_shipEnd = static_cast<uint16_t>(m_shipCount + s.m_shipNameCount);
    }
    m_appendFlag = 0;

    // The slots and the index range have just changed, so the traders now in the world take their
    // names from them again.
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        CTrader* trader = g_World.GetTrader(t);
        trader->UpdateFirstName();
        trader->UpdateFamilyName();
    }
    return true;
}

// Writes the counts and texts that make up the state, each text with its size in front. The offset
// tables are left out, as they follow from the texts.
void CNameGenerator::HashInto(ByteWriter& out) const {
    for (const PersonList* list : {&m_male, &m_female, &m_family}) {
        out.U16(list->count);
        out.U32(list->textSize);
        if (list->Loaded())
            out.Bytes(list->text.get(), list->textSize);
    }
    out.U16(m_familyCount);
    out.U16(m_shipCount);
    out.U32(m_shipTextSize);
    if (m_shipText)
        out.Bytes(m_shipText.get(), m_shipTextSize);
    out.U16(m_shipEnd);
    // Ends at the last given name, so that spare room in the buffer, which depends on how it grew,
    // does not alter the result.
    const uint32_t length = m_givenOffsets.empty() ? 0 : m_givenOffsets[GivenCount()];
    out.U32(length);
    out.Bytes(m_givenText.data(), length);
    out.U8(m_appendFlag);
}
