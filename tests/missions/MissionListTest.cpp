// The mission list: which files a game loads, the set-up and its stop forms, and the loader's
// checks of a file.
#include "MissionFixture.h"

namespace {

// A mission that starts after the ticks in its register 0 and ends at once.
MissionProgram Delayed(int32_t ticks) {
    MissionProgram p(1);
    const uint32_t go = p.NewLabel();
    p.SetRegister(0, ticks);
    p.Wait(0, go);
    p.Bind(go);
    p.End();
    return p;
}

// A mission that starts at the tick in its register 0.
MissionProgram AtTick(uint32_t tick) {
    MissionProgram p(1);
    p.SetRegister(0, static_cast<int32_t>(tick));
    p.WaitUntil(0);
    p.End();
    return p;
}

std::vector<std::pair<uint16_t, uint8_t>> ScheduledMissions() {
    std::vector<std::pair<uint16_t, uint8_t>> out;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = g_EventQueue.m_records[i];
        if (r.m_type == EREIGNIS_MISSION)
            out.emplace_back(r.U16(kMissionNumberAt), r.U8(kMissionLetterAt));
    }
    std::sort(out.begin(), out.end());
    return out;
}

class MissionListTest : public MissionTest {};

TEST_F(MissionListTest, EachKindOfGameLoadsItsLetters) {
    const char letters[] = {'a', 'm', 's', 't', 'k', 'x'};
    for (size_t i = 0; i < sizeof letters; ++i)
        Write(Delayed(10), static_cast<uint16_t>(i + 1), letters[i]);
    struct Case {
        uint8_t type;
        std::string wanted;
    } cases[] = {
        {GameSettings::kHotSeat, "am"},      {GameSettings::kLanHost, "am"}, {GameSettings::kLanClient, "am"},
        {GameSettings::kSinglePlayer, "as"}, {GameSettings::kMission, "t"},  {9, "amstkx"},
    };
    for (const Case& c : cases) {
        g_EventQueue.Clear();
        g_GameSettings.m_gameType = c.type;
        g_MissionList.ScanFiles();
        std::string got;
        for (auto [number, letter] : ScheduledMissions())
            got += static_cast<char>(letter);
        EXPECT_EQ(got, c.wanted) << "game type " << int(c.type);
    }
}

struct CampaignScreen : IMissionScreenView {
    int32_t CampaignNumber() const override { return 1; }
    int32_t MissionNumber() const override { return 3; }
};

TEST_F(MissionListTest, ACampaignLoadsTheFilesOfItsPositionAndUpperCaseLettersCount) {
    CampaignScreen screen;
    Views().missionScreen = &screen;
    g_GameSettings.m_gameType = GameSettings::kCampaign;
    Write(Delayed(10), 103, 'k');  // title 000103_k: not the position
    std::filesystem::create_directories("missions");
    // Titles beginning with the position "0103", and one of the next mission.
    for (const char* name : {"0103_k.kvm", "0104_k.kvm", "0103_K.KVM", "0103_s.kvm"}) {
        std::ofstream out(std::filesystem::path("missions") / name, std::ios::binary);
        const std::vector<uint8_t> image = Encode(Delayed(10));
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    g_MissionList.ScanFiles();
    const std::vector<std::pair<uint16_t, uint8_t>> wanted = {{103, 'k'}, {103, 'k'}};
    EXPECT_EQ(ScheduledMissions(), wanted);
}

TEST_F(MissionListTest, AStartADayAheadIsScheduledAndOneTickLessIsDropped) {
    Write(AtTick(kMissionNow + 256), 1);
    Write(AtTick(kMissionNow + 255), 2);
    Write(Delayed(0), 3);
    g_MissionList.ScanFiles();
    const std::vector<std::pair<uint16_t, uint8_t>> wanted = {{1, 's'}, {3, 's'}};
    ASSERT_EQ(ScheduledMissions(), wanted);
    // The dropped mission's entry is empty; the kept ones continue behind their stop form.
    ASSERT_EQ(g_MissionList.GetCount(), 3u);
    EXPECT_EQ(g_MissionList.GetMission(2), nullptr);
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = g_EventQueue.m_records[i];
        if (r.m_type != EREIGNIS_MISSION)
            continue;
        EXPECT_EQ(r.U16(kMissionPositionAt), 2);
        EXPECT_EQ(r.m_due, r.U16(kMissionNumberAt) == 1 ? kMissionNow + 256 : kMissionNow);
        EXPECT_EQ(RegisterOf(i, 0),
                  static_cast<int32_t>(r.U16(kMissionNumberAt) == 1 ? kMissionNow + 256 : 0));
    }
}

TEST_F(MissionListTest, MalformedFilesAreSkippedWithAReport) {
    std::vector<uint8_t> good = Encode(Delayed(5));
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 6);
    std::vector<uint8_t> outside = good;
    outside[outside.size() - 4] = 0xF0;  // the last table entry points far past the area
    std::vector<uint8_t> header = outside;
    header.resize(3);

    MissionProgram tooLong(1);
    for (int i = 0; i < 256; ++i)
        tooLong.SetRegister(0, i);
    tooLong.End();
    MissionProgram strange(1);
    strange.SetRegister(0, 1);
    strange.Op(5, {Reg(0)});  // an action before the stop form
    strange.End();
    MissionProgram badRegister(1);
    badRegister.SetRegister(1, 1);
    badRegister.End();

    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        const char* report;
    } cases[] = {
        {"shorter than its area", shortFile, "shorter than its statement area"},
        {"shorter than the header", header, "shorter than its header"},
        {"table entry outside", outside, "outside the statement area"},
        {"set-up of 256 statements", Encode(tooLong), "past 255 statements"},
        {"an action in the set-up", Encode(strange), "other than a register set-up"},
        {"register r in the set-up", Encode(badRegister), "beyond the mission's registers"},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        g_EventQueue.Clear();
        std::filesystem::remove_all("missions");
        WriteImage(good, 1);
        WriteImage(c.image, 2);
        g_MissionList.ScanFiles();
        const std::vector<std::pair<uint16_t, uint8_t>> wanted = {{1, 's'}};
        EXPECT_EQ(ScheduledMissions(), wanted) << c.name;
        EXPECT_TRUE(Reported(c.report)) << c.name;
    }
}

TEST_F(MissionListTest, LoadMissionFindsAFileByNumberAndLetter) {
    Write(Delayed(5), 42, 's');
    const uint32_t id = g_MissionList.LoadMission(42, 's');
    ASSERT_NE(id, 0u);
    EXPECT_EQ(g_MissionList.GetMission(id)->number, 42);
    EXPECT_EQ(g_MissionList.LoadMission(43, 's'), 0u);
    EXPECT_EQ(g_MissionList.LoadMission(42, 'a'), 0u);
    EXPECT_TRUE(std::filesystem::exists("missions/000042_s.kvm"));
    g_MissionList.Clear();
    EXPECT_EQ(g_MissionList.GetMission(id), nullptr);
}

}  // namespace
