/*
 * Checks layout files by loading what their sections describe and following the numbers and file
 * names they mention, gathering problems as lines of text instead of stopping at the first.
 * LintLayouts reads each file from disk, ScanSections splits it into sections, and KindOf picks
 * the check from the section's name; the values then come through g_IniCache. Sections in other
 * files are sought with HasSection, which scans that file's text. Helpers report through a
 * callback that puts the file and section in front, while texture ids go to a shared list of uses
 * that is compared with the definitions after the last file. The run works on the global
 * g_IniCache and g_TextureRegistry and empties the latter at its end.
 */
#include "LayoutLint.h"

#include "2DLib/AnimButton.h"
#include "2DLib/Animation2D.h"
#include "2DLib/ChartLayout.h"
#include "2DLib/KVScrollbar.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/Motion2D.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/StringTable.h"
#include "2DLib/TextBox.h"
#include "2DLib/TextureCollection.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/Timer2D.h"
#include "2DLib/ViperButton.h"
#include "common/Paths.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

// Works on its own copy, which LowerCase changes in place, so the caller keeps the spelling as
// written for messages and compares with the lowered one.
std::string Lower(std::string s) {
    LowerCase(s.data());
    return s;
}

// Strips spaces and tabs only; a carriage return would stay, which is why ScanSections removes it
// first.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    // Text of blanks alone ends here, since substr with npos as its start would throw.
    if (b == std::string::npos)
        return {};
    // The length counts both ends: for "  ab " the first letter is at 2 and the last at 3, so 3 -
    // 2 + 1 = 2 characters are kept.
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// One section header as ScanSections found it; the name is trimmed but keeps its letter case, so
// comparisons must lower it first.
struct Section {
    std::string name;  // as written
    // Counted from 1, as an editor shows it.
    int line = 0;
};

// Chooses the check in LintLayouts. None stands for a section whose name fits no prefix and
// number, which is passed over without a problem.
enum class Kind {
    None,
    Tex,
    TexList,
    TexCol,
    Anim,
    Timer,
    Motion,
    Chart,
    Font,
    Screen,
    Button,
    TextBox,
    ScrollBar,
    Parchment,
    DialogBG,
    MenuBase,
    AnimButton
};

// The kind and number of a resource section: its prefix in any letter case, then digits only.
Kind KindOf(const std::string& name, int32_t* number) {
    // The order matters because the first prefix that fits decides: "texlist", "texcol" and
    // "textbox" must come before "tex", and "animbutton" before "anim". With "tex" first,
    // "TEXLIST16000" would leave "list16000" as its digits and end as None. A new prefix that
    // begins with a shorter one belongs above it.
    static const struct {
        const char* prefix;
        Kind kind;
    } kPrefixes[] = {{"texlist", Kind::TexList},       {"texcol", Kind::TexCol},
                     {"textbox", Kind::TextBox},       {"tex", Kind::Tex},
                     {"animbutton", Kind::AnimButton}, {"anim", Kind::Anim},
                     {"timer", Kind::Timer},           {"motion2d", Kind::Motion},
                     {"chart", Kind::Chart},           {"font", Kind::Font},
                     {"screen", Kind::Screen},         {"button", Kind::Button},
                     {"kvscrollbar", Kind::ScrollBar}, {"parchment", Kind::Parchment},
                     {"dialogbg", Kind::DialogBG},     {"menubase", Kind::MenuBase}};
    const std::string lower = Lower(name);
    for (const auto& p : kPrefixes) {
        const size_t n = std::char_traits<char>::length(p.prefix);
        // A name shorter than the prefix simply compares unequal, so no length check is needed.
        if (lower.compare(0, n, p.prefix) != 0)
            continue;
        const std::string digits = lower.substr(n);
        // At most nine digits are taken, so the largest number, 999999999, still fits an int32_t.
        // A bare prefix or any other character after it gives None at once, without trying later
        // prefixes, and leaves *number as it was.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return Kind::None;
        *number = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
        // "Tex16220" arrives here with "16220" as its digits, so *number is 16220 and the kind is
        // Tex.
        return p.kind;
    }
    return Kind::None;
}

// The sections of a file's text in order; duplicate sections and keys go to the problems.
std::vector<Section> ScanSections(const std::string& file, const std::string& text,
                                  std::vector<std::string>* problems) {
    std::vector<Section> sections;
    // Lowered section name -> line of its first header, so that "[Tex5]" and "[TEX5]" count as the
    // same section.
    std::map<std::string, int> seenSections;
    // Lowered keys of the current section only; lines before the first header are gathered under
    // an empty section name.
    std::set<std::string> keys;
    std::string current;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline cuts at the line feed alone, so a file with Windows line ends read in binary
        // mode still carries the carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string t = Trim(line);
        if (t.empty())
            continue;
        if (t[0] == '[') {
            const size_t close = t.find(']');
            // The second argument is a length, not a position: in "[ab]" the bracket closes at 3
            // and 3 - 1 = 2 characters are taken. Without a closing bracket the rest of the line
            // is the name.
            current = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // The same key may appear in different sections, so the set starts anew at each
            // header, a repeated one included.
            keys.clear();
            // emplace leaves an existing entry alone, so a repeat is reported against the first
            // header's line. The repeat is not added to the result, and so the section's content
            // is checked once.
            const auto [at, fresh] = seenSections.emplace(Lower(current), number);
            if (!fresh)
                problems->push_back(file + " [" + current + "]: the section occurs twice (lines " +
                                    std::to_string(at->second) + " and " + std::to_string(number) + ")");
            else
                sections.push_back({current, number});
            continue;
        }
        const size_t eq = t.find('=');
        const size_t semi = t.find(';');
        // A semicolon before the equals sign makes the line a comment: "; a=b" is skipped, while
        // "a=b ; note" still counts as the key "a".
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq))
            continue;
        const std::string key = Lower(Trim(t.substr(0, eq)));
        // insert tells whether the lowered key is new; the message repeats the key in its written
        // letter case.
        if (!keys.insert(key).second)
            problems->push_back(file + " [" + current + "]: the key " + Trim(t.substr(0, eq)) +
                                " occurs twice");
    }
    return sections;
}

// The ids named by a texture list's "IDs", at most its count.
std::vector<int32_t> ListIds(const std::string& file, const std::string& section) {
    // A missing "Count" reads as -1, and with 0 or less the loop below never runs, so the result
    // is empty.
    const int32_t count = g_IniCache.GetInt(section.c_str(), "Count", -1, file.c_str());
    char value[4096];
    g_IniCache.GetString(section.c_str(), "IDs", "", value, sizeof value, file.c_str());
    std::vector<int32_t> ids;
    std::istringstream in(value);
    // The count is tested before the next token is taken, and the shorter of the two ends the
    // loop: a count of 3 with "16000 16001" gives two ids, a count of 1 gives just 16000.
    for (std::string token; static_cast<int32_t>(ids.size()) < count && in >> token;)
        ids.push_back(static_cast<int32_t>(std::strtol(token.c_str(), nullptr, 10)));
    return ids;
}

// The text of a layout file as the game reads it: from disk, else from the data container.
bool ReadLayoutText(const std::string& name, std::string* text) {
    // A file on disk wins over one of the same name in the container; binary mode keeps the bytes
    // as they are, line ends included.
    std::ifstream in(ResolveGamePath(name), std::ios::binary);
    if (in) {
        text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    // The container is asked for the name without its leading "./" or ".\", so
    // "./scripts/tex_gen.ini" is opened there as "scripts/tex_gen.ini".
    const bool dotted = name.size() >= 2 && name[0] == '.' && (name[1] == '\\' || name[1] == '/');
    CArchiveFile file;
    if (!file.Open(name.c_str() + (dotted ? 2 : 0)))
        return false;
    // Read writes straight into the string's buffer, so the string must have its full length
    // first; it is cut afterwards to the bytes that actually arrived.
    text->assign(file.GetLength(), '\0');
    const uint32_t read = file.Read(text->data(), static_cast<uint32_t>(text->size()));
    file.Close();
    text->resize(read);
    return true;
}

// Whether a file the game can read holds the section (any letter case); what is missing goes
// into *missing.
bool HasSection(const std::string& file, const std::string& section, std::string* missing) {
    // The file is read and scanned again on each call. *missing is written only when the result is
    // false, so callers may reuse one string for several checks.
    std::string text;
    if (!ReadLayoutText(file, &text)) {
        *missing = "the file " + file + " does not exist";
        return false;
    }
    // Repeats found here are dropped: LintLayouts reports them for the files it was given, and
    // reporting them here would repeat them for each reference into the file.
    std::vector<std::string> ignored;
    for (const Section& s : ScanSections(file, text, &ignored))
        if (Lower(s.name) == Lower(section))
            return true;
    *missing = file + " has no [" + section + "]";
    return false;
}

// A "#" caption names a text of the string table.
void LintCaption(const char* section, const char* key, const char* file,
                 const std::function<void(const std::string&)>& fail) {
    // An empty caption or one written out as plain text passes; only a value that begins with "#"
    // is taken as a number of the string table.
    const std::string value = ReadLayoutString(section, key, "", file);
    if (value.empty() || value[0] != '#')
        return;
    std::string text;
    char* end = nullptr;
    const long id = std::strtol(value.c_str() + 1, &end, 10);
    // The whole rest must be a number: "#" alone stops where it began and "#12a" stops at the "a",
    // so both fail before the table is asked.
    if (end == value.c_str() + 1 || *end != 0 || !FindStringText(static_cast<int32_t>(id), &text))
        fail("the caption " + value + " of " + key + " has no text");
}

// A button section: the motion and the four state animations it names (each in its file), and
// the timer each of those names, exist and load; its captions have texts.
void LintButton(const std::string& file, const std::string& section, int32_t number,
                const std::function<void(const std::string&)>& fail) {
    CViperButton button;
    button.LoadFromIni(file.c_str(), number);
    const char* s = section.c_str();
    const char* f = file.c_str();
    std::string missing;
    // -1 says that the button has no motion. A missing key reads as 0, so MOTION2D0 is then
    // required like any written number.
    const int32_t motion = g_IniCache.GetInt(s, "Motion", 0, f);
    if (motion != -1) {
        const std::string motionFile = ReadLayoutString(s, "MFile", kDefaultLayoutFile, f);
        const std::string name = "MOTION2D" + std::to_string(motion);
        C2DMotion path;
        // From the section's existence to its load to its timer, each step needs the one before,
        // so one broken motion yields one message, naming the first step that failed. A timer
        // whose ini index is below 0 counts as not loaded.
        if (!HasSection(motionFile, name, &missing))
            fail("the motion: " + missing);
        else if (!path.LoadFromIni(motionFile.c_str(), motion))
            fail("[" + name + "] of " + motionFile + " does not load");
        else if (!path.GetTimer() || path.GetTimer()->GetIniIndex() < 0)
            fail("the timer of [" + name + "] of " + motionFile + " does not load");
    }
    constexpr const char* kStates[4][2] = {
        {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
    // Each state pairs the key of its animation number with the key of the file that holds it.
    for (const auto& [key, fileKey] : kStates) {
        int32_t anim = 0;
        std::string animFile = ReadLayoutString(s, fileKey, kDefaultLayoutFile, f);
        // A value that does not begin with a number falls back to ANIM0, and to the default file
        // too, whatever the state's file key says.
        if (std::sscanf(ReadLayoutString(s, key, "0", f).c_str(), "%d", &anim) != 1) {
            anim = 0;
            animFile = kDefaultLayoutFile;
        }
        // -1 means no animation for this state, so there is nothing to look up.
        if (anim == -1)
            continue;
        const std::string name = "ANIM" + std::to_string(anim);
        C2DAnimation look;
        // The same chain as for the motion: section, load, timer, with only the first failure
        // reported for each state.
        if (!HasSection(animFile, name, &missing))
            fail(std::string("the ") + key + " look: " + missing);
        else if (!look.LoadFromIni(animFile.c_str(), anim))
            fail("[" + name + "] of " + animFile + " does not load");
        else if (look.GetTimer().GetIniIndex() < 0)
            fail("the timer of [" + name + "] of " + animFile + " does not load");
    }
    LintCaption(s, "Text", f, fail);
    LintCaption(s, "CheckText", f, fail);
}

// A scroll bar section: its three buttons exist in the file it names, and its texture is
// defined.
void LintScrollBar(const std::string& file, const std::string& section, const std::string& where,
                   std::vector<std::pair<std::string, int32_t>>* used,
                   const std::function<void(const std::string&)>& fail) {
    const char* s = section.c_str();
    const char* f = file.c_str();
    // The buttons may lie in another file than the scroll bar itself, so they are sought by
    // section there. The button numbers come from this section, and a missing one reads as 0.
    const std::string buttons = ReadLayoutString(s, "Files", kDefaultLayoutFile, f);
    std::string missing;
    for (const char* key : {"UpButtonID", "DownButtonID", "ScrollButtonID"})
        if (!HasSection(buttons, "Button" + std::to_string(g_IniCache.GetInt(s, key, 0, f)), &missing))
            fail(std::string(key) + ": " + missing);
    // Only noted here, because the texture may be defined in a file that LintLayouts has yet to
    // read.
    used->push_back({where, g_IniCache.GetInt(s, "BackgroundTexID", 0, f)});
}

// A screen section: it loads, its "Size" is two positive numbers, "TTFont" names one of the six
// fonts and a "TTPos" written lies inside the screen.
void LintScreen(const std::string& file, const std::string& section, int32_t number,
                const std::function<void(const std::string&)>& fail) {
    // The checks are independent of each other, so one screen can bring several problems.
    CScreen screen;
    if (!screen.LoadFromIni(file.c_str(), number))
        fail("the screen does not load");
    const char* s = section.c_str();
    const char* f = file.c_str();
    char value[256];
    int32_t width = 0;
    int32_t height = 0;
    // A missing "Size" takes the default and passes. "%i" also reads hexadecimal and octal, so a
    // leading zero changes a number's value: "010" is 8.
    g_IniCache.GetString(s, "Size", "800 600", value, sizeof value, f);
    if (std::sscanf(value, "%i %i", &width, &height) != 2 || width <= 0 || height <= 0)
        fail("the size \"" + std::string(value) + "\" is not two positive numbers");
    const int32_t font = g_IniCache.GetInt(s, "TTFont", 0, f);
    if (font < 0 || font >= kFontCount)
        fail("the tooltip font " + std::to_string(font) + " is not one of the six fonts");
    // The position is optional, so it is checked only where it is written. The far edges count as
    // inside: with a size of 800 600, "800 600" passes and "801 600" fails. The comparison uses
    // the width and height read above, so a size that could not be read can bring a second message
    // here.
    if (g_IniCache.Lookup(s, "TTPos", value, sizeof value, f)) {
        int32_t x = 0;
        int32_t y = 0;
        if (std::sscanf(value, "%i %i", &x, &y) != 2 || x < 0 || y < 0 || x > width || y > height)
            fail("the tooltip position \"" + std::string(value) + "\" is not inside the screen");
    }
}

// A section of a file, named by a key's number after a prefix, exists; what is missing goes to
// the problems with the label.
void RequireSection(const std::string& file, const std::string& name, const std::string& label,
                    const std::function<void(const std::string&)>& fail) {
    // Tests that the section exists, not that it loads.
    std::string missing;
    if (!HasSection(file, name, &missing))
        fail(label + ": " + missing);
}

// Builds a section name from prefix and number: "TEX" and 5 give "TEX5".
std::string Numbered(const char* prefix, int32_t number) { return prefix + std::to_string(number); }

// The message parchment: its initials' collection and scroll bar lie in its own file with the
// parchments' texture list, and its wax texture is defined. A selection list's section (it has
// a "ScrollID") names a font and a scroll bar of its file; the statistics window's (it has a
// "DrawXmin") two fonts and its choice list's section; the letter settings' (it has a
// "DeltaYKl") its two fonts and a size of at least one tile; the expedition parchment's (it has
// an "IDRahmen") its defined textures and its gold box.
void LintParchment(const std::string& file, const std::string& section, const std::string& where,
                   std::vector<std::pair<std::string, int32_t>>* used,
                   const std::function<void(const std::string&)>& fail) {
    // The variants share one section name, so a key that marks each of them tells them apart. The
    // tests run in order and each variant returns, so the first marker found decides and the
    // message parchment is what remains. A new variant needs its own marker test above that last
    // part.
    const char* s = section.c_str();
    const char* f = file.c_str();
    char value[64];
    // The buffer serves only to ask whether the key is there; the number is read again through
    // GetInt.
    if (g_IniCache.Lookup(s, "ScrollID", value, sizeof value, f)) {
        // A selection list: a font and a scroll bar of the same file.
        RequireSection(file, Numbered("KVSCROLLBAR", g_IniCache.GetInt(s, "ScrollID", 0, f)),
                       "the scroll bar", fail);
        const int32_t font = g_IniCache.GetInt(s, "Font", 0, f);
        if (font < 0 || font >= kFontCount)
            fail("Font " + std::to_string(font) + " is none of the six fonts");
        return;
    }
    if (g_IniCache.Lookup(s, "DrawXmin", value, sizeof value, f)) {
        // The statistics window: two fonts, and its choice list in the next section.
        for (const char* key : {"FontGr", "FontKl"}) {
            const int32_t font = g_IniCache.GetInt(s, key, 0, f);
            if (font < 0 || font >= kFontCount)
                fail(std::string(key) + " " + std::to_string(font) + " is none of the six fonts");
        }
        // The number is what follows the prefix, whose length is the same in any letter case, as
        // KindOf has already matched it. Parchment4, for example, needs Parchment5 in the same
        // file.
        const std::string number = section.substr(std::string("Parchment").size());
        RequireSection(file, Numbered("Parchment", std::atoi(number.c_str()) + 1), "the choice list", fail);
        return;
    }
    if (g_IniCache.Lookup(s, "DeltaYKl", value, sizeof value, f)) {
        for (const char* key : {"FontNorm", "FontFett"}) {
            const int32_t font = g_IniCache.GetInt(s, key, 0, f);
            if (font < 0 || font >= kFontCount)
                fail(std::string(key) + " " + std::to_string(font) + " is none of the six fonts");
        }
        // Missing sizes count as 11 and 16 and pass, so only a written value below 1 fails.
        if (g_IniCache.GetInt(s, "SizeX", 11, f) < 1 || g_IniCache.GetInt(s, "SizeY", 16, f) < 1)
            fail("the letter settings need a size of at least one tile");
        return;
    }
    if (g_IniCache.Lookup(s, "IDRahmen", value, sizeof value, f)) {
        // The expedition parchment: its frame pieces, the chart's three pictures and its gold box.
        const int32_t back = g_IniCache.GetInt(s, "IDBack", 21000, f);
        for (const int32_t id : {g_IniCache.GetInt(s, "IDRahmen", 31002, f), back, back + 1, back + 2})
            used->push_back({where, id});
        RequireSection(file, "TextBox1", "the gold box", fail);
        return;
    }
    // An empty value does not end the check, because the sections required below are sought in the
    // parchment's own file and not in the one named by "Files".
    if (ReadLayoutString(s, "Files", kDefaultLayoutFile, f).empty())
        fail("Files is empty: the parchment does not load");
    used->push_back({where, g_IniCache.GetInt(s, "WaxTexID", 0, f)});
    RequireSection(file, Numbered("KVSCROLLBAR", g_IniCache.GetInt(s, "ScrollbarID", 0, f)), "the scroll bar",
                   fail);
    RequireSection(file, Numbered("TEXCOL", g_IniCache.GetInt(s, "DecoLettersCol", 0, f)), "the initials",
                   fail);
    RequireSection(file, "TEXLIST16000", "the parchment textures", fail);
}

// The dialogs' shared settings: the textures written are defined and the tiles have a size.
void LintDialogBG(const std::string& file, const std::string& section, const std::string& where,
                  std::vector<std::pair<std::string, int32_t>>* used,
                  const std::function<void(const std::string&)>& fail) {
    const char* s = section.c_str();
    const char* f = file.c_str();
    char value[64];
    // Lookup comes first so that a key left out is not counted as a use of texture 0.
    for (const char* key : {"TexID", "ShadowRightTexID", "ShadowBottomTexID", "DrawingTexID"})
        if (g_IniCache.Lookup(s, key, value, sizeof value, f))
            used->push_back({where, g_IniCache.GetInt(s, key, 0, f)});
    // Unlike the textures, the tile size must be written: a missing key reads as 0 and fails.
    const int32_t tile = g_IniCache.GetInt(s, "TileSize", 0, f);
    if (tile < 1)
        fail("the tile size " + std::to_string(tile) + " is below 1");
}

// The side menus' shared resources: the four textures in the file they name, the menu-row
// button and the side menus' texture list in the menus' own file, a slide time of 0 or more.
void LintMenuBase(const std::string& file, const std::string& section,
                  const std::function<void(const std::string&)>& fail) {
    const char* s = section.c_str();
    const char* f = file.c_str();
    // These textures are checked as sections of the named file instead of being added to the list
    // of uses, so they are found even when that file is not among the linted ones.
    const std::string textures = ReadLayoutString(s, "Files", kDefaultLayoutFile, f);
    for (const char* key : {"ParchmentTexID", "BackgroundTexID", "ShadowTexID", "SeparatorTexID"})
        RequireSection(textures, Numbered("TEX", g_IniCache.GetInt(s, key, 0, f)), key, fail);
    // A missing time reads as 0, which is allowed.
    if (g_IniCache.GetInt(s, "ScrollMS", 0, f) < 0)
        fail("the slide time is negative");
    RequireSection(file, "AnimButton1", "the menu-row button", fail);
    RequireSection(file, "TEXLIST20000", "the side menus' textures", fail);
}

// An animated button: the collection of its frames exists and loads.
void LintAnimButton(const std::string& file, const std::string& section, int32_t number,
                    const std::function<void(const std::string&)>& fail) {
    const char* s = section.c_str();
    const char* f = file.c_str();
    const std::string frames = ReadLayoutString(s, "Files", kDefaultLayoutFile, f);
    // Each step returns on failure because the next depends on it: without a file there is no
    // collection to seek, and without the collection the button cannot load its frames.
    if (frames.empty()) {
        fail("Files is empty: the button does not load");
        return;
    }
    std::string missing;
    if (!HasSection(frames, Numbered("TEXCOL", g_IniCache.GetInt(s, "TexCol", 0, f)), &missing)) {
        fail("the frames: " + missing);
        return;
    }
    CAnimButton button;
    if (!button.LoadFromIni(f, number))
        fail("the frames do not load");
}

}  // namespace

// Returns the problems in the order they were found, with undefined textures last; an empty result
// means that nothing was found. A file that cannot be read is itself a problem and does not stop
// the others.
std::vector<std::string> LintLayouts(const std::vector<std::string>& files) {
    std::vector<std::string> problems;
    // Texture id -> where it is defined; (where, id) of each use.
    std::map<int32_t, std::string> defined;
    // Filled while the files are read and compared with the definitions only at the end, so a file
    // may use textures that a later one defines.
    std::vector<std::pair<std::string, int32_t>> used;

    for (const std::string& file : files) {
        // The files to lint are opened by their path on disk alone, without the container that
        // HasSection falls back to.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            problems.push_back(file + ": cannot be read");
            continue;
        }
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        g_IniCache.PreloadFile(file.c_str());
        const char* f = file.c_str();
        for (const Section& section : ScanSections(file, text, &problems)) {
            const std::string where = file + " [" + section.name + "]";
            int32_t n = -1;
            // Captures by reference the strings of this pass through the loop, so the helpers may
            // call it but must not keep it.
            auto fail = [&](const std::string& what) { problems.push_back(where + ": " + what); };
            // A section that this check takes over is finished when it returns true and must not
            // reach the checks by kind below.
            if (LintListWidgetSection(file, section.name, fail))
                continue;
            // The animation panel's entries ("Anim%i" with a background, in animation.ini) share
            // the 2D animations' section names without their letter case: a picture and a frame
            // count, not an animation.
            char background[32] = {};
            // This must come before the switch, where KindOf would give the same Anim kind and the
            // entry would be loaded as an animation. The "BGID" key is what tells the two apart.
            if (KindOf(section.name, &n) == Kind::Anim &&
                g_IniCache.Lookup(section.name.c_str(), "BGID", background, sizeof background, f)) {
                used.push_back({where, std::atoi(background)});
                if (g_IniCache.GetInt(section.name.c_str(), "Animations", 0, f) < 1)
                    fail("the panel entry has no frames (Animations)");
                continue;
            }
            switch (KindOf(section.name, &n)) {
            case Kind::None: break;
            case Kind::Tex: {
                CPackedTexture texture;
                // A texture that does not load is still entered as defined below, so its users do
                // not each add a message that it is missing.
                if (!texture.LoadFromIni(f, n))
                    fail("the texture does not load");
                // Ids are shared by all linted files, so the same number in two different files is
                // also reported; the first definition stays in the map.
                const auto [at, fresh] = defined.emplace(n, where);
                if (!fresh)
                    fail("texture id " + std::to_string(n) + " is defined twice, first in " + at->second);
                break;
            }
            case Kind::TexList: {
                // The list has to be held while its ids are looked up in the registry, and it is
                // released once the loop is done.
                if (!g_TextureRegistry.LoadList(f, n))
                    fail("the list does not load");
                for (int32_t id : ListIds(file, section.name)) {
                    // Each id is judged twice: here by whether it loaded with the list, and at the
                    // end by whether a linted file defines it.
                    used.push_back({where, id});
                    if (!g_TextureRegistry.Find(id))
                        fail("texture " + std::to_string(id) + " of the list does not load");
                }
                g_TextureRegistry.ReleaseList(f, n);
                break;
            }
            case Kind::TexCol: {
                CTextureCollection collection;
                if (!collection.LoadFromIni(f, static_cast<uint32_t>(n)))
                    fail("the collection does not load");
                break;
            }
            case Kind::Anim: {
                C2DAnimation animation;
                // An animation that failed to load is left at once, since its timer and parts say
                // nothing then.
                if (!animation.LoadFromIni(f, n)) {
                    fail("the animation does not load");
                    break;
                }
                if (animation.GetTimer().GetIniIndex() < 0)
                    fail("the animation's timer does not load");
                // Each part of each set is a use of its own, so a texture that is missing from
                // several parts is reported for each of them.
                for (int32_t set = 0; set < animation.GetSetCount(); ++set)
                    for (int32_t part = 0; part < animation.GetPartCount(set); ++part)
                        used.push_back({where, animation.GetPartTextureId(set, part)});
                break;
            }
            case Kind::Timer: {
                C2DTimer timer;
                if (!timer.LoadFromIni(f, n))
                    fail("the timer does not load");
                break;
            }
            case Kind::Motion: {
                C2DMotion motion;
                if (!motion.LoadFromIni(f, n))
                    fail("the motion does not load");
                else if (!motion.GetTimer() || motion.GetTimer()->GetIniIndex() < 0)
                    fail("the motion's timer does not load");
                break;
            }
            case Kind::Screen: LintScreen(file, section.name, n, fail); break;
            case Kind::Button: LintButton(file, section.name, n, fail); break;
            case Kind::TextBox: {
                CViperTextBox box;
                box.LoadFromIni(f, n);
                LintCaption(section.name.c_str(), "Text", f, fail);
                break;
            }
            case Kind::ScrollBar: LintScrollBar(file, section.name, where, &used, fail); break;
            case Kind::Parchment: LintParchment(file, section.name, where, &used, fail); break;
            case Kind::DialogBG: LintDialogBG(file, section.name, where, &used, fail); break;
            case Kind::MenuBase: LintMenuBase(file, section.name, fail); break;
            case Kind::AnimButton: LintAnimButton(file, section.name, n, fail); break;
            case Kind::Chart: {
                CChartLayout chart;
                if (!chart.LoadFromIni(f, static_cast<uint32_t>(n)))
                    fail("the table layout does not load");
                break;
            }
            case Kind::Font: {
                // Texts and layouts name fonts 0..5 only.
                if (n >= kFontCount)
                    fail("font number " + std::to_string(n) + " is beyond the six fonts");
                CSGLFont font;
                if (!font.LoadFromIni(f, n))
                    fail("the font does not load");
                break;
            }
            }
        }
    }
    // Only now are the definitions of all files known. A texture counts as defined only if one of
    // the given files has its section, so callers must pass the files that define textures along
    // with those that use them.
    for (const auto& [where, id] : used)
        if (!defined.count(id))
            problems.push_back(where + ": texture " + std::to_string(id) + " is not defined");
    // The registry is global and outlives this call; clearing it keeps textures of this run from
    // being found by the next.
    g_TextureRegistry.Clear();
    return problems;
}

// Makes the file-local HasSection available to other code; *missing is set only when the result is
// false.
bool LayoutHasSection(const std::string& file, const std::string& section, std::string* missing) {
    return HasSection(file, section, missing);
}

// Joins the problems, one to a line, so a test can compare with an empty string and show the whole
// list when it fails.
std::string LintReport(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& line : LintLayouts(files))
        text += line + "\n";
    return text;
}
