#pragma once
// The game screen's music and atmosphere: the title tables of "./scripts/sound.ini", the choice
// of the next title (the shown town's regional set, the sea set, battle music, a town's own
// title) and the atmosphere loops that fill the pauses between titles. The streams are played
// through an output (the sound manager in the game, a recorder in tests); what is shown comes in
// a scene the game screen fills each call.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One title or loop and its loudness (percent, 100 by default).
struct MusicTitle {
    std::string file;
    uint8_t loudness = 100;
};

constexpr int kMusicRegionGroups = 7;
// Group 5 of the region titles is the sea battles'.
constexpr int kBattleMusicGroup = 5;
constexpr int kMusicTownCount = 20;

struct GameMusicTables {
    // "Region": the titles in consecutive groups of the "Region%i" sizes.
    std::vector<MusicTitle> regionTitles;
    std::array<uint8_t, kMusicRegionGroups> groupSizes{};
    // "Towns": each town's own title.
    std::array<MusicTitle, kMusicTownCount> townTitles;
    // "TownMapAtmo": 0 normal, 1 winter; "SeaMapAtmo": 0 summer, 1 winter.
    std::array<MusicTitle, 2> townAtmospheres;
    std::vector<MusicTitle> seaTitles;
    std::array<MusicTitle, 2> seaAtmospheres;
    // "SeeschlachtAtmo".
    MusicTitle battleAtmosphere;

    // Reads every table of the file; missing keys give empty names and loudness 100.
    void Load(const char* file);
    void Clear();
    // The group's first title index and its size; size 0 when the group is empty or reaches
    // beyond the titles (nothing of it plays).
    void GroupRange(int group, uint32_t* first, uint32_t* size) const;
};

// The region group of a town index 0..19 (0..4); -1 for any other index.
int MusicGroupOfTown(int town);

// What the music is played through.
class IGameMusicOutput {
public:
    virtual ~IGameMusicOutput() = default;
    virtual bool IsAnnouncementActive() = 0;
    // Gives the music back once an announcement has ended.
    virtual void ResumeAfterAnnouncement() = 0;
    virtual void UpdateFades() = 0;
    // Starts a title; its length in ms, 0 when nothing started.
    virtual uint32_t PlayMusic(const std::string& file, int32_t level, bool loop) = 0;
    virtual bool IsMusicPlaying() = 0;
    // The music's ms to its end (0 or less: none).
    virtual int32_t GetMusicRemainingMs() = 0;
    virtual uint32_t GetStreamLengthMs(const std::string& file) = 0;
    // Starts a looping atmosphere at startMs; the ms from there to its end.
    virtual uint32_t PlayAtmosphere(const std::string& file, uint32_t startMs, int32_t level) = 0;
    virtual void StopAllSamples() = 0;
};

// The output of the game: g_SoundManager, silent while there is none.
IGameMusicOutput& SoundManagerMusicOutput();

// What the screen shows at the moment of a call.
struct MusicScene {
    uint32_t now = 0;  // the frame time in ms
    bool musicOn = true;
    // The options screen or the fast-forward map is on top, or the sea chart is visible.
    bool seaCase = false;
    // The town view's map id: 0..19 a town, 255 a sea battle, -1 none.
    int32_t mapId = -1;
    bool townViewVisible = false;
    bool seaBattleShown = false;
    int winterLevel = 0;
    int month = 0;  // 0 = January
};

class CGameMusic {
public:
    enum View { kTownView = 0, kSeaChartView = 1, kSeaBattleView = 2 };

    GameMusicTables& Tables() { return m_tables; }
    const GameMusicTables& Tables() const { return m_tables; }

    // Every frame: the next title when its time has come, else the atmosphere when its time has.
    void Update(const MusicScene& scene, IGameMusicOutput& out);
    // The view changed: battle music at once, or the atmosphere of the chart or the town.
    void SwitchView(View view, const MusicScene& scene, IGameMusicOutput& out);
    // A town's own title (town 0..19 only).
    void PlayTownTitle(int town, const MusicScene& scene, IGameMusicOutput& out);
    // The options screen moves both timers when the music is switched on or off.
    void SetTimes(uint32_t nextMusic, uint32_t nextAtmosphere);

    uint32_t NextMusicTime() const { return m_nextMusic; }
    uint32_t NextAtmosphereTime() const { return m_nextAtmosphere; }
    uint8_t LastTitle() const { return m_lastTitle; }
    // Back to the state after construction (timers 0); the tables stay.
    void ResetTimers();

private:
    void UpdateTitle(const MusicScene& scene, IGameMusicOutput& out);
    void UpdateAtmosphere(const MusicScene& scene, IGameMusicOutput& out);
    // The chart's and the town's atmosphere after a view change.
    void StartViewAtmosphere(const MusicTitle& atmosphere, bool randomStart, int32_t endOffset,
                             const MusicScene& scene, IGameMusicOutput& out);
    // A start inside the stream that leaves at least span ms of it to play; 0 for a stream
    // shorter than the span.
    static uint32_t StartLeaving(uint32_t length, uint32_t span);

    GameMusicTables m_tables;
    uint32_t m_nextMusic = 0;
    uint32_t m_nextAtmosphere = 0;
    uint8_t m_lastTitle = 0;
    int32_t m_atmosphereLength = 0;
    int32_t m_atmosphereStart = 0;
};
