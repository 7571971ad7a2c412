/*
 * Builds test inputs from plain values: text files on disk, an archive in memory and a
 * four-coloured picture.
 */
#include "Fixtures.h"

#include <fstream>

#include "CprWriter.h"

bool WriteTextFiles(const std::filesystem::path& root, const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) {
        const std::filesystem::path p = root / name;
        std::error_code ec;
        // The error code is not examined here; if the folder is missing, opening the file fails
        // and the check below returns false.
        std::filesystem::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffered text, so a late write error is seen by the check after it.
        out.close();
        if (!out)
            return false;
    }
    return true;
}

std::vector<uint8_t> ZipOfTexts(const std::map<std::string, std::string>& entries, bool deflate) {
    std::vector<CprInput> inputs;
    for (const auto& [name, text] : entries)
        inputs.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
    std::vector<uint8_t> zip;
    std::string error;
    if (!BuildCprArchive(inputs, deflate, zip, error))
        zip.clear();
    return zip;
}

Canvas32 TestCard(int width, int height) {
    Canvas32 c(width, height);
    // Right and lower quarters take the remainder of odd sizes: a width of 5 splits into 2 and 3.
    FillRect(c, {0, 0, width / 2, height / 2}, 0xFFFF0000);
    FillRect(c, {width / 2, 0, width - width / 2, height / 2}, 0xFF00FF00);
    FillRect(c, {0, height / 2, width / 2, height - height / 2}, 0xFF0000FF);
    FillRect(c, {width / 2, height / 2, width - width / 2, height - height / 2}, 0x80FFFFFF);
    return c;
}
