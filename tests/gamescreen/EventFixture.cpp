/*
 * Builds a small, fully known world for the event parchment and animation panel tests, with
 * generated scripts and solid-colour pictures in place of game data. SetUp resets the simulation
 * and session, swaps in its own game screen and writes the files; a test then calls
 * WriteAnimationIni for the texture list before it opens a window that needs it. Frame borrows the
 * game screen's children to draw them, and SaveShot stores the frame presented last. Session,
 * settings, fonts, buttons and the screen pointer are globals, so TearDown puts back or clears
 * what later tests could trip over.
 */
#include "EventFixture.h"

#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "files/IniCache.h"
#include "platform/Image.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <filesystem>

using namespace event_fixture;

namespace {
// Writes one texture section. Count is taken from the rectangles, so it can't disagree with the
// OffsetNSize lines, each of which holds x, y, width and height.
std::string Tex(int32_t id, const std::string& file, const std::vector<std::array<int32_t, 4>>& rects) {
    std::string s = "[TEX" + std::to_string(id) + "]\nTextureFile = " + file + "\nUseAlpha = true\nCount = " +
                    std::to_string(rects.size()) + "\n";
    for (size_t i = 0; i < rects.size(); ++i)
        s += "OffsetNSize" + std::to_string(i) + " = " + std::to_string(rects[i][0]) + " " +
             std::to_string(rects[i][1]) + " " + std::to_string(rects[i][2]) + " " + std::to_string(rects[i][3]) +
             "\n";
    return s;
}
// Cuts a strip into equal pieces side by side: Row(8, 15, 15) gives x = 0, 15, 30 and so on up to
// 105.
std::vector<std::array<int32_t, 4>> Row(int32_t count, int32_t w, int32_t h) {
    std::vector<std::array<int32_t, 4>> r;
    for (int32_t i = 0; i < count; ++i)
        r.push_back({i * w, 0, w, h});
    return r;
}
}  // namespace

// The base fixture comes first because the files, window and screen used here are its own.
void EventTest::SetUp() {
    WidgetTest::SetUp();
    ResetSimulation();
    // Rebuilding the global in place gives a session with fresh members at the same address, so
    // pointers to it stay valid.
    std::destroy_at(&g_GameSession);
    std::construct_at(&g_GameSession);
    g_GameSession.m_role = 0;
    g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
    g_GameSession.m_currentPlayer = 0;
    g_GameSession.SetCommandJournal(true);
    // The session's current player is 0, so a trader has to exist after the reset; kNone16 would
    // mean that none was added.
    ASSERT_NE(g_World.AddTrader(0, 1, 0, 0), kNone16);
    g_GameSettings = GameSettings{};
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;

    // The old pointer is kept for TearDown, since g_GameScreen doesn't own the screen made here.
    m_oldGameScreen = g_GameScreen;
    m_game = std::make_unique<CGameScreen>();
    g_GameScreen = m_game.get();
    m_view.SetSize(800, 600, 1);
    GetParchmentViews().townView = &m_view;

    // The end buttons (template 4) 96 x 20 and the close button (template 5) 20 x 20.
    std::string buttons = "[TIMER0]\nCount = 1\nTimes = 1000\n"
                          "[MOTION2D0]\nCount = 2\nWayPoints = 0 0 0  0 0 0\nTimer = 0\n"
                          "[Button4]\nMFile = ./scripts/buttons.ini\nSize = 96 20\nPos = 0 0\n"
                          "[Button5]\nMFile = ./scripts/buttons.ini\nSize = 20 20\nPos = 0 0\n";
    WriteFile("scripts/buttons.ini", buttons);
    for (int32_t i : {4, 5})
        g_SharedButtons[i].LoadFromIni("./scripts/buttons.ini", i);
    WriteFile("scripts/fonts.ini", "[Font0]\nParams = 8 12 0\nFont = fonts/font.tga\nType = fixed\n"
                                   "[Font1]\nParams = 8 12 0\nFont = fonts/font.tga\nType = fixed\n"
                                   "[Font4]\nParams = 8 12 0\nFont = fonts/font.tga\nType = fixed\n");
    // Clears cached ini text so that the font loads read the file just written.
    g_IniCache.Clear();
    ASSERT_TRUE(g_Fonts[1].LoadFromIni("./scripts/fonts.ini", 1));
    ASSERT_TRUE(g_Fonts[4].LoadFromIni("./scripts/fonts.ini", 4));
    std::string sounds = "[Videos]\nVolume = 60\n";
    // 27 kinds, numbered 0 to 26, the same range that WriteAnimationIni fills.
    for (int32_t k = 0; k < 27; ++k)
        sounds += "Video" + std::to_string(k) + " = sound/v" + std::to_string(k) + ".wav\n";
    WriteFile("scripts/sound.ini", sounds);

    WritePicture("art/still.tga", kStillW, kStillH, 0xFF000000u | kRed);
    WritePicture("art/still_b.tga", kStillW, kStillH, 0xFF000000u | kGreen);
    WritePicture("art/text.tga", 406, 150, 0xFF000000u | kBlue);
    // Eight pieces of 15 x 15 in one strip, 120 pixels wide, to match Row(8, 15, 15) below.
    WritePicture("art/frame.tga", 15 * 8, 15, 0xFF000000u | kGrey);
    WritePicture("art/panel.tga", 401, 486, 0xFF000000u | kOrange);
    WritePicture("art/panelframe.tga", 12 * 8, 12, 0xFFFFFFFFu);
    WritePicture("art/deco.tga", 300, 160, 0xFF000000u | kGreen);
}

// `extra` is appended after the standard sections, so a test can add sections of its own.
void EventTest::WriteAnimationIni(int32_t anims, const std::vector<int32_t>& filmKinds, const std::string& extra) {
    std::string ini = "[Video]\nAnims = " + std::to_string(anims) + "\nBGID = 31102\nRahmenID = 31101\n"
                                                                      "PergamentID = 31102\n";
    for (int32_t k = 0; k < 27; ++k) {
        // A kind that isn't listed gets an empty Name, which leaves it with its still and no film.
        const bool film = std::find(filmKinds.begin(), filmKinds.end(), k) != filmKinds.end();
        ini += "Name" + std::to_string(k) + " = " + (film ? "video/film.kvf" : "") + "\n";
        ini += "Schluss" + std::to_string(k) + " = " + std::to_string(k == 10 ? 31111 : 31110) + "\n";
    }
    // 31099 is not in the ID list below, which is how entry 1 comes to have no background texture.
    ini += "[Animation]\nAnims = 2\n[Rahmen]\nRahmenID = 31004\n[Anim0]\nAnimations = 3\nBGID = 31003\n"
           "[Anim1]\nAnimations = 1\nBGID = 31099\n";
    // Count must equal the number of IDs, and each ID needs its own section below; a new texture
    // has to be added in all three places.
    ini += "[TEXLIST31000]\nCount = 8\nFiles = ./scripts/animation.ini\n"
           "IDs = 31110 31111 31101 31102 31003 31004 31013 31014\n";
    ini += Tex(31110, "art/still.tga", {{0, 0, kStillW, kStillH}});
    ini += Tex(31111, "art/still_b.tga", {{0, 0, kStillW, kStillH}});
    ini += Tex(31101, "art/frame.tga", Row(8, 15, 15));
    ini += Tex(31102, "art/text.tga", {{0, 0, 406, 150}});
    ini += Tex(31003, "art/panel.tga", {{0, 0, 401, 486}});
    ini += Tex(31004, "art/panelframe.tga", Row(8, 12, 12));
    ini += Tex(31013, "art/deco.tga", {{0, 0, 280, 8}, {0, 8, 280, 8}});
    ini += Tex(31014, "art/deco.tga", {{0, 20, 8, 140}, {10, 20, 8, 140}});
    WriteFile("scripts/animation.ini", ini + extra);
    g_IniCache.Clear();
    // Must follow the write and the cache clearing. A failed ASSERT leaves just this function, and
    // the calling test goes on.
    ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/animation.ini", 31000));
}

void EventTest::TearDown() {
    // Open parchments are closed while the view and the game screen they stand on still exist.
    while (CParchmentBase::IsAnyOpen())
        CParchmentBase::CloseTop();
    for (CViperButton& b : g_SharedButtons)
        b.Reset();
    GetParchmentViews().townView = nullptr;
    // The global is pointed back before the screen is destroyed, so it never refers to a dead
    // object.
    g_GameScreen = m_oldGameScreen;
    m_game.reset();
    g_GameSession.SetCommandJournal(false);
    ResetSimulation();
    g_GameSettings = GameSettings{};
    WidgetTest::TearDown();
}

std::vector<GameCommand> EventTest::Posted() {
    std::vector<GameCommand> out;
    for (const JournalEntry& e : g_GameSession.GetCommandJournal())
        out.push_back(e.command);
    // Switching the journal on again empties it for the next call.
    g_GameSession.SetCommandJournal(true);
    return out;
}

kvplat::PresentedFrame EventTest::Frame() {
    // Everything the game screen holds is drawn on the fixture's screen, over the black backdrop.
    std::vector<CDrawable*> children;
    // The children are listed up front, so attaching them to another screen can't disturb the walk
    // through the game screen's own list.
    for (int32_t i = 0; i < m_game->GetChildCount(); ++i)
        children.push_back(m_game->GetChildAt(i));
    for (CDrawable* c : children)
        m_screen.AddChildAt(c, {});
    // Both are invalidated so that the whole picture is drawn again, not just the parts that
    // changed since the last step.
    m_backdrop.Invalidate();
    m_screen.Invalidate();
    Step();
    // The loan ends here, and the next call can add the same children again. The frame has already
    // been presented by Step, so reading it afterwards still shows them.
    for (CDrawable* c : children)
        m_screen.RemoveChild(c);
    kvplat::PresentedFrame frame;
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
    return frame;
}

// Draws nothing itself, so call Frame first to have the current state in the picture.
void EventTest::SaveShot(const std::string& name) {
    kvplat::PresentedFrame frame;
    ASSERT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
    std::filesystem::create_directories(KV_SHOTS_DIR);
    std::vector<uint32_t> pixels = frame.pixels;
    // Sets the alpha byte, so that 0x00C02020 becomes 0xFFC02020 and the saved picture is opaque.
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    EXPECT_TRUE(kvplat::VexSaveArgbPixels(pixels.data(), frame.width, frame.height, kvplat::kVexSavePng,
                                          (std::string(KV_SHOTS_DIR) + "/" + name).c_str()));
}

// Enter, hold and release follow each other without a Step between them, so this suits buttons
// that answer to a finished click and not to being held.
void EventTest::Click(CViperButton& button) {
    button.OnMouseEnter(0);
    button.OnMouse({}, kMouseLeftHeld);
    button.OnMouse({}, kMouseLeftReleased);
}
