#pragma once
// Maps the game's Windows-style file names ("Save\Ein", ".\KV.CFG",
// "./scripts/screenGame.ini") to files of the game folder (the current folder):
// either separator is accepted and every name part is looked up without regard to case.
#include <string>

// Normalises separators to '/', drops "./" parts and leading "\" or "/".
std::string NormalizeGameName(const std::string& name);
// The path of an existing file or folder matching the name case-insensitively; when
// some part does not exist, the parts found so far followed by the rest as given (so the
// result can be used to create the file). Relative names resolve against `base`
// (default: the current folder); the result is relative when `base` is empty.
std::string ResolveGamePath(const std::string& name, const std::string& base = "");
// True when a file (not a folder) matches the name.
bool GameFileExists(const std::string& name);
