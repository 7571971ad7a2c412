#include "common/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<std::string> SplitParts(const std::string& norm) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : norm) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}
} // namespace

std::string NormalizeGameName(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    std::vector<std::string> parts = SplitParts(s);
    std::string out;
    for (const std::string& p : parts) {
        if (p == ".") continue;
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

std::string ResolveGamePath(const std::string& name, const std::string& base) {
    std::vector<std::string> parts = SplitParts(NormalizeGameName(name));
    fs::path cur = base.empty() ? fs::path() : fs::path(base);
    bool found = true;
    for (const std::string& part : parts) {
        if (part == "..") {  // never leave the game folder
            continue;
        }
        if (found) {
            std::error_code ec;
            fs::path dir = cur.empty() ? fs::path(".") : cur;
            fs::path exact = cur / part;
            if (fs::exists(exact, ec)) {
                cur = exact;
                continue;
            }
            std::string match;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                std::string fname = it->path().filename().string();
                if (EqualNoCase(fname, part)) {
                    match = fname;
                    break;
                }
            }
            if (!match.empty()) {
                cur /= match;
                continue;
            }
            found = false;
        }
        cur /= part;
    }
    return cur.string();
}

bool GameFileExists(const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(ResolveGamePath(name), ec);
}
