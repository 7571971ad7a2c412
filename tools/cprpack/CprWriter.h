#pragma once
// Writes a ZIP archive in memory: entries in the order given, each stored or deflated
// (whichever is smaller when deflating is allowed), with a fixed time stamp so that the same
// folder always gives the same archive.
#include <cstdint>
#include <string>
#include <vector>

struct CprInput {
    std::string name;  // '/' separated, relative
    std::vector<uint8_t> data;
};

// Builds the archive; false with a reason when an entry cannot be written (too large, or a
// name that does not fit).
bool BuildCprArchive(const std::vector<CprInput>& inputs, bool allowDeflate, std::vector<uint8_t>& out,
                     std::string& error);

// Whether this build can deflate (zlib present).
bool CprCanDeflate();
