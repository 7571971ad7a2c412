// Drawables play their display states' sounds through the interface sound list.
#include "2DLib/FilledRect.h"
#include "2DLib/Graphics.h"
#include "SoundFixture.h"

namespace kvtest {
namespace {

constexpr int32_t kHoverSlot = 7;
constexpr int32_t kPressSlot = 8;

TEST_F(SoundTest, DisplayStateChangesPlayTheirSounds) {
    WriteSlotFiles();
    OpenDriver();
    // The slot files must be on disk by now, because starting the list loads its first ten slots,
    // which include 7 and 8.
    ASSERT_TRUE(StartInterfaceSounds(GraphicsConfig{}));
    const int32_t hover = SlotLevel(kHoverSlot);
    const int32_t press = SlotLevel(kPressSlot);
    enum Action { kToHover, kToPressed, kToNeutral, kMouseEnter };
    const struct {
        const char* name;
        int32_t from;
        Action action;
        int32_t level;  // what sounds right after
        int requests;
    } cases[] = {
        {"neutral to hover plays the hover sound", kStateNeutral, kToHover, hover, 1},
        {"pressed to hover plays nothing", kStatePressed, kToHover, 0, 0},
        {"pressed to neutral plays nothing", kStatePressed, kToNeutral, 0, 0},
        {"the same state plays nothing", kStateHover, kToHover, 0, 0},
        {"neutral to pressed plays the press sound", kStateNeutral, kToPressed, press, 1},
        {"entering from neutral requests the hover sound twice", kStateNeutral, kMouseEnter, 2 * hover, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFilledRect rect;
        rect.SetStateSound(kStateHover, kHoverSlot);
        rect.SetStateSound(kStatePressed, kPressSlot);
        // Put into the starting state without a list, so that nothing sounds yet.
        CSoundEffectList* list = g_SoundEffects;
        g_SoundEffects = nullptr;
        rect.SetState(c.from);
        // Back in place before the action, so only the tested change can be heard.
        g_SoundEffects = list;

        switch (c.action) {
        case kToHover: rect.SetState(kStateHover); break;
        case kToPressed: rect.SetState(kStatePressed); break;
        case kToNeutral: rect.SetState(kStateNeutral); break;
        // Entering requests the hover sound twice, on two channels that mix, hence the level of 2
        // * hover in the table.
        case kMouseEnter: rect.OnMouseEnter(0); break;
        }
        // Each request that is played takes a channel of its own, so the number of busy channels
        // gives the number of requests.
        EXPECT_EQ(PlayingChannels(*list), c.requests);
        EXPECT_EQ(LevelNow(), c.level);
        // Slot files last 100 ms, so this lets every channel finish; otherwise its level would add
        // to the next case's.
        Play(100);
    }
}

}  // namespace
}  // namespace kvtest
