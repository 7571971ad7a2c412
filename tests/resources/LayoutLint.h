#pragma once
// The layout lint: checks a set of layout files as the game reads them. Every file reads
// through the INI cache; no section occurs twice in a file nor a key twice in a section; every
// TEX, TEXLIST, TEXCOL, ANIM, TIMER, MOTION2D, Chart, Font and SCREEN section loads through its
// own loader (an animation's or motion's timer included; a font's number within the six fonts;
// a screen's size, tooltip font and tooltip place checked); a button's motion and state
// animations, their timers and the files they lie in exist and load; the buttons a scroll bar
// names exist; every "#id" caption of a button or text box has a text in the string table;
// every texture id a list, an animation part or a scroll bar names is defined; a message parchment's
// scroll bar, initials and texture list 16000 lie in its file and its wax texture is defined; the dialogs'
// textures are defined and their tile size is positive; the side menus' four textures lie in the file
// they name, their file holds the menu-row button and texture list 20000; an animated button's frames
// exist and load; and each texture id is defined
// by one section over all the files. The files are named as the game names them, relative to the current
// folder; the images they name must be readable (mount the data container first). Each problem names its file
// and section. An animation panel entry ("Anim%i" with a "BGID") names a defined texture and
// a frame count. Slider, State, STATUSBAR, ListBox and ComboBox sections load and the sections
// they name exist and load.
#include <functional>
#include <string>
#include <vector>

std::vector<std::string> LintLayouts(const std::vector<std::string>& files);
// The same problems one a line, empty when the files are clean (for a test's expectation).
std::string LintReport(const std::vector<std::string>& files);

// Whether a file the game can read holds the section (any letter case); what is missing goes
// into *missing.
bool LayoutHasSection(const std::string& file, const std::string& section, std::string* missing);
// The slider, state switch, status bar, list box and combo box sections: they load, and every
// section they name by number and file exists and loads. False for a section of another kind.
bool LintListWidgetSection(const std::string& file, const std::string& section,
                           const std::function<void(const std::string&)>& fail);
