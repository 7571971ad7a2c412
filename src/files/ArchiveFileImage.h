#pragma once
// The whole of one named file as a read-only memory image, taken from a container (the game's
// data container, or null for the plain files of the game folder). The holder gives the image
// back when it goes out of scope, so every path of a reader releases what it took.
#include <cstdint>

namespace kvplat {
struct ArcContainer;
struct ArcMemImage;
}  // namespace kvplat

class CArchiveFileImage {
public:
    CArchiveFileImage() = default;
    ~CArchiveFileImage() { Release(); }
    CArchiveFileImage(const CArchiveFileImage&) = delete;
    CArchiveFileImage& operator=(const CArchiveFileImage&) = delete;

    // Takes the image of the named file; the handle, or null (0) when the file is missing. An
    // image still held is released first.
    kvplat::ArcMemImage* Create(kvplat::ArcContainer* container, const char* name);
    // Gives the image back to the container it came from; nothing without an image.
    void Release();

    bool IsOpen() const { return m_image != nullptr; }
    // The bytes, followed by one zero byte not counted in the size; null and 0 without an image.
    const uint8_t* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

    // Images taken through holders and not yet released, in the whole program.
    static int LiveCount();

private:
    kvplat::ArcContainer* m_container = nullptr;
    kvplat::ArcMemImage* m_image = nullptr;
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};
