/*
 * Turns a sequence of equally sized canvases into the files of a film, held in memory: a header
 * made from the first frame's size and the frame count, then one encoded picture per frame. The
 * general limits are checked before the caller's list is touched.
 */
#include "FilmWriter.h"

#include "platform/Video.h"

bool MakeFilm(const std::string& name, const std::vector<Canvas32>& frames, uint32_t frameMs, FilmFiles& files,
              std::string& why) {
    // Emptiness has to be ruled out before frames[0] is read below.
    if (frames.empty() || frames.size() > kvplat::kVideoMaxFrames)
        return (why = "a film has 1.." + std::to_string(kvplat::kVideoMaxFrames) + " frames", false);
    const int32_t width = frames[0].Width(), height = frames[0].Height();
    if (width < 1 || height < 1 || width > kvplat::kVideoMaxSide || height > kvplat::kVideoMaxSide)
        return (why = "a film's frames are 1.." + std::to_string(kvplat::kVideoMaxSide) + " pixels a side", false);
    if (frameMs < 1 || frameMs > 60000)
        return (why = "a frame lasts 1..60000 ms", false);
    kvplat::VideoInfo info;
    info.width = width;
    info.height = height;
    info.frameCount = uint32_t(frames.size());
    info.frameMs = frameMs;
    files.clear();
    files.emplace_back(name, kvplat::VideoHeaderBytes(info));
    for (size_t n = 0; n < frames.size(); ++n) {
        // From here on a failure leaves the header and the earlier frames in files, so the list is
        // usable only after true.
        if (frames[n].Width() != width || frames[n].Height() != height)
            return (why = "frame " + std::to_string(n) + " differs in size from the first", false);
        std::vector<uint8_t> tga;
        if (!EncodeCanvas(frames[n], 4, tga, why))
            return false;
        files.emplace_back(kvplat::VideoFrameName(name, uint32_t(n)), std::move(tga));
    }
    return true;
}
