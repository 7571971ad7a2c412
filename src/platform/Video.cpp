/*
 * Plays films stored as a small header file plus one picture file per frame. VideoOpen checks the
 * header and that every frame exists, VideoStart notes the time, and each VideoRenderFrame works
 * out from the platform clock which frame is due and decodes it straight into the caller's pixels.
 * No frame is kept in memory, and a slow caller skips frames rather than falling behind. A film
 * must be started before it renders and closed to let go of its container.
 */
#include "platform/Video.h"

#include "platform/Archive.h"
#include "platform/Image.h"
#include "platform/Time.h"

#include <cstdio>
#include <cstring>

namespace kvplat {

struct VideoFilm {
    ArcContainer* container = nullptr;
    std::string name;
    VideoInfo info;
    // Also cleared when a frame fails, so later calls report the end until VideoStart is called
    // again.
    bool started = false;
    uint32_t startMs = 0;
    // The last frame written, -1 none yet.
    int64_t shown = -1;
};

namespace {
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

// The whole file, or false when it is missing or cannot be read whole.
bool ReadWhole(ArcContainer* container, const std::string& name, std::vector<uint8_t>& out) {
    ArcFile* file = ArcCreateFile(container, name.c_str());
    if (!file)
        return false;
    const uint32_t length = ArcFileLength(file);
    out.resize(length);
    // An empty file counts as read; the callers refuse it by their own size checks.
    const bool ok = length == 0 || ArcRead(file, out.data(), length) == length;
    ArcReleaseFile(file);
    return ok;
}

bool FileExists(ArcContainer* container, const std::string& name) {
    ArcFile* file = ArcCreateFile(container, name.c_str());
    if (!file)
        return false;
    ArcReleaseFile(file);
    return true;
}

bool ParseHeader(const std::vector<uint8_t>& bytes, VideoInfo& info) {
    // The size test comes first, as the reads after it rely on 16 bytes being there.
    if (bytes.size() != kVideoHeaderSize || std::memcmp(bytes.data(), "KVFM", 4) != 0 ||
        U16(&bytes[4]) != 1 || U16(&bytes[14]) != 0)
        return false;
    info.width = U16(&bytes[6]);
    info.height = U16(&bytes[8]);
    info.frameCount = U16(&bytes[10]);
    info.frameMs = U16(&bytes[12]);
    // The fields are already filled when a range test fails, so info is of use only after true.
    // The lower bound on frameMs also keeps VideoRenderFrame from dividing by zero.
    return info.width >= 1 && info.width <= kVideoMaxSide && info.height >= 1 &&
           info.height <= kVideoMaxSide && info.frameCount >= 1 && info.frameCount <= kVideoMaxFrames &&
           info.frameMs >= 1 && info.frameMs <= 60000;
}

// Decodes frame n into the pixels; false when it cannot be read or has another size.
bool DecodeFrame(const VideoFilm& film, uint32_t n, uint32_t* pixels, int32_t pitch) {
    const std::string name = VideoFrameName(film.name, n);
    std::vector<uint8_t> bytes;
    if (!ReadWhole(film.container, name, bytes) || bytes.empty())
        return false;
    VexImage image;
    VexInit(&image);
    // The source size is compared before anything is written, because the caller's buffer is only
    // known to fit the film's size.
    bool ok = VexConvertMemFile(&image, name.c_str(), bytes.data(), uint32_t(bytes.size())) &&
              image.src.width == film.info.width && image.src.height == film.info.height;
    if (ok) {
        image.dst.pixels = pixels;
        image.dst.width = film.info.width;
        image.dst.height = film.info.height;
        image.dst.bytesPerPixel = 4;
        image.dst.pixelFormat = kPixFmtARGB32;
        image.dst.pitch = pitch;
        ok = VexConvertRaw(&image);
    }
    VexFree(&image);
    return ok;
}
}  // namespace

bool VideoInit() { return true; }

VideoFilm* VideoOpen(ArcContainer* container, const char* name) {
    if (!name || !*name)
        return nullptr;
    std::vector<uint8_t> header;
    VideoInfo info;
    if (!ReadWhole(container, name, header) || !ParseHeader(header, info))
        return nullptr;
    // Only existence is checked here; a damaged picture shows up when its turn comes to be drawn.
    for (uint32_t n = 0; n < info.frameCount; ++n)
        if (!FileExists(container, VideoFrameName(name, n)))
            return nullptr;
    auto* film = new VideoFilm;
    film->container = container;
    // Taken after all checks, so the failing returns above have nothing to give back. VideoClose
    // drops this hold.
    if (container)
        ArcHoldContainer(container);
    film->name = name;
    film->info = info;
    return film;
}

int VideoGetInfo(const VideoFilm* film, VideoInfo* info) {
    if (!film || !info)
        return 1;
    *info = film->info;
    return 0;
}

int VideoStart(VideoFilm* film) {
    if (!film)
        return 1;
    film->started = true;
    film->startMs = TimeGetTime();
    // Lets a film that has run be started again from frame 0.
    film->shown = -1;
    return 0;
}

int VideoRenderFrame(VideoFilm* film, uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    if (!film || !film->started)
        return kVideoEnded;
    // The unsigned difference survives a clock wrap. With 40 ms a frame, 130 ms after the start
    // frame 3 is due, whether or not 1 and 2 were drawn.
    const uint32_t due = (TimeGetTime() - film->startMs) / film->info.frameMs;
    // The last frame gets its full time: 10 frames of 40 ms end at 400 ms.
    if (due >= film->info.frameCount)
        return kVideoEnded;
    if (int64_t(due) <= film->shown)
        return kVideoNoFrame;
    // The buffer must match the film exactly and each row hold at least width * 4 bytes, or
    // decoding would write outside it.
    if (!pixels || width != film->info.width || height != film->info.height || pitch < width * 4 ||
        !DecodeFrame(*film, due, pixels, pitch)) {
        film->started = false;
        return kVideoEnded;
    }
    film->shown = due;
    return kVideoNewFrame;
}

void VideoClose(VideoFilm* film) {
    if (!film)
        return;
    if (film->container)
        ArcDropContainer(film->container);
    delete film;
}

// The counterpart of ParseHeader. Values are not checked and only their low 16 bits are kept, so
// out-of-range ones give a header that does not match the info.
std::vector<uint8_t> VideoHeaderBytes(const VideoInfo& info) {
    std::vector<uint8_t> out = {'K', 'V', 'F', 'M'};
    PutU16(out, 1);
    PutU16(out, uint32_t(info.width));
    PutU16(out, uint32_t(info.height));
    PutU16(out, info.frameCount);
    PutU16(out, info.frameMs);
    PutU16(out, 0);
    return out;
}

std::string VideoFrameName(const std::string& film, uint32_t frame) {
    const size_t slash = film.find_last_of("/\\");
    const size_t dot = film.find_last_of('.');
    // A dot counts as an extension only after the last slash: "a.b/rank" becomes
    // "a.b/rank_0000.tga".
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? film.substr(0, dot) : film;
    // Just large enough for a ten-digit frame number with "_", ".tga" and the closing zero.
    char number[16];
    std::snprintf(number, sizeof number, "_%04u.tga", frame);
    return stem + number;
}

}  // namespace kvplat
