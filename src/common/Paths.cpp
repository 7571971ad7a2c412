#include "common/Paths.h"

#include <filesystem>
#include <system_error>

#include "platform/DiskPath.h"

// The game-folder names are resolved by the platform's file layer; these are the names the
// simulation and the 2D layer use for it.
std::string NormalizeGameName(const std::string& name) { return kvplat::NormalizeArchiveName(name); }

std::string ResolveGamePath(const std::string& name, const std::string& base) {
    return kvplat::ResolveDiskPath(name, base);
}

bool GameFileExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(ResolveGamePath(name), ec);
}
