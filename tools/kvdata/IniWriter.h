#pragma once
// Writing the game's INI files: CR LF line ends, every line under 1024 bytes (the archive
// reader takes INI files in 1024-byte blocks), section names unique in the file and keys
// unique within a section, both compared without regard to case as the reader does. Emitters
// for the texture and animation sections, and the expansion of "${kind:name}" placeholders in
// layout templates.
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Canvas.h"
#include "SourceError.h"

constexpr size_t kIniMaxLine = 1023;  // bytes before CR LF
// The file every TEX section is written into.
constexpr const char* kTexGenIni = "./scripts/tex_gen.ini";

class IniWriter {
public:
    // False, with Error() set, on a repeated section, a repeated key, or a line too long.
    bool Section(const std::string& name);
    bool Key(const std::string& key, const std::string& value);
    void Comment(const std::string& text);
    // Records why an emitter refused its section.
    bool Fail(const std::string& why) {
        m_error = why;
        return false;
    }
    const std::string& Text() const { return m_text; }
    const std::string& Error() const { return m_error; }

private:
    bool Line(const std::string& line);

    std::string m_text;
    std::string m_error;
    std::set<std::string> m_sections;
    std::set<std::string> m_keys;
};

struct TexSection {
    int id = 0;
    std::string file;  // image file in the archive container
    std::vector<Rect> rects;
    bool useAlpha = true;
    bool useColorKey = false;
    uint32_t colorKey = 0;
    bool filtering = false;
    std::string blendMode = "normal";
};
struct TexColSection {
    unsigned index = 0;
    std::vector<std::string> masks;  // one per set; each names image files only
    bool useAlpha = true;
    bool filtering = false;
};
struct TimerSection {
    int index = 0;
    std::vector<int> timesMs;  // the points after 0
};
struct AnimPart {
    int texId = 0;
    int rect = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
struct AnimSection {
    int index = 0;
    std::vector<std::vector<AnimPart>> sets;
    std::string timerFile;  // always named: the reader's default is not a file
    int timerId = 0;
    Point pos;
};
struct MotionSection {
    int index = 0;
    std::vector<std::array<int, 3>> wayPoints;
    std::string timerFile;
    int timerId = 0;
    bool autoStart = false;
    bool loop = false;
};

bool EmitTex(IniWriter& ini, const TexSection& tex);
// A texture list: every entry's TEX section lives in tex_gen.ini.
bool EmitTexList(IniWriter& ini, int listId, const std::vector<int>& ids);
// False when a set has no mask or a mask does not end in an image file extension.
bool EmitTexCol(IniWriter& ini, const TexColSection& col);
bool EmitTimer(IniWriter& ini, const TimerSection& timer);
bool EmitAnim(IniWriter& ini, const AnimSection& anim);
bool EmitMotion(IniWriter& ini, const MotionSection& motion);

// Answers one placeholder: kind and argument of "${kind:argument}"; false with the reason when
// it is unknown.
using PlaceholderFn = std::function<bool(const std::string& kind, const std::string& arg, std::string& value,
                                         std::string& why)>;
// Copies a template line by line, filling placeholders. Every line must be blank, a comment
// (';'), a section header or "key = value"; the output keeps the INI rules above. False with
// the template's file and line on the first fault.
bool ExpandIniTemplate(const std::string& fileName, const std::string& text, const PlaceholderFn& fill,
                       std::string& out, SourceError& error);

// Whether a name ends in an image file extension the image layer reads.
bool IsImageFileName(const std::string& name);
