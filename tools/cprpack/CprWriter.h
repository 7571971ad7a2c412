#pragma once
// Writes a ZIP archive in memory: entries sorted by name, each stored or deflated (whichever is
// smaller when deflating is allowed), with a fixed time stamp so that the same files always give
// the same archive.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct CprInput {
    std::string name;  // '/' separated, relative
    std::vector<uint8_t> data;
};

// Builds the archive with its entries in byte order of their names; false with a reason when an
// entry cannot be written (too large, a name that does not fit) or a name is refused by
// CheckCprNames.
bool BuildCprArchive(const std::vector<CprInput>& inputs, bool allowDeflate, std::vector<uint8_t>& out,
                     std::string& error);
// The archive reader ignores letter case and takes '\' as '/', so two names equal under that rule
// would hide one another: they are refused, as are empty and absolute names and names with a ".."
// part. False with a message naming the entry.
bool CheckCprNames(const std::vector<CprInput>& inputs, std::string& error);

// Whether this build can deflate (zlib present).
bool CprCanDeflate();

// A whole file's bytes; false when it cannot be read.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& out);
