// The interpreter's loop and stop forms, its checks of malformed programs, and a running
// mission through save and load.
#include "MissionFixture.h"

#include <functional>

#include "common/ByteIO.h"

namespace {

class MissionScriptTest : public MissionTest {};

uint32_t RunAt(uint16_t index) { return RunMissionScript(g_EventQueue, index, kMissionNow); }

TEST_F(MissionScriptTest, AnAbsoluteWaitKeepsTheMissionADayAheadAndEndsItOneTickLess) {
    for (uint32_t ahead : {256u, 255u}) {
        MissionProgram p(1);
        p.WaitUntil(0);
        p.End();
        const uint16_t index = Start(p, {static_cast<int32_t>(kMissionNow + ahead)});
        const uint32_t id = g_EventQueue.m_records[index].U32(kMissionIdAt);
        const uint32_t kept = RunAt(index);
        const EventRecord& r = g_EventQueue.m_records[index];
        if (ahead == 256) {
            EXPECT_EQ(kept, 1u);
            EXPECT_EQ(r.m_due, kMissionNow + 256);
            EXPECT_EQ(r.U16(kMissionPositionAt), 1);
        } else {
            EXPECT_EQ(kept, 0u);
            EXPECT_EQ(g_MissionList.GetMission(id), nullptr);  // the mission ended
            EXPECT_EQ(g_EventQueue.GetRegisters(index), nullptr);
        }
    }
}

TEST_F(MissionScriptTest, ARepeatWithASecondCopyQueuedFreesThisOne) {
    MissionProgram p(1);
    p.Repeat(0);
    const uint16_t first = Start(p, {3});
    EXPECT_EQ(RunAt(first), 1u);  // the only copy: again in three days, from the start
    EXPECT_EQ(g_EventQueue.m_records[first].m_due, kMissionNow + 3 * 256);
    EXPECT_EQ(g_EventQueue.m_records[first].U16(kMissionPositionAt), 0);

    const uint16_t second = Start(p, {2});
    const uint32_t firstId = g_EventQueue.m_records[first].U32(kMissionIdAt);
    EXPECT_EQ(RunAt(second), 0u);
    EXPECT_EQ(g_EventQueue.GetRegisters(second), nullptr);
    // The first copy runs on, its mission and registers untouched.
    EXPECT_NE(g_MissionList.GetMission(firstId), nullptr);
    EXPECT_NE(g_EventQueue.GetRegisters(first), nullptr);
}

TEST_F(MissionScriptTest, AWaitOfNoTicksRunsAgainOnTheNextPass) {
    // r0 counts the runs (step r1); below r2 the mission waits r3 = 0 ticks, then it ends.
    MissionProgram w(4);
    const uint32_t wtop = w.Here();
    const uint32_t wagain = w.NewLabel();
    const uint32_t wdone = w.NewLabel();
    w.Op(11, {Reg(0), Reg(1), Reg(0)});
    w.Op(23, {Reg(0), Reg(2), w.Target(wagain), w.Target(wdone)});
    w.Bind(wagain);
    w.Wait(3, wtop);
    w.Bind(wdone);
    w.End();
    const uint16_t index = Start(w, {0, 1, 3, 0});
    int32_t runs = 0;
    SetMissionTrace([&runs](const MissionStep& s) { runs += s.opcode == 11; });
    g_EventQueue.Dispatch(kMissionNow);
    EXPECT_EQ(runs, 3);  // three passes in the dispatcher's one call at this tick
    EXPECT_NE(g_EventQueue.m_records[index].m_type, EREIGNIS_MISSION);
}

// A statement that jumps to itself.
std::vector<uint8_t> EndlessLoop() {
    MissionProgram p(2);
    const uint32_t l = p.Here();
    p.Op(29, {p.Target(l)});
    std::vector<uint8_t> image;
    p.Encode(image, nullptr);
    return image;
}

// Malformed files and programs: each ends the mission with one report.
TEST_F(MissionScriptTest, MalformedProgramsEndTheMissionWithAReport) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> image;
        const char* report;
    };
    auto program = [](auto build) {
        return [build] {
            MissionProgram p(2);
            build(p);
            std::vector<uint8_t> image;
            EXPECT_TRUE(p.Encode(image, nullptr));
            return image;
        };
    };
    const Case cases[] = {
        {"register r", program([](MissionProgram& p) { p.Op(5, {Reg(2)}); }),
         "beyond the mission's registers"},
        {"jump past the table",
         [] {
             std::vector<uint8_t> image = EndlessLoop();
             image[9] = 5;  // position 5 of a table of one
             return image;
         },
         "a jump past the statement table"},
        {"text offset past the end",
         [] {
             MissionProgram p(2);
             const uint32_t t = p.AddText("title");
             p.Op(55, {p.Text(t), p.Text(t)});
             std::vector<uint8_t> image;
             p.Encode(image, nullptr);
             image[9] = 0xFF;  // the first text's offset
             image[10] = 0xFF;
             return image;
         },
         "a text outside the file"},
        {"undefined opcode", program([](MissionProgram& p) { p.Op(100, {Reg(0)}); }), "an undefined opcode"},
        {"operands past the area",
         [] {
             MissionProgram p(2);
             p.Op(47, {Reg(0), Reg(0), Reg(0)});  // the fourth operand lies past the area's end
             std::vector<uint8_t> image;
             p.Encode(image, nullptr);
             return image;
         },
         "runs past the statement area"},
        {"endless loop", EndlessLoop, "statement limit"},
        {"a town index out of range", program([](MissionProgram& p) {
             p.Op(52, {Reg(0), Reg(1)});
         }),
         "a town index outside"},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        g_EventQueue.Clear();
        g_MissionList.Clear();
        WriteImage(c.image());
        const uint32_t id = g_MissionList.LoadMission(7, 's');
        ASSERT_NE(id, 0u) << c.name;
        const uint16_t index = Install(id, {20, 0});
        EXPECT_EQ(RunAt(index), 0u) << c.name;
        EXPECT_EQ(g_MissionList.GetMission(id), nullptr) << c.name;
        EXPECT_EQ(g_EventQueue.GetRegisters(index), nullptr) << c.name;
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        EXPECT_TRUE(Reported(c.report)) << c.name << ": " << m_messages[0];
        EXPECT_TRUE(Reported("mission 7s at position 0")) << c.name << ": " << m_messages[0];
    }
}

TEST_F(MissionScriptTest, RegisterArithmeticIsDefinedForEveryValue) {
    struct Case {
        uint8_t op;
        int32_t a, b, result;
    } cases[] = {
        {11, INT32_MAX, 1, INT32_MIN},
        {12, INT32_MIN, 1, INT32_MAX},
        {13, 65536, 65536, 0},
        {13, -3, 7, -21},
        {14, 7, -2, -3},
        {14, -7, 2, -3},
        {14, 5, 0, 0},
        {14, INT32_MIN, -1, INT32_MIN},
    };
    for (const Case& c : cases) {
        g_EventQueue.Clear();
        MissionProgram p(4);
        p.Op(c.op, {Reg(0), Reg(1), Reg(2)});
        const uint32_t here = p.Here();
        p.Wait(3, here);
        const uint16_t index = Start(p, {c.a, c.b, 99, 0});
        EXPECT_EQ(RunAt(index), 1u);
        EXPECT_EQ(RegisterOf(index, 2), c.result) << int(c.op) << " " << c.a << " " << c.b;
    }
}

TEST_F(MissionScriptTest, ARunningMissionSurvivesSaveAndLoad) {
    // Sets r0 := 5, waits a day, then adds 1 and waits again.
    MissionProgram p(3);
    const uint32_t next = p.NewLabel();
    p.SetRegister(0, 5);
    p.SetRegister(1, 256);
    p.Wait(1, next);
    p.Bind(next);
    p.Op(11, {Reg(0), Reg(2), Reg(0)});
    p.Wait(1, next);
    Write(p, 12);
    Write(p, 11);
    // A mission dropped at the scan takes the first id, so the ids differ after a load.
    MissionProgram past(1);
    past.SetRegister(0, static_cast<int32_t>(kMissionNow - 1000));
    past.WaitUntil(0);
    Write(past, 10);
    g_MissionList.ScanFiles();
    g_EventQueue.Dispatch(kMissionNow + 256);
    const uint64_t before = HashSimulation();
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    g_EventQueue.Save(out);

    g_MissionList.Clear();
    g_EventQueue.Clear();
    ByteReader in(bytes.data(), bytes.size());
    std::string error;
    ASSERT_TRUE(g_EventQueue.Load(in, &error)) << error;
    EXPECT_EQ(HashSimulation(), before);
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = g_EventQueue.m_records[i];
        if (r.m_type != EREIGNIS_MISSION)
            continue;
        const LoadedMission* m = g_MissionList.GetMission(r.U32(kMissionIdAt));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->number, r.U16(kMissionNumberAt));
        EXPECT_EQ(r.U16(kMissionPositionAt), 3);
        EXPECT_EQ(RegisterOf(i, 0), 5);
    }
    // Both go on alike after the load: r0 grows by r2 (0) and each waits another day.
    g_EventQueue.Dispatch(kMissionNow + 512);
    EXPECT_TRUE(m_messages.empty()) << m_messages[0];
}

}  // namespace
