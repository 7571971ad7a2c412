#pragma once
// Game names on disk: "Save\Ein", ".\KV.CFG" and "./scripts/screenGame.ini" name files of the
// game folder (the current folder). Either separator is accepted and every name part is
// matched without regard to case. Relative names never leave the game folder (".." parts are
// dropped); absolute names, which only the program itself passes, are used as they stand.
#include <string>

namespace kvplat {
// Normalises separators to '/', drops "." parts, empty parts and leading separators.
std::string NormalizeArchiveName(const std::string& name);
// The path of an existing file or folder matching the name; when some part is missing, the
// parts found so far followed by the rest as given, so the result can be used to create it.
// Relative names resolve against `base` (default: the current folder).
std::string ResolveDiskPath(const std::string& name, const std::string& base = "");
}  // namespace kvplat
