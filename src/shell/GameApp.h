#pragma once
// The program's two objects: the application, which runs the whole game inside its instance
// initialisation and owns the one fatal-error report, and the main window, which starts the
// graphics library, the window, the intro films, the archives, the display mode, the fonts
// and the first global objects, runs the session loop and takes everything down again.
#include "2DLib/GameWindow.h"
#include "common/Goods.h"
#include "shell/MainMenuScreen.h"

#include <cstdint>
#include <string>

struct GraphicsConfig;
class CMainWindow;

constexpr const char* kProductTitle = "Korvalen 2";
// The start-up's fatal messages, in the order of the steps that can fail.
constexpr const char* kNoModeTestedMessage =
    "Please run \"KVSetup.exe\" to test your video card prior to starting the game.";
constexpr const char* kBaseModeMessage =
    "The resolution (800x600x16) could not be initialised. Please install the latest driver for your video "
    "card and then start the \"KVSetup.exe\" program.";
constexpr const char* kSettingsMessage = "Error loading DOD settings.";
constexpr const char* kLibraryMessage = "Error initialising DOD.";
constexpr const char* kWindowMessage = "Error setting up the main window.";
constexpr const char* kFontMessage = "Error loading font.";
constexpr const char* kCursorsMessage = "Error loading standard settings.";
// The box after a display mode could not be switched on before a game.
constexpr const char* kModeSwitchCaption = "Fehler beim Start von Korvalen 2";
constexpr const char* kModeSwitchMessage =
    "Der eingestellte Grafikmodus ist ungültig. Bitte starten Sie \"KVSetup.exe\" erneut!";

// The intro player and its three films, looked for in this order.
constexpr const char* kIntroPlayer = "binkplay.exe";
constexpr const char* kIntroTrailer = "trailer.bik";
constexpr const char* kIntroFilm = "intro.bik";
constexpr const char* kIntroNextTrailer = "nxtrailer.bik";

// The goods in display order: trade goods by name, then the weapons by name.
extern uint8_t GoodsDisplayOrder[kGoodsCount];
// Sorts the order by the goods' names (byte-wise), trade goods and weapons each among themselves.
void SortGoodsDisplayOrder();

class CGameApp {
public:
    explicit CGameApp(CMainWindow* window);
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // The program's arguments (without its name), joined by blanks.
    void SetCommandLine(int argc, char** argv);
    void SetCommandLine(const std::string& commandLine) { m_commandLine = commandLine; }
    const std::string& GetCommandLine() const { return m_commandLine; }
    bool HasSwitch(const char* name) const;

    // Start-up, the session and shutdown; false when start-up failed (its report has run).
    bool InitInstance();
    // The whole program: instance initialisation, then the messages up to the quit message,
    // whose code is the exit code.
    int32_t Run();
    // The one fatal-error report: shutdown first, then the box, then quit with code 1.
    void ReportFatalError(const char* message);
    // The intro file in the working folder, else on the installation medium (none on Linux).
    bool FindIntroFiles(const char* file, std::string* path) const;

    const std::string& GetErrorText() const { return m_errorText; }
    bool HasFatalError() const { return m_fatalError; }
    CMainWindow* GetMainWindow() const { return m_window; }

private:
    CMainWindow* m_window;
    std::string m_commandLine;
    std::string m_errorText;
    bool m_fatalError = false;
    char m_mediaDrive = char(0xFF);
};

class CMainWindow : public CGameWindow {
public:
    CMainWindow();
    ~CMainWindow() override;

    bool StartUp();
    // The session loop: menu and games until the player quits. Always 0.
    virtual int32_t RunSession();
    // Takes down whatever start-up made, in reverse order; safe at any step and a second time.
    bool Shutdown();
    bool LoadFonts();
    void FreeFonts();

    CMainMenuScreen& GetMainMenu() { return m_mainMenu; }
    bool IsIntroPlayed() const { return m_introPlayed; }
    void SetIntroPlayed(bool played) { m_introPlayed = played; }
    void SetApp(CGameApp* app) { m_app = app; }
    CGameApp* GetApp() const { return m_app; }

protected:
    // The display switch before a game; a failing switch shows the box of its own.
    virtual bool SwitchDisplayMode(GraphicsConfig& mode);

private:
    bool Fatal(const char* message);
    void PlayIntroFilms();
    // One pass of the loop from the options to the game's end; false when the program ends.
    bool RunOneGame();

    CGameApp* m_app = nullptr;
    CMainMenuScreen m_mainMenu;
    bool m_introPlayed = false;
    bool m_timerPeriod = false;
};
