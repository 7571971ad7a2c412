// The game screen's music choice: the title tables, the region groups of the towns, no title
// twice in a row, the atmospheres by view, season and winter, the music option, and the
// lists and streams that hold nothing. The streams go to a recorder; the UI generator is seeded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/Random.h"
#include "files/IniCache.h"
#include "gamescreen/GameMusic.h"

// Declared here for the table test, which has to drop its temporary file from the cache.
extern CIniCache g_IniCache;

namespace {

// One recorded start, of music or of an atmosphere. Music leaves start at 0; atmospheres are
// entered with loop set, as their call passes no such flag.
struct Played {
    std::string file;
    int32_t level = 0;
    bool loop = false;
    uint32_t start = 0;
};

// Plays nothing; lengths come from a table, and every start is recorded.
class RecordingOutput : public IGameMusicOutput {
public:
    bool IsAnnouncementActive() override { return announcement; }
    void ResumeAfterAnnouncement() override { ++resumes; }
    void UpdateFades() override { ++fades; }
    // From the first title on, IsMusicPlaying answers true until a test resets the flag; nothing
    // ends by itself.
    uint32_t PlayMusic(const std::string& file, int32_t level, bool loop) override {
        music.push_back({file, level, loop, 0});
        musicPlaying = true;
        return Length(file);
    }
    bool IsMusicPlaying() override { return musicPlaying; }
    // Independent of musicPlaying and of the recorded titles: a test sets the remaining time by
    // hand.
    int32_t GetMusicRemainingMs() override { return remaining; }
    uint32_t GetStreamLengthMs(const std::string& file) override { return Length(file); }
    // Records the start even when the file has length 0, so a test that sees no entry knows the
    // length was checked beforehand. The subtraction is unsigned, so startMs must not exceed the
    // length.
    uint32_t PlayAtmosphere(const std::string& file, uint32_t startMs, int32_t level) override {
        atmospheres.push_back({file, level, true, startMs});
        return Length(file) - startMs;
    }
    void StopAllSamples() override { ++sampleStops; }

    // A file missing from the table has length 0, which stands for a stream that can't be played.
    uint32_t Length(const std::string& file) const {
        const auto it = lengths.find(file);
        return it == lengths.end() ? 0 : it->second;
    }

    std::map<std::string, uint32_t> lengths;
    std::vector<Played> music;
    std::vector<Played> atmospheres;
    bool announcement = false;
    bool musicPlaying = false;
    int32_t remaining = 0;
    int resumes = 0;
    int fades = 0;
    int sampleStops = 0;
};

// The default of 100 is the same loudness that Load gives a title without a Loudness key.
MusicTitle Title(const std::string& file, uint8_t loudness = 100) { return {file, loudness}; }

// Fills the tables by hand, without an ini file. Each list has its own stream length, so the times
// a test expects show which kind of title was started.
class GameMusicTest : public ::testing::Test {
protected:
    // The fixed seed makes the random choices the same in every run; the tests still check ranges
    // and not exact draws.
    void SetUp() override {
        g_UiRandom.Seed(7);
        GameMusicTables& t = music.Tables();
        // Groups 0..6 of sizes 2, 1, 1, 1, 1, 2, 0.
        for (int i = 0; i < 8; ++i)
            t.regionTitles.push_back(Title("region" + std::to_string(i) + ".ogg", uint8_t(60 + i)));
        // The groups take the titles in order: group 0 has 0 and 1, groups 1 to 4 have one each
        // from 2 to 5, group 5 has 6 and 7, and group 6 is empty. The sizes must add up to the
        // eight titles.
        t.groupSizes = {2, 1, 1, 1, 1, 2, 0};
        t.seaTitles = {Title("sea0.ogg", 70), Title("sea1.ogg", 71), Title("sea2.ogg", 72)};
        t.townAtmospheres = {Title("town.ogg", 40), Title("town-winter.ogg", 41)};
        t.seaAtmospheres = {Title("sea-summer.ogg", 50), Title("sea-winter.ogg", 51)};
        t.battleAtmosphere = Title("battle.ogg", 30);
        t.townTitles[15] = Title("london.ogg", 90);
        for (const char* f :
             {"town.ogg", "town-winter.ogg", "sea-summer.ogg", "sea-winter.ogg", "battle.ogg"})
            out.lengths[f] = 120000;
        for (int i = 0; i < 8; ++i)
            out.lengths["region" + std::to_string(i) + ".ogg"] = 90000;
        for (int i = 0; i < 3; ++i)
            out.lengths["sea" + std::to_string(i) + ".ogg"] = 80000;
        out.lengths["london.ogg"] = 60000;
        // A clock well above 0 makes the music and the atmosphere due at the first Update, and
        // month 5 selects the summer sea.
        scene.now = 100000;
        scene.month = 5;
    }

    CGameMusic music;
    RecordingOutput out;
    MusicScene scene;
};

// Numbers outside the towns, here -1 and 20, belong to no group and give -1.
TEST(GameMusicTables, TownsBelongToTheirRegionGroups) {
    const struct {
        int town;
        int group;
    } cases[] = {{14, 0}, {15, 0}, {19, 0}, {2, 1}, {8, 1}, {13, 1}, {0, 2},   {16, 2},
                 {1, 3},  {5, 3},  {17, 3}, {4, 4}, {9, 4}, {18, 4}, {-1, -1}, {20, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(MusicGroupOfTown(c.town), c.group) << c.town;
}

TEST(GameMusicTables, ReadsEveryTableAndBoundsTheGroups) {
    // The process id in the name keeps test programs running at the same time from sharing one
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kv-music-" + std::to_string(::getpid()) + ".ini");
    {
        // The inner block closes the stream, so the text is on disk before Load reads it.
        std::ofstream ini(file);
        ini << "[Region]\nTitel=3\nRegion0=2\nRegion1=2\nTitel0=a.ogg\nLoudness0=55\nTitel1=b.ogg\nTitel2=c."
               "ogg\n"
            << "[Towns]\nTitel3=hamburg.ogg\nLoudness3=80\n"
            << "[TownMapAtmo]\nTitel0=t0.ogg\nTitel1=t1.ogg\nLoudness1=20\n"
            << "[SeaMap]\nTitel=2\nTitel0=s0.ogg\nTitel1=s1.ogg\nLoudness1=65\n"
            << "[SeaMapAtmo]\nTitel0=summer.ogg\nTitel1=winter.ogg\n"
            << "[SeeschlachtAtmo]\nTitel0=battle.ogg\nLoudness0=35\n";
    }
    GameMusicTables t;
    t.Load(file.string().c_str());
    std::filesystem::remove(file);
    // The file is gone, so its text must not stay behind in the global cache.
    g_IniCache.Clear();

    ASSERT_EQ(t.regionTitles.size(), 3u);
    EXPECT_EQ(t.regionTitles[0].file, "a.ogg");
    EXPECT_EQ(t.regionTitles[0].loudness, 55);
    // Titel1 has no Loudness key and falls back to 100.
    EXPECT_EQ(t.regionTitles[1].loudness, 100);
    EXPECT_EQ(t.townTitles[3].file, "hamburg.ogg");
    EXPECT_EQ(t.townTitles[3].loudness, 80);
    // A town without a key keeps an empty file name, the sign that it has no title of its own.
    EXPECT_TRUE(t.townTitles[4].file.empty());
    EXPECT_EQ(t.townAtmospheres[1].loudness, 20);
    ASSERT_EQ(t.seaTitles.size(), 2u);
    EXPECT_EQ(t.seaTitles[1].loudness, 65);
    EXPECT_EQ(t.seaAtmospheres[1].file, "winter.ogg");
    EXPECT_EQ(t.battleAtmosphere.loudness, 35);

    // Group 0 holds titles 0..1; group 1 claims 2..3 but only title 2 exists: nothing of it plays.
    uint32_t first = 9, size = 9;
    t.GroupRange(0, &first, &size);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(size, 2u);
    // Group 1 would start at 2 and need 2 + 2 = 4 titles, but there are 3. The size becomes 0 and
    // is not cut down to 1.
    t.GroupRange(1, &first, &size);
    EXPECT_EQ(size, 0u);
    // Group 2 has no Region key in the file and is empty as well.
    t.GroupRange(2, &first, &size);
    EXPECT_EQ(size, 0u);
}

// Thirty updates give the random choice ample chance to leave the group if it could.
TEST_F(GameMusicTest, ATownDrawsOnlyFromItsGroup) {
    scene.mapId = 15;  // group 0: titles 0 and 1
    for (int i = 0; i < 30; ++i) {
        // A step of 200000 is longer than a 90000 title with its pause, so a new choice is due in
        // each round.
        scene.now += 200000;
        music.Update(scene, out);
    }
    ASSERT_FALSE(out.music.empty());
    for (const Played& p : out.music)
        EXPECT_TRUE(p.file == "region0.ogg" || p.file == "region1.ogg") << p.file;
    EXPECT_FALSE(out.music[0].loop);
}

TEST_F(GameMusicTest, NoTitleTwiceInARow) {
    // A list with one title forces the draw to index 0, the value the last title starts with.
    music.Tables().seaTitles = {Title("sea0.ogg")};
    scene.seaCase = true;
    // The last title index starts at 0, so the only sea title waits first.
    music.Update(scene, out);
    EXPECT_TRUE(out.music.empty());
    // A refused draw isn't repeated in the same frame; the next try comes 20000 ms later.
    EXPECT_EQ(music.NextMusicTime(), scene.now + 20000);
    // The atmosphere starts at once meanwhile, in the same frame.
    ASSERT_EQ(out.atmospheres.size(), 1u);
    EXPECT_EQ(out.atmospheres[0].file, "sea-summer.ogg");

    // A title that was not the last plays, and its times follow its length.
    music.Tables().seaTitles.push_back(Title("sea1.ogg", 71));
    int played = 0;
    // The draw can hit index 0 again and wait once more, so up to 40 tries are allowed. Each step
    // of 30000 is longer than the 20000 wait, which makes every round a new try.
    for (int i = 0; i < 40 && played == 0; ++i) {
        scene.now += 30000;
        const size_t before = out.music.size();
        music.Update(scene, out);
        if (out.music.size() > before) {
            played = 1;
            EXPECT_EQ(out.music.back().file, "sea1.ogg");
            EXPECT_EQ(out.music.back().level, 71);
            EXPECT_EQ(music.LastTitle(), 1);
            // The atmosphere is due 5000 ms before the title ends, here 75000 ms from now, so that
            // no gap is heard.
            EXPECT_EQ(music.NextAtmosphereTime(), scene.now + 80000 - 5000);
            // The next title comes 40000 to 54999 ms after the end of this one, so 120000 to
            // 134999 ms from now.
            EXPECT_GE(music.NextMusicTime(), scene.now + 80000 + 40000);
            EXPECT_LT(music.NextMusicTime(), scene.now + 80000 + 55000);
        }
    }
    EXPECT_EQ(played, 1);
}

// A battle wins over a visible town. On the sea months 0 and 11 count as winter, while 1 and 10
// are still summer; in a town the winter level decides and not the month. The battle row expects
// level 100 although its table entry says 30.
TEST_F(GameMusicTest, AtmospheresByViewSeasonAndWinter) {
    const struct {
        bool townVisible;
        bool battle;
        int winter;
        int month;
        const char* file;
        int level;
    } cases[] = {
        {true, false, 0, 5, "town.ogg", 40},         {true, false, 2, 5, "town-winter.ogg", 41},
        {true, true, 0, 5, "battle.ogg", 100},       {false, false, 0, 0, "sea-winter.ogg", 51},
        {false, false, 0, 11, "sea-winter.ogg", 51}, {false, false, 0, 1, "sea-summer.ogg", 50},
        {false, false, 0, 10, "sea-summer.ogg", 50},
    };
    for (const auto& c : cases) {
        // A new object and recorder per case, since the times set by one case would hold back the
        // atmosphere of the next.
        CGameMusic m;
        m.Tables() = music.Tables();
        RecordingOutput o;
        o.lengths = out.lengths;
        MusicScene s = scene;
        s.musicOn = false;  // atmospheres only
        s.townViewVisible = c.townVisible;
        s.seaBattleShown = c.battle;
        s.winterLevel = c.winter;
        s.month = c.month;
        m.Update(s, o);
        ASSERT_EQ(o.atmospheres.size(), 1u) << c.file;
        EXPECT_EQ(o.atmospheres[0].file, c.file);
        EXPECT_EQ(o.atmospheres[0].level, c.level);
        EXPECT_EQ(o.atmospheres[0].start, 0u) << "music off starts at the beginning";
        EXPECT_EQ(m.NextAtmosphereTime(), s.now + 120000 - 5000);
        EXPECT_TRUE(o.music.empty());
    }
}

// With 30000 ms of music left the atmosphere waits 30000 - 5000 = 25000 ms. The wait applies
// although the music option is off, because what is still sounding counts.
TEST_F(GameMusicTest, MusicStillPlayingDefersTheAtmosphere) {
    scene.musicOn = false;
    out.remaining = 30000;
    music.Update(scene, out);
    EXPECT_TRUE(out.atmospheres.empty());
    EXPECT_EQ(music.NextAtmosphereTime(), scene.now + 25000);
}

TEST_F(GameMusicTest, AnAtmosphereWithoutLengthIsTriedAgain) {
    scene.musicOn = false;
    out.lengths.erase("sea-summer.ogg");
    // The second argument is the atmosphere's time. 500 lies before the scene's 100000, so the
    // atmosphere is due at once.
    music.SetTimes(0, 500);
    music.Update(scene, out);
    EXPECT_TRUE(out.atmospheres.empty());
    // The time stays as it was, so the next Update tries again.
    EXPECT_EQ(music.NextAtmosphereTime(), 500u);
}

// Music and atmosphere are both due here, yet Update does no more than call
// ResumeAfterAnnouncement; not even the fades advance.
TEST_F(GameMusicTest, AnAnnouncementHoldsEverything) {
    out.announcement = true;
    scene.seaCase = true;
    music.Update(scene, out);
    EXPECT_EQ(out.resumes, 1);
    EXPECT_EQ(out.fades, 0);
    EXPECT_TRUE(out.music.empty());
    EXPECT_TRUE(out.atmospheres.empty());
}

TEST_F(GameMusicTest, EmptyListsAndGroupsPlayNothing) {
    // A battle map draws from group 5; an empty group 5 plays nothing, and the timers move on.
    music.Tables().groupSizes[5] = 0;
    scene.mapId = 255;
    music.Update(scene, out);
    EXPECT_TRUE(out.music.empty());
    // The time moves on although nothing played; otherwise each frame would try the empty group
    // again.
    EXPECT_EQ(music.NextMusicTime() - scene.now >= 40000, true);
    music.SwitchView(CGameMusic::kSeaBattleView, scene, out);
    EXPECT_TRUE(out.music.empty());
    EXPECT_GE(music.NextMusicTime(), scene.now + 15000);

    // No sea titles at all.
    CGameMusic m;
    RecordingOutput o;
    MusicScene s = scene;
    s.seaCase = true;
    m.Update(s, o);
    EXPECT_TRUE(o.music.empty());
}

TEST_F(GameMusicTest, BattleMusicLoopsAtOnce) {
    // The switch starts the music itself, without waiting for an Update or for the time the next
    // title is due.
    music.SwitchView(CGameMusic::kSeaBattleView, scene, out);
    EXPECT_EQ(out.sampleStops, 1);
    ASSERT_EQ(out.music.size(), 1u);
    // Group 5 covers these two titles, after the six of groups 0 to 4.
    EXPECT_TRUE(out.music[0].file == "region6.ogg" || out.music[0].file == "region7.ogg");
    EXPECT_TRUE(out.music[0].loop);
    EXPECT_EQ(music.NextAtmosphereTime(), scene.now + 90000 - 5000);
    // The pause after battle music is shorter than after a sea title: 15000 to 19999 ms instead of
    // 40000 to 54999.
    EXPECT_GE(music.NextMusicTime(), scene.now + 90000 + 15000);
    EXPECT_LT(music.NextMusicTime(), scene.now + 90000 + 20000);
}

TEST_F(GameMusicTest, ViewSwitchesStartTheirAtmosphere) {
    // To the chart without music: a start that leaves the span until the next title.
    for (int round = 0; round < 20; ++round) {
        RecordingOutput o;
        o.lengths = out.lengths;
        CGameMusic m;
        m.Tables() = music.Tables();
        m.SwitchView(CGameMusic::kSeaChartView, scene, o);
        ASSERT_EQ(o.atmospheres.size(), 1u);
        const uint32_t span = m.NextMusicTime() - scene.now;
        EXPECT_GE(span, 15000u);
        EXPECT_LT(span, 20000u);
        // What is left of the stream must last until the next title: for a span of 18000 the start
        // may be 102000 at the latest.
        EXPECT_GE(120000 - o.atmospheres[0].start, span);
        EXPECT_EQ(m.NextAtmosphereTime(), scene.now + 120000 - o.atmospheres[0].start);
    }
    // A stream shorter than the span starts at 0 instead of searching for ever.
    out.lengths["sea-summer.ogg"] = 9000;
    music.SwitchView(CGameMusic::kSeaChartView, scene, out);
    ASSERT_EQ(out.atmospheres.size(), 1u);
    EXPECT_EQ(out.atmospheres[0].start, 0u);

    // To the town with the music option off: from the beginning, ending 5 s early.
    scene.musicOn = false;
    // Drops the chart's entry, so that the count below covers just the switch to the town.
    out.atmospheres.clear();
    music.SwitchView(CGameMusic::kTownView, scene, out);
    ASSERT_EQ(out.atmospheres.size(), 1u);
    EXPECT_EQ(out.atmospheres[0].file, "town.ogg");
    EXPECT_EQ(out.atmospheres[0].start, 0u);
    EXPECT_EQ(music.NextAtmosphereTime(), scene.now + 120000 - 5000);
}

// Map 3 is a town. Its music plays on over the chart, and the atmosphere waits until 5000 ms
// before the title's end.
TEST_F(GameMusicTest, LeavingATownWithMusicKeepsIt) {
    out.musicPlaying = true;
    out.remaining = 30000;
    scene.mapId = 3;
    music.SwitchView(CGameMusic::kSeaChartView, scene, out);
    EXPECT_TRUE(out.atmospheres.empty());
    EXPECT_EQ(music.NextAtmosphereTime(), scene.now + 25000);
    // 40000 to 49999 ms from now is 10000 to 19999 ms after the 30000 still to play.
    EXPECT_GE(music.NextMusicTime(), scene.now + 40000);
    EXPECT_LT(music.NextMusicTime(), scene.now + 50000);

    // From an attack map the chart's atmosphere starts although music plays.
    scene.mapId = 0x80 + 3;
    // The music state is the same as in the first switch; the map number alone makes the
    // difference.
    music.SwitchView(CGameMusic::kSeaChartView, scene, out);
    EXPECT_EQ(out.atmospheres.size(), 1u);
}

// The town's title starts directly, without a draw from the region group, and sets the atmosphere
// to 60000 - 5000 = 55000 ms from now.
TEST_F(GameMusicTest, ATownsOwnTitle) {
    music.PlayTownTitle(15, scene, out);
    ASSERT_EQ(out.music.size(), 1u);
    EXPECT_EQ(out.music[0].file, "london.ogg");
    EXPECT_EQ(out.music[0].level, 90);
    EXPECT_EQ(music.NextAtmosphereTime(), scene.now + 55000);
    // 20 is no town and 3 has an empty entry. Neither call may start anything, so the count stays
    // at the one title from before.
    music.PlayTownTitle(20, scene, out);
    music.PlayTownTitle(3, scene, out);  // no title of its own
    EXPECT_EQ(out.music.size(), 1u);
}

}  // namespace
