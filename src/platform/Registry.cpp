/*
 * Keeps string values under key paths in one text file, with sections as keys and quoted
 * name="value" lines as values. A key handle holds only a path and a file name, so every query or
 * set reads and parses the file afresh. A set edits the parsed document, formats it again and
 * replaces the file in one rename. Lines that do not parse are carried along as raw text, so
 * damage in one line does not lose the others. Failures return a code and leave their reason in a
 * per-thread string.
 */
#include "platform/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvplat {

// The file name is fixed when the key is opened, so later changes to the environment do not move
// an open key. No descriptor is held.
struct RegKey {
    std::string path;
    std::string file;
};

namespace {

// A registry file larger than this is not ours: refused as unreadable.
constexpr size_t kMaxFileSize = 1u << 20;

// Written only on failure and not cleared by a success, so it has meaning only right after a
// failed call on the same thread.
thread_local std::string t_lastError;

// Hands the result back so that a caller can record the reason and return in one statement.
int32_t Fail(int32_t result, std::string reason) {
    t_lastError = std::move(reason);
    return result;
}

// Reads errno, so it must run before any further system call, such as a close, can change it.
std::string SystemReason(const std::string& what, const std::string& file) {
    return what + " \"" + file + "\": " + std::strerror(errno);
}

// Folds ASCII letters only, whatever the locale; bytes of 0x80 and above must match exactly.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// ---- the file's text ----

// One line of a section: a value, or a line kept as it was read (comments, blank and damaged
// lines), so that a rewrite changes nothing it did not set.
struct Line {
    // When set, name and value are what gets written and raw is ignored; otherwise only raw
    // counts, and name or value may hold leftovers of a failed parse.
    bool isValue = false;
    std::string name;
    std::string value;
    std::string raw;
};

struct Section {
    std::string path;
    std::vector<Line> lines;
};

struct Document {
    // Value lines up here belong to no key: they are kept but cannot be queried.
    std::vector<std::string> preamble;  // lines before the first section
    std::vector<Section> sections;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = FoldCase(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads a quoted string at `pos`; false on any fault of form.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"')
        return false;
    out.clear();
    // On success pos stands just after the closing quote, where the caller goes on. After a
    // failure pos and out are left partway and must not be used.
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++pos >= line.size())
            return false;
        switch (line[pos]) {
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'x': {
            // pos is on the 'x', so both digits must lie within the line. "\x41" gives 4 * 16 + 1
            // = 65, and the loop's own step then moves past the last digit.
            if (pos + 2 >= line.size())
                return false;
            const int hi = HexDigit(line[pos + 1]);
            const int lo = HexDigit(line[pos + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

void SkipBlanks(std::string_view line, size_t& pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
}

// "name"="value" with optional blanks around the "=" and at the ends.
bool ParseValueLine(std::string_view line, std::string& name, std::string& value) {
    size_t pos = 0;
    SkipBlanks(line, pos);
    if (!ReadQuoted(line, pos, name))
        return false;
    SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=')
        return false;
    ++pos;
    SkipBlanks(line, pos);
    if (!ReadQuoted(line, pos, value))
        return false;
    SkipBlanks(line, pos);
    // Anything left after the value, even a comment, makes the line damaged, so it is kept raw.
    return pos == line.size();
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The return type follows the document: a const one gives a const Section pointer. The pointer
// goes into the vector, so adding a section makes it invalid.
template <typename Doc> auto FindSection(Doc& doc, std::string_view path) -> decltype(&doc.sections.front()) {
    for (auto& s : doc.sections)
        if (SameName(s.path, path))
            return &s;
    return nullptr;
}

// Never rejects the text: what is not a section header or a well-formed value line is stored raw.
// A rewrite turns CRLF ends into "\n", since the '\r' is dropped here.
Document Parse(std::string_view text) {
    Document doc;
    Section* current = nullptr;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a line end the rest of the text is the last line, and removing all of it ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view trimmed = Trim(line);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            // Blanks inside the brackets stay part of the path. IsValidKeyPath refuses such paths,
            // so a header like "[ a ]" is kept but cannot be opened.
            const std::string_view path = trimmed.substr(1, trimmed.size() - 2);
            // A key given twice continues the first; its values then count together.
            current = FindSection(doc, path);
            if (!current) {
                // push_back may move the sections, so current is taken again from the vector.
                doc.sections.push_back({std::string(path), {}});
                current = &doc.sections.back();
            }
            continue;
        }
        Line entry;
        entry.raw = std::string(line);
        const bool comment = trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
        if (current && !comment && ParseValueLine(line, entry.name, entry.value))
            entry.isValue = true;
        if (current)
            current->lines.push_back(std::move(entry));
        else
            doc.preamble.push_back(std::move(entry.raw));
    }
    return doc;
}

// The inverse of ReadQuoted: what is written here reads back byte for byte. Escaping line ends
// keeps each value on one line, which Parse depends on.
void AppendQuoted(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back('"');
    for (char c : bytes) {
        // Unsigned, because a negative char would give a wrong index into kHex and pass for a
        // control character. Bytes of 0x80 and above go out unchanged, so UTF-8 text stays
        // readable.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The byte 0x1B becomes "\x1B": its high half 1 and low half 11 pick '1' and 'B'.
            if (u < 0x20 || u == 0x7F) {
                out += "\\x";
                out.push_back(kHex[u >> 4]);
                out.push_back(kHex[u & 15]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

// Value lines are built anew, so blanks around their "=" disappear; other lines come out as read.
// Sections that Parse merged are written once, at the place of the first.
std::string Format(const Document& doc) {
    std::string out;
    for (const std::string& line : doc.preamble)
        out += line + "\n";
    for (const Section& s : doc.sections) {
        out += "[" + s.path + "]\n";
        for (const Line& line : s.lines) {
            if (!line.isValue) {
                out += line.raw + "\n";
                continue;
            }
            AppendQuoted(out, line.name);
            out.push_back('=');
            AppendQuoted(out, line.value);
            out.push_back('\n');
        }
    }
    return out;
}

// A key path goes into a section line as it is, so it must fit one.
bool IsValidKeyPath(const char* path) {
    if (!path || !*path)
        return false;
    for (const char* p = path; *p; ++p) {
        // A control character such as a line end would break the section line, and a bracket could
        // be taken for its frame.
        const auto u = static_cast<unsigned char>(*p);
        if (u < 0x20 || u == 0x7F || *p == '[' || *p == ']')
            return false;
    }
    // Refuses blanks at either end.
    return Trim(path).size() == std::strlen(path);
}

// ---- the file on disk ----

// The whole file, or nullopt with the reason set. A missing file is an empty one.
std::optional<std::string> ReadFile(const std::string& file) {
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file, or no folder for it: nothing is stored yet.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::string();
        t_lastError = SystemReason("cannot open", file);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The reason is built before the close, which could change errno.
            t_lastError = SystemReason("cannot read", file);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        // Checked before appending, so the text never grows past 1048576 bytes; a file of exactly
        // that size is still accepted.
        if (text.size() + size_t(n) > kMaxFileSize) {
            t_lastError = "\"" + file + "\" is larger than a registry file can be";
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return text;
}

// Works from the inside out: a missing folder first has its parent made by the same function, down
// to one that exists. The slash > 0 test ends this at the root.
bool MakeFolders(const std::string& folder) {
    if (folder.empty())
        return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        // stat succeeded and set no error, so errno is given one for SystemReason to describe.
        errno = ENOTDIR;
        t_lastError = SystemReason("cannot create the folder", folder);
        return false;
    }
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST is accepted because another process may have made the folder since the stat.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        t_lastError = SystemReason("cannot create the folder", folder);
        return false;
    }
    return true;
}

// write may take only part of the bytes, so the rest is offered again. Zero bytes taken counts as
// failure, or the loop might never end.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Writes the text into a new file beside the old one and renames it over the old one, so a
// reader sees either the old file or the new one, never a part.
bool ReplaceFile(const std::string& file, const std::string& text) {
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
    if (!MakeFolders(folder))
        return false;
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    // mkstemp writes the final name into this string, so the later steps use the real one.
    std::string temp = file + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        t_lastError = SystemReason("cannot write into the folder", folder.empty() ? "." : folder);
        return false;
    }
    // mkstemp makes the file private to its owner, so the mode is widened first. fsync comes
    // before the rename so that after a crash the name does not lead to contents that never
    // reached the disk. The chain stops at the first failure, leaving its errno for the reason
    // below.
    bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!ok)
        t_lastError = SystemReason("cannot write", temp);
    // The descriptor is closed in either case, but a close error is reported only if nothing
    // failed before, so the first reason stands.
    if (::close(fd) != 0 && ok) {
        t_lastError = SystemReason("cannot write", temp);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        t_lastError = SystemReason("cannot replace", file);
        ok = false;
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

// The value of a key, or null when it is missing or given more than once.
const Line* FindValue(const Document& doc, const std::string& path, std::string_view name) {
    const Section* section = FindSection(doc, path);
    if (!section)
        return nullptr;
    const Line* found = nullptr;
    for (const Line& line : section->lines) {
        if (!line.isValue || !SameName(line.name, name))
            continue;
        // Two copies are ambiguous, so neither is used and RegQueryValue reports the value as not
        // found. The next RegSetStringValue for that name leaves one copy and so makes it readable
        // again.
        if (found)
            return nullptr;
        found = &line;
    }
    return found;
}

}  // namespace

// Only absolute paths count: a relative or empty XDG_CONFIG_HOME is passed over for HOME. The
// empty result means that neither can be used, which ReadKeyFile turns into REG_FAILED.
std::string RegistryFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/korvalen/registry.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config/korvalen/registry.ini";
    return std::string();
}

// The pointer stays good only until the next failure on this thread, so copy the text to keep it.
const char* RegGetLastError() { return t_lastError.c_str(); }

namespace {
// The opening of a key: the handle cleared, the path checked, the file read. *text holds the
// file's bytes (empty when it does not exist yet).
int32_t ReadKeyFile(const char* path, RegKey** key, std::string* file, std::string* text) {
    if (!key)
        return Fail(REG_INVALID, "no key handle to fill");
    *key = nullptr;
    if (!IsValidKeyPath(path))
        return Fail(REG_INVALID, "not a key path");
    *file = RegistryFilePath();
    if (file->empty())
        return Fail(REG_FAILED, "no config folder: neither XDG_CONFIG_HOME nor HOME names one");
    std::optional<std::string> read = ReadFile(*file);
    // ReadFile has already set the reason.
    if (!read)
        return REG_FAILED;
    *text = std::move(*read);
    return REG_OK;
}
}  // namespace

// Writes nothing and does not look for the key; the file is read only to show early that it can
// be. The section appears with the first RegSetStringValue, and until then RegOpenKey on the same
// path returns REG_NOT_FOUND. The caller ends the handle with RegCloseKey.
int32_t RegCreateKey(const char* path, RegKey** key) {
    std::string file, text;
    const int32_t result = ReadKeyFile(path, key, &file, &text);
    if (result != REG_OK)
        return result;
    *key = new RegKey{path, std::move(file)};
    return REG_OK;
}

// Unlike RegCreateKey it needs the section to be in the file, matched without regard to ASCII
// case.
int32_t RegOpenKey(const char* path, RegKey** key) {
    std::string file, text;
    const int32_t result = ReadKeyFile(path, key, &file, &text);
    if (result != REG_OK)
        return result;
    Document doc = Parse(text);
    if (!FindSection(doc, path))
        return Fail(REG_NOT_FOUND, "no key \"" + std::string(path) + "\"");
    *key = new RegKey{path, std::move(file)};
    return REG_OK;
}

// Frees the handle only, since sets are already on disk; null is allowed.
void RegCloseKey(RegKey* key) { delete key; }

int32_t RegSetStringValue(RegKey* key, const char* name, const std::string& bytes) {
    if (!key || !name)
        return Fail(REG_INVALID, "no key or value name");
    const std::optional<std::string> text = ReadFile(key->file);
    if (!text)
        return REG_FAILED;
    Document doc = Parse(*text);
    // Only a file with no lines at all, or a missing one, gets this heading.
    if (doc.preamble.empty() && doc.sections.empty())
        doc.preamble.push_back("; Korvalen settings: written by the setup tool, read by the game.");
    // An existing section keeps the spelling it has in the file, even if the key was opened with
    // other letter case.
    Section* section = FindSection(doc, key->path);
    if (!section) {
        doc.sections.push_back({key->path, {}});
        section = &doc.sections.back();
    }
    // The first copy of the name takes the value; later copies go.
    bool set = false;
    for (auto it = section->lines.begin(); it != section->lines.end();) {
        if (it->isValue && SameName(it->name, name)) {
            if (set) {
                // erase returns the line after the removed one, so the step at the loop's end is
                // skipped.
                it = section->lines.erase(it);
                continue;
            }
            // Only the value changes; the name keeps its spelling and the line its place.
            it->value = bytes;
            set = true;
        }
        ++it;
    }
    if (!set) {
        // New values go after the key's last value, before trailing blank lines.
        auto at = section->lines.end();
        // Only blank lines are stepped over. With a value, a comment and a blank line, the new
        // value lands between the comment and the blank line.
        while (at != section->lines.begin() && !std::prev(at)->isValue && Trim(std::prev(at)->raw).empty())
            --at;
        Line line;
        line.isValue = true;
        line.name = name;
        line.value = bytes;
        section->lines.insert(at, std::move(line));
    }
    if (!ReplaceFile(key->file, Format(doc)))
        return REG_FAILED;
    return REG_OK;
}

// Meant for two calls: with null data it stores the needed size and succeeds, then the caller
// passes a buffer of that size. If the value is missing, *type and *size are left alone.
int32_t RegQueryValue(RegKey* key, const char* name, uint32_t* type, void* data, uint32_t* size) {
    if (!key || !name || !size)
        return Fail(REG_INVALID, "no key, value name or size");
    const std::optional<std::string> text = ReadFile(key->file);
    if (!text)
        return REG_FAILED;
    const Document doc = Parse(*text);
    const Line* line = FindValue(doc, key->path, name);
    if (!line)
        return Fail(REG_NOT_FOUND, "no value \"" + std::string(name) + "\"");
    if (type)
        *type = REG_TYPE_SZ;
    // Counts the closing zero: "abc" needs 4. The caller's room is taken before *size is
    // overwritten, so after REG_MORE_DATA *size tells how large the buffer must be.
    const uint64_t needed = uint64_t(line->value.size()) + 1;
    const uint32_t room = *size;
    *size = static_cast<uint32_t>(needed);
    if (!data)
        return REG_OK;
    if (needed > room)
        return Fail(REG_MORE_DATA, "the value of \"" + std::string(name) + "\" does not fit");
    // Copied by length, not as a C string, because a value may hold zero bytes, stored in the file
    // as "\x00".
    std::memcpy(data, line->value.data(), line->value.size());
    static_cast<char*>(data)[line->value.size()] = 0;
    return REG_OK;
}

}  // namespace kvplat
