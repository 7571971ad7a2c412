/*
 * Carries the program from its command line to its exit code. Run calls InitInstance, which starts
 * the main window, plays the whole session and takes everything down before the message loop
 * begins, so that loop mainly finds the quit message posted earlier. A start-up step that fails
 * returns through Fatal, which has the application shut down, show the message and post quit code
 * 1. The window reaches the application through m_app, set by the CGameApp constructor, so the
 * application must be built on the window before StartUp runs.
 */
#include "shell/GameApp.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "common/GameSettings.h"
#include "common/Paths.h"
#include "files/IniCache.h"
#include "gamescreen/GameScreen.h"
#include "platform/Dialog.h"
#include "platform/Process.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/GameHooks.h"
#include "shell/LanTestSwitch.h"
#include "shell/SessionLoop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Holds goods indices, in plain index order until StartUp sorts them. The sort only exchanges
// entries, so each good keeps exactly one place.
uint8_t GoodsDisplayOrder[kGoodsCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                          12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

namespace {
constexpr const char* kArchivePattern = "kvarch%d_eng_demo.cpr";
constexpr const char* kDefaultIni = "./scripts/default.ini";
// The same 800 x 600 x 16 that IsBaseModeOk tests; the two must agree.
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr int32_t kScreenDepth = 16;

// Exchanges entries of the range whenever a later good's name sorts below an earlier one's.
void SortGoodsRange(int32_t first, int32_t last) {
    // Both ends are inclusive, and after each pass of i the smallest remaining name stands at i.
    // With goods 0, 1, 2 named C, A, B the order goes from 0 1 2 to 1 0 2 in the first pass and to
    // 1 2 0 in the second.
    for (int32_t i = first; i < last; ++i)
        for (int32_t j = i + 1; j <= last; ++j)
            if (std::strcmp(g_GoodNames[GoodsDisplayOrder[j]], g_GoodNames[GoodsDisplayOrder[i]]) < 0)
                std::swap(GoodsDisplayOrder[i], GoodsDisplayOrder[j]);
}
}  // namespace

void SortGoodsDisplayOrder() {
    // Two separate ranges keep a weapon from moving in among the trade goods, whatever its name.
    // The names must be in place before this runs.
    SortGoodsRange(0, kTradeGoodsCount - 1);
    SortGoodsRange(kTradeGoodsCount, kGoodsCount - 1);
}

// ---- the application ----

CGameApp::CGameApp(CMainWindow* window) : m_window(window) {
    if (m_window)
        m_window->SetApp(this);
}

void CGameApp::SetCommandLine(int argc, char** argv) {
    m_commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        // The blank goes before every argument but the first, so "/nointro" and "/lowintro" become
        // "/nointro /lowintro" with no blank at either end.
        if (i > 1)
            m_commandLine += ' ';
        m_commandLine += argv[i];
    }
}

// A case-sensitive substring search: the name must be given in lower case, because InitInstance
// lowers the whole command line first.
bool CGameApp::HasSwitch(const char* name) const { return m_commandLine.find(name) != std::string::npos; }

bool CGameApp::InitInstance() {
    m_errorText = "No errors.";
    // Must come before StartUp, which tests the switches; "/NoIntro" then counts as "/nointro".
    // The cast matters because tolower is undefined for negative char values.
    std::transform(m_commandLine.begin(), m_commandLine.end(), m_commandLine.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    if (!m_window->StartUp())
        return false;
    m_window->RunSession();
    // A fatal error has already shut the window down and posted code 1, so neither is done again
    // and no code 0 is posted beside it.
    if (!m_fatalError) {
        m_window->Shutdown();
        kvplat::PostQuitMessage(0);
    }
    return true;
}

namespace {

// A scripted headless run keeps the commands it posts and lists them at its end ("command FRAME
// TYPE P1 P2 P3 P4", decimal), so that the road scripts can check what their clicks ordered.
bool IsScriptedRun() {
    const char* script = std::getenv("KORVALEN_SCRIPT");
    // A variable that is set but empty counts as no script.
    return kvplat::IsHeadless() && script && *script;
}

void PrintCommandJournal() {
    for (const JournalEntry& e : g_GameSession.GetCommandJournal())
        std::printf("command %u %u %u %u %u %u\n", e.frame, e.command.type, e.command.p1, e.command.p2,
                    e.command.p3, e.command.p4);
    std::fflush(stdout);
}

}  // namespace

int32_t CGameApp::Run() {
    const bool scripted = IsScriptedRun();
    InstallLanTestSwitch();
    // The journal must be on before InitInstance, because the whole session runs inside that call.
    if (scripted)
        g_GameSession.SetCommandJournal(true);
    const bool started = InitInstance();
    // The framework's message loop: everything up to the quit message, whose code ends the run.
    kvplat::WindowMessage message;
    // Peeking does not wait, so the loop also ends when the queue is empty. The exit code then
    // comes from the start-up result: 0 for success, 1 for failure.
    while (kvplat::PeekWindowMessage(&message, kvplat::PM_REMOVE)) {
        if (message.message == kvplat::WM_QUIT) {
            if (scripted)
                PrintCommandJournal();
            return int32_t(message.wParam);
        }
        kvplat::DispatchWindowMessage(&message);
    }
    if (scripted)
        PrintCommandJournal();
    return started ? 0 : 1;
}

void CGameApp::ReportFatalError(const char* message) {
    m_errorText = std::string(kProductTitle) + ": " + message;
    // Set before anything else is taken down; InitInstance reads it after the session to skip the
    // normal shutdown.
    m_fatalError = true;
    // The display mode and the library are given back before the box shows.
    m_window->Shutdown();
    kvplat::ShowMessageBox(kProductTitle, m_errorText.c_str(),
                           kvplat::MB_KIND_WARNING | kvplat::MB_KIND_SYSTEMMODAL);
    kvplat::PostQuitMessage(1);
}

bool CGameApp::FindIntroFiles(const char* file, std::string* path) const {
    if (GameFileExists(file)) {
        *path = ResolveGamePath(file);
        return true;
    }
    // 0xFF stands for no medium. The cast is needed where char is signed, since there the member
    // would never equal the plain number 255. On failure the caller's path stays untouched.
    if (m_mediaDrive == char(0xFF))
        return false;
    char onMedium[512];
    std::snprintf(onMedium, sizeof onMedium, "%c:\\%s", m_mediaDrive, file);
    if (!GameFileExists(onMedium))
        return false;
    *path = onMedium;
    return true;
}

// ---- the main window ----

CMainWindow::CMainWindow() = default;

CMainWindow::~CMainWindow() {
    // Cleared only while it still points to this window's menu, so another window's menu stays
    // registered.
    if (g_MainMenuScreen == &m_mainMenu)
        g_MainMenuScreen = nullptr;
}

// The constant false lets a start-up step report and leave in one return statement.
bool CMainWindow::Fatal(const char* message) {
    m_app->ReportFatalError(message);
    return false;
}

bool CMainWindow::StartUp() {
    g_MainMenuScreen = &m_mainMenu;
    m_mainMenu.SetWindow(this);
    CDisplayModeTable& modes = m_mainMenu.GetDisplayModes();
    // Must come before Load, which reads the registry only while no status is known; with the
    // switch set, both checks below pass without recorded results.
    if (m_app->HasSwitch("/norescheck"))
        modes.SetAllStatuses(kModeOk);
    modes.Load(nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (!modes.IsAnyTested())
        return Fatal(kNoModeTestedMessage);
    if (!modes.IsBaseModeOk())
        return Fatal(kBaseModeMessage);

    std::error_code ignored;
    // The error code version does not throw, and its result is ignored: a folder that already
    // exists is the usual case.
    std::filesystem::create_directory("save", ignored);
    kvplat::TimeBeginPeriod(1);
    // Tells Shutdown that there is a timer period to end.
    m_timerPeriod = true;

    g_GraphicsConfig.adapter = modes.GetAdapterName();
    if (!ProbeGraphicsConfig("", g_GraphicsConfig))
        return Fatal(kSettingsMessage);
    // Set after the probe and before StartGraphics, so that the first mode is the base mode
    // checked above.
    g_GraphicsConfig.fullScreen = true;
    g_GraphicsConfig.width = kScreenWidth;
    g_GraphicsConfig.height = kScreenHeight;
    g_GraphicsConfig.colourDepth = kScreenDepth;
    if (!StartGraphics(g_GraphicsConfig))
        return Fatal(kLibraryMessage);
    if (!Create(g_GraphicsConfig, 0, 0, kProductTitle))
        return Fatal(kWindowMessage);
    // The window icon: the data set holds no icon picture yet, so the window keeps the default.
    if (!m_app->HasSwitch("/nointro"))
        PlayIntroFilms();

    MountArchives(kArchivePattern);
    for (CClipRegion*& clipper : g_BackBufferClippers)
        clipper = dod_GetRectClipper();
    if (!SetDisplayMode(GetWindow(), g_GraphicsConfig))
        return Fatal(kBaseModeMessage);
    // Each back buffer has a clipper of its own, so the active one must be that of the current
    // buffer.
    dod_SetActiveClipper(g_BackBufferClippers[g_CurrentBackBuffer]);
    if (!LoadFonts())
        return Fatal(kFontMessage);
    if (!g_ScreenList.LoadCursors(kDefaultIni, kCursorListId))
        return Fatal(kCursorsMessage);
    // Taken after the films and the loading, so that the stored time does not lie before those
    // slow steps.
    g_FrameTime = kvplat::TimeGetTime();

    g_GameScreen = new CGameScreen;
    g_GameSettings = GameSettings{};
    SortGoodsDisplayOrder();
    g_IniCache.EnableCache(true);
    return true;
}

void CMainWindow::PlayIntroFilms() {
    std::string player, trailer, film, nextTrailer;
    // All or nothing: if the player or one film is missing, no film runs. The films are passed as
    // trailer, next trailer, intro, which is not the order of the search.
    if (!m_app->FindIntroFiles(kIntroPlayer, &player) || !m_app->FindIntroFiles(kIntroTrailer, &trailer) ||
        !m_app->FindIntroFiles(kIntroFilm, &film) ||
        !m_app->FindIntroFiles(kIntroNextTrailer, &nextTrailer)) {
        m_introPlayed = false;
        return;
    }
    m_introPlayed = true;
    const char* option = m_app->HasSwitch("/lowintro") ? "/d408" : "/d508";
    char commandLine[2048];
    std::snprintf(commandLine, sizeof commandLine, "%s %s %s %s /k /r /c /e10000000 /u1 %s", player.c_str(),
                  trailer.c_str(), nextTrailer.c_str(), film.c_str(), option);
    // Waited for without a time limit, but a quit (SIGINT, SIGTERM) ends the wait and the player.
    const int64_t process = kvplat::StartProcess(commandLine);
    kvplat::WaitProcess(process, [] { return kvplat::IsQuitPending(); });
}

bool CMainWindow::LoadFonts() {
    bool loaded = false;
    for (int32_t i = 0; i < kFontCount; ++i) {
        loaded = g_Fonts[i].LoadFromIni(kFontsIniFile, i);
        // Only the last font decides the start; the others must not fail without a word either.
        if (!loaded && i < kFontCount - 1) {
            char text[160];
            std::snprintf(text, sizeof text, "Font %d of \"%s\" could not be loaded; it stays blank.", i,
                          kFontsIniFile);
            if (kvplat::IsHeadless())
                kvplat::ShowMessageBox(kProductTitle, text, kvplat::MB_KIND_WARNING);
            else
                std::fprintf(stderr, "%s: %s\n", kProductTitle, text);
        }
    }
    return loaded;
}

void CMainWindow::FreeFonts() {
    for (CSGLFont& font : g_Fonts)
        font.Free();
}

bool CMainWindow::Shutdown() {
    // The flag pairs each TimeBeginPeriod with one TimeEndPeriod, also when start-up failed before
    // the timer step or Shutdown runs twice.
    if (m_timerPeriod)
        kvplat::TimeEndPeriod(1);
    m_timerPeriod = false;
    g_IniCache.EnableCache(false);
    FreeFonts();
    g_ScreenList.Clear();
    // The menu's region map stays locked while the menu may run; it goes before its texture.
    m_mainMenu.ReleaseRegionMap();
    g_TextureRegistry.Clear();
    // Only the game screen start-up made is the shell's to delete.
    if (CGameScreen* game = TheGameScreen()) {
        delete game;
        // Cleared at once, so that nothing later, a second Shutdown included, reaches the deleted
        // screen through the global.
        g_GameScreen = nullptr;
    }
    g_GameSettings = GameSettings{};
    ReleaseSeaRouter();
    ReleaseSoundManager();
    UnmountArchives();
    StopGraphics();
    return true;
}
