/*
 * Builds INI text in memory and refuses what would make it ambiguous: a section or key given
 * twice, a key before any section, a line that is too long or contains a line break. The Emit
 * functions turn one filled structure into one section by calling Section and then Key, chained so
 * that the first failure stops the rest and its reason stays in the writer. Text already added is
 * not taken back, so a false result means the whole text is to be dropped. ExpandIniTemplate is a
 * separate path for template text: it fills placeholders, applies matching rules itself and writes
 * to a plain string.
 */
#include "IniWriter.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {
// Used to compare names without regard to case. The cast to unsigned char is needed because
// tolower is undefined for negative values, which bytes above 127 can be where char is signed.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips blanks and tabs only. For a string of nothing else the first loop runs to the end and the
// result is empty.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Numbers separated by single blanks.
std::string Join(const std::vector<int>& values) {
    std::string out;
    for (int v : values) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(v);
    }
    return out;
}

std::string Flag(bool on) { return on ? "true" : "false"; }

std::string Quad(const Rect& r) {
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
           std::to_string(r.h);
}
}  // namespace

bool IniWriter::Line(const std::string& line) {
    // A line break inside a value would start a second line that none of the checks has seen. The
    // limit counts the text without the CR LF added below, and a refused line leaves m_text as it
    // was.
    if (line.size() > kIniMaxLine || line.find_first_of("\r\n") != std::string::npos) {
        m_error = "line too long or broken: " + line.substr(0, 60);
        return false;
    }
    m_text += line;
    m_text += "\r\n";
    return true;
}

bool IniWriter::Section(const std::string& name) {
    // Section names are remembered for the whole file and in lower case, so [Anim3] after [ANIM3]
    // is refused. Key names are forgotten with each new section, as the same key may stand in
    // many.
    if (!m_sections.insert(Lower(name)).second) {
        m_error = "section [" + name + "] given twice";
        return false;
    }
    m_keys.clear();
    // Puts a blank line between sections but none at the top of the file.
    if (!m_text.empty())
        m_text += "\r\n";
    return Line("[" + name + "]");
}

bool IniWriter::Key(const std::string& key, const std::string& value) {
    if (m_sections.empty()) {
        m_error = "key " + key + " outside a section";
        return false;
    }
    if (!m_keys.insert(Lower(key)).second) {
        m_error = "key " + key + " given twice in one section";
        return false;
    }
    return Line(key + " = " + value);
}

void IniWriter::Comment(const std::string& text) { Line("; " + text); }

bool IsImageFileName(const std::string& name) {
    const std::string lower = Lower(name);
    for (const char* ext : {".bmp", ".tga", ".jpg", ".rgb"}) {
        const std::string e = ext;
        // The name must be longer than the extension: "*.tga" passes, a bare ".tga" does not.
        if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0)
            return true;
    }
    return false;
}

bool EmitTex(IniWriter& ini, const TexSection& tex) {
    bool ok =
        ini.Section("TEX" + std::to_string(tex.id)) && ini.Key("TextureFile", tex.file) &&
        ini.Key("UseAlpha", Flag(tex.useAlpha)) && ini.Key("UseColorKey", Flag(tex.useColorKey)) &&
        (!tex.useColorKey || ini.Key(
                                 "ColorKey", "0x" +
                                                 [&] {
                                                     char buf[16];
                                                     // Six hex digits with leading zeros, so 255 is
                                                     // written as 0x0000FF.
                                                     std::snprintf(buf, sizeof buf, "%06X", tex.colorKey);
                                                     return std::string(buf);
                                                 }())) &&
        ini.Key("UseFiltering", Flag(tex.filtering)) && ini.Key("BlendMode", tex.blendMode) &&
        ini.Key("Count", std::to_string(tex.rects.size()));
    // Keys run from OffsetNSize0 to Count - 1, and their order is the rectangle number that an
    // animation part refers to.
    for (size_t i = 0; ok && i < tex.rects.size(); ++i)
        ok = ini.Key("OffsetNSize" + std::to_string(i), Quad(tex.rects[i]));
    return ok;
}

bool EmitTexList(IniWriter& ini, int listId, const std::vector<int>& ids) {
    // All numbers go on one line, so the line limit also bounds the list. With five-digit numbers
    // and 1023 bytes, 169 fit: 6 for "IDs = " and 169 * 6 - 1 for the list make 1019.
    const std::string list = Join(ids);
    return ini.Section("TEXLIST" + std::to_string(listId)) && ini.Key("Count", std::to_string(ids.size())) &&
           ini.Key("Files", kTexGenIni) && ini.Key("IDs", list);
}

bool EmitTexCol(IniWriter& ini, const TexColSection& col) {
    // Checked before the section is opened, so an empty collection adds no text. Flags are written
    // here as 1 and 0, unlike the true and false of the TEX sections.
    if (col.masks.empty())
        return ini.Fail("TEXCOL" + std::to_string(col.index) + " has no sets");
    if (!ini.Section("TEXCOL" + std::to_string(col.index)) ||
        !ini.Key("Count", std::to_string(col.masks.size())) ||
        !ini.Key("UseAlpha", col.useAlpha ? "1" : "0") || !ini.Key("UseColorKey", "0") ||
        !ini.Key("UseFiltering", col.filtering ? "1" : "0"))
        return false;
    for (size_t i = 0; i < col.masks.size(); ++i) {
        // The reader's default mask is an INI file, and every file a mask matches is loaded
        // as a picture: every set names its mask, and the mask matches image files only.
        if (!IsImageFileName(col.masks[i])) {
            return ini.Fail("TEXCOL" + std::to_string(col.index) + " mask '" + col.masks[i] +
                            "' does not name image files");
        }
        if (!ini.Key("FileMask" + std::to_string(i), col.masks[i]))
            return false;
    }
    return true;
}

bool EmitTimer(IniWriter& ini, const TimerSection& timer) {
    const std::string times = Join(timer.timesMs);
    // An empty list would otherwise come out as Count 0 with an empty Times value.
    if (timer.timesMs.empty())
        return ini.Fail("TIMER" + std::to_string(timer.index) + " has no time points");
    return ini.Section("TIMER" + std::to_string(timer.index)) &&
           ini.Key("Count", std::to_string(timer.timesMs.size())) && ini.Key("Times", times);
}

bool EmitAnim(IniWriter& ini, const AnimSection& anim) {
    // Both must be given by the caller; nothing is filled in for them here.
    if (anim.timerFile.empty() || anim.sets.empty())
        return ini.Fail("ANIM" + std::to_string(anim.index) + " needs frame sets and a named timer file");
    bool ok = ini.Section("ANIM" + std::to_string(anim.index)) &&
              ini.Key("Count", std::to_string(anim.sets.size()));
    for (size_t s = 0; ok && s < anim.sets.size(); ++s) {
        std::string parts;
        for (const AnimPart& p : anim.sets[s]) {
            if (!parts.empty())
                parts += ", ";
            // One part is eight numbers: texture, rectangle, x, y, 0, width, height, 0. Rectangle
            // 2 of texture 500 at the origin, 60 by 40, gives "500 2 0 0 0 60 40 0". Further parts
            // of the same set follow after a comma.
            parts += std::to_string(p.texId) + " " + std::to_string(p.rect) + " " + std::to_string(p.x) +
                     " " + std::to_string(p.y) + " 0 " + std::to_string(p.w) + " " + std::to_string(p.h) +
                     " 0";
        }
        ok = ini.Key("FrameCount" + std::to_string(s), std::to_string(anim.sets[s].size())) &&
             ini.Key("Frame" + std::to_string(s), parts);
    }
    // One timer serves all frame sets. These three keys are the ones CheckSection demands of an
    // ANIM section in a template.
    return ok && ini.Key("TimerCount", "1") && ini.Key("Timers", anim.timerFile) &&
           ini.Key("TimerIDs", std::to_string(anim.timerId)) &&
           ini.Key("Pos", std::to_string(anim.pos.x) + " " + std::to_string(anim.pos.y));
}

bool EmitMotion(IniWriter& ini, const MotionSection& motion) {
    if (motion.timerFile.empty() || motion.wayPoints.empty())
        return ini.Fail("MOTION2D" + std::to_string(motion.index) +
                        " needs way points and a named timer file");
    std::vector<int> coords;
    for (const auto& p : motion.wayPoints)
        coords.insert(coords.end(), p.begin(), p.end());
    // The points are flattened into one row of numbers, while Count below gives the number of
    // points, not of numbers.
    const std::string points = Join(coords);
    return ini.Section("MOTION2D" + std::to_string(motion.index)) &&
           ini.Key("Count", std::to_string(motion.wayPoints.size())) && ini.Key("WayPoints", points) &&
           ini.Key("Timer", std::to_string(motion.timerId)) && ini.Key("TimerFile", motion.timerFile) &&
           ini.Key("AutoStart", motion.autoStart ? "1" : "0") && ini.Key("Loop", motion.loop ? "1" : "0");
}

namespace {
// Expects a lower-case name and wants at least one digit and nothing but digits after the prefix:
// "anim12" matches, "anim" and "anim1b" do not.
bool HasPrefixNumber(const std::string& lowerSection, const char* prefix) {
    const std::string p = prefix;
    return lowerSection.size() > p.size() && lowerSection.compare(0, p.size(), p) == 0 &&
           lowerSection.find_first_not_of("0123456789", p.size()) == std::string::npos;
}

// The sections whose reader defaults would name a file that is no file: an animation names its
// timer, a collection gives every mask and each matches pictures, a texture list names the one
// file of TEX sections.
bool CheckSection(const std::string& fileName, const std::string& section, int line,
                  const std::map<std::string, std::string>& keys, SourceError& error) {
    // Keys were stored in lower case, so the names asked for here must be written that way too.
    const auto has = [&](const char* k) { return keys.count(k) != 0; };
    if (HasPrefixNumber(section, "anim")) {
        if (!has("timercount") || !has("timers") || !has("timerids"))
            return error.Set(fileName, line,
                             "[" + section + "] must name its timer (TimerCount, Timers, TimerIDs)");
    } else if (HasPrefixNumber(section, "texcol")) {
        const auto count = keys.find("count");
        // atoi gives 0 for text that is no number, and a missing Count also counts as 0. The loop
        // looks only at masks numbered below Count.
        const int n = count == keys.end() ? 0 : std::atoi(count->second.c_str());
        for (int i = 0; i < n; ++i) {
            const auto mask = keys.find("filemask" + std::to_string(i));
            if (mask == keys.end() || !IsImageFileName(mask->second))
                return error.Set(fileName, line,
                                 "[" + section + "] FileMask" + std::to_string(i) + " must name image files");
        }
    } else if (HasPrefixNumber(section, "texlist")) {
        const auto files = keys.find("files");
        // The value is compared exactly, case included; only blanks around it were trimmed.
        if (files == keys.end() || files->second != kTexGenIni)
            return error.Set(fileName, line, "[" + section + "] Files must be " + kTexGenIni);
    }
    return true;
}
}  // namespace

bool ExpandIniTemplate(const std::string& fileName, const std::string& text, const PlaceholderFn& fill,
                       std::string& out, SourceError& error) {
    // Cleared at the start and filled line by line, so after an error it holds the lines before
    // the faulty one and must not be used.
    out.clear();
    std::set<std::string> sections;
    std::map<std::string, std::string> keys;  // of the current section, lower-case, with values
    std::string section;
    int sectionLine = 0;
    bool inSection = false;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // A last line without a line break is taken up to the end of the text; pos then lies past
        // the end and the loop stops. A closing line break does not produce an extra empty line.
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Fill the placeholders first: they may stand in keys, values or section names.
        std::string filled;
        for (size_t i = 0; i < line.size();) {
            if (line.compare(i, 2, "${") != 0) {
                filled += line[i++];
                continue;
            }
            // The first '}' closes the placeholder, so a name cannot contain one.
            const size_t close = line.find('}', i + 2);
            if (close == std::string::npos)
                return error.Set(fileName, lineNo, "placeholder without '}'");
            const std::string inner = line.substr(i + 2, close - i - 2);
            // Splits at the first colon, so the name may hold more: "a:b:c" is kind "a" and name
            // "b:c". An empty kind or name is refused.
            const size_t colon = inner.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == inner.size())
                return error.Set(fileName, lineNo, "placeholder '${" + inner + "}' is not ${kind:name}");
            std::string value, why;
            if (!fill(inner.substr(0, colon), inner.substr(colon + 1), value, why))
                return error.Set(fileName, lineNo, "placeholder '${" + inner + "}': " + why);
            // The value is appended as it is and scanning goes on after the '}', so a "${" inside
            // a value is not expanded again.
            filled += value;
            i = close + 1;
        }
        const std::string t = Trim(filled);
        if (t.empty() || t[0] == ';') {
            // kept as written
        } else if (t[0] == '[') {
            if (t.back() != ']' || t.size() < 3)
                return error.Set(fileName, lineNo, "malformed section header");
            // A section can be judged only when all its keys are known, that is, when the next
            // header arrives. This has to come before section, keys and sectionLine are
            // overwritten, or the check would see the new section.
            if (inSection && !CheckSection(fileName, section, sectionLine, keys, error))
                return false;
            section = Lower(Trim(t.substr(1, t.size() - 2)));
            if (!sections.insert(section).second)
                return error.Set(fileName, lineNo, "section " + t + " given twice");
            keys.clear();
            sectionLine = lineNo;
            inSection = true;
        } else {
            // The first '=' divides key from value, so a value may contain further ones.
            const size_t eq = t.find('=');
            if (eq == std::string::npos || eq == 0)
                return error.Set(fileName, lineNo, "malformed line (not key = value)");
            if (!inSection)
                return error.Set(fileName, lineNo, "key outside a section");
            const std::string key = Lower(Trim(t.substr(0, eq)));
            if (key.empty() || !keys.emplace(key, Trim(t.substr(eq + 1))).second)
                return error.Set(fileName, lineNo,
                                 "key '" + Trim(t.substr(0, eq)) + "' given twice in its section");
        }
        // Measured after filling, since a short placeholder can grow into a long list. Comments
        // and leading blanks count as well.
        if (filled.size() > kIniMaxLine)
            return error.Set(fileName, lineNo, "line longer than 1023 bytes");
        // Writes the line with its own indentation, not the trimmed copy used for checking, and
        // ends it with CR LF whatever the template used.
        out += filled;
        out += "\r\n";
    }
    // No header follows the last section, so it is checked here. Text without any section passes.
    return !inSection || CheckSection(fileName, section, sectionLine, keys, error);
}
