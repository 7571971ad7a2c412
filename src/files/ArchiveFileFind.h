#pragma once
// The names of the data container's files that match a mask, in byte order; with no container
// mounted, the matching files of a folder of the game folder.
#include <string>
#include <vector>

// Whether the name matches the mask: "*" stands for any run of characters, "?" for one;
// letters match in either case and "/" counts as "\".
bool MatchFileMask(const char* mask, const char* name);

// A file name without its folder and extension.
std::string FileTitleOf(std::string path);

class CArchiveFileFind {
public:
    CArchiveFileFind() = default;
    virtual ~CArchiveFileFind() = default;

    // Forgets earlier results and collects the matching names; true when any matched.
    bool FindFile(const char* mask);
    // Moves to the next name; true while more names remain after it. The first call moves to
    // the first name.
    bool FindNextFile();
    // The current name with its folder; "" before the first move or without results.
    std::string GetFilePath() const;
    // The current name without folder and extension.
    std::string GetFileTitle() const;

private:
    std::vector<std::string> m_names;
    // The current name; -1 before the first move.
    long m_position = -1;
};
