/*
 * Drives one building side page at a time against recording objects that take the place of its
 * windows, panel, sound and town view. SetUp builds a fresh session and world and registers these
 * objects in PageLinks(), so whatever a page asks of them ends up in counters and lists a test can
 * compare. Make has to come first, because Open, Click and Y all work on m_page. Open and Click
 * also run the frames in which the page reacts, and Posted hands over the journalled commands and
 * starts the journal anew. TearDown destroys the page before the links and the shared button are
 * reset.
 */
#pragma once
// The building side pages on a small headless game: the local player and a rival, the shown town
// 3, recording windows (each opens unless told not to), a recording animation panel and sound
// manager, and the page opened, ticked and clicked as the frame does. Commands are read from the
// session's journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/MenuBase.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Town.h"
#include "world/World.h"

class RecordingWindow : public IPageWindow {
public:
    bool IsVisible() const override { return visible; }
    // Requests are counted even when the window is told to refuse them. A refusal does not hide a
    // window that is already visible.
    void Open() override {
        ++opens;
        visible = visible || opensOnRequest;
    }
    void Close() override {
        ++closes;
        visible = false;
    }
    void Select(int index) override { selections.push_back(index); }

    bool visible = false;
    bool opensOnRequest = true;
    int opens = 0;
    int closes = 0;
    std::vector<int> selections;
};

// Calls are kept as text in one list, so a test can check their order across different methods as
// well as their arguments.
class RecordingPanel : public IPagePanel {
public:
    void OpenCentered() override { calls.push_back("open"); }
    void ShowAnimation(int32_t n) override { calls.push_back("show " + std::to_string(n)); }
    void Close() override { calls.push_back("close"); }
    void Hide() override { calls.push_back("hide"); }
    // The second argument is not recorded; a test sees only which animation was started.
    void StartAnimation(int32_t n, int32_t) override { calls.push_back("start " + std::to_string(n)); }
    void StopAnimation(int32_t n) override { calls.push_back("stop " + std::to_string(n)); }
    void ResetAnimation(int32_t n) override { calls.push_back("reset " + std::to_string(n)); }
    void ChainAnimation(int32_t a, int32_t b) override {
        calls.push_back("chain " + std::to_string(a) + " " + std::to_string(b));
    }
    void SetCurtain(uint16_t line) override { calls.push_back("curtain " + std::to_string(line)); }

    std::vector<std::string> calls;
};

class RecordingSound : public IPageSound {
public:
    bool InBuildingMode() const override { return buildingMode; }
    void SetBuildingMode(bool on, uint16_t voice) override {
        buildingMode = on;
        // The 16-bit voice is widened to int, so -1 for turning off cannot be mistaken for a
        // voice.
        modes.push_back(on ? voice : -1);
    }
    bool IsSound7100Playing() override { return prayerPlaying; }
    int32_t CountPlayingSamples() override { return playing; }
    void PlaySample(uint32_t soundId, int32_t pan, bool, bool) override {
        samples.push_back(soundId);
        lastPan = pan;
    }

    bool buildingMode = false;
    bool prayerPlaying = false;
    int32_t playing = 0;
    int32_t lastPan = -1;
    std::vector<int> modes;  // the voice when turned on, -1 when turned off
    std::vector<uint32_t> samples;
};

class RecordingTownView : public IPageTownView {
public:
    int32_t MapId() const override { return map; }
    // Starts at the same town as PageTest::kTown; a test changes it to have the page show another
    // town.
    int32_t map = 3;
};

class PageTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 3;
    static constexpr int32_t kWidth = 216;
    static constexpr int32_t kHeight = 338;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        // The global session is rebuilt in place: its address stays the same while the state of an
        // earlier test is gone. The flags, the player and the journal must therefore be set after
        // this.
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        m_player = g_World.AddTrader(kTown, 0, 0, 0);
        m_rival = g_World.AddTrader(0, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        g_World.m_tick = 0x4000;
        BuildingPageLinks& links = PageLinks();
        // One recorder serves for all the windows, so its counters and selections add up over them
        // and do not tell which window was meant.
        for (IPageWindow*& window : links.windows)
            window = &m_window;
        links.panel = &m_panel;
        links.sound = &m_sound;
        links.view = &m_view;
        // With no scroll time the slide does not depend on the real clock, and Open needs just a
        // few frames.
        CMenuBase::SetScrollMS(0);
        CMenuBase::SetAnchor(20, 40, kHeight);
        g_UiRandom.Seed(7);
        // The pages' template button (120 x 24) and heading font (font 0, 12-pixel cells).
        WriteFile("scripts/buttons.ini", "[Button4]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\n"
                                         "Hover = -1\nSize = 120 24\n");
        WriteFile("scripts/sidemenu.ini", "[SIDEMENU_STATISTIK]\nHeadlFont = 0\n");
        // Reads the file written above, so it has to follow the WriteFile call.
        g_SharedButtons[4].LoadFromIni("./scripts/buttons.ini", 4);
    }
    void TearDown() override {
        m_page.reset();
        g_SharedButtons[4].Reset();
        ResetPageLinks();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // Makes and loads the page as the game screen's set-up does.
    template <class T> T& Make() {
        auto page = std::make_unique<T>();
        T& ref = *page;
        // Taking over the new page destroys the one from an earlier Make; references returned by
        // that call are invalid from here on.
        m_page = std::move(page);
        ref.LoadFromIni("./scripts/sidemenu.ini", 0);
        ref.SetSize(kWidth, kHeight, 0);
        return ref;
    }
    // The town view's click, then the frames of the slide.
    void Open(intptr_t key = 0) {
        m_page->ResetSelection();
        m_page->Show(key);
        // Gives up after four frames without failing, so a test that depends on the open state
        // asserts it itself.
        for (int frame = 0; frame < 4 && m_page->GetMenuState() != kMenuOpen; ++frame)
            m_page->Tick();
    }
    // A left click as the mouse makes it, then the page's frame.
    void Click(int i) {
        CViperButton& button = m_page->GetButton(i);
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
        // The mouse events only reach the button; the page acts on the click in its frame.
        m_page->Tick();
    }
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        // Restarting the journal after the copy means that the next call returns only what was
        // posted since this one.
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    static CTown& Town() { return g_Towns[kTown]; }
    int32_t Y(int i) const { return m_page->GetButton(i).GetY(); }

    RecordingWindow m_window;
    RecordingPanel m_panel;
    RecordingSound m_sound;
    RecordingTownView m_view;
    std::unique_ptr<CBuildingSidePage> m_page;
    uint16_t m_player = 0;
    uint16_t m_rival = 0;
};
