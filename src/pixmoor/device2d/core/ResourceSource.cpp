#include "pixmoor/device2d/core/ResourceSource.h"

#include <new>

#include "platform/Archive.h"

void* g_ArchiveContainer = nullptr;

namespace {
kvplat::ArcContainer* AsContainer(void* c) { return static_cast<kvplat::ArcContainer*>(c); }
}  // namespace

int32_t CResourceSource::Release() {
    const int32_t count = --m_RefCount;
    if (count <= 0)
        delete this;
    return count;
}

// ---- CMappedResource ----

CMappedResource::CMappedResource(const char* name, void* container, kvplat::ArcMemImage* image,
                                 const uint8_t* base, uint32_t length)
    : CResourceSource(name ? name : "", base, length), m_Container(container), m_Image(image) {}

CMappedResource::~CMappedResource() { kvplat::ArcReleaseMemMapped(AsContainer(m_Container), m_Image); }

// An archive source may live on in a texture after the archives were closed; it holds its
// container so that reopening its file never meets a released one.

const uint8_t* CMappedResource::LockRange(uint32_t from, uint32_t to) {
    if (from > to || to > m_Length)
        return nullptr;
    ++m_RefCount;
    ++m_LockCount;
    return m_Base + from;
}

void CMappedResource::UnlockRange(const uint8_t*) {
    --m_LockCount;
    Release();
}

// ---- CArchiveResource ----

CArchiveResource::CArchiveResource(void* container, kvplat::ArcFile* file)
    : CResourceSource(kvplat::ArcFileName(file, 0), nullptr, kvplat::ArcFileLength(file)),
      m_Container(container), m_File(file) {
    kvplat::ArcHoldContainer(AsContainer(m_Container));
}

CArchiveResource::~CArchiveResource() {
    kvplat::ArcReleaseFile(m_File);
    kvplat::ArcDropContainer(AsContainer(m_Container));
}

const uint8_t* CArchiveResource::LockRange(uint32_t from, uint32_t to) {
    if (from > to || to > m_Length)
        return nullptr;
    ++m_RefCount;
    if (!m_File) {
        m_File = kvplat::ArcCreateFile(AsContainer(m_Container), m_Name.c_str());
        if (!m_File) {
            --m_RefCount;
            return nullptr;
        }
    }
    if (kvplat::ArcSeek(m_File, from) != from) {
        Release();
        return nullptr;
    }
    const uint32_t n = to - from;
    // One byte more so that an empty range still has an address of its own.
    auto* buffer = new (std::nothrow) uint8_t[size_t(n) + 1];
    if (!buffer) {
        Release();
        return nullptr;
    }
    // A short read means the file is not what its length says: no range rather than one
    // with bytes that were never read.
    if (kvplat::ArcRead(m_File, buffer, n) != n) {
        delete[] buffer;
        Release();
        return nullptr;
    }
    ++m_LockCount;
    return buffer;
}

void CArchiveResource::UnlockRange(const uint8_t* range) {
    --m_LockCount;
    delete[] range;
    Release();
}

void CArchiveResource::CloseHandle() {
    kvplat::ArcReleaseFile(m_File);
    m_File = nullptr;
}

// ---- CResourceSlice ----

CResourceSlice::CResourceSlice(const char* name, uint32_t offset, uint32_t length, CResourceSource* parent)
    : CResourceSource(std::string(), nullptr, length), m_SliceName(name), m_Offset(offset), m_Parent(parent) {
    m_Parent->AddRef();
}

CResourceSlice::~CResourceSlice() { m_Parent->Release(); }

const char* CResourceSlice::GetName() const {
    // The slice's own name tells the image decoder the picture's type; without one it is
    // known by its parent's name.
    return m_SliceName ? m_SliceName : m_Parent->GetName();
}

const uint8_t* CResourceSlice::LockRange(uint32_t from, uint32_t to) {
    if (from > to || to > m_Length)
        return nullptr;
    ++m_LockCount;
    ++m_RefCount;
    const uint8_t* range = m_Parent->LockRange(from + m_Offset, to + m_Offset);
    if (!range) {
        --m_LockCount;
        --m_RefCount;
    }
    return range;
}

void CResourceSlice::UnlockRange(const uint8_t* range) {
    --m_LockCount;
    m_Parent->UnlockRange(range);
    Release();
}

// ---- opening ----

CResourceSource* OpenMappedResource(const char* name, void* container) {
    const uint8_t* base = nullptr;
    uint32_t length = 0;
    kvplat::ArcMemImage* image = kvplat::ArcCreateMemMapped(AsContainer(container), name, &base, &length);
    if (!image)
        return nullptr;
    return new CMappedResource(name, container, image, base, length);
}

CResourceSource* OpenArchiveResource(const char* name, void* container) {
    if (!container)
        return nullptr;
    kvplat::ArcFile* file = kvplat::ArcCreateFile(AsContainer(container), name);
    if (!file)
        return nullptr;
    return new CArchiveResource(container, file);
}

CResourceSource* OpenResourceSource(const char* name, void* container) {
    if (CResourceSource* mapped = OpenMappedResource(name, container))
        return mapped;
    return OpenArchiveResource(name, container);
}

CResourceSource* CreateResourceSlice(const char* name, uint32_t offset, uint32_t length,
                                     CResourceSource* parent) {
    if (!parent || offset > parent->GetLength() || length > parent->GetLength() - offset)
        return nullptr;
    return new CResourceSlice(name, offset, length, parent);
}
