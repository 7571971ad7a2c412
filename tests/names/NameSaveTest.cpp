// The name section of the save game: typed person names and player-given ship names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NameFolder.h"
#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {

// Fixture for the saved name section, working on the process-wide g_NameGenerator. The usual name
// files must be on disk before LoadFromIni reads them, and teardown resets the simulation before
// the folder fixture cleans up. With these files the typed names start at first name 80 and family
// name 86, and player-given ship names start at 300.
class NameSave : public NameFolder {
protected:
    void SetUp() override {
        NameFolder::SetUp();
        ResetSimulation();
        WriteUsualSet();
        g_NameGenerator.LoadFromIni();
    }
    void TearDown() override {
        ResetSimulation();
        NameFolder::TearDown();
    }
    static std::vector<uint8_t> Saved() {
        std::vector<uint8_t> bytes;
        ByteWriter out(bytes);
        g_NameGenerator.Save(out);
        return bytes;
    }
    // Takes a std::string so that a section can hold zeros inside it. The version defaults to the
    // current one; the older layout is chosen by passing a lower number.
    static bool LoadBytes(const std::string& bytes, uint32_t version = kSaveVersion) {
        ByteReader in(bytes.data(), bytes.size());
        return g_NameGenerator.Load(in, version);
    }
    // A section: the three slot lists as given, then C, L and the text.
    static std::string Section(const std::string& lists, uint16_t count, uint16_t length,
                               const std::string& text) {
        std::string s = lists;
        // Both numbers go out low byte first: count 2 and length 15 become 02 00 0F 00.
        for (uint16_t v : {count, length}) {
            s += static_cast<char>(v & 0xFF);
            s += static_cast<char>(v >> 8);
        }
        return s + text;
    }
    // Typed names in two lists and two player-given ship names.
    static void Fill() {
        uint8_t first = 0, family = 0;
        // Hands back the first slot of the typed names in each list, here 80 and 86. Adding 19 to
        // the family slot reaches the last of its 20, which is 105.
        g_NameGenerator.ClearCustomPersonName(first, family, 20, true);
        g_NameGenerator.AppendNameText(NAMES_MALE, first, "Aldo");
        g_NameGenerator.AppendNameText(NAMES_FAMILY, family, "Stone");
        g_NameGenerator.AppendNameText(NAMES_FAMILY, family + 19, "Reed");
        uint16_t index = 0;
        g_NameGenerator.FindOrAddShipName("Grey Gull", index);
        g_NameGenerator.FindOrAddShipName("Tern", index);
    }
};

TEST_F(NameSave, RoundTripIsByteEqualAndRefreshesTheTraders) {
    Fill();
    const std::vector<uint8_t> first = Saved();
    EXPECT_EQ(g_NameGenerator.GetSaveSize(), first.size());
    // 60 slots with their zeros, three '#', C and L, and "Grey Gull\0Tern\0".
    EXPECT_EQ(first.size(), 60u + 4 + 5 + 4 + 3 + 4 + 15);

    // The trader gets indexes but no name text, and must exist before the load: the texts checked
    // below can only come from Load refreshing the traders.
    const uint16_t t = g_World.AddTrader(0, 0, 0, 0);
    g_World.GetTrader(t)->m_familyNameIndex = 86;
    g_World.GetTrader(t)->m_firstNameIndex = 80;
    g_World.GetTrader(t)->m_male = true;
    g_NameGenerator.ResetGameNames();
    ASSERT_TRUE(LoadBytes(std::string(first.begin(), first.end())));
    EXPECT_EQ(Saved(), first);
    EXPECT_STREQ(g_World.GetTrader(t)->m_familyName, "Stone");
    EXPECT_STREQ(g_World.GetTrader(t)->m_firstName, "Aldo");
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(105), "Reed");
    EXPECT_EQ(g_NameGenerator.GetShipNameEnd(), 302);
    EXPECT_STREQ(g_NameGenerator.GetShipName(301), "Tern");
    EXPECT_FALSE(g_NameGenerator.GetAppendFlag());
    // The loaded names grow on.
    uint16_t index = 0;
    ASSERT_TRUE(g_NameGenerator.FindOrAddShipName("Petrel", index));
    EXPECT_EQ(index, 302);
}

// Before the player-given ship names were saved the section ends at the third '#'.
TEST_F(NameSave, OlderSectionsHaveNoShipNames) {
    Fill();
    // The explicit length 15 keeps the zeros inside the literal. Each list stops at its '#' long
    // before 20 slots, so slot 81 must read empty. The second list holds one empty name and is
    // read with bit 0x80 set in the first-name index.
    ASSERT_TRUE(LoadBytes(std::string("Aldo\0#\0#Stone\0#", 15), kSaveVersionPlayerShipNames - 1));
    EXPECT_EQ(g_NameGenerator.GetShipNameEnd(), 300);
    EXPECT_STREQ(g_NameGenerator.GetFirstName(80), "Aldo");
    EXPECT_STREQ(g_NameGenerator.GetFirstName(81), "");
    EXPECT_STREQ(g_NameGenerator.GetFirstName(0x80 | 80), "");
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(86), "Stone");
    EXPECT_STREQ(g_NameGenerator.GetShipName(300), "holk");
}

TEST_F(NameSave, MalformedSectionsAreRefusedAndChangeNothing) {
    Fill();
    const std::vector<uint8_t> before = Saved();
    const std::string lists("###", 3);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first two cases break inside the slot lists, the other four behind three valid empty
    // lists. Those four matter most: a loader that stored the lists while reading would have wiped
    // "Aldo" and "Stone" before it noticed the bad tail.
    const Case cases[] = {
        {"a list without its end", std::string("Anna\0", 5)},
        {"a name that runs past the end", std::string("#\0#Bert", 7)},
        {"no count and length", lists + std::string("\1", 1)},
        {"a length past the end", Section(lists, 1, 10, std::string("ab\0", 3))},
        {"more names counted than the text holds", Section(lists, 3, 6, std::string("ab\0cd\0", 6))},
        {"a last name without its zero", Section(lists, 2, 5, std::string("ab\0cd", 5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(LoadBytes(c.bytes));
        // Comparing the whole saved section covers all three lists and the ship names at once, and
        // shows that one refused case leaves nothing behind for the next.
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(NameSave, OversizedPartsAreHeldToTheirRoom) {
    // 21 male names before the '#', one of 30 characters: 20 taken, each cut to 23.
    std::string male = std::string(30, 'z') + '\0';
    // Names 1 to 20 follow the long one, so name 19 lands in slot 99, the last, and name 20 has no
    // slot left.
    for (int i = 1; i < 21; ++i)
        male += NameOf("N", i) + '\0';
    // The text holds 40 names but counts one: the offsets cover them all.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += NameOf("Ship ", i) + '\0';
    const std::string section = Section(male + "###", 1, static_cast<uint16_t>(text.size()), text);
    ASSERT_TRUE(LoadBytes(section));
    EXPECT_EQ(std::string(g_NameGenerator.GetFirstName(80)), std::string(23, 'z'));
    EXPECT_EQ(g_NameGenerator.GetFirstName(99), NameOf("N", 19));
    EXPECT_EQ(g_NameGenerator.GetShipNameEnd(), 301);
    EXPECT_STREQ(g_NameGenerator.GetShipName(300), "Ship a");
    // A name added now follows the one counted.
    uint16_t index = 0;
    ASSERT_TRUE(g_NameGenerator.FindOrAddShipName("Kestrel", index));
    EXPECT_EQ(index, 301);
    EXPECT_STREQ(g_NameGenerator.GetShipName(301), "Kestrel");
    const std::vector<uint8_t> saved = Saved();
    // "Ship a" with its zero takes 7 bytes and "Kestrel" 8. These 15 bytes ending the section show
    // that the new name overwrote the 39 uncounted ones rather than following them.
    EXPECT_EQ(std::string(saved.end() - 15, saved.end()), std::string("Ship a\0Kestrel\0", 15));
}

}  // namespace
