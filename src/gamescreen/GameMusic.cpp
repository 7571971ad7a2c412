/*
 * Decides when the next music title and the next background atmosphere start, and which ones. The
 * tables are loaded from an ini file; each Update then compares two due times with the scene's
 * clock and starts what has fallen due through the output interface. Starting a title also sets
 * the atmosphere's time, so that the atmosphere sets in shortly before the music ends. View
 * changes and town titles bypass the waiting and set both times anew.
 */
#include "gamescreen/GameMusic.h"

#include <algorithm>
#include <cstdio>

#include "common/Random.h"
#include "files/IniCache.h"
#include "shell/SoundManager.h"

extern CIniCache g_IniCache;
extern CSoundManager* g_SoundManager;

namespace {

constexpr int kNameSize = 4096;
constexpr uint32_t kRepeatWaitMs = 20000;
// The atmosphere starts this long before the music or the previous atmosphere runs out, so that no
// silence falls between them.
constexpr uint32_t kAtmosphereLeadMs = 5000;

// "before now", read on the wrapping millisecond clock.
bool IsDue(uint32_t time, uint32_t now) { return static_cast<int32_t>(now - time) > 0; }

// A random choice within n: trunc(rand / 32768 x n).
uint32_t RandomWithin(uint32_t n) { return static_cast<uint32_t>(g_UiRandom.Below(static_cast<int>(n))); }

// A missing entry gives an empty file name and loudness 100. The callers test for the empty name
// and then play nothing.
MusicTitle ReadTitle(const char* section, int i, const char* file) {
    char key[32];
    char name[kNameSize];
    std::snprintf(key, sizeof key, "Titel%d", i);
    g_IniCache.GetString(section, key, "", name, kNameSize, file);
    std::snprintf(key, sizeof key, "Loudness%d", i);
    const int32_t loudness = g_IniCache.GetInt(section, key, 100, file);
    return {name, static_cast<uint8_t>(loudness)};
}

std::vector<MusicTitle> ReadTitleList(const char* section, const char* file) {
    const int32_t count = g_IniCache.GetInt(section, "Titel", 0, file);
    std::vector<MusicTitle> titles;
    // The chosen position is remembered in one byte, so at most 256 titles can be told apart.
    for (int32_t i = 0; i < count && i < 256; ++i)
        titles.push_back(ReadTitle(section, i, file));
    return titles;
}

// Months count from 0: these are December and January.
bool IsWinterMonth(int month) { return month == 11 || month == 0; }

// The game's sound manager, silent while none exists.
class SoundManagerOutput : public IGameMusicOutput {
public:
    bool IsAnnouncementActive() override { return g_SoundManager && g_SoundManager->IsAnnouncementActive(); }
    void ResumeAfterAnnouncement() override {
        if (g_SoundManager)
            g_SoundManager->ResumeAfterAnnouncement();
    }
    void UpdateFades() override {
        if (g_SoundManager)
            g_SoundManager->UpdateFades();
    }
    uint32_t PlayMusic(const std::string& file, int32_t level, bool loop) override {
        return g_SoundManager ? g_SoundManager->PlayMusic(file.c_str(), level, false, loop) : 0;
    }
    bool IsMusicPlaying() override { return g_SoundManager && g_SoundManager->IsMusicPlaying(); }
    int32_t GetMusicRemainingMs() override {
        // Without a manager the answer is -1, which UpdateAtmosphere treats like music that is
        // about to end.
        return g_SoundManager ? g_SoundManager->GetMusicRemainingMs() : -1;
    }
    uint32_t GetStreamLengthMs(const std::string& file) override {
        return g_SoundManager ? g_SoundManager->GetStreamLengthMs(file.c_str()) : 0;
    }
    uint32_t PlayAtmosphere(const std::string& file, uint32_t startMs, int32_t level) override {
        return g_SoundManager ? g_SoundManager->PlayAtmosphere(file.c_str(), startMs, level) : 0;
    }
    void StopAllSamples() override {
        if (g_SoundManager)
            g_SoundManager->StopAllSamples();
    }
};

}  // namespace

void GameMusicTables::Load(const char* file) {
    // Starts from empty tables, so nothing of an earlier load remains.
    Clear();
    regionTitles = ReadTitleList("Region", file);
    for (int g = 0; g < kMusicRegionGroups; ++g) {
        char key[16];
        std::snprintf(key, sizeof key, "Region%d", g);
        groupSizes[static_cast<size_t>(g)] = static_cast<uint8_t>(g_IniCache.GetInt("Region", key, 0, file));
    }
    for (int t = 0; t < kMusicTownCount; ++t)
        townTitles[static_cast<size_t>(t)] = ReadTitle("Towns", t, file);
    for (int i = 0; i < 2; ++i) {
        townAtmospheres[static_cast<size_t>(i)] = ReadTitle("TownMapAtmo", i, file);
        seaAtmospheres[static_cast<size_t>(i)] = ReadTitle("SeaMapAtmo", i, file);
    }
    seaTitles = ReadTitleList("SeaMap", file);
    battleAtmosphere = ReadTitle("SeeschlachtAtmo", 0, file);
}

void GameMusicTables::Clear() { *this = GameMusicTables{}; }

void GameMusicTables::GroupRange(int group, uint32_t* first, uint32_t* size) const {
    *first = 0;
    *size = 0;
    if (group < 0 || group >= kMusicRegionGroups)
        return;
    // The groups lie one after another in the region titles, so a group starts at the sum of the
    // sizes before it. With sizes 3, 4 and 5, group 2 starts at 7 and needs 12 titles in the list.
    uint32_t start = 0;
    for (int g = 0; g < group; ++g)
        start += groupSizes[static_cast<size_t>(g)];
    const uint32_t n = groupSizes[static_cast<size_t>(group)];
    *first = start;
    // A group reaching beyond the titles has nothing to play.
    if (start + n <= regionTitles.size())
        *size = n;
}

int MusicGroupOfTown(int town) {
    // Indexed by town; the value is the group whose titles play there. Group sizes and title order
    // in the ini file have to match these numbers.
    static constexpr int8_t kGroups[kMusicTownCount] = {2, 3, 1, 2, 4, 3, 2, 2, 1, 4,
                                                        1, 1, 1, 1, 0, 0, 2, 3, 4, 0};
    return town >= 0 && town < kMusicTownCount ? kGroups[town] : -1;
}

IGameMusicOutput& SoundManagerMusicOutput() {
    static SoundManagerOutput output;
    return output;
}

void CGameMusic::ResetTimers() {
    m_nextMusic = 0;
    m_nextAtmosphere = 0;
    m_lastTitle = 0;
    m_atmosphereLength = 0;
    m_atmosphereStart = 0;
}

void CGameMusic::SetTimes(uint32_t nextMusic, uint32_t nextAtmosphere) {
    m_nextMusic = nextMusic;
    m_nextAtmosphere = nextAtmosphere;
}

void CGameMusic::Update(const MusicScene& scene, IGameMusicOutput& out) {
    // During an announcement neither due time is touched, so whatever falls due meanwhile starts
    // at the first update after it.
    if (out.IsAnnouncementActive()) {
        out.ResumeAfterAnnouncement();
        return;
    }
    out.UpdateFades();
    // The title comes first because it moves the atmosphere's time, which is tested right after it
    // in the same update.
    if (scene.musicOn && IsDue(m_nextMusic, scene.now))
        UpdateTitle(scene, out);
    if (IsDue(m_nextAtmosphere, scene.now))
        UpdateAtmosphere(scene, out);
}

void CGameMusic::UpdateTitle(const MusicScene& scene, IGameMusicOutput& out) {
    const uint32_t now = scene.now;
    const std::vector<MusicTitle>* list = &m_tables.regionTitles;
    uint32_t index = 0;
    uint32_t count = 0;
    if (scene.seaCase) {
        list = &m_tables.seaTitles;
        count = static_cast<uint32_t>(list->size());
        index = RandomWithin(count);
    } else {
        // Map 255 stands for the battle and has its own group; other maps are looked up as towns.
        const int group = scene.mapId == 255 ? kBattleMusicGroup : MusicGroupOfTown(scene.mapId);
        if (group >= 0) {
            uint32_t first = 0;
            m_tables.GroupRange(group, &first, &count);
            index = first + RandomWithin(count);
        } else {
            // Without a group the index stays 0, so the first region title is the choice.
            count = static_cast<uint32_t>(list->size());
        }
    }
    // The same position drawn twice running is not played again. The next draw waits 20 seconds,
    // and the atmosphere is made due at once to fill the gap.
    if (index == m_lastTitle && count > 0) {
        m_nextMusic = now + kRepeatWaitMs;
        m_nextAtmosphere = now - 1;
        return;
    }
    // An empty list or group plays nothing; the timers move on as after a title.
    uint32_t length = 0;
    if (count > 0 && index < list->size()) {
        const MusicTitle& title = (*list)[index];
        if (!title.file.empty())
            length = out.PlayMusic(title.file, title.loudness, false);
        m_lastTitle = static_cast<uint8_t>(index);
    }
    // At time 100000 a title of 180000 ms sets the atmosphere to 275000 and the next title to
    // between 320000 and 334999. With length 0 the atmosphere's time already lies in the past, so
    // it follows immediately.
    m_nextAtmosphere = now + length - kAtmosphereLeadMs;
    m_nextMusic = now + length + 40000 + RandomWithin(15000);
}

void CGameMusic::UpdateAtmosphere(const MusicScene& scene, IGameMusicOutput& out) {
    const uint32_t now = scene.now;
    const int32_t remaining = out.GetMusicRemainingMs();
    // Music with more than 5 seconds left postpones the atmosphere: with 60000 ms remaining it is
    // asked for again in 55000.
    if (remaining > static_cast<int32_t>(kAtmosphereLeadMs)) {
        m_nextAtmosphere = now + static_cast<uint32_t>(remaining) - kAtmosphereLeadMs;
        return;
    }
    MusicTitle atmosphere;
    if (scene.townViewVisible) {
        // Only the file is taken from the battle entry; its loudness is fixed at 100.
        if (scene.seaBattleShown)
            atmosphere = {m_tables.battleAtmosphere.file, 100};
        else
            atmosphere = m_tables.townAtmospheres[scene.winterLevel > 0 ? 1 : 0];
    } else {
        atmosphere = m_tables.seaAtmospheres[IsWinterMonth(scene.month) ? 1 : 0];
    }
    const uint32_t length = atmosphere.file.empty() ? 0 : out.GetStreamLengthMs(atmosphere.file);
    m_atmosphereLength = static_cast<int32_t>(length);
    // The due time is left alone, so the next update asks again.
    if (length == 0)
        return;
    // With music on, the atmosphere enters at a random place; with music off it plays from its
    // beginning.
    const uint32_t start = scene.musicOn ? RandomWithin(length) : 0;
    m_atmosphereStart = static_cast<int32_t>(start);
    const uint32_t rest = out.PlayAtmosphere(atmosphere.file, start, atmosphere.loudness);
    m_nextAtmosphere = now + rest - kAtmosphereLeadMs;
}

// Draws a random start that leaves at least span ms to play, and gives 0 when the stream is
// shorter than that. For a length of 60000 and a span of 17000, draws up to 43000 are accepted.
uint32_t CGameMusic::StartLeaving(uint32_t length, uint32_t span) {
    if (length < span)
        return 0;
    // Start 0 always leaves enough, and a draw of 0 ends the search.
    uint32_t start = RandomWithin(length);
    while (length - start < span)
        start = RandomWithin(length);
    return start;
}

void CGameMusic::StartViewAtmosphere(const MusicTitle& atmosphere, bool randomStart, int32_t endOffset,
                                     const MusicScene& scene, IGameMusicOutput& out) {
    const uint32_t now = scene.now;
    // Set before the start is chosen, because the 15000 to 19999 ms until the next title are the
    // span the atmosphere has to last.
    m_nextMusic = now + 15000 + RandomWithin(5000);
    const uint32_t length = atmosphere.file.empty() ? 0 : out.GetStreamLengthMs(atmosphere.file);
    m_atmosphereLength = static_cast<int32_t>(length);
    if (length == 0)
        return;
    const uint32_t start = randomStart ? StartLeaving(length, m_nextMusic - now) : 0;
    m_atmosphereStart = static_cast<int32_t>(start);
    const uint32_t rest = out.PlayAtmosphere(atmosphere.file, start, atmosphere.loudness);
    m_nextAtmosphere = now + rest + static_cast<uint32_t>(endOffset);
}

void CGameMusic::SwitchView(View view, const MusicScene& scene, IGameMusicOutput& out) {
    const uint32_t now = scene.now;
    out.StopAllSamples();
    if (view == kSeaBattleView) {
        uint32_t first = 0;
        uint32_t size = 0;
        m_tables.GroupRange(kBattleMusicGroup, &first, &size);
        uint32_t length = 0;
        // The size is 0 for a group reaching past the titles, so the index below is always inside
        // the list. The battle title is started as a loop, and no check for a repeat is made here.
        if (size > 0) {
            const uint32_t index = first + RandomWithin(size);
            const MusicTitle& title = m_tables.regionTitles[index];
            if (!title.file.empty())
                length = out.PlayMusic(title.file, title.loudness, true);
            m_lastTitle = static_cast<uint8_t>(index);
        }
        m_nextAtmosphere = now + length - kAtmosphereLeadMs;
        m_nextMusic = now + length + 15000 + RandomWithin(5000);
        return;
    }
    const bool musicPlaying = out.IsMusicPlaying();
    // Music already running is kept across the change of view, except when the sea chart opens
    // from a map above 20, which includes the battle's 255. Only the times are then set by what
    // remains: 30000 ms give the atmosphere in 25000 and a title in 40000 to 49999.
    const bool fromTown = musicPlaying && !(view == kSeaChartView && scene.mapId > 20);
    if (fromTown) {
        // A negative answer counts as nothing remaining, since the cast below would turn it into a
        // huge time.
        const int32_t remaining = std::max(out.GetMusicRemainingMs(), 0);
        m_nextAtmosphere = now + static_cast<uint32_t>(remaining) - kAtmosphereLeadMs;
        m_nextMusic = now + static_cast<uint32_t>(remaining) + 10000 + RandomWithin(10000);
        return;
    }
    if (view == kSeaChartView) {
        const MusicTitle& atmosphere = m_tables.seaAtmospheres[IsWinterMonth(scene.month) ? 1 : 0];
        // The chart's atmosphere starts at a random place and is followed exactly at its end; a
        // town's does so only with music on, and its successor comes 5 seconds early.
        StartViewAtmosphere(atmosphere, true, 0, scene, out);
    } else {
        const MusicTitle& atmosphere = m_tables.townAtmospheres[scene.winterLevel > 0 ? 1 : 0];
        StartViewAtmosphere(atmosphere, scene.musicOn, -static_cast<int32_t>(kAtmosphereLeadMs), scene, out);
    }
}

void CGameMusic::PlayTownTitle(int town, const MusicScene& scene, IGameMusicOutput& out) {
    if (town < 0 || town >= kMusicTownCount)
        return;
    // Town titles are a list of their own, so m_lastTitle is not touched. A town without a file
    // gives length 0: the atmosphere is due at once and the next title in 15 to 20 seconds.
    const MusicTitle& title = m_tables.townTitles[static_cast<size_t>(town)];
    const uint32_t length = title.file.empty() ? 0 : out.PlayMusic(title.file, title.loudness, false);
    m_nextAtmosphere = scene.now + length - kAtmosphereLeadMs;
    m_nextMusic = scene.now + length + 15000 + RandomWithin(5000);
}
