// The town state boxes: the sign and tooltip of each state, and the view showing the boxes of
// the shown town's states.
#include "LightningViewFixture.h"

#include "2DLib/PackedTexture.h"
#include "platform/Image.h"
#include "townview/TownStateBox.h"
#include "world/Town.h"

using namespace lvtest;

namespace {

class StateBoxTest : public ViewTest {
protected:
    // A sign set of `count` frames; frame k is (10 + k) x (20 + k) pixels.
    void MakeSigns(CPackedTexture& signs, int32_t count) {
        std::vector<uint32_t> pixels(64 * 32, 0xFF336699u);
        ASSERT_TRUE(kvplat::VexSaveArgbPixels(pixels.data(), 64, 32, 2, "signs.bmp"));
        ASSERT_NE(signs.LoadImage("signs.bmp"), nullptr);
        signs.SetRectCount(count);
        for (int32_t k = 0; k < count; ++k)
            signs.SetRect(k, TexRect{k, 0, 10 + k, 20 + k});
    }
};

TEST_F(StateBoxTest, EachStateShowsItsSignAndNamesItself) {
    CPackedTexture signs;
    MakeSigns(signs, 12);
    struct Case {
        int32_t state;
        int32_t frame;
        const char* text;
    };
    const std::vector<Case> cases = {
        {8, 10, "There is an outbreak of the plague in the city"},
        {16, 8, "The town is under siege"},
        {0x800, 9, "The town is being attacked by pirates"},
        {0x1000, 6, "There is famine in the town"},
        {0x8000, 11, "Fire in the town"},
        {0x10, 8, "The town is under siege"},
        {0x20, -1, ""},
        {-1, -1, ""},
    };
    CTownStateBox box(&signs);
    EXPECT_EQ(box.GetTownState(), -1);
    for (const Case& c : cases) {
        box.SetTownState(c.state);
        std::string text = "x";
        box.GetCurrentTooltipText(&text);
        EXPECT_EQ(text, c.text) << c.state;
        EXPECT_EQ(box.GetWidth(), c.frame < 0 ? 0 : 10 + c.frame) << c.state;
        EXPECT_EQ(box.GetHeight(), c.frame < 0 ? 0 : 20 + c.frame) << c.state;
    }
}

TEST_F(StateBoxTest, ASignTheSetLacksLeavesTheBoxEmpty) {
    CPackedTexture signs;
    MakeSigns(signs, 11);
    CTownStateBox fire(&signs);
    fire.SetTownState(kTownStateFire);
    EXPECT_EQ(fire.GetWidth(), 0);
    EXPECT_EQ(fire.GetHeight(), 0);
    CTownStateBox plague(&signs);
    plague.SetTownState(kTownStatePlague);
    EXPECT_EQ(plague.GetWidth(), 20);

    // Nothing is drawn for the empty box, and nothing breaks without any sign set.
    fire.SetVisible(true);
    fire.Draw(-1, {});
    CTownStateBox bare(nullptr);
    bare.SetTownState(kTownStateSiege);
    EXPECT_EQ(bare.GetWidth(), 0);
    bare.SetVisible(true);
    bare.Draw(-1, {});
}

TEST_F(StateBoxTest, TheViewShowsTheBoxesOfTheShownTownsStates) {
    CLightningView& view = LoadedView();
    // Right to left: famine, fire, plague, siege, pirates.
    const int32_t states[kTownStateBoxCount] = {0x1000, 0x8000, 8, 16, 0x800};
    for (int k = 0; k < kTownStateBoxCount; ++k) {
        CTownStateBox* box = view.GetStateBox(k);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetTownState(), states[k]);
        EXPECT_EQ(box->GetX(), g_ScreenWidth - 52 - 39 * k);
        EXPECT_EQ(box->GetY(), 30);
        EXPECT_FALSE(box->IsVisible());
    }
    const auto shown = [&] {
        std::vector<int32_t> result;
        for (int k = 0; k < kTownStateBoxCount; ++k)
            if (view.GetStateBox(k)->IsVisible())
                result.push_back(view.GetStateBox(k)->GetTownState());
        return result;
    };
    g_Towns[4].m_stateFlags = TSF_SIEGE | TSF_FIRE | TSF_WINTER;
    view.ShowMap(4, false, false);
    view.Tick();
    EXPECT_EQ(shown(), (std::vector<int32_t>{0x8000, 16}));

    g_Towns[4].m_stateFlags = TSF_FIRE;
    view.Tick();
    EXPECT_EQ(shown(), (std::vector<int32_t>{0x8000}));

    // Hiding the view leaves the map and hides the boxes; the map stays the shown one.
    view.SetShown(false);
    EXPECT_EQ(shown(), (std::vector<int32_t>{}));
    EXPECT_EQ(view.GetMapId(), 4);
    view.SetShown(true);
    view.Tick();
    EXPECT_EQ(shown(), (std::vector<int32_t>{0x8000}));

    // A sea battle leaves the boxes as they are.
    uint32_t w = 0, h = 0;
    view.CreateBattleMap(&w, &h);
    g_Towns[4].m_stateFlags = TSF_PLAGUE;
    view.Tick();
    EXPECT_EQ(shown(), (std::vector<int32_t>{}));  // leaving the town hid them
    g_Towns[4].m_stateFlags = 0;
}

}  // namespace
