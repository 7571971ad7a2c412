// The interface sound list on the null device: its slots, channels, volumes and loading.
#include "2DLib/Graphics.h"
#include "CprWriter.h"
#include "SoundFixture.h"
#include "files/ArchiveFile.h"
#include "platform/Archive.h"

#include <algorithm>

namespace kvtest {
namespace {

class SoundEffectListTest : public SoundTest {
protected:
    // The list as the sound manager makes it, on the open null device.
    CSoundEffectList& MakeList() {
        EXPECT_TRUE(StartInterfaceSounds(GraphicsConfig{}));
        return *g_SoundEffects;
    }
    static std::vector<int32_t> Slots(std::initializer_list<int32_t> slots) { return slots; }
};

TEST_F(SoundEffectListTest, PlayingAnUnloadedSlotWithTenLoadedEvictsTheOldest) {
    WriteSlotFiles();
    OpenDriver();
    CSoundEffectList& list = MakeList();
    EXPECT_EQ(list.GetLoadOrder(), Slots({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    list.Play(15);
    EXPECT_EQ(list.GetLoadOrder(), Slots({1, 2, 3, 4, 5, 6, 7, 8, 9, 15}));
    EXPECT_FALSE(list.IsLoaded(0));
    EXPECT_TRUE(list.IsLoaded(15));
    EXPECT_EQ(LevelNow(), SlotLevel(15));
    // A loaded slot plays without touching the order.
    list.Play(9);
    EXPECT_EQ(list.GetLoadOrder(), Slots({1, 2, 3, 4, 5, 6, 7, 8, 9, 15}));
}

TEST_F(SoundEffectListTest, FivePlaysStartFourSoundsAndDropTheFifth) {
    WriteSlotFiles();
    OpenDriver();
    CSoundEffectList& list = MakeList();
    for (int32_t slot : {0, 1, 7, 8, 9})
        list.Play(slot);
    EXPECT_EQ(PlayingChannels(list), 4);
    EXPECT_EQ(LevelNow(), SlotLevel(0) + SlotLevel(1) + SlotLevel(7) + SlotLevel(8));
    // Once they have finished, the channels take new sounds again.
    Play(100);
    EXPECT_EQ(PlayingChannels(list), 0);
    list.Play(9);
    EXPECT_EQ(LevelNow(), SlotLevel(9));
    // Slots outside the table play nothing.
    list.Play(-1);
    list.Play(20);
    EXPECT_EQ(PlayingChannels(list), 1);
}

TEST_F(SoundEffectListTest, VolumesArePercentagesOf127) {
    OpenDriver();
    CSoundEffectList& list = MakeList();
    const struct {
        int32_t percent, volume;
    } cases[] = {{50, 63}, {100, 127}, {0, 0}, {1, 1}, {150, 127}, {-20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        list.SetVolume(c.percent);
        for (int32_t i = 0; i < kSoundEffectChannelCount; ++i)
            EXPECT_EQ(kvplat::SndSampleVolume(list.GetChannel(i)), c.volume);
        list.SetMasterVolume(c.percent);
        EXPECT_EQ(kvplat::SndDigitalMasterVolume(g_DigitalDriver), c.volume);
    }
}

TEST_F(SoundEffectListTest, TheOutputOpensInTheGameIniFormatOnce) {
    GraphicsConfig config;
    config.sampleRate = 22050;
    config.sampleBits = 8;
    config.channels = 1;
    ASSERT_TRUE(StartInterfaceSounds(config));
    kvplat::SndDriver* driver = g_DigitalDriver;
    CSoundEffectList* list = g_SoundEffects;
    int32_t rate = 0, bits = 0, channels = 0;
    kvplat::SndGetDigitalFormat(driver, &rate, &bits, &channels);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(channels, 1);
    EXPECT_TRUE(kvplat::SndIsNullDevice(driver));
    // A second start keeps the output and the list it has.
    ASSERT_TRUE(StartInterfaceSounds(GraphicsConfig{}));
    EXPECT_EQ(g_DigitalDriver, driver);
    EXPECT_EQ(g_SoundEffects, list);
    StopInterfaceSounds();
    EXPECT_EQ(g_DigitalDriver, nullptr);
    EXPECT_EQ(g_SoundEffects, nullptr);
}

TEST_F(SoundEffectListTest, WithoutADriverNothingPlays) {
    WriteSlotFiles();
    CSoundEffectList list;
    for (int32_t i = 0; i < kSoundEffectChannelCount; ++i)
        EXPECT_EQ(list.GetChannel(i), nullptr);
    list.Play(15);
    list.SetVolume(50);
    list.SetMasterVolume(50);
    // No channel takes the sound, so nothing is loaded for it either.
    EXPECT_FALSE(list.IsLoaded(15));
}

TEST_F(SoundEffectListTest, EvictingAPlayingSlotStopsItsChannelFirst) {
    WriteSlotFiles();
    OpenDriver();
    CSoundEffectList& list = MakeList();
    list.Play(0);
    Play(10);
    list.Play(15);
    EXPECT_FALSE(list.IsLoaded(0));
    EXPECT_EQ(kvplat::SndSampleStatus(list.GetChannel(0)), kvplat::kSmpDone);
    EXPECT_EQ(PlayingChannels(list), 1);
    EXPECT_EQ(LevelNow(), SlotLevel(15));
    // The whole of the rest mixes without slot 0.
    const std::vector<int32_t> rest = Play(100);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), SlotLevel(0) + SlotLevel(15)), 0);
}

TEST_F(SoundEffectListTest, AFailedSlotIsListedOnceAndRetriedAtItsNextPlay) {
    WriteSlotFiles();
    std::filesystem::remove(m_folder / "sound/sound10.wav");  // slot 15
    OpenDriver();
    CSoundEffectList& list = MakeList();
    list.Play(15);
    list.Play(15);
    // The failed load neither takes a place in the order nor evicts a loaded slot.
    EXPECT_EQ(list.GetLoadOrder(), Slots({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(PlayingChannels(list), 0);
    WriteGameFile("sound/sound10.wav", LevelWav(SlotLevel(15), 100));
    list.Play(15);
    EXPECT_EQ(list.GetLoadOrder(), Slots({1, 2, 3, 4, 5, 6, 7, 8, 9, 15}));
    EXPECT_EQ(LevelNow(), SlotLevel(15));
    // Ten more distinct slots cycle the whole order; every slot stays listed at most once.
    for (int32_t slot : {10, 11, 12, 13, 14, 16, 17, 18, 19, 0, 15}) {
        list.Play(slot);
        std::vector<int32_t> order = list.GetLoadOrder();
        std::sort(order.begin(), order.end());
        EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
        EXPECT_LE(order.size(), size_t(kSoundEffectMaxLoaded));
        Play(100);
    }
}

TEST_F(SoundEffectListTest, ASlotThatDoesNotDecodeStartsNoChannel) {
    WriteSlotFiles();
    WriteGameFile("sound/sound11.wav", std::vector<uint8_t>(300, 0x41));  // slot 16
    OpenDriver();
    CSoundEffectList& list = MakeList();
    list.Play(16);
    EXPECT_EQ(PlayingChannels(list), 0);
    EXPECT_EQ(LevelNow(), 0);
    // The channel it was given stays free for the next sound.
    list.Play(17);
    EXPECT_EQ(kvplat::SndSampleStatus(list.GetChannel(0)), kvplat::kSmpPlaying);
}

TEST_F(SoundEffectListTest, SlotsComeFromTheDataContainerFirstThenFromDisk) {
    WriteSlotFiles();
    CSoundEffectList names;
    std::vector<uint8_t> zip;
    std::string error;
    ASSERT_TRUE(BuildCprArchive({{"sound/sound02.wav", LevelWav(4242, 100)}}, true, zip, error)) << error;
    WriteGameFile("data.cpr", zip);
    g_GameArchiveContainer = kvplat::ArcCreateContainerEx("sounds", 0);
    ASSERT_TRUE(kvplat::ArcAppendArchive(g_GameArchiveContainer, "data.cpr"));
    OpenDriver();
    CSoundEffectList& list = MakeList();
    list.Play(7);
    EXPECT_EQ(LevelNow(), 4242);
    list.Play(8);
    EXPECT_EQ(LevelNow(), 4242 + SlotLevel(8));
    StopInterfaceSounds();
    kvplat::ArcReleaseContainer(g_GameArchiveContainer);
    g_GameArchiveContainer = nullptr;
}

TEST_F(SoundEffectListTest, ClearReleasesEverythingAndReinitStartsAgain) {
    WriteSlotFiles();
    OpenDriver();
    CSoundEffectList& list = MakeList();
    list.Play(3);
    list.SetVolume(10);
    list.Clear();
    EXPECT_TRUE(list.GetLoadOrder().empty());
    EXPECT_EQ(list.GetChannel(0), nullptr);
    EXPECT_EQ(LevelNow(), 0);
    list.Play(3);
    EXPECT_EQ(LevelNow(), 0);
    list.Reinit();
    EXPECT_EQ(list.GetLoadOrder().size(), 10u);
    EXPECT_EQ(kvplat::SndSampleVolume(list.GetChannel(3)), 127);
    list.Play(3);
    EXPECT_EQ(LevelNow(), SlotLevel(3));
    // Reinit on a list that holds channels gives them back first: all handles can be had.
    for (int i = 0; i < 5; ++i)
        list.Reinit();
    int free = 0;
    while (kvplat::SndAllocateSampleHandle(g_DigitalDriver) != nullptr)
        ++free;
    EXPECT_EQ(free, kvplat::kSndMaxSamples - kSoundEffectChannelCount);
}

}  // namespace
}  // namespace kvtest
