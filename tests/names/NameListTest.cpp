// The person and ship name lists: reading the name files, the index spaces and typed names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NameFolder.h"
#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "files/ArchiveFileImage.h"

namespace {

using NameLists = NameFolder;

TEST_F(NameLists, TheTokeniserSplitsAtEveryOtherByteAndSkipsToTheNextLetter) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"line end and hyphen separate; blanks after them are skipped",
         "berta\r\n  anna-maria\r\n",
         {"berta", "anna", "maria"}},
        {"blanks and dots inside or at the end stay", "van der berg.\njo", {"van der berg.", "jo"}},
        {"a byte above 127 stays inside a name but never starts one", "j\xF6rg\n\xC4rne", {"j\xF6rg", "rne"}},
        {"a zero byte ends a name", std::string("ab\0cd", 5), {"ab", "cd"}},
        {"the file ends inside the last name", "anna\nmaria", {"anna", "maria"}},
        {"digits end names and are skipped", "otto7ida", {"otto", "ida"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_NameGenerator.Free();
        g_IniCache.Clear();
        WriteCounts(static_cast<int>(c.names.size()), 0, 0, 0, 0);
        Write("scripts/NamenMaenner.txt", c.file);
        g_NameGenerator.LoadFromIni();
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(g_NameGenerator.GetFirstName(static_cast<uint8_t>(i)), c.names[i]) << i;
    }
}

TEST_F(NameLists, IndexSpacesOfFirstFamilyAndShipNames) {
    WriteUsualSet();
    g_NameGenerator.LoadFromIni();
    // Family names, then the pirate names, then the slots.
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(79), NameOf("K", 79).c_str());
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(82), "Piratc");
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(86), "");  // trader 20's slot, empty
    g_NameGenerator.AppendNameText(NAMES_FAMILY, 86, "Stone");
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(86), "Stone");
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(106), "Ka");  // past the slots: the first name
    // Bit 7 picks the female list.
    EXPECT_STREQ(g_NameGenerator.GetFirstName(0x85), "Ff");
    EXPECT_STREQ(g_NameGenerator.GetFirstName(0x05), "Mf");
    EXPECT_STREQ(g_NameGenerator.GetFirstName(0x80 | 100), "Fa");
    // Ship names, then the player-given ones, then the classes.
    EXPECT_STREQ(g_NameGenerator.GetShipName(299), NameOf("S", 299).c_str());
    uint16_t given = 0;
    ASSERT_TRUE(g_NameGenerator.FindOrAddShipName("Grey Gull", given));
    EXPECT_EQ(given, 300);
    EXPECT_STREQ(g_NameGenerator.GetShipName(300), "Grey Gull");
    const std::pair<uint16_t, const char*> classes[] = {{0xFFFF, "snaikka"}, {0xFFFE, "crayer"},
                                                        {0xFFFD, "cog"},     {0xFFFC, "holk"},
                                                        {302, "crayer"},     {0x7FFD, "cog"}};
    for (const auto& [index, name] : classes)
        EXPECT_STREQ(g_NameGenerator.GetShipName(index), name) << index;
}

TEST_F(NameLists, MissingAndShortFilesAndConfiguration) {
    // No configuration: the defaults. Fewer male names than asked for; no female file.
    Write("scripts/NamenMaenner.txt", "otto\nida\n");
    g_NameGenerator.LoadFromIni();
    EXPECT_EQ(g_NameGenerator.GetMaleCount(), 80);
    EXPECT_EQ(g_NameGenerator.GetFamilyAndPirateCount(), 86);
    EXPECT_EQ(g_NameGenerator.GetShipNameCount(), 300);
    EXPECT_STREQ(g_NameGenerator.GetFirstName(1), "ida");
    EXPECT_STREQ(g_NameGenerator.GetFirstName(2), "otto");  // missing names repeat the first
    EXPECT_STREQ(g_NameGenerator.GetFirstName(0x80), "");
    // The slots of a list without its file still work.
    g_NameGenerator.AppendNameText(NAMES_FEMALE, 0x80 | 83, "Wenna");
    EXPECT_STREQ(g_NameGenerator.GetFirstName(0x80 | 83), "Wenna");
    EXPECT_STREQ(g_NameGenerator.GetFirstName(0x80 | 82), "");
    EXPECT_STREQ(g_NameGenerator.GetShipName(5), "");

    // Counts past what the index bytes address are held to them, and reported.
    g_NameGenerator.Free();
    g_IniCache.Clear();
    m_messages.clear();
    WriteCounts(200, -3, 250, 6, 100);
    g_NameGenerator.LoadFromIni();
    EXPECT_EQ(g_NameGenerator.GetMaleCount(), 108);
    EXPECT_EQ(g_NameGenerator.GetFemaleCount(), 0);
    EXPECT_EQ(g_NameGenerator.GetFamilyAndPirateCount(), 236);
    EXPECT_EQ(m_messages.size(), 3u);
}

TEST_F(NameLists, AFileTooLongForSixteenBitOffsetsIsCutAtTheLastWholeName) {
    // 8000 ship names of 10 bytes with their zeros: 6553 fit below 65536.
    WriteCounts(0, 0, 230, 6, 8000);
    std::string ships;
    for (int i = 0; i < 8000; ++i)
        ships += "Ship" + NameOf("", i + 26 * 26 * 26 * 26).substr(0, 5) + "\n";
    Write("scripts/NamenSchiffe_eng.txt", ships);
    // 236 family names of 299 characters: the slots behind them must keep within 65536 too.
    std::string families;
    for (int i = 0; i < 236; ++i)
        families += NameOf(std::string(296, 'X'), i + 26 * 26).substr(0, 299) + "\n";
    Write("scripts/NamenFamilien.txt", families);
    g_NameGenerator.LoadFromIni();
    ASSERT_EQ(m_messages.size(), 2u);

    const int keptShips = 65535 / 10;
    const std::string last = g_NameGenerator.GetShipName(static_cast<uint16_t>(keptShips - 1));
    EXPECT_EQ(last.size(), 9u);
    EXPECT_EQ(last, ships.substr(10 * (keptShips - 1), 9));
    EXPECT_STREQ(g_NameGenerator.GetShipName(static_cast<uint16_t>(keptShips)),
                 g_NameGenerator.GetShipName(0));

    const int keptFamilies = (65535 - 480) / 300;
    EXPECT_EQ(std::string(g_NameGenerator.GetFamilyName(static_cast<uint8_t>(keptFamilies - 1))).size(),
              299u);
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(static_cast<uint8_t>(keptFamilies)),
                 g_NameGenerator.GetFamilyName(0));
    // The last slot, at the very end of the text, still takes a name.
    g_NameGenerator.AppendNameText(NAMES_FAMILY, 236 + 19, "Lastslot");
    EXPECT_STREQ(g_NameGenerator.GetFamilyName(236 + 19), "Lastslot");
}

TEST_F(NameLists, TypedNamesKeepToTwentyThreeCharactersWithoutALeadingHash) {
    WriteUsualSet();
    g_NameGenerator.LoadFromIni();
    struct Case {
        const char* what;
        int list;
        uint8_t index;
        std::vector<std::string> pieces;
        std::string result;
    };
    const std::string twenty(20, 'a');
    const Case cases[] = {
        {"20 characters and a 12-character piece",
         NAMES_MALE,
         80,
         {"aaaaaaaaaa", "aaaaaaaaaa", "bcdefghijklm"},
         twenty + "bcd"},
        {"a full name is left alone", NAMES_MALE, 81, {"aaaaaaaaaaaa", "aaaaaaaabcd", "x"}, twenty + "bcd"},
        {"a piece ends at 12 characters", NAMES_FAMILY, 90, {"abcdefghijklmnop"}, "abcdefghijkl"},
        {"a leading '#' is stripped", NAMES_FAMILY, 86, {"#Anna"}, "Anna"},
        {"so is a name of '#' alone before its next piece", NAMES_MALE, 82, {"##", "#Bo"}, "Bo"},
        {"a '#' further on stays", NAMES_MALE, 83, {"Jo", "#x"}, "Jo#x"},
        {"bit 7 of a female index is ignored", NAMES_FEMALE, 0x80 | 84, {"Ida"}, "Ida"},
        {"a file name takes no typed text", NAMES_MALE, 5, {"zz"}, "Mf"},
        {"past the slots nothing changes", NAMES_MALE, 100, {"zz"}, "Ma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& piece : c.pieces)
            g_NameGenerator.AppendNameText(c.list, c.index, piece.c_str());
        const std::string name = c.list == NAMES_FAMILY ? g_NameGenerator.GetFamilyName(c.index)
                                                        : g_NameGenerator.GetFirstName(c.index);
        EXPECT_EQ(name, c.result);
    }
    // The next file name behind the one asked to take text is whole.
    EXPECT_STREQ(g_NameGenerator.GetFirstName(6), "Mg");
    // No other list.
    g_NameGenerator.AppendNameText(3, 80, "zz");
    EXPECT_EQ(std::string(g_NameGenerator.GetFirstName(80)), twenty + "bcd");
}

TEST_F(NameLists, PlayersGetSlotsInsideTheTable) {
    WriteUsualSet();
    g_NameGenerator.LoadFromIni();
    struct Case {
        uint16_t trader;
        bool male;
        uint8_t slot;
    };
    // Players come from index 20 on, behind up to 30 competitors from 50 on.
    const Case cases[] = {{20, true, 0}, {39, false, 19}, {50, true, 10}, {57, false, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trader);
        uint8_t first = 0, family = 0;
        g_NameGenerator.AppendNameText(NAMES_FAMILY, static_cast<uint8_t>(86 + c.slot), "Old");
        g_NameGenerator.ClearCustomPersonName(first, family, c.trader, c.male);
        EXPECT_EQ(first, c.male ? 80 + c.slot : (80 + c.slot) | 0x80);
        EXPECT_EQ(family, 86 + c.slot);
        EXPECT_STREQ(g_NameGenerator.GetFamilyName(family), "");
        g_NameGenerator.AppendNameText(c.male ? NAMES_MALE : NAMES_FEMALE, first, "Typed");
        EXPECT_STREQ(g_NameGenerator.GetFirstName(first), "Typed");
    }
}

// Traders keep pointers to their names: a list once read stays where it is, through later
// reads of the configuration, resets and loads.
TEST_F(NameLists, TextsStayWhereTheyAreOnceRead) {
    WriteUsualSet();
    g_NameGenerator.LoadFromIni();
    const char* fileName = g_NameGenerator.GetFirstName(5);
    const char* slot = g_NameGenerator.GetFamilyName(86);
    Write("scripts/NamenMaenner.txt", "other\nnames\n");
    g_IniCache.Clear();
    g_NameGenerator.LoadFromIni();
    g_NameGenerator.ResetGameNames();
    std::string section("#\0#Stone\0#", 10);
    section += std::string(4, '\0');
    ByteReader in(section.data(), section.size());
    ASSERT_TRUE(g_NameGenerator.Load(in, kSaveVersion));
    EXPECT_EQ(g_NameGenerator.GetFirstName(5), fileName);
    EXPECT_STREQ(fileName, "Mf");
    EXPECT_EQ(g_NameGenerator.GetFamilyName(86), slot);
    EXPECT_STREQ(slot, "Stone");
}

// Every reader gives its memory image back: present, missing, empty and cut files.
TEST_F(NameLists, MemoryImagesAreReleasedOnEveryPath) {
    ASSERT_EQ(CArchiveFileImage::LiveCount(), 0);
    WriteCounts(3, 0, 80, 6, 2);
    Write("scripts/NamenMaenner.txt", "otto\nida\nbo\n");
    Write("scripts/NamenFrauen.txt", "never read: count 0\n");
    Write("scripts/NamenFamilien.txt", "");
    Write("scripts/NamenSchiffe_eng.txt", std::string(70000, 'A'));  // one name too long to keep
    g_NameGenerator.LoadFromIni();
    EXPECT_EQ(CArchiveFileImage::LiveCount(), 0);
    EXPECT_STREQ(g_NameGenerator.GetFirstName(2), "bo");
    EXPECT_STREQ(g_NameGenerator.GetShipName(0), "");

    {
        CArchiveFileImage image;
        EXPECT_EQ(image.Create(nullptr, "scripts/missing.txt"), nullptr);
        EXPECT_EQ(CArchiveFileImage::LiveCount(), 0);
        ASSERT_NE(image.Create(nullptr, "scripts/NamenMaenner.txt"), nullptr);
        EXPECT_EQ(image.Size(), 12u);
        EXPECT_EQ(image.Data()[image.Size()], 0);
        // Taking another image gives the first back; so does a failed one.
        ASSERT_NE(image.Create(nullptr, "SCRIPTS\\namen.ini"), nullptr);
        EXPECT_EQ(CArchiveFileImage::LiveCount(), 1);
        EXPECT_EQ(image.Create(nullptr, "scripts/missing.txt"), nullptr);
        EXPECT_EQ(CArchiveFileImage::LiveCount(), 0);
        EXPECT_FALSE(image.IsOpen());
        EXPECT_EQ(image.Size(), 0u);
        ASSERT_NE(image.Create(nullptr, "scripts/NamenMaenner.txt"), nullptr);
        image.Release();
        image.Release();
        EXPECT_EQ(CArchiveFileImage::LiveCount(), 0);
        ASSERT_NE(image.Create(nullptr, "scripts/NamenMaenner.txt"), nullptr);
    }
    EXPECT_EQ(CArchiveFileImage::LiveCount(), 0);  // the holder's end released it
}

}  // namespace
