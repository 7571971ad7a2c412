// A new game through the window layer: one of the player's houses is pulled down from its
// dwelling page (the question answered "Yes", command 38 posted and run: dust over the cleared
// footprint and the collapse sound), and the options screen opened from the game screen
// switches the town view's effects by its detail level.
#include "GameScreenFixture.h"

#include <array>
#include <functional>

#include <vector>

#include "2DLib/DialogParchment.h"
#include "2DLib/MenuBase.h"
#include "buildings/DwellingPage.h"
#include "common/CommandTypes.h"
#include "files/IniCache.h"
#include "platform/InputScript.h"
#include "shell/OptionsScreen.h"
#include "townview/IsoAnim.h"
#include "townview/TownGrid.h"
#include "townview/ViewDrawTarget.h"
#include "townview/ViewSounds.h"
#include "townview/WaterRippleField.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/SingleAnim.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

using namespace kvtest;

namespace {

// The game's own sound output, with every sample the view asks for noted.
class NotedSounds final : public IViewSoundOutput {
public:
    explicit NotedSounds(IViewSoundOutput& game) : m_game(game) {}
    bool SamplesOn() const override { return m_game.SamplesOn(); }
    uint32_t GetSoundListSize(uint32_t list) const override { return m_game.GetSoundListSize(list); }
    kvplat::SndSample* PlaySample(uint32_t id, bool a, bool b, int32_t volume, int32_t pan) override {
        kvplat::SndSample* sample = m_game.PlaySample(id, a, b, volume, pan);
        played.push_back({id, sample != nullptr});
        return sample;
    }
    void SetSamplePan(kvplat::SndSample* sample, int32_t pan) override { m_game.SetSamplePan(sample, pan); }
    void SetSampleVolume(kvplat::SndSample* sample, int32_t volume) override {
        m_game.SetSampleVolume(sample, volume);
    }
    void ReleaseSample(kvplat::SndSample* sample) override { m_game.ReleaseSample(sample); }
    uint32_t SampleLengthMs(kvplat::SndSample* sample) override { return m_game.SampleLengthMs(sample); }
    bool SampleFinished(kvplat::SndSample* sample) override { return m_game.SampleFinished(sample); }
    void EndSample(kvplat::SndSample* sample) override { m_game.EndSample(sample); }

    struct Played {
        uint32_t id;
        bool started;
    };
    std::vector<Played> played;

private:
    IViewSoundOutput& m_game;
};

class DemolishDetailGameTest : public GameScreenTest {
protected:
    void TearDown() override {
        kvplat::ClearInputScript();
        SetViewSoundOutput(nullptr);
        GameScreenTest::TearDown();
    }
    void ClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(1);
    }
    // A point of the view whose picked object-layer cell belongs to the building anchored at
    // (column, row), with no figure in front of it.
    bool PointOnBuilding(uint32_t column, uint32_t row, Point3* point) {
        CLightningView& view = *g_TownView;
        for (int32_t y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 2)
            for (int32_t x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 2) {
                uint32_t c = 0, r = 0, fc = 0, fr = 0;
                uint16_t figure = 0;
                if (view.PickCell(x, y, &c, &r) != kObjectLayer)
                    continue;
                view.FindObjectBaseCell(&c, &r, kObjectLayer);
                if (c != column || r != row)
                    continue;
                if (view.PickObject(x, y, &fc, &fr, &figure))
                    continue;
                *point = {x, y, 0};
                return true;
            }
        return false;
    }
    // The options screen run from the game screen's button, its detail level stepped to the
    // level with its arrows and closed with OK, all as the mouse does it. The screen runs its own
    // frame loop, so the clicks are scripted frames of the window; a late Escape closes it should
    // a click miss.
    void SetDetailThroughOptions(int level) {
        COptionsScreen& options = *g_OptionsScreen;
        std::vector<kvplat::ScriptEvent> script;
        kvplat::PresentedFrame shown;
        kvplat::ReadPresentedFrame(Window(), &shown);
        uint32_t frame = shown.presentCount + 2;
        const auto click = [&](const CDrawable& widget, uint32_t wait) {
            Point3 p{};
            widget.GetPosition(&p);
            frame += wait;
            script.push_back({frame,
                              kvplat::ScriptEvent::Move,
                              0,
                              p.x + widget.GetWidth() / 2,
                              p.y + widget.GetHeight() / 2,
                              {}});
            script.push_back({frame + 1, kvplat::ScriptEvent::ButtonDown, kvplat::VK_LBUTTON, 0, 0, {}});
            script.push_back({frame + 2, kvplat::ScriptEvent::ButtonUp, kvplat::VK_LBUTTON, 0, 0, {}});
            frame += 3;
        };
        click(TheGameScreen()->m_optionenBtn, 0);
        for (int details = options.m_details; details != level; details += level > details ? 1 : -1)
            click(options.GetArrow(COptionsScreen::kDetail, level > details),
                  details == options.m_details ? 12 : 3);
        click(options.GetTextButton(COptionsScreen::kOk), 3);
        script.push_back({frame + 60, kvplat::ScriptEvent::Key, kvplat::VK_ESCAPE, 0, 0, {}});
        kvplat::SetInputScript(std::move(script));
        for (int i = 0; i < 100 && kvplat::PendingScriptEvents() > 1; ++i)
            Frames(1);
        kvplat::ClearInputScript();
        Frames(2);
    }
    bool WaitForMenu(CMenuBase* menu) {
        return FramesUntil(
            [&] { return CMenuBase::GetActive() == menu && menu->GetMenuState() == kMenuOpen; }, 100);
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    // The one-shot effects of a code now on the view.
    static int CountEffects(uint8_t code) {
        const CCreatureRegistry& figures = g_TownView->GetCreatures();
        int n = 0;
        for (uint32_t id = 1; id <= figures.GetHighestId(); ++id)
            if (const CCreature* f = figures.Get(id); f && f->GetTypeId() == 18)
                n += static_cast<const CSingleAnim*>(f)->GetCode() == code;
        return n;
    }
    // A finished half-timbered house of the player in the home town, ordered as the build menu
    // orders it and its builders' days run at once; its lot, or kNone16.
    uint16_t BuildHouse() {
        CTown& town = g_Towns[m_town];
        g_World.GetTrader(m_player)->m_money = 10000000;
        CKontor* office = g_World.FindKontor(m_player, uint16_t(m_town), false);
        if (!office)
            return kNone16;
        for (int good : kBuildMaterialGoods)
            office->m_goods.m_stock[good] = 1000000;
        CLightningView& view = *g_TownView;
        for (int32_t r = 12; r < view.GridHeight() - 12; ++r)
            for (int32_t c = 6; c < view.GridWidth() - 6; ++c) {
                const int fits = town.m_lotMap.IsCellFreeFor(BT_HALF_TIMBERED_HOUSE, c, r, true);
                if (fits == 0)
                    continue;
                const uint32_t facing = fits == 2 || (fits == 3 && town.m_houseBalance > 0) ? 224 : 32;
                const GameCommand build(CMD_BUILD_BY_CODE,
                                        m_player | uint32_t(m_town) << 8 | uint32_t(c) << 16 |
                                            uint32_t(r) << 24,
                                        42 | facing << 8);
                if (!g_GameSession.PostCommand(build))
                    return kNone16;
                Frames(3);
                for (uint16_t i = office->m_firstHouseLot; i != kNone16; i = town.m_lots[i].next)
                    if (town.m_lots[i].row == c && town.m_lots[i].column == r) {
                        for (int day = 0; day < 100 && town.m_lots[i].remaining != 0; ++day)
                            town.AdvanceConstruction(1000);
                        return town.m_lots[i].remaining == 0 ? i : kNone16;
                    }
                return kNone16;
            }
        return kNone16;
    }
};

TEST_F(DemolishDetailGameTest, AHouseOfThePlayerIsPulledDownFromItsPageInDust) {
    StartGame();
    CLightningView& view = *g_TownView;
    NotedSounds sounds(ViewSoundOutput());
    SetViewSoundOutput(&sounds);
    const uint16_t lot = BuildHouse();
    ASSERT_NE(lot, kNone16) << "no house for the player";
    const TownLot& house = g_Towns[m_town].m_lots[lot];
    const uint32_t column = uint32_t(house.row), row = uint32_t(house.column);
    view.CenterOnCell(int32_t(column), int32_t(row));
    view.InvalidateView(true);
    Frames(3);
    const TownCell* cell = view.CellAt(column, row, kObjectLayer);
    ASSERT_NE(cell, nullptr);
    const uint16_t houseTile = cell->index;
    const CIsoAnim* tile = view.TileOf(*cell);
    ASSERT_NE(tile, nullptr);
    EXPECT_LE(tile->GetOverlayState(), 1) << "the house is not finished";

    // The house clicked: its page with the demolish button.
    Point3 at{};
    ASSERT_TRUE(PointOnBuilding(column, row, &at));
    ClickAt(at.x, at.y);
    ASSERT_NE(g_DwellingPage, nullptr);
    ASSERT_TRUE(WaitForMenu(g_DwellingPage));
    ASSERT_TRUE(g_DwellingPage->IsOwnHouse());
    Frames(2);
    g_GameSession.SetCommandJournal(true);
    Click(g_DwellingPage->GetDemolishButton());
    ASSERT_TRUE(FramesUntil([] { return CDwellingPage::IsAskingDemolish(); }, 50));
    Frames(10);
    ASSERT_NE(g_DialogParchment->GetButton(0), nullptr);
    EXPECT_TRUE(Posted(CMD_DEMOLISH_BUILDING).empty()) << "nothing before the answer";
    sounds.played.clear();
    // The parchment's buttons sit on the game screen at the places it gave them.
    const CViperButton& yes = *g_DialogParchment->GetButton(0);
    Point3 yesAt{};
    ASSERT_TRUE(g_GameScreen->GetChildOffset(&yes, &yesAt));
    ClickAt(yesAt.x + yes.GetWidth() / 2, yesAt.y + yes.GetHeight() / 2);
    Frames(2);
    Frames(3);

    // "Yes": command 38 for the house, run; its footprint cleared, dust rising, the collapse heard.
    const std::vector<GameCommand> posted = Posted(CMD_DEMOLISH_BUILDING);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].p1, uint32_t(m_town));
    EXPECT_EQ(posted[0].p2, uint32_t(m_player));
    EXPECT_EQ(posted[0].p3, column);
    EXPECT_EQ(posted[0].p4, row);
    const TownCell* after = view.CellAt(column, row, kObjectLayer);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->index, houseTile) << "the house still stands";
    EXPECT_GT(CountEffects(36), 0) << "no dust";
    const uint32_t collapse =
        uint32_t(g_IniCache.GetInt("LIGHTNINGVIEW0", "BuildingCollapseList", 0, "./scripts/iso.ini"));
    const uint32_t variants = sounds.GetSoundListSize(collapse);
    ASSERT_GT(variants, 0u);
    int collapses = 0;
    for (const NotedSounds::Played& p : sounds.played)
        if (p.id >= collapse && p.id < collapse + variants) {
            ++collapses;
            EXPECT_TRUE(p.started);
        }
    EXPECT_EQ(collapses, 1);
}

// What each detail level shows: the six option bytes and the effects they switch (the
// offscreen target with the map's shader, the ripple field over the screen, the birds and animals).
struct DetailCase {
    int level;
    std::array<uint8_t, 6> options;
};
const DetailCase kDetailCases[] = {
    {1, {1, 1, 1, 1, 0, 1}},  // all but the ripples
    {0, {0, 0, 0, 1, 0, 0}},  // only the water sparkles
    {2, {1, 1, 1, 1, 1, 1}},  // everything
};

bool AnyFigure(const auto& ids) {
    for (uint16_t id : ids)
        if (id != 0 && g_TownView->GetCreature(id))
            return true;
    return false;
}

TEST_F(DemolishDetailGameTest, TheOptionsScreensDetailLevelSwitchesTheTownViewsEffects) {
    StartGame();
    CLightningView& view = *g_TownView;
    ASSERT_EQ(g_OptionsScreen->m_details, 2);
    ASSERT_TRUE(AnyFigure(view.GetBirds())) << "the high detail level of the start shows birds";
    for (const DetailCase& c : kDetailCases) {
        SCOPED_TRACE("detail level " + std::to_string(c.level));
        const auto birdsBefore = view.GetBirds();
        const bool hadAmbient = view.GetDisplayOption(kOptionAmbientFigures) != 0;
        SetDetailThroughOptions(c.level);
        ASSERT_EQ(TheGameScreen(), g_GameScreen) << "the game screen is back on top";
        EXPECT_EQ(g_OptionsScreen->m_details, c.level);
        EXPECT_EQ(g_GameSettings.m_detailLevel, c.level);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(view.GetDisplayOption(k), c.options[size_t(k)]) << "option " << k;
        const bool offscreen = c.options[kOptionOffscreen] != 0;
        EXPECT_EQ(dynamic_cast<COffscreenViewTarget*>(view.m_drawTarget) != nullptr, offscreen);
        EXPECT_EQ(dynamic_cast<CDirectViewTarget*>(view.m_drawTarget) != nullptr, !offscreen);
        EXPECT_EQ(view.m_shaderTexture != nullptr, offscreen);
        const auto* ripples = dynamic_cast<const CWaterRippleField*>(view.GetRippleField());
        ASSERT_NE(ripples, nullptr);
        const bool rippling = c.options[kOptionRipples] != 0;
        EXPECT_EQ(ripples->GetWidth(), rippling ? g_ScreenWidth : 0);
        EXPECT_EQ(ripples->GetHeight(), rippling ? g_ScreenHeight : 0);
        const bool ambient = c.options[kOptionAmbientFigures] != 0;
        EXPECT_EQ(AnyFigure(view.GetBirds()), ambient);
        EXPECT_EQ(AnyFigure(view.GetTownAnimals()) || AnyFigure(view.GetForestAnimals()), ambient);
        if (ambient && hadAmbient) {
            EXPECT_EQ(view.GetBirds(), birdsBefore) << "birds kept on are not spawned again";
        }
    }
}

}  // namespace
