// The town dialogs drawn from the game folder's data on an 800 x 600 screen, each loaded with
// its real loaders as the game screen's set-up loads it, written to build/shots/windows/ for
// review: the arsenal of the mayor, the bath (the bath, a councillor, a bribe's answer), the
// rival office (the list, the offer form), the town information, a well and the celebration.
#include "2DLib/FilledRect.h"
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "TownWindowShotFixture.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/BathHouseDialog.h"
#include "buildings/BuildingCell.h"
#include "buildings/RivalOfficeDialog.h"
#include "buildings/TownInfoDialog.h"
#include "common/Views.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "gamescreen/AnimationPanel.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "shell/GameApp.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint8_t kTown = 0;
constexpr const char* kBuildingIni = "./scripts/BuildingParchment.ini";

// Sends the button what a real click would: the pointer arrives, the left button goes down, then
// it comes up. The window learns of the click on its next Tick, so each use in the test is
// followed by one.
void Click(CViperButton& button) {
    button.OnMouseEnter(0);
    button.OnMouse({}, kMouseLeftHeld);
    button.OnMouse({}, kMouseLeftReleased);
}

class TownDialogsShotTest : public TownWindowShotTest {
protected:
    void SetUp() override {
        StartTownWindows("town dialogs test");
        // A failed assertion inside StartTownWindows returns from that helper alone, so SetUp has
        // to look for it before it touches the traders and the world.
        if (HasFatalFailure())
            return;
        const struct {
            const char* first;
            const char* family;
            uint16_t flags;
            uint8_t home;
        } rivals[] = {{"Maren", "Dorn", 0, kTown},
                      {"Piet", "de Vries", 1, 3},
                      {"Hella", "Brandt", 0, 5},
                      {"Oswin", "Kettle", 1, kTown}};
        for (const auto& r : rivals) {
            const uint16_t t = g_World.AddTrader(r.home, r.flags, 0, 0);
            CTrader& rival = *g_World.GetTrader(t);
            rival.m_firstName = r.first;
            rival.m_familyName = r.family;
            // The sex follows from the first letter: Piet and Oswin become male, Maren and Hella
            // do not. A new rival whose name starts with another letter gets 0 here.
            rival.m_male = r.first[0] == 'P' || r.first[0] == 'O';
            rival.m_socialRank[r.home] = 1;
            // Every rival gets an office in kTown, also the two whose homes are towns 3 and 5. The
            // counts vary with the trader's index t: 22 gives 2 houses and 2 production buildings,
            // 24 gives 1 house and none.
            CKontor& k = *g_World.FindKontor(t, kTown, true);
            k.m_houses = static_cast<uint16_t>(1 + t % 3);
            k.m_productionBuildings = static_cast<uint16_t>(t % 4);
        }
    }
    // Takes the dialogs down before the panel, the shared buttons and the screen, which
    // StopTownWindows ends. If set-up stopped early, m_dialogs is empty and the resets act on null
    // pointers, so this still runs through.
    void TearDown() override {
        // A test that leaves at a failed assertion can leave a dialog open, so the visible ones
        // are closed before their controls are released.
        for (CBuildingWindow* w : m_dialogs)
            if (w->IsVisible())
                w->Close();
        for (CBuildingWindow* w : m_dialogs)
            w->ReleaseControls();
        m_dialogs.clear();
        m_arsenal.reset();
        m_bath.reset();
        m_rival.reset();
        m_info.reset();
        m_well.reset();
        m_feast.reset();
        StopTownWindows();
    }

    // Made and loaded as the game screen's set-up does: the dialogs' settings come last.
    void MakeDialogs() {
        m_arsenal = std::make_unique<CArsenalDialog>();
        m_bath = std::make_unique<CBathHouseDialog>();
        m_rival = std::make_unique<CRivalOfficeDialog>();
        m_info = std::make_unique<CTownInfoDialog>();
        m_well = std::make_unique<CWellInfoDialog>();
        m_feast = std::make_unique<CCelebrationDialog>();
        m_arsenal->LoadFromIni(kBuildingIni, 0);
        m_bath->LoadFromIni(kBuildingIni, 0);
        m_bath->SetSize(425, 510, 0);
        m_rival->LoadFromIni(kBuildingIni, 0);
        m_info->LoadFromIni(kBuildingIni, 0);
        // Filled before the assertion below, so TearDown finds all six dialogs even when the
        // shared settings fail to load.
        m_dialogs = {m_arsenal.get(), m_bath.get(), m_rival.get(), m_info.get(), m_well.get(), m_feast.get()};
        CDialogBG::LoadSharedSettings("./scripts/parchment.ini", 0);
        ASSERT_GT(CDialogBG::GetTileSize(), 0);
    }

    // Draws the backdrop, the panel if asked for, the dialog and then its controls, presents the
    // result, reads the frame back and saves it as a picture called name. The controls are passed
    // in because they are drawn separately, on top of the dialog.
    void Shoot(const char* name, CDrawable& dialog, const std::vector<CDrawable*>& controls,
               bool panel = false) {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        // White again after the fill, so that the drawings below do not start with the backdrop's
        // colour.
        dod_SetConstantColor(0xFFFFFFFF);
        if (panel)
            m_panel->Draw(-1, {0, 0, 0});
        dialog.Draw(-1, {0, 0, 0});
        for (CDrawable* control : controls)
            if (control->IsVisible())
                control->Draw(-1, {0, 0, 0});
        // The finished drawing on -1 becomes the source for the copy to -3, and the destination
        // then returns to -1 for whatever is drawn next.
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        // The dialog drew something on the backdrop.
        Point3 at{};
        dialog.GetPosition(&at);
        // Samples one pixel 60 to the right of the dialog's left edge, at half its height. For a
        // dialog at (200, 45) that is 510 high this is x 260, y 300, or index 240260 in a frame
        // 800 wide. The mask drops the top byte, so just the colour is compared with the backdrop.
        const uint32_t middle =
            frame.pixels[size_t(at.y + dialog.GetHeight() / 2) * size_t(frame.width) + size_t(at.x + 60)];
        EXPECT_NE(middle & 0xFFFFFF, 0x4A5A66u) << name;
        const fs::path dir = fs::path(KV_SHOTS_DIR) / "windows";
        fs::create_directories(dir);
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (dir / (std::string(name) + ".png")).string().c_str()));
    }

    std::unique_ptr<CArsenalDialog> m_arsenal;
    std::unique_ptr<CBathHouseDialog> m_bath;
    std::unique_ptr<CRivalOfficeDialog> m_rival;
    std::unique_ptr<CTownInfoDialog> m_info;
    std::unique_ptr<CWellInfoDialog> m_well;
    std::unique_ptr<CCelebrationDialog> m_feast;
    // Plain pointers to the dialogs owned above, so that TearDown can treat them alike; it clears
    // this list before the owners are reset.
    std::vector<CBuildingWindow*> m_dialogs;
};

TEST_F(TownDialogsShotTest, TheDialogsOfTheTownsBuildings) {
    MakeDialogs();

    m_arsenal->Open();
    m_arsenal->Tick();
    Point3 at{};
    m_arsenal->GetPosition(&at);
    // Mouse points are taken from the dialog's own position, so they hold wherever it opens. The
    // release lands 125 pixels below the top and the pointer then rests 40 pixels lower.
    m_arsenal->OnMouse({at.x + 100, at.y + 125, 0}, kMouseLeftReleased);
    m_arsenal->OnMouse({at.x + 100, at.y + 165, 0}, kMouseMove);
    m_arsenal->Tick();
    Click(m_arsenal->FormButton());
    m_arsenal->Tick();
    Shoot("arsenal", *m_arsenal,
          {&m_arsenal->CloseButton(), &m_arsenal->FormButton(), &m_arsenal->DismissButton()});
    m_arsenal->Close();

    // The panel is closed again at once; it needs its size, place and animation, and Shoot calls
    // its Draw directly when the last argument is true.
    m_panel->OpenCentered();
    m_panel->ShowAnimation(8);
    m_panel->Close();
    const auto bathControls = [&] {
        return std::vector<CDrawable*>{&m_bath->CloseButton(), &m_bath->BribeButton(), &m_bath->MinusButton(),
                                       &m_bath->AmountBox(), &m_bath->PlusButton()};
    };
    m_bath->Open();
    m_bath->SelectPerson(0);
    m_bath->Tick();
    Shoot("bath-bath", *m_bath, bathControls(), true);
    // The amount is entered after the councillor is chosen and before the bribe button is clicked
    // below, so the answer picture belongs to an offer of 1500.
    m_bath->SelectPerson(3);
    m_bath->AmountBox().SetValue(1500);
    m_bath->Tick();
    Shoot("bath-councillor", *m_bath, bathControls(), true);
    Click(m_bath->BribeButton());
    m_bath->Tick();
    Shoot("bath-answer", *m_bath, bathControls(), true);
    m_bath->Close();

    const auto rivalControls = [&] {
        return std::vector<CDrawable*>{&m_rival->CloseButton(), &m_rival->NextButton(),
                                       &m_rival->ItemButton(),  &m_rival->ItemMinus(),
                                       &m_rival->ItemBox(),     &m_rival->ItemPlus(),
                                       &m_rival->GoldMinus(),   &m_rival->GoldBox(),
                                       &m_rival->GoldPlus(),    &m_rival->TraderList().GetScrollbar()};
    };
    m_rival->Open();
    m_rival->GetPosition(&at);
    m_rival->OnMouse({at.x + 140, at.y + 102, 0}, kMouseLeftReleased);
    m_rival->OnMouse({at.x + 140, at.y + 135, 0}, kMouseMove);
    m_rival->Tick();
    Shoot("rival-list", *m_rival, rivalControls());
    // The offer form is reached through this button, so without a usable one the steps below would
    // work on the wrong page.
    ASSERT_TRUE(m_rival->NextButton().IsEnabled());
    Click(m_rival->NextButton());
    m_rival->Tick();
    Click(m_rival->ItemButton());
    m_rival->Tick();
    // The choice is a window of its own, shot as a dialog with its close button. The test then
    // answers through the request's result and done pointers instead of clicking a row, and the
    // rival office's next Tick follows.
    CSelectionParchment& choice = m_rival->ItemChoice();
    ASSERT_TRUE(choice.IsListOpen());
    Shoot("rival-choice", choice, {&choice.GetCloseButton()});
    *choice.GetRequest().result = 1;
    *choice.GetRequest().done = 1;
    choice.Close();
    m_rival->Tick();
    m_rival->ItemBox().SetValue(12);
    m_rival->GoldBox().SetValue(2500);
    m_rival->Tick();
    Shoot("rival-offer", *m_rival, rivalControls());
    m_rival->Close();

    m_townView.SetVisible(false);
    m_info->Open(kTown);
    m_info->Tick();
    Shoot("towninfo", *m_info, {&m_info->CloseButton()});
    m_info->Close();
    m_townView.SetVisible(true);

    m_well->Open(static_cast<uint8_t>(m_player));
    m_well->Tick();
    Shoot("well", *m_well, {&m_well->CloseButton()});
    m_well->Close();

    // The dialog gets a fresh, value-initialised record through a unique_ptr, and the test keeps
    // no pointer to it.
    m_feast->Open(std::make_unique<BuildingCellRecord>());
    m_feast->Tick();
    Shoot("celebration", *m_feast, {&m_feast->CloseButton(), &m_feast->AnnounceButton()});
    m_feast->Close();
}

}  // namespace
