// The layout lint's checks of the list widgets, sliders, state switches and status bars.
#include "2DLib/Animation2D.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/SGL2DScrollbar.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ViperButton.h"
#include "2DLib/ViperComboBox.h"
#include "2DLib/ViperListBox.h"
#include "2DLib/ViperSlider.h"
#include "LayoutLint.h"
#include "files/IniCache.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// A section name of the prefix (any letter case) followed by digits only; its number.
bool Numbered(const std::string& name, const char* prefix, int32_t* number) {
    const size_t n = std::char_traits<char>::length(prefix);
    // At least one and at most nine digits may follow the prefix. Nine digits give 999999999 at
    // most, which fits int32_t, so the conversion below cannot overflow. "Slider12" has n = 6 and
    // a size of 8 and goes on with "12"; a bare "Slider" is turned away here.
    if (name.size() <= n || name.size() > n + 9 || !EqualsNoCase(name.substr(0, n), prefix))
        return false;
    // strtol would also take a sign or leading blanks, so "Slider-1" and "Slider 1" have to be
    // refused before it runs. On a refusal *number keeps its old value.
    if (!std::all_of(name.begin() + long(n), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *number = int32_t(std::strtol(name.c_str() + n, nullptr, 10));
    return true;
}

// A section that a key pair names (number and file) exists and loads with its loader.
template <class Loader>
void LintReference(const std::string& what, const std::string& file, const char* prefix, int32_t number,
                   const std::function<void(const std::string&)>& fail) {
    // The full name, such as "ANIM" and 7 giving "ANIM7", is needed for the search and the
    // messages; the loader gets the bare number.
    const std::string name = prefix + std::to_string(number);
    std::string missing;
    Loader loader;
    // Existence is tested first, so that a dangling reference gives the text from LayoutHasSection
    // and only a section that is there can be reported as not loading. The loader object is
    // dropped afterwards; only its result counts.
    if (!LayoutHasSection(file, name, &missing))
        fail(what + ": " + missing);
    else if (!loader.LoadFromIni(file.c_str(), number))
        fail(what + ": [" + name + "] of " + file + " does not load");
}

void LintFont(const char* section, const char* key, const char* file,
              const std::function<void(const std::string&)>& fail) {
    // A missing key reads as 0, which passes as the first font. The valid numbers run from 0 to
    // kFontCount - 1.
    const int32_t font = g_IniCache.GetInt(section, key, 0, file);
    if (font < 0 || font >= kFontCount)
        fail(std::string("the font ") + key + " = " + std::to_string(font) + " is not one of the six fonts");
}

}  // namespace

// Tries the five kinds in turn. As only digits may follow a prefix, a name fits at most one kind
// and the order of the tests does not matter. The result says that the section was recognised, not
// that it is sound: faults go to fail, and the checks continue after one, so a single run can
// report several for the same section.
bool LintListWidgetSection(const std::string& file, const std::string& section,
                           const std::function<void(const std::string&)>& fail) {
    const char* s = section.c_str();
    const char* f = file.c_str();
    int32_t n = 0;
    if (Numbered(section, "Slider", &n)) {
        CViperSlider slider;
        slider.LoadFromIni(f, n);
        // A missing number reads as 0 and a missing file key as an empty name, and both still go
        // through the check. These references are therefore required, unlike the status bar's
        // animations.
        LintReference<C2DAnimation>("LeftBG", ReadLayoutFileKey(s, "LFile", f, ""), "ANIM",
                                    g_IniCache.GetInt(s, "LeftBG", 0, f), fail);
        LintReference<C2DAnimation>("RightBG", ReadLayoutFileKey(s, "RFile", f, ""), "ANIM",
                                    g_IniCache.GetInt(s, "RightBG", 0, f), fail);
        LintReference<CViperButton>("Hotspot", ReadLayoutFileKey(s, "HotspotFile", f, ""), "Button",
                                    g_IniCache.GetInt(s, "Hotspot", 0, f), fail);
        LintFont(s, "FontID", f, fail);
        return true;
    }
    if (Numbered(section, "State", &n)) {
        CViperStateSwitch stateSwitch;
        stateSwitch.LoadFromIni(f, n);
        // The count comes from the loaded switch, so the load has to come first. Each ID is paired
        // with the File of the same index: with two pictures these are ID0 with File0 and ID1 with
        // File1.
        for (int32_t i = 0; i < stateSwitch.GetPictureCount(); ++i) {
            const std::string id = "ID" + std::to_string(i);
            const std::string fileKey = "File" + std::to_string(i);
            LintReference<C2DAnimation>(id, ReadLayoutFileKey(s, fileKey.c_str(), f, " \t"), "ANIM",
                                        g_IniCache.GetInt(s, id.c_str(), 0, f), fail);
        }
        return true;
    }
    if (Numbered(section, "STATUSBAR", &n)) {
        CSGL2DStatusBar bar;
        // The animations below are still checked after a failed load, since they are read from the
        // section and not from the bar.
        if (!bar.LoadFromIni(f, n))
            fail("the status bar does not load (it needs a Size)");
        // A status bar has no file key for its animations, so they are looked up in its own file.
        // A missing key and an explicit -1 both mean no animation for that state; STATUSBAR1 of
        // the test, with AnimID1 = 2 alone, leads to one check, of ANIM2.
        for (int32_t state = 0; state < 4; ++state) {
            const std::string key = "AnimID" + std::to_string(state);
            const int32_t animation = g_IniCache.GetInt(s, key.c_str(), -1, f);
            if (animation != -1)
                LintReference<C2DAnimation>(key, file, "ANIM", animation, fail);
        }
        return true;
    }
    if (Numbered(section, "ListBox", &n)) {
        CViperListBox list;
        list.LoadFromIni(f, n);
        LintFont(s, "HeaderFont", f, fail);
        return true;
    }
    if (Numbered(section, "ComboBox", &n)) {
        CViperComboBox combo;
        combo.LoadFromIni(f, n);
        // List, button and background may each lie in a different file. The list is only loaded
        // here; its header font is checked when the lint meets the ListBox section itself.
        LintReference<CViperListBox>("ListID", ReadLayoutFileKey(s, "ListFile", f, ""), "ListBox",
                                     g_IniCache.GetInt(s, "ListID", 0, f), fail);
        LintReference<CViperButton>("ButtonID", ReadLayoutFileKey(s, "BtnFile", f, ""), "Button",
                                    g_IniCache.GetInt(s, "ButtonID", 0, f), fail);
        LintReference<C2DAnimation>("Background", ReadLayoutFileKey(s, "BackFile", f, ""), "ANIM",
                                    g_IniCache.GetInt(s, "Background", 0, f), fail);
        LintFont(s, "FontID", f, fail);
        return true;
    }
    return false;
}
