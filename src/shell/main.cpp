// korvalen: the game. The command line's switches ("/nointro", "/lowintro", "/norescheck", in
// any case) go to the application; its quit message's code is the exit code: 0 after a normal
// end, 1 after a start-up failure.
#include "shell/GameApp.h"

int main(int argc, char** argv) {
    CMainWindow window;
    CGameApp app(&window);
    app.SetCommandLine(argc, argv);
    return app.Run();
}
