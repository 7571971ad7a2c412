/*
 * Pairs each image taken with one release and counts the live ones for the whole program. The
 * container is kept beside the image because Release must name both.
 */
#include "files/ArchiveFileImage.h"

#include <atomic>

#include "platform/Archive.h"

namespace {
std::atomic<int> s_liveImages{0};
}

kvplat::ArcMemImage* CArchiveFileImage::Create(kvplat::ArcContainer* container, const char* name) {
    Release();
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    kvplat::ArcMemImage* image = kvplat::ArcCreateMemMapped(container, name, &data, &size);
    if (!image)
        return nullptr;
    m_container = container;
    m_image = image;
    m_data = data;
    m_size = size;
    // Counted after success, so a missing file leaves the count alone and the holder empty.
    ++s_liveImages;
    return image;
}

void CArchiveFileImage::Release() {
    if (!m_image)
        return;
    kvplat::ArcReleaseMemMapped(m_container, m_image);
    --s_liveImages;
    m_container = nullptr;
    m_image = nullptr;
    m_data = nullptr;
    m_size = 0;
}

int CArchiveFileImage::LiveCount() { return s_liveImages.load(); }
