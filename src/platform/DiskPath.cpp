/*
 * Turns game names with mixed separators and letter case into paths, either as plain text or by
 * looking at the disk. Both public functions cut the name into parts with the same splitter.
 * NormalizeArchiveName just joins the parts with '/', while ResolveDiskPath walks them one folder
 * at a time, trying the exact spelling first and then a listing of the folder. No state is kept
 * between calls, so each lookup sees the disk as it is then.
 */
#include "platform/DiskPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace kvplat {
namespace {
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<std::string> SplitParts(const std::string& s) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '/' || c == '\\') {
            // Skipping empty parts makes "a//b" and "/a/b/" both give a, b. A ".." part is kept
            // here; ResolveDiskPath decides about it.
            if (!cur.empty() && cur != ".")
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty() && cur != ".")
        parts.push_back(cur);
    return parts;
}
}  // namespace

std::string NormalizeArchiveName(const std::string& name) {
    std::string out;
    for (const std::string& p : SplitParts(name)) {
        if (!out.empty())
            out += '/';
        out += p;
    }
    return out;
}

std::string ResolveDiskPath(const std::string& name, const std::string& base) {
    // A leading backslash does not count as absolute: "\Save" resolves under base.
    const bool absolute = !name.empty() && name[0] == '/';
    std::vector<std::string> parts = SplitParts(name);
    fs::path cur = absolute ? fs::path("/") : fs::path(base);
    bool found = true;
    for (const std::string& part : parts) {
        if (part == ".." && !absolute)
            continue;  // a game name never leaves the game folder
        if (found) {
            std::error_code ec;
            fs::path exact = cur / part;
            if (fs::exists(exact, ec)) {
                cur = exact;
                continue;
            }
            // Several names may differ only by case; the smallest one wins so that the
            // choice does not depend on the order of the folder listing.
            std::string match;
            // With an empty base the first part has no folder to list, so "." stands in. It is
            // used for listing alone, which keeps "./" out of the result.
            fs::path dir = cur.empty() ? fs::path(".") : cur;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                std::string fname = it->path().filename().string();
                if (EqualNoCase(fname, part) && (match.empty() || fname < match))
                    match = fname;
            }
            if (!match.empty()) {
                cur /= match;
                continue;
            }
            // From here on the disk is no longer asked. With a folder "save" but no "ein" in it,
            // "Save\Ein\x" becomes save/Ein/x.
            found = false;
        }
        cur /= part;
    }
    return cur.string();
}
}  // namespace kvplat
