// Ship names: the player-given names, relinking loaded ships, the fleet's walk over the names,
// and name files read from a data container.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "NameFolder.h"
#include "files/ArchiveFileImage.h"
#include "fleet/Fleet.h"
#include "platform/Archive.h"
#include "session/SimulationState.h"

namespace {

// Fixture with three ship names from the file, at indexes 0 to 2, so the first player-given name
// gets index 3. The person lists are empty.
class ShipNames : public NameFolder {
protected:
    void SetUp() override {
        NameFolder::SetUp();
        WriteCounts(0, 0, 0, 0, 3);
        Write("scripts/NamenSchiffe_eng.txt", "Gull\nHeron\nSwan\n");
        g_NameGenerator.LoadFromIni();
    }
    // A ship's 32-byte name text.
    struct Text {
        // Zeroed, so a shorter name is terminated. A text of 32 characters fills the array and has
        // no zero, which is the damaged case RelinkShipName has to cope with.
        char bytes[32] = {};
    };
    static Text TextOf(const std::string& s) {
        Text t;
        std::memcpy(t.bytes, s.data(), std::min<size_t>(s.size(), 32));
        return t;
    }
};

TEST_F(ShipNames, RelinkMakesIndexAndTextAgree) {
    struct Case {
        const char* what;
        uint16_t index;
        std::string text;
        int shipClass;
        uint16_t wantIndex;
        const char* wantText;
        uint16_t wantEnd;  // T afterwards
    };
    const std::string noZero(32, 'w');
    // Index 1 is a file name, so the file's text wins. Index 3 is player-given, so the text wins:
    // it is looked up, and added if unknown, which moves the end from 4 to 5. Class names sit at
    // 0x7FFF minus the class, so class 1 gives 0x7FFE and class 2 gives 0x7FFD.
    const Case cases[] = {
        {"a file name that agrees", 1, "Heron", 0, 1, "Heron", 4},
        {"a file name whose text differs takes the file's", 1, "Other", 0, 1, "Heron", 4},
        {"a player-given name that agrees", 3, "Tern", 0, 3, "Tern", 4},
        {"a player-given index whose text is a file name", 3, "Swan", 0, 2, "Swan", 4},
        {"a player-given index whose text is new adds it", 3, "Petrel", 0, 4, "Petrel", 5},
        {"a text without a zero becomes the class name", 3, noZero, 1, 0x7FFE, "crayer", 4},
        {"a class index whose text is the class name", 900, "cog", 2, 0x7FFD, "cog", 4},
        {"a class index whose text differs takes the class name", 900, "Whatever", 3, 900, "holk", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with "Tern" as the only given name, at index 3 with the end at 4.
        // Without the reset, the "Petrel" added by one case would shift the end for those after
        // it.
        g_NameGenerator.ResetGameNames();
        uint16_t tern = 0;
        ASSERT_TRUE(g_NameGenerator.FindOrAddShipName("Tern", tern));
        ASSERT_EQ(tern, 3);
        uint16_t index = c.index;
        Text text = TextOf(c.text);
        g_NameGenerator.RelinkShipName(index, text.bytes, c.shipClass);
        EXPECT_EQ(index, c.wantIndex);
        EXPECT_EQ(std::string(text.bytes, strnlen(text.bytes, 32)), c.wantText);
        EXPECT_EQ(g_NameGenerator.GetShipNameEnd(), c.wantEnd);
    }
}

TEST_F(ShipNames, GivenNamesGrowAndTakeAPieceOnlyRightAfterBeingAdded) {
    uint16_t index = 0;
    // Known names are found, not added.
    ASSERT_TRUE(g_NameGenerator.FindOrAddShipName("Swan", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(g_NameGenerator.GetAppendFlag());
    // Finding a name leaves the append flag off, so a piece cannot be added to "Swan", which comes
    // from the file.
    EXPECT_FALSE(g_NameGenerator.AppendShipNameText("x", 2));

    // Past the first 32 offsets and 256 bytes of text.
    std::vector<std::string> added;
    for (int i = 0; i < 40; ++i) {
        // Every third name stays short and the others get ten more characters, so the names have
        // uneven lengths and a wrong offset would show up as wrong text.
        added.push_back(NameOf("Tern ", i) + std::string(i % 3 ? 10 : 0, 'q'));
        ASSERT_TRUE(g_NameGenerator.FindOrAddShipName(added.back().c_str(), index));
        EXPECT_EQ(index, 3 + i);
    }
    // A loaded ship's text of 31 characters fits whole.
    const std::string longName(31, 'L');
    ASSERT_TRUE(g_NameGenerator.FindOrAddShipName(longName.c_str(), index));
    EXPECT_EQ(index, 43);
    EXPECT_TRUE(g_NameGenerator.GetAppendFlag());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(g_NameGenerator.GetShipName(static_cast<uint16_t>(3 + i)), added[i]);
    EXPECT_EQ(g_NameGenerator.GetShipName(43), longName);

    // A piece goes onto the last name only.
    EXPECT_FALSE(g_NameGenerator.AppendShipNameText("x", 42));
    ASSERT_TRUE(g_NameGenerator.AppendShipNameText("abcdefghijklmnop", 43));
    // The piece has 16 characters and only the first 12 are taken. The limit is on the piece, not
    // on the whole name: the next test grows a name of 28 characters by two pieces to 52.
    EXPECT_EQ(g_NameGenerator.GetShipName(43), longName + "abcdefghijkl");
    ASSERT_TRUE(g_NameGenerator.FindOrAddShipName("Tern a", index));
    EXPECT_EQ(index, 3);
    // Index 43 is still the last name, but looking up "Tern a" has cleared the append flag, so the
    // chance to extend it is gone.
    EXPECT_FALSE(g_NameGenerator.AppendShipNameText("x", 43));
    EXPECT_EQ(g_NameGenerator.GetShipNameEnd(), 44);
}

TEST_F(ShipNames, GivenNamesStopAtSixteenBitOffsetsAndSaySo) {
    uint16_t index = 0;
    int added = 0;
    for (; added < 3000; ++added) {
        // Starting at 676, which is 26 * 26, keeps the letter suffix at three characters, so every
        // name takes 28 characters and a zero.
        const std::string name = NameOf(std::string(25, 'n'), added + 676);  // 28 characters
        if (!g_NameGenerator.FindOrAddShipName(name.c_str(), index))
            break;
    }
    // 2259 names of 29 bytes end at 65511; one more would end at 65540, beyond a 16-bit offset.
    // The refused call leaves index on the last name added and reports one message.
    EXPECT_EQ(added, 65535 / 29);
    EXPECT_EQ(g_NameGenerator.GetShipNameEnd(), 3 + added);
    EXPECT_EQ(index, 3 + added - 1);
    ASSERT_EQ(m_messages.size(), 1u);
    // The last name, ending at 65511, takes pieces while its end stays within 65535.
    const std::string last = g_NameGenerator.GetShipName(index);
    EXPECT_TRUE(g_NameGenerator.AppendShipNameText("abcdefghijkl", index));
    EXPECT_TRUE(g_NameGenerator.AppendShipNameText("mnopqrstuvwx", index));
    // Two pieces of 12 move the end from 65511 to 65523 and then to 65535. One more character
    // would pass the limit, so it is refused with a second message.
    EXPECT_FALSE(g_NameGenerator.AppendShipNameText("y", index));
    EXPECT_EQ(g_NameGenerator.GetShipName(index), last + "abcdefghijklmnopqrstuvwx");
    EXPECT_EQ(m_messages.size(), 2u);
}

TEST_F(ShipNames, TheFleetWalksTheNamesByItsStep) {
    g_NameGenerator.Free();
    g_IniCache.Clear();
    WriteCounts(0, 0, 0, 0, 300);
    Write("scripts/NamenSchiffe_eng.txt", Lines("S", 300));
    g_NameGenerator.LoadFromIni();
    ResetSimulation();
    struct Case {
        uint16_t cursor, step, name;
    };
    // A cursor landing on or past the usable names walks on.
    const Case cases[] = {{200, 155, 48}, {250, 50, 43}, {0, 15, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        g_Fleet.Clear(c.cursor, c.step);
        const uint16_t ship = g_Fleet.TakeShipEntry();
        g_Fleet.m_ships[ship].Init(0);
        g_Fleet.m_ships[ship].m_changeFlags = 0;
        // Filled without a zero, so the name compares equal only if GiveShipName writes the
        // terminator too. The change flags are cleared above for the same reason: the bit checked
        // below must come from this call.
        std::memset(g_Fleet.m_ships[ship].m_name, 'x', sizeof g_Fleet.m_ships[ship].m_name);
        g_Fleet.GiveShipName(ship);
        EXPECT_EQ(g_Fleet.m_nameCursor, c.name);
        EXPECT_EQ(g_Fleet.m_ships[ship].m_nameIndex, c.name);
        EXPECT_EQ(std::string(g_Fleet.m_ships[ship].m_name), NameOf("S", c.name));
        EXPECT_EQ(g_Fleet.m_ships[ship].m_changeFlags & SHIP_CHANGED_NAME, SHIP_CHANGED_NAME);
    }
    g_Fleet.Clear(200, 155);
    EXPECT_EQ(g_Fleet.AdvanceShipNameCursor(), 48);

    // With no usable name the walk ends after a round; the ship gets its class name.
    g_NameGenerator.Free();
    g_IniCache.Clear();
    WriteCounts(0, 0, 0, 0, 0);
    g_NameGenerator.LoadFromIni();
    g_Fleet.Clear(0, 155);
    // 0xFFFF means no name was found. GiveShipName then falls back on the class name, and class 2
    // gives 0x7FFF - 2 = 0x7FFD.
    EXPECT_EQ(g_Fleet.AdvanceShipNameCursor(), 0xFFFF);
    const uint16_t ship = g_Fleet.TakeShipEntry();
    g_Fleet.m_ships[ship].Init(0);
    g_Fleet.m_ships[ship].m_class = 2;
    g_Fleet.GiveShipName(ship);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_nameIndex, 0x7FFD);
    EXPECT_STREQ(g_Fleet.m_ships[ship].m_name, "cog");
    ResetSimulation();
}

// The lists come from the data container when one is mounted, never from the game folder.
TEST_F(ShipNames, NameFilesFromAPackedDataContainer) {
    g_NameGenerator.Free();
    g_IniCache.Clear();
    WriteCounts(2, 2, 0, 0, 2);
    Write("scripts/NamenFrauen.txt", "loose\nfile\n");  // on disk only
    std::vector<uint8_t> zip;
    std::string error;
    // The paths differ in case from the ones used on disk, and the last line of each list has no
    // line end; both must still load.
    const std::vector<CprInput> inputs = {
        {"Scripts/NamenMaenner.txt", {'o', 't', 't', 'o', '\n', 'i', 'd', 'a'}},
        {"scripts/namenschiffe_eng.txt", {'K', 'e', 'e', 'l', '\n', 'M', 'a', 's', 't'}}};
    ASSERT_TRUE(BuildCprArchive(inputs, CprCanDeflate(), zip, error)) << error;
    Write("names.cpr", std::string(zip.begin(), zip.end()));
    kvplat::ArcContainer* container = kvplat::ArcCreateContainerEx("names", 0);
    ASSERT_TRUE(kvplat::ArcAppendArchive(container, "names.cpr"));
    g_GameArchiveContainer = container;
    g_NameGenerator.LoadFromIni();
    // Unmounted before the checks, so the names read below no longer depend on the container. The
    // live count of 0 shows that the load let go of every file image it opened.
    g_GameArchiveContainer = nullptr;
    EXPECT_EQ(CArchiveFileImage::LiveCount(), 0);
    EXPECT_STREQ(g_NameGenerator.GetFirstName(1), "ida");
    EXPECT_STREQ(g_NameGenerator.GetShipName(1), "Mast");
    EXPECT_STREQ(g_NameGenerator.GetFirstName(0x80), "");
    kvplat::ArcReleaseContainer(container);
}

}  // namespace
