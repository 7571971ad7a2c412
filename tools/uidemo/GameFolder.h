#pragma once
// uidemo --game: the shell's start-up on the game folder's own data (the settings files, the
// data archives, the six fonts of "./scripts/fonts.ini" and the cursors and default objects of
// "./scripts/default.ini"), then a sheet of all six fonts under the frame loop's cursor, and the
// shell's shutdown.
//
//   uidemo --game [--frames N] [--shots DIR]
//
// Headless it plays a fixed run on the test clock and ends by itself; with a display it runs
// until a key (or N frames). --shots writes DIR/fonts.png (the font sheet) and DIR/cursor.png
// (the cursor over the default panel). Any start-up failure, and any message box reported on
// the way, fails the run.
int RunGameFolder(int argc, char** argv);
