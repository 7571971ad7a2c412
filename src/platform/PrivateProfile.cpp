/*
 * Reads and edits INI-style profile files without a cache: a call that touches a file parses it
 * whole into a list of lines. A read finds the section header, scans up to the next header and
 * copies the result into the caller's buffer. A write changes, inserts or removes lines in that
 * list, joins the kept text of the others and swaps the new file in by a rename. Because lines
 * keep their own text, comments, blank lines and spacing elsewhere survive an edit.
 */
#include "platform/PrivateProfile.h"

#include "platform/DiskPath.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace kvplat {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The sizes are compared first, so the loop may index both strings. tolower is undefined for
// negative values, which bytes above 0x7F have where char is signed, hence the casts. b must not
// be null.
bool SameName(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One line of a profile file as it stands in the file (without its line end).
struct ProfileLine {
    // Other covers blank lines, comments and lines without '='; for these only the text counts.
    enum Kind { Other, Section, Entry } kind = Other;
    std::string text;
    std::string name;   // section or key name, trimmed
    std::string value;  // entries: the text after '=', trimmed
};

struct ProfileFile {
    std::vector<ProfileLine> lines;
    // Stays in force only when no file was read, so a newly made file gets CRLF line ends.
    std::string lineEnd = "\r\n";
    // Kept so that a rewrite does not add a final line end the file did not have.
    bool endsWithLineEnd = true;
};

// The text is stored untrimmed because the writer puts it back as it stands. A ';' starts a
// comment only as the first non-blank character: in "a=1 ;x" the value is "1 ;x".
ProfileLine ParseLine(const std::string& text) {
    ProfileLine line;
    line.text = text;
    const std::string t = Trim(text);
    if (t.empty() || t[0] == ';')
        return line;
    if (t[0] == '[') {
        const size_t close = t.find(']');
        line.kind = ProfileLine::Section;
        // In "[Video] x" the bracket closes at 6, so 5 characters from index 1 give "Video" and
        // the rest is ignored. Without a ']' the name runs to the end of the line.
        line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    // The first '=' splits the line, so "a=b=c" is the key "a" with the value "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return line;
    line.kind = ProfileLine::Entry;
    line.name = Trim(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
    return line;
}

bool ReadProfile(const std::string& path, ProfileFile* file) {
    // Only a plain file is read: a folder of that name would throw on reading.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t firstEnd = text.find('\n');
    // The first line end sets the style for the whole file; a rewrite gives it to the other lines
    // too. A file without a line end counts as "\n".
    file->lineEnd =
        (firstEnd != std::string::npos && firstEnd > 0 && text[firstEnd - 1] == '\r') ? "\r\n" : "\n";
    file->endsWithLineEnd = text.empty() || text.back() == '\n';
    size_t pos = 0;
    // A final line end adds no empty last line, since pos then equals the size: "a\r\nb\r\n" gives
    // two lines.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        size_t stop = end;
        if (stop > pos && text[stop - 1] == '\r')
            --stop;
        file->lines.push_back(ParseLine(text.substr(pos, stop - pos)));
        pos = next;
    }
    return true;
}

// The index of the section's header line, or -1.
int FindSection(const ProfileFile& file, const char* section) {
    for (size_t i = 0; i < file.lines.size(); ++i)
        if (file.lines[i].kind == ProfileLine::Section && SameName(file.lines[i].name, section))
            return int(i);
    return -1;
}

// One past the last line of the section that starts at the header.
size_t SectionEnd(const ProfileFile& file, size_t header) {
    // An empty section yields header + 1, so loops from header + 1 up to this end do nothing.
    size_t i = header + 1;
    while (i < file.lines.size() && file.lines[i].kind != ProfileLine::Section)
        ++i;
    return i;
}

// A value in one pair of matching quotes loses them.
std::string Unquote(const std::string& v) {
    // The size test keeps a lone quote character from serving as both the opening and the closing
    // one.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

// size must be at least 1, or size - 1 wraps around. "hello" with size 4 is stored as "hel" plus
// the zero and returns 3.
uint32_t CopyText(const std::string& text, char* buffer, uint32_t size) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return uint32_t(n);
}

// Names, each ended by a zero, the list by another; a cut list keeps whole zero ends and
// returns size - 2.
uint32_t CopyList(const std::vector<std::string>& names, char* buffer, uint32_t size) {
    // One byte cannot hold the two closing zeros, so the list comes back empty.
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    size_t pos = 0;
    for (const std::string& name : names) {
        if (pos + name.size() + 1 > size - 1) {
            const size_t room = size - 2 - pos;
            std::memcpy(buffer + pos, name.data(), room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + pos, name.data(), name.size());
        pos += name.size();
        buffer[pos++] = 0;
    }
    // The count includes each name's own zero but not this last one: "ab" and "c" take 3 + 2 bytes
    // and return 5.
    buffer[pos] = 0;
    return uint32_t(pos == 0 ? 0 : pos);
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                 uint32_t size, const char* file) {
    if (!buffer || size == 0)
        return 0;
    ProfileFile profile;
    // A null name or an unreadable file is no error: the call goes on to the default or the empty
    // list.
    const bool read = file && ReadProfile(ResolveDiskPath(file), &profile);
    if (read && !section) {
        std::vector<std::string> names;
        for (const ProfileLine& l : profile.lines)
            if (l.kind == ProfileLine::Section)
                names.push_back(l.name);
        return CopyList(names, buffer, size);
    }
    // A null section has already returned if the file was read, so FindSection gets a real name
    // here.
    const int header = read ? FindSection(profile, section) : -1;
    if (header >= 0) {
        const size_t end = SectionEnd(profile, size_t(header));
        if (!key) {
            std::vector<std::string> names;
            for (size_t i = size_t(header) + 1; i < end; ++i)
                if (profile.lines[i].kind == ProfileLine::Entry)
                    names.push_back(profile.lines[i].name);
            return CopyList(names, buffer, size);
        }
        // Blanks are trimmed before the quotes come off, so a quoted value keeps the blanks inside
        // its quotes.
        for (size_t i = size_t(header) + 1; i < end; ++i)
            if (profile.lines[i].kind == ProfileLine::Entry && SameName(profile.lines[i].name, key))
                return CopyText(Unquote(profile.lines[i].value), buffer, size);
    }
    // A list was asked for but there is no file or no such section: the answer is an empty list,
    // with both zeros if they fit.
    if (!section || !key) {
        buffer[0] = 0;
        if (size > 1)
            buffer[1] = 0;
        return 0;
    }
    // The default loses its trailing blanks.
    std::string d = def ? def : "";
    while (!d.empty() && IsBlank(d.back()))
        d.pop_back();
    return CopyText(d, buffer, size);
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t def, const char* file) {
    char buffer[256];
    // With an empty default, a missing key and an empty value both return 0 characters, and both
    // lead to def.
    if (!section || !key || GetPrivateProfileString(section, key, "", buffer, sizeof(buffer), file) == 0)
        return def;
    // A sign and decimal digits; a value that is no number reads as 0. Wider numbers keep
    // their low 32 bits.
    const char* p = buffer;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    uint32_t v = 0;
    // Stops at the first other character: "12abc" gives 12. The unsigned sum wraps, so
    // "4294967297" gives 1.
    while (*p >= '0' && *p <= '9')
        v = v * 10u + uint32_t(*p++ - '0');
    return int32_t(negative ? 0u - v : v);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    // The flush of the file's buffered writes: every write goes to the disk at once here.
    if (!section && !key && !value && file)
        return true;
    if (!section || !file)
        return false;
    const std::string path = ResolveDiskPath(file);
    ProfileFile profile;
    // A missing file leaves the profile empty, and the key's section is then added to it as the
    // first.
    ReadProfile(path, &profile);
    int header = FindSection(profile, section);
    if (header < 0) {
        if (!key || !value)
            return true;  // nothing to remove
        // Going through ParseLine gives the new line its kind and name, which the steps below rely
        // on.
        profile.lines.push_back(ParseLine(std::string("[") + section + "]"));
        header = int(profile.lines.size()) - 1;
    }
    const size_t end = SectionEnd(profile, size_t(header));
    if (!key) {
        profile.lines.erase(profile.lines.begin() + header, profile.lines.begin() + std::ptrdiff_t(end));
    } else {
        // found equal to end means the key is not in the section.
        size_t found = end;
        for (size_t i = size_t(header) + 1; i < end; ++i)
            if (profile.lines[i].kind == ProfileLine::Entry && SameName(profile.lines[i].name, key)) {
                found = i;
                break;
            }
        if (!value) {
            if (found < end)
                profile.lines.erase(profile.lines.begin() + std::ptrdiff_t(found));
        } else {
            // The whole line is replaced, so the old spelling of the key and the spacing around
            // '=' are lost.
            const ProfileLine line = ParseLine(std::string(key) + "=" + value);
            if (found < end) {
                profile.lines[found] = line;
            } else {
                // After the section's last entry, so blank lines before the next section stay.
                size_t at = end;
                // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3,
                // at goes from 3 to 2. It stops right after the header at the latest.
                while (at > size_t(header) + 1 && Trim(profile.lines[at - 1].text).empty())
                    --at;
                profile.lines.insert(profile.lines.begin() + std::ptrdiff_t(at), line);
            }
        }
    }
    std::string text;
    for (size_t i = 0; i < profile.lines.size(); ++i) {
        text += profile.lines[i].text;
        // Line ends go between lines; the last line gets one only if the file had it before or is
        // new.
        if (i + 1 < profile.lines.size() || profile.endsWithLineEnd)
            text += profile.lineEnd;
    }
    // A whole new file replaces the old one, so a failed write never leaves half a file.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(text.data(), std::streamsize(text.size()));
        // Closed before the check because buffered bytes may reach the disk only now, and a full
        // disk would show up here.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace kvplat
