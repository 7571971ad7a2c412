/*
 * Collects the file names that match a mask and steps through them. FindFile fills a sorted list,
 * from the mounted container or else from one folder on disk; FindNextFile moves a position along
 * that list and the getters read the name there. The list is a snapshot, so later changes on disk
 * show up after the next FindFile.
 */
#include "files/ArchiveFileFind.h"

#include "files/ArchiveFile.h"
#include "platform/Archive.h"
#include "platform/DiskPath.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {
char FoldForMatch(char c) {
    if (c == '/')
        return '\\';
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Inserts before the first kept name that compares greater byte by byte, so equal names keep
// the order in which they came.
void InsertSorted(std::vector<std::string>* names, std::string name) {
    auto at = std::upper_bound(names->begin(), names->end(), name);
    names->insert(at, std::move(name));
}
}  // namespace

bool MatchFileMask(const char* mask, const char* name) {
    if (!mask || !name)
        return false;
    // Greedy match with one step back to the last "*".
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*mask == '*') {
            starMask = ++mask;
            starName = name;
        } else if (*mask && (*mask == '?' || FoldForMatch(*mask) == FoldForMatch(*name))) {
            ++mask;
            ++name;
        } else if (starMask) {
            // The last star takes one more character and the rest of the mask is tried again
            // behind it. "*ab" on "aab" fails at the second "a", restarts there and matches.
            mask = starMask;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over may stand for nothing, so "a*" matches "a".
    while (*mask == '*')
        ++mask;
    return *mask == 0;
}

bool CArchiveFileFind::FindFile(const char* mask) {
    m_names.clear();
    m_position = -1;
    if (!mask)
        return false;
    std::string wanted = mask;
    std::replace(wanted.begin(), wanted.end(), '/', '\\');

    // Here the mask meets the whole stored name. A star also runs over "\", so "data\*.ini" finds
    // names in deeper folders too, which the disk branch does not.
    if (g_GameArchiveContainer) {
        kvplat::ArcNameWalk* walk = kvplat::ArcGetFirstFileStart(g_GameArchiveContainer);
        for (const char* name = kvplat::ArcGetNextFileName(walk); name && *name;
             name = kvplat::ArcGetNextFileName(walk))
            if (MatchFileMask(wanted.c_str(), name))
                InsertSorted(&m_names, name);
        kvplat::ArcGetFileNameEnd(walk);
        return !m_names.empty();
    }

    // The disk: the mask's last part is matched against the files of its folder.
    const size_t cut = wanted.rfind('\\');
    // "navi\*.dat" splits into "navi\" and "*.dat". The folder keeps its backslash so that it can
    // be put straight before each name found.
    const std::string folder = cut == std::string::npos ? std::string() : wanted.substr(0, cut + 1);
    const std::string pattern = cut == std::string::npos ? wanted : wanted.substr(cut + 1);
    // With an error code, a missing folder throws nothing: the loop does not run and the result is
    // false.
    std::error_code error;
    const std::filesystem::path dir = kvplat::ResolveDiskPath(folder.empty() ? "." : folder);
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        const std::string name = it->path().filename().string();
        if (MatchFileMask(pattern.c_str(), name.c_str()))
            InsertSorted(&m_names, folder + name);
    }
    return !m_names.empty();
}

bool CArchiveFileFind::FindNextFile() {
    // Three names give true, true, false, and the third call still lands on a valid name, so a
    // caller has to use the name before it acts on the result. One more call moves past the end,
    // where GetFilePath answers "".
    const long count = static_cast<long>(m_names.size());
    if (m_position < count)
        ++m_position;
    return m_position + 1 < count;
}

std::string CArchiveFileFind::GetFilePath() const {
    if (m_position < 0 || m_position >= static_cast<long>(m_names.size()))
        return {};
    return m_names[static_cast<size_t>(m_position)];
}

std::string FileTitleOf(std::string path) {
    // The folder goes first, so a dot in it cannot cut the name: "a.b\c" gives "c". Just the last
    // extension is dropped: "x.y.z" gives "x.y".
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        path.erase(0, slash + 1);
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
    return path;
}

std::string CArchiveFileFind::GetFileTitle() const { return FileTitleOf(GetFilePath()); }
