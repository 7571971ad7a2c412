/*
 * Connects the side pages to the game's windows, animation panel, sound manager and town view.
 * Small adapter objects implement the link interfaces and forward to a global object that they
 * look up at each call, so the links can be built before those globals exist and survive their
 * replacement. s_links holds pointers to the adapters; pages reach it through PageLinks and
 * PageWindow, and a caller may swap single entries until ResetPageLinks restores them.
 */
#include "buildings/BuildingPageLinks.h"

#include "buildings/BathHouseDialog.h"
#include "buildings/BuildingWindows.h"
#include "buildings/ChurchParchment.h"
#include "buildings/GuildParchment.h"
#include "buildings/KontorParchment.h"
#include "buildings/LenderDialog.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/TavernParchment.h"
#include "buildings/TownHallParchment.h"
#include "gamescreen/AnimationPanel.h"
#include "shell/SoundManager.h"
#include "townview/LightningView.h"

namespace {

// A page's window among the game's globals, with its selection operation.
template <class T, T** Global, void (T::*Selection)(int)> class GameWindow final : public IPageWindow {
public:
    // A missing window counts as hidden, which CBuildingSidePage::Tick may answer by trying to
    // reopen it or by ending the page.
    bool IsVisible() const override { return *Global && (*Global)->IsVisible(); }
    void Open() override {
        if (*Global)
            (*Global)->Open();
    }
    void Close() override {
        if (*Global)
            (*Global)->Close();
    }
    void Select(int index) override {
        // Selection is a member pointer fixed at compile time, so this one line reaches
        // SelectPerson, SetMode, SetPage or SelectPage; the null test has to come first, as the
        // call goes through the object.
        if (*Global)
            ((*Global)->*Selection)(index);
    }
};

GameWindow<CBathHouseDialog, &g_BathHouseDialog, &CBathHouseDialog::SelectPerson> s_bathHouse;
GameWindow<CLenderDialog, &g_LenderDialog, &CLenderDialog::SetMode> s_lender;
GameWindow<CGuildParchment, &g_GuildParchment, &CGuildParchment::SetPage> s_guild;
GameWindow<CKontorParchment, &g_KontorParchment, &CKontorParchment::SelectPage> s_kontor;
GameWindow<CChurchParchment, &g_ChurchParchment, &CChurchParchment::SelectPage> s_church;
GameWindow<CTavernParchment, &g_TavernParchment, &CTavernParchment::SelectPerson> s_tavern;
GameWindow<CTownHallParchment, &g_TownHallParchment, &CTownHallParchment::SelectPage> s_townHall;
GameWindow<CMarketHallParchment, &g_MarketHallParchment, &CMarketHallParchment::SelectPage> s_marketHall;
GameWindow<CShipyardParchment, &g_ShipyardParchment, &CShipyardParchment::SelectPage> s_shipyard;

class GamePanel final : public IPagePanel {
public:
    void OpenCentered() override {
        if (g_AnimationPanel)
            g_AnimationPanel->OpenCentered();
    }
    void ShowAnimation(int32_t n) override {
        if (g_AnimationPanel)
            g_AnimationPanel->ShowAnimation(n);
    }
    void Close() override {
        if (g_AnimationPanel)
            g_AnimationPanel->Close();
    }
    void Hide() override {
        if (g_AnimationPanel)
            g_AnimationPanel->Hide();
    }
    void StartAnimation(int32_t n, int32_t flag) override {
        if (g_AnimationPanel)
            g_AnimationPanel->StartAnimation(n, flag);
    }
    void StopAnimation(int32_t n) override {
        if (g_AnimationPanel)
            g_AnimationPanel->StopAnimation(n);
    }
    void ResetAnimation(int32_t n) override {
        if (g_AnimationPanel)
            g_AnimationPanel->ResetAnimation(n);
    }
    void ChainAnimation(int32_t a, int32_t b) override {
        if (g_AnimationPanel)
            g_AnimationPanel->ChainAnimation(a, b);
    }
    void SetCurtain(uint16_t line) override {
        // Here a field of the panel is written directly, without a method call.
        if (g_AnimationPanel)
            g_AnimationPanel->m_textAreaTop = line;
    }
};

class GameSound final : public IPageSound {
public:
    // False without a manager, so a page then asks for building mode and SetBuildingMode quietly
    // does nothing.
    bool InBuildingMode() const override { return g_SoundManager && g_SoundManager->IsLowPassActive(); }
    void SetBuildingMode(bool on, uint16_t voice) override {
        if (g_SoundManager)
            g_SoundManager->SetBuildingMode(on, voice);
    }
    bool IsSound7100Playing() override { return g_SoundManager && g_SoundManager->IsSound7100Playing(); }
    int32_t CountPlayingSamples() override {
        return g_SoundManager ? g_SoundManager->CountPlayingSamples() : 0;
    }
    void PlaySample(uint32_t soundId, int32_t pan, bool holdBack, bool forced) override {
        if (g_SoundManager)
            g_SoundManager->PlaySample(soundId, false, false, -1, pan, holdBack, forced);
    }
};

class GameTownView final : public IPageTownView {
public:
    // -1 stands for no town view. CBuildingSidePage::ShownTownOfView masks it to 127, which is
    // beyond the towns 0..19, and so falls back to town 0.
    int32_t MapId() const override { return g_TownView ? g_TownView->GetMapId() : -1; }
};

GamePanel s_panel;
GameSound s_sound;
GameTownView s_view;

BuildingPageLinks GameLinks() {
    BuildingPageLinks links;
    // The order has to follow BuildingPageKind, because PageWindow uses the kind as index: Kontor
    // is 3 and must find s_kontor in the fourth place. A new kind needs its entry here and a
    // higher kBuildingPageKinds.
    IPageWindow* windows[kBuildingPageKinds] = {&s_bathHouse, &s_lender,     &s_guild,
                                                &s_kontor,    &s_church,     &s_tavern,
                                                &s_townHall,  &s_marketHall, &s_shipyard};
    for (int i = 0; i < kBuildingPageKinds; ++i)
        links.windows[i] = windows[i];
    links.panel = &s_panel;
    links.sound = &s_sound;
    links.view = &s_view;
    return links;
}

BuildingPageLinks s_links = GameLinks();

}  // namespace

BuildingPageLinks& PageLinks() { return s_links; }

// Overwrites the pointers and frees nothing: objects installed by a caller remain the caller's.
void ResetPageLinks() { s_links = GameLinks(); }

// No check is made: the kind must lie within the table and its entry must not be null.
IPageWindow& PageWindow(BuildingPageKind kind) { return *s_links.windows[static_cast<int>(kind)]; }
