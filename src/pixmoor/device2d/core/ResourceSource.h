#pragma once
// Reference-counted providers of byte ranges of one resource file, used by the texture
// loaders: they keep the source of a texture so that it can be decoded again later, and read
// one picture out of a texture pack as a slice of the pack.
//
// The creator holds one reference, every range handed out and not yet given back holds one,
// and every slice holds one on its parent; a source is deleted when the last one is released.
#include <cstdint>
#include <string>

// The archive container every file access of the library goes through; null means plain
// files on disk.
extern void* g_ArchiveContainer;

namespace kvplat {
struct ArcFile;
struct ArcMemImage;
}  // namespace kvplat

class CResourceSource {
public:
    virtual ~CResourceSource() = default;
    CResourceSource(const CResourceSource&) = delete;
    CResourceSource& operator=(const CResourceSource&) = delete;

    // Bytes from..to (to exclusive) of the resource, valid until UnlockRange; null when they
    // cannot be had or lie outside the resource.
    virtual const uint8_t* LockRange(uint32_t from, uint32_t to) = 0;
    virtual void UnlockRange(const uint8_t* range) = 0;
    virtual const char* GetName() const { return m_Name.c_str(); }
    virtual uint32_t GetOffset() const { return 0; }
    // Lets go of an open archive file; the next LockRange opens it again.
    virtual void CloseHandle() {}
    virtual void* GetContainer() const { return nullptr; }

    void AddRef() { ++m_RefCount; }
    // Lowers the reference count and deletes the source at 0; the new count.
    int32_t Release();

    uint32_t GetLength() const { return m_Length; }
    int32_t GetRefCount() const { return m_RefCount; }
    int32_t GetLockCount() const { return m_LockCount; }

protected:
    CResourceSource(std::string name, const uint8_t* base, uint32_t length)
        : m_Name(std::move(name)), m_Base(base), m_Length(length) {}

    std::string m_Name;
    const uint8_t* m_Base = nullptr;
    uint32_t m_Length = 0;
    int32_t m_RefCount = 1;
    int32_t m_LockCount = 0;
};

// A whole file kept in memory (an archive memory image, or a disk file read whole).
class CMappedResource : public CResourceSource {
public:
    CMappedResource(const char* name, void* container, kvplat::ArcMemImage* image, const uint8_t* base,
                    uint32_t length);
    ~CMappedResource() override;
    const uint8_t* LockRange(uint32_t from, uint32_t to) override;
    void UnlockRange(const uint8_t* range) override;
    void* GetContainer() const override { return m_Container; }

private:
    void* m_Container;
    kvplat::ArcMemImage* m_Image;
};

// A file of the archive read on demand: each range is read into a buffer of its own.
class CArchiveResource : public CResourceSource {
public:
    CArchiveResource(void* container, kvplat::ArcFile* file);
    ~CArchiveResource() override;
    const uint8_t* LockRange(uint32_t from, uint32_t to) override;
    void UnlockRange(const uint8_t* range) override;
    void CloseHandle() override;
    void* GetContainer() const override { return m_Container; }
    bool IsHandleOpen() const { return m_File != nullptr; }

private:
    void* m_Container;
    kvplat::ArcFile* m_File;
};

// A byte range of another source (one picture of a texture pack).
class CResourceSlice : public CResourceSource {
public:
    CResourceSlice(const char* name, uint32_t offset, uint32_t length, CResourceSource* parent);
    ~CResourceSlice() override;
    const uint8_t* LockRange(uint32_t from, uint32_t to) override;
    void UnlockRange(const uint8_t* range) override;
    const char* GetName() const override;
    uint32_t GetOffset() const override { return m_Offset; }
    void* GetContainer() const override { return m_Parent->GetContainer(); }

private:
    const char* m_SliceName;  // not copied: the callers pass constant names
    uint32_t m_Offset;
    CResourceSource* m_Parent;
};

// The file as a memory image, or else as an archive file read on demand; null when neither
// can be opened. A null container means the disk.
CResourceSource* OpenResourceSource(const char* name, void* container);
CResourceSource* OpenMappedResource(const char* name, void* container);
// Null without a container.
CResourceSource* OpenArchiveResource(const char* name, void* container);
// A slice of the parent (the parent gains a reference); null when the range does not lie
// inside the parent.
CResourceSource* CreateResourceSlice(const char* name, uint32_t offset, uint32_t length,
                                     CResourceSource* parent);
