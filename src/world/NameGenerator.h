#pragma once
// The name generator: the lists of first names (male and female), family names and ship names
// that traders, captains, council members and ships take their names from by index. Behind each
// person list lie 20 slots of 24 bytes for the names players type in; behind the ship names a
// growing list of the names players gave their ships.
//
// Index spaces:
// - first-name byte: bit 7 selects the female list; the low 7 bits index the file's names
//   (0..M-1 or 0..F-1), then the 20 slots;
// - family-name byte: 0..K-1 family names, K..P-1 pirate names, P..P+19 the slots;
// - ship-name index: 0..S-1 the file's names, S..T-1 the player-given names; any other index
//   names a ship class by its two low bits, inverted ("snaikka" 0xFFFF .. "holk" 0xFFFC).
//
// A person list's text is allocated once, when it is first read, and never moves: traders keep
// pointers into it.
#include <cstdint>
#include <memory>
#include <vector>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;

enum NameList : uint8_t { NAMES_MALE = 0, NAMES_FEMALE = 1, NAMES_FAMILY = 2 };

// The player-typed slots and player-given ship names of a save section, read before they are
// taken over.
struct NameSection {
    static constexpr int kLists = 3;
    static constexpr int kSlots = 20;
    static constexpr int kSlotSize = 24;
    char m_slots[kLists][kSlots][kSlotSize] = {};
    uint16_t m_shipNameCount = 0;    // C
    std::vector<char> m_shipText;    // the L bytes of the player-given names
    uint16_t m_shipNamesInText = 0;  // the zero-terminated names found in them

    static fields::Layout<NameSection> SaveLayout();
};

class CNameGenerator {
public:
    static constexpr int kSlots = NameSection::kSlots;
    static constexpr int kSlotSize = NameSection::kSlotSize;
    static constexpr int kMaxNameLength = kSlotSize - 1;
    // A piece of a typed name, as it travels in a command.
    static constexpr int kPieceLength = 12;
    // Room of a ship record's name text.
    static constexpr int kShipTextSize = 32;
    // The counts a list may have so that its slots stay within its index byte (7 bits for
    // first names, 8 for family names) and player-given ship names stay below the class
    // indexes 0x7FFC..0x7FFF that loaded ships use.
    static constexpr uint16_t kMostFirstNames = 128 - kSlots;
    static constexpr uint16_t kMostFamilyNames = 256 - kSlots;
    static constexpr uint16_t kMostShipNames = 0x7FFC;

    CNameGenerator() = default;
    CNameGenerator(const CNameGenerator&) = delete;
    CNameGenerator& operator=(const CNameGenerator&) = delete;
    // A load sets the running game's names aside while it reads the saved ones.
    CNameGenerator(CNameGenerator&&) = default;
    CNameGenerator& operator=(CNameGenerator&&) = default;

    // Reads every list not read before from "scripts/Namen.ini" and the name files of the data
    // container, then empties the player-given ship names. Before every load and new game.
    void LoadFromIni();
    // Frees every list (tests; the program keeps its lists to the end, traders point into them).
    void Free();
    // Empties the 20 slots of each person list and the player-given ship names: the state of a
    // world before a game is loaded or begun.
    void ResetGameNames();

    const char* GetFirstName(uint8_t index) const;
    const char* GetFamilyName(uint8_t index) const;
    const char* GetShipName(uint16_t index) const;
    static const char* GetShipClassName(int shipClass);

    uint16_t GetMaleCount() const { return m_male.count; }
    uint16_t GetFemaleCount() const { return m_female.count; }
    // K; the pirate names follow up to P.
    uint16_t GetFamilyCount() const { return m_familyCount; }
    uint16_t GetFamilyAndPirateCount() const { return m_family.count; }
    // S: the ship names of the file, the names the fleet hands out.
    uint16_t GetShipNameCount() const { return m_shipCount; }
    // T: S and the player-given names.
    uint16_t GetShipNameEnd() const { return m_shipEnd; }
    bool GetAppendFlag() const { return m_appendFlag != 0; }

    // Gives trader t its slots, (t - 20) mod 20, and empties both names.
    void ClearCustomPersonName(uint8_t& firstName, uint8_t& familyName, uint16_t trader, bool male);
    // Appends a piece (at most 12 characters) to a slot name, keeping it to 23 characters. A
    // name's leading '#' characters are stripped, since '#' ends a list in the save section.
    // List 0 male, 1 female (bit 7 of the index ignored), 2 family; anything else does nothing.
    void AppendNameText(int list, uint8_t index, const char* piece);

    // The index of a ship name, adding it to the player-given names when it is new (the append
    // flag is then set). False, index unchanged, when no further name fits.
    bool FindOrAddShipName(const char* name, uint16_t& index);
    // Appends a piece to the last player-given name right after it was added.
    bool AppendShipNameText(const char* piece, uint16_t index);
    // Makes a loaded ship's name index and its 32-byte name text agree.
    void RelinkShipName(uint16_t& index, char* text, int shipClass);

    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Reads the section of the version; false (reader failed, nothing changed) when it is
    // short or inconsistent. Refreshes every trader's name texts.
    bool Load(ByteReader& in, uint32_t version);

    // The state every machine must hold alike (lists, slots, player-given names).
    void HashInto(ByteWriter& out) const;

private:
    struct PersonList {
        std::unique_ptr<char[]> text;
        uint32_t textSize = 0;
        std::vector<uint16_t> offsets;  // count + 21 entries
        uint16_t count = 0;
        bool Loaded() const { return text != nullptr; }
        char* Slot(int k) { return text.get() + offsets[count + k]; }
        const char* Slot(int k) const { return text.get() + offsets[count + k]; }
    };

    // Reads up to n names of the file into the text, with the given room behind them.
    static void LoadNameFile(uint16_t n, std::vector<uint16_t>& offsets, const char* file,
                             std::unique_ptr<char[]>& text, uint32_t& textSize, uint32_t room);
    void LoadPersonList(PersonList& list, uint16_t count, const char* file);
    PersonList* ListOf(int list);
    // Grows the player-given text by 256 bytes at a time until need bytes from at fit.
    void ReserveShipText(uint32_t at, uint32_t need);
    void EmptyGivenShipNames();
    // The slots and player-given names as the save section holds them.
    NameSection Section() const;
    // Player-given name c (0-based).
    const char* GivenName(uint16_t c) const { return m_givenText.data() + m_givenOffsets[c]; }
    uint16_t GivenCount() const { return static_cast<uint16_t>(m_shipEnd - m_shipCount); }

    PersonList m_male, m_female, m_family;
    std::unique_ptr<char[]> m_shipText;
    uint32_t m_shipTextSize = 0;
    std::vector<char> m_givenText;  // capacity grows by 256
    std::vector<uint16_t> m_shipOffsets;
    std::vector<uint16_t> m_givenOffsets;  // capacity grows by 32
    uint16_t m_familyCount = 0;            // K
    uint16_t m_shipCount = 0;              // S
    uint16_t m_shipEnd = 0;                // T
    uint8_t m_appendFlag = 0;
};

extern CNameGenerator g_NameGenerator;
