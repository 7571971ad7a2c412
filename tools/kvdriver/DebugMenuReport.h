#pragma once
// --debug-menu: the debug window's "Einstellungen" items as a window of this machine offers
// them now, one line "debug menu ID on|off CAPTION" each, in menu order (separators left out).
// A single-player run prints them at its end, a LAN machine once its game plays.
void PrintDebugMenu();
