// The data tool's mission assembler: sources assembled into files the game's mission list loads,
// whose statement tables point at the statements and whose set-ups give the registers their
// values; sources the game could not run safely fail with their file and line.
#include "MissionAssembler.h"
#include "MissionFixture.h"
#include "fleet/MissionRun.h"

namespace {

class MissionAssemblerTest : public MissionTest {
protected:
    // Assembles, writes and schedules the source as a single-player mission; the list's id.
    AssembledMission Assemble(const std::string& source, std::vector<std::string>* warnings = nullptr) {
        AssembledMission m;
        SourceError error;
        EXPECT_TRUE(AssembleMission("test.kvs", source, m, error, warnings)) << error.Text();
        return m;
    }
    uint16_t MissionRecord() {
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
            if (g_EventQueue.m_records[i].m_type == EREIGNIS_MISSION)
                return i;
        return kNone16;
    }
};

TEST_F(MissionAssemblerTest, ProgramsLoadWithTheirTablesAndSetUps) {
    struct Case {
        const char* what;
        const char* source;
        std::vector<uint8_t> opcodes;  // of statements 0, 1, ...
        std::vector<int32_t> registers;
        uint16_t position;  // where the scheduled mission continues
    };
    const Case cases[] = {
        {"literals then a delayed start",
         "mission 7 s\nregisters a b wait\nset a 5\nset b -3 ; a comment\nset wait 0\nwait wait go\n"
         "go: add a b a\nend\n",
         {10, 10, 10, 253, 11, 255},
         {5, -3, 0},
         4},
        {"a start at a tick, in hexadecimal, jumps and a text",
         "mission 7 s\nregisters t p\nset t 0x100100\nwaituntil t\nlocalplayer p\n"
         "loop: jne p p loop out\nout: message p \"Hello\\nthere\"\nend\n",
         {10, 0, 8, 26, 245, 255},
         {0x100100, 0},
         2},
        {"the listed towns of shipoutside and numbered registers",
         "mission 7 s\nregisters a b c d e\nset r4 0\nwait e next\nnext: shipoutside 2 a b c d e\nend\n",
         {10, 253, 50, 255},
         {0, 0, 0, 0, 0},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulation();
        g_World.m_tick = kMissionNow;
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
        const AssembledMission m = Assemble(c.source);
        EXPECT_EQ(m.FileName(), "missions/000007_s.kvm");
        WriteImage(m.bytes, 7, 's');
        g_MissionList.ScanFiles();
        ASSERT_EQ(g_MissionList.GetCount(), 1u);
        const LoadedMission* loaded = g_MissionList.GetMission(1);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->statementCount, c.opcodes.size());
        for (uint32_t k = 0; k < loaded->statementCount; ++k)
            EXPECT_EQ(loaded->image[loaded->StatementAt(k)], c.opcodes[k]) << "statement " << k;
        const uint16_t record = MissionRecord();
        ASSERT_NE(record, kNone16);
        EXPECT_EQ(g_EventQueue.m_records[record].U16(kMissionPositionAt), c.position);
        for (size_t r = 0; r < c.registers.size(); ++r)
            EXPECT_EQ(RegisterOf(record, uint32_t(r)), c.registers[r]) << "register " << r;
    }
}

TEST_F(MissionAssemblerTest, TextsLieInTheAreaAndNameRegistersByByte) {
    const AssembledMission m =
        Assemble("mission 3 a\nregisters zero town who\nset town 4\nend\n"
                 "letter 1 town 9 zero who zero 2 0 \"Title\" \"Sail to %t{town}\" \"Yes\" \"No\"\n");
    std::string why;
    std::unique_ptr<LoadedMission> loaded = CMissionList::CheckImage(m.bytes, &why);
    ASSERT_NE(loaded, nullptr) << why;
    const uint32_t at = loaded->StatementAt(2);
    ASSERT_EQ(loaded->image[at], 247);
    EXPECT_EQ(CheckMissionStatement(*loaded, at, loaded->registers), nullptr);
    const uint32_t text = uint32_t(loaded->image[at + 9]) | uint32_t(loaded->image[at + 10]) << 8;
    ASSERT_LT(text, loaded->areaEnd);
    const std::string expected("Title\0Sail to %t\x01\0Yes\0No\0", 24);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&loaded->image[text]), expected.size()), expected);
}

TEST_F(MissionAssemblerTest, BadSourcesFailWithTheirLine) {
    struct Case {
        const char* source;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"mission 1 s\nregisters a\nset a 1\nwait a missing\nend\n", 4, "missing label"},
        {"mission 1 s\nregisters a\nset a 1\nend\nsail a\n", 5, "unknown opcode"},
        {"mission 1 s\nregisters a\nset a 1\nend\nmoney a r1\n", 5, "not below the register count"},
        {"mission 1 s\nregisters a\nset a 1\nend\nmoney a b\n", 5, "no register"},
        {"mission 1 s\nregisters a\nmoney a a\nend\n", 3, "the set-up must end"},
        {"mission 1 s\nregisters a\nset a 1\n", 3, "without a stop form"},
        {"set a 1\n", 1, "before the \"mission\" line"},
        {"mission 1 s\nregisters a\nset a 1\nend\nmessage a Hello\n", 5, "quoted"},
        {"mission 1 s\nregisters a\nset a 1\nend\nmessage a \"%t{a}\"\n", 5, "register 0"},
        {"mission 1 s\nregisters a\nset a 1\nend\nmoney a\n", 5, "too few operands"},
        {"mission 1 s\nregisters a a\n", 2, "named twice"},
        {"mission 1 s\nregisters a\nx: set a 1\nx: end\n", 4, "given twice"},
        {"mission 70000 s\n", 1, "0..65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        AssembledMission m;
        SourceError error;
        EXPECT_FALSE(AssembleMission("bad.kvs", c.source, m, error));
        EXPECT_EQ(error.file, "bad.kvs");
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.what.find(c.says), std::string::npos) << error.what;
    }
}

TEST_F(MissionAssemblerTest, AStartTooCloseToBeScheduledIsWarnedOf) {
    std::vector<std::string> warnings;
    Assemble("mission 1 s\nregisters t\nset t 300\nwaituntil t\nend\n", &warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("test.kvs:4"), std::string::npos) << warnings[0];
    warnings.clear();
    Assemble("mission 1 s\nregisters t\nset t 200000000\nwaituntil t\nend\n", &warnings);
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
