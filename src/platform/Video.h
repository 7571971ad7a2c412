#pragma once
// The video layer: the event films, played frame by frame into a caller's pixel buffer.
//
// A film is a header file in the data container (or the game folder) and its frames beside
// it. The header is 16 bytes, little-endian:
//   0  "KVFM"               magic
//   4  u16 version          1
//   6  u16 width            1..kVideoMaxSide pixels
//   8  u16 height           1..kVideoMaxSide pixels
//  10  u16 frame count      1..kVideoMaxFrames
//  12  u16 frame time       1..60000 ms a frame
//  14  u16 reserved         0
// Frame n (from 0) is the picture "<film name without its extension>_<n, four digits>.tga"
// ("video/rank.kvf" -> "video/rank_0000.tga"), of the header's size. A film whose header is
// missing, short, long or out of range, or one of whose frames is missing, fails at open; a
// frame that cannot be decoded or has another size ends the film where it stands.
#include <cstdint>
#include <string>
#include <vector>

namespace kvplat {

struct ArcContainer;
struct VideoFilm;

constexpr int32_t kVideoMaxSide = 4096;
constexpr uint32_t kVideoMaxFrames = 9999;
constexpr uint32_t kVideoHeaderSize = 16;

// What a film's header tells.
struct VideoInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t frameMs = 0;
    uint32_t frameCount = 0;
};

// Results of VideoRenderFrame.
constexpr int kVideoNewFrame = 0;
constexpr int kVideoNoFrame = 1;
constexpr int kVideoEnded = 100;

// Once at loading; the layer needs nothing set up, so it always succeeds.
bool VideoInit();
// Opens a film by name from the container (null: plain files of the game folder); null when
// it is missing or damaged (see above).
VideoFilm* VideoOpen(ArcContainer* container, const char* name);
// 0 on success (the info filled), else non-zero.
int VideoGetInfo(const VideoFilm* film, VideoInfo* info);
// Starts the clock of the film (platform time); 0 on success.
int VideoStart(VideoFilm* film);
// Writes the frame that is due into the 32-bit ARGB pixels (the film's size, rows pitch bytes
// apart): kVideoNewFrame when a frame was written, kVideoEnded once the last frame has had its
// time (or a frame is damaged, or nothing is started), kVideoNoFrame otherwise.
int VideoRenderFrame(VideoFilm* film, uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
// Ends the film and frees it; null is allowed.
void VideoClose(VideoFilm* film);

// For the data tools and tests: the header's bytes and a frame's file name.
std::vector<uint8_t> VideoHeaderBytes(const VideoInfo& info);
std::string VideoFrameName(const std::string& film, uint32_t frame);

}  // namespace kvplat
