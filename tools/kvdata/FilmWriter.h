#pragma once
// Films in the video layer's format (platform/Video.h): the header file and one TGA picture per
// frame beside it. The data set ships none; the tests make their films with this.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"

using FilmFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// The files of a film named `name` (e.g. "video/rank.kvf") whose frames are the canvases, all of
// one size, each shown frameMs. False with the reason when the frames differ in size, there are
// none or too many, or a frame cannot be encoded.
bool MakeFilm(const std::string& name, const std::vector<Canvas32>& frames, uint32_t frameMs, FilmFiles& files,
              std::string& why);
