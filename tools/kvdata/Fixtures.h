#pragma once
// Small inputs for tests, made with the same writers as the data set: a source tree, a ZIP
// archive, a picture. Tests that need a file of the game's formats build it here.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Canvas.h"

// Writes text files below a folder, making their folders; false when one cannot be written.
bool WriteTextFiles(const std::filesystem::path& root, const std::map<std::string, std::string>& files);
// An archive of text entries (sorted by name by the writer); empty when the writer refuses.
std::vector<uint8_t> ZipOfTexts(const std::map<std::string, std::string>& entries, bool deflate);
// A 32-bit test card: four quarters in red, green, blue and half-transparent white.
Canvas32 TestCard(int width, int height);
