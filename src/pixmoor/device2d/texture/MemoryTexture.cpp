/*
 * Keeps a picture in system memory, with its palette, lock count and share of the cache's memory
 * counters. Pixels that came from a stream may be discarded and loaded again; a write lock makes
 * the texture static, because its changes exist nowhere else. Colour keying is put off: Create
 * marks the picture as needing preparation, the first lock carries it out, and the last unlock
 * after writing repeats it. Spans for keyed drawing are cached with the texture and dropped
 * whenever pixels, palette or flags they depend on change. The offscreen buffer shares the lock
 * counting but does no keying when locked or unlocked.
 */
#include "pixmoor/device2d/texture/MemoryTexture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/core/SharedPalette.h"
#include "pixmoor/device2d/texture/TextureCache.h"

// Create copies this into the texture, so a later change does not reach pictures already made.
uint32_t g_GlobalColorKey = 0;

void* AllocPixelBlock(size_t bytes) {
    void* raw = std::malloc(bytes + 64);
    if (!raw)
        return nullptr;
    // The result lies 32 to 63 bytes into the block, which leaves room for the raw pointer in
    // front and stays within the 64 extra bytes. A raw address of 0x1008 gives 0x1040.
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 32 + 31) & ~uintptr_t(31);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void FreePixelBlock(void* block) {
    // Works only for blocks from AllocPixelBlock, since it reads the raw pointer stored just
    // before them.
    if (block)
        std::free(static_cast<void**>(block)[-1]);
}

CMemoryTexture::CMemoryTexture() {
    g_TextureCache.AddTexture(this);
    AddTextureHandle(this);
}

CMemoryTexture::~CMemoryTexture() {
    CMemoryTexture::FreeImage();
    RemoveTextureHandle(this);
    DropStream();
}

// ---- pixels and counters ----

bool CMemoryTexture::AllocPixels(size_t bytes) {
    FreePixels();
    m_Pixels = AllocPixelBlock(bytes);
    if (!m_Pixels)
        return false;
    if (m_Kind < TEXKIND_OFFSCREEN) {
        // FreePixels later subtracts PixelBytes(), so the layout must be set before this call and
        // bytes must equal that value, or the counters drift.
        g_TextureCache.AddSystemMemory(int64_t(bytes));
        m_CountedInCache = !IsStatic();
        if (m_CountedInCache)
            g_TextureCache.AddCacheMemory(int64_t(bytes));
    }
    return true;
}

void CMemoryTexture::FreePixels() {
    DropKeyRuns();
    if (!m_Pixels)
        return;
    if (m_Kind < TEXKIND_OFFSCREEN) {
        g_TextureCache.AddSystemMemory(-int64_t(PixelBytes()));
        // Goes by m_CountedInCache and not by the flags, which may have changed since the pixels
        // were counted.
        if (m_CountedInCache)
            g_TextureCache.AddCacheMemory(-int64_t(PixelBytes()));
    }
    m_CountedInCache = false;
    FreePixelBlock(m_Pixels);
    m_Pixels = nullptr;
}

// From here on the pixels cannot be reloaded: they leave the cache counter but stay in the system
// one, the stream is released, and DiscardImage refuses.
void CMemoryTexture::MarkStatic() {
    m_Flags |= TEXF_STATIC;
    if (m_CountedInCache)
        g_TextureCache.AddCacheMemory(-int64_t(PixelBytes()));
    m_CountedInCache = false;
    DropStream();
}

void CMemoryTexture::DropStream() {
    if (m_Stream)
        m_Stream->Release();
    m_Stream = nullptr;
}

void CMemoryTexture::DropPaletteCopy() {
    // The spans remember the palette copy by its address, so they must go before that memory is
    // freed and perhaps handed out again.
    DropKeyRuns();
    delete[] m_PaletteCopy;
    m_PaletteCopy = nullptr;
}

void CMemoryTexture::KeyPalette(uint32_t* entries) const {
    if ((m_Flags & TEXF_COLORKEY) != TEXF_COLORKEY)
        return;
    // Clears the alpha of matching entries and leaves the others as they are: with key 0xFF00FF,
    // 0xFFFF00FF becomes 0x00FF00FF.
    for (int i = 0; i < 256; ++i)
        if ((entries[i] & 0xFFFFFF) == m_ColorKey)
            entries[i] &= 0xFFFFFF;
}

void CMemoryTexture::TakePalette(const uint32_t* entries) {
    SharedPalette* old = m_Palette;
    // Added before the old palette is released, so entries that point into the old one can still
    // be read.
    m_Palette = AddPalette(entries);
    ReleasePalette(old);
    DropPaletteCopy();
}

void CMemoryTexture::KeyPixels() {
    if (!m_Pixels || m_BytesPerPixel != 4 || (m_Flags & TEXF_COLORKEY) != TEXF_COLORKEY)
        return;
    for (uint32_t y = 0; y < m_Height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_Pixels) + size_t(y) * m_Pitch);
        for (uint32_t x = 0; x < m_Width; ++x) {
            const uint32_t colour = row[x] & 0xFFFFFF;
            // Unlike KeyPalette this also makes all other pixels opaque: with key 0xFF00FF,
            // 0x80123456 becomes 0xFF123456. The key is compared whole, so it must have no bits
            // above the low 24.
            row[x] = colour == m_ColorKey ? colour : colour | 0xFF000000u;
        }
    }
}

// ---- layout ----

void CMemoryTexture::SetLayout(int32_t width, int32_t height, bool paletted) {
    m_Width = uint16_t(width);
    m_Height = uint16_t(height);
    m_BytesPerPixel = paletted ? 1 : 4;
    m_PixelFormat = uint8_t(paletted ? kvplat::kPixFmtPal8 : kvplat::kPixFmtARGB32);
    // Rows are padded to a multiple of 4 bytes: a paletted width of 5 gives 8, a 32-bit one 20.
    m_Pitch = (uint32_t(m_Width) * m_BytesPerPixel + 3) & ~3u;
}

void CMemoryTexture::DescribeImage(kvplat::VexGfxDef& def) const {
    def.pixels = m_Pixels;
    def.palette = m_Palette ? m_Palette->entries : nullptr;
    def.width = m_Width;
    def.height = m_Height;
    def.bytesPerPixel = m_BytesPerPixel;
    def.pixelFormat = m_PixelFormat;
    def.pitch = int32_t(m_Pitch);
}

uint32_t CMemoryTexture::WithDefaultBlendMode(uint32_t flags) {
    // A value below 1 << TEXF_BLEND_SHIFT carries no blend mode; transparent textures then get
    // mode 1.
    if (flags < (1u << TEXF_BLEND_SHIFT) && (flags & TEXF_TRANSPARENCY))
        flags |= 1u << TEXF_BLEND_SHIFT;
    return flags;
}

// ---- locking ----

void CMemoryTexture::FillLockRecord(TextureLockRecord* record) {
    if (!record)
        return;
    // The copy is made at the first lock that needs it and shared by later ones, so a caller
    // writing to it does not touch the shared palette.
    if (m_Palette && !m_PaletteCopy) {
        m_PaletteCopy = new uint32_t[256];
        std::memcpy(m_PaletteCopy, m_Palette->entries, sizeof m_Palette->entries);
    }
    record->pixels = m_Pixels;
    record->palette = m_Palette ? m_PaletteCopy : nullptr;
    record->width = m_Width;
    record->height = m_Height;
    record->pitch = int32_t(m_Pitch);
}

int32_t CMemoryTexture::Lock(TextureLockRecord* record, int32_t mode) {
    if (mode & LOCK_WRITE)
        DropKeyRuns();
    if (m_LockCount > 0) {
        // Pixels written through a nested lock can no more be reloaded than through the first.
        if ((mode & LOCK_WRITE) && !IsStatic())
            MarkStatic();
        return AddLock(record, mode);
    }
    if (!m_Width || !m_Height || !m_BytesPerPixel)
        return 0;
    const uint8_t before = m_LockState;
    m_LockState |= uint8_t(mode & LOCK_READWRITE);
    g_TextureCache.TouchTexture(this);
    if (!m_Pixels) {
        // Takes back the mode bits of the failed lock and keeps only a preparation that was
        // already pending.
        m_LockState = before & LOCKSTATE_NEEDS_PREPARE;
        return 0;
    }
    // Keying happens before the caller sees the pixels.
    if (m_LockState & LOCKSTATE_NEEDS_PREPARE)
        PrepareImage();
    if (m_LockState & LOCK_WRITE)
        MarkStatic();
    FillLockRecord(record);
    m_LockCount = 1;
    return 1;
}

void CMemoryTexture::ReportWithInfo(void (*report)(const char*)) const {
    char info[512];
    GetResourceInfo(info, sizeof info);
    report(info);
}

int32_t CMemoryTexture::AddLock(TextureLockRecord* record, int32_t mode) {
    m_LockState |= uint8_t(mode & LOCK_READWRITE);
    ++m_LockCount;
    FillLockRecord(record);
    // The lock still counts and returns 1, with null pixels in the record.
    if (!m_Pixels)
        ReportWithInfo(ReportLockUncached);
    return 1;
}

// Reports an unlock without a lock or without pixels; true when the unlock may go on.
bool CMemoryTexture::CheckUnlock() {
    if (m_LockCount <= 0) {
        ReportWithInfo(ReportUnlockZeroCount);
        return false;
    }
    if (!m_Pixels) {
        ReportWithInfo(ReportUnlockUncached);
        return false;
    }
    return true;
}

void CMemoryTexture::Unlock() {
    if (!CheckUnlock())
        return;
    if (--m_LockCount == 0) {
        // Mode bits add up over nested locks, so a write lock inside a read lock is still known
        // here, and the keying runs once, at the last unlock.
        if (m_LockState & LOCK_WRITE)
            PrepareImage();
        m_LockState &= LOCKSTATE_NEEDS_PREPARE;
    }
}

int32_t CMemoryTexture::LockImage(kvplat::VexImage* image) {
    if (!Lock(nullptr, LOCK_READWRITE))
        return 0;
    // A nested lock succeeds even without pixels, so success alone does not prove there are any.
    if (!m_Pixels) {
        Unlock();
        return 0;
    }
    if (image)
        DescribeImage(image->src);
    return 1;
}

void CMemoryTexture::UnlockImage() { Unlock(); }

void CMemoryTexture::Prefetch() {}

int32_t CMemoryTexture::DiscardImage() {
    // Pixels go only when nobody holds them and they can be loaded again.
    if (m_LockCount > 0 || IsStatic() || m_LoadState == LOADSTATE_MEMORY || !m_Pixels)
        return 0;
    // Only pixels that go lose their pending preparation; kept ones still need it.
    m_LockState &= uint8_t(~LOCKSTATE_NEEDS_PREPARE);
    FreePixels();
    return 1;
}

// ---- blank pictures ----

int32_t CMemoryTexture::Create(int32_t width, int32_t height, uint32_t flags) {
    ReleasePalette(m_Palette);
    m_Palette = nullptr;
    DropPaletteCopy();
    // The old pixels must go before SetLayout, while PixelBytes() still gives their size. A
    // refused size therefore leaves the texture without its old picture.
    FreePixels();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return 0;

    flags = WithDefaultBlendMode(flags | TEXF_STATIC);
    m_Flags = flags;
    SetLayout(width, height, (flags & TEXF_PALETTIZED) != 0);
    uint32_t ramp[256];
    if (flags & TEXF_PALETTIZED)
        for (uint32_t k = 0; k < 256; ++k)
            ramp[k] = 0xFF000000u + k * 0x010101u;
    if (!AllocPixels(PixelBytes()))
        return 0;
    std::memset(m_Pixels, 0, PixelBytes());
    // Has to be set before the ramp is keyed. With a key of 0, entry 0 of the grey ramp turns from
    // 0xFF000000 to 0.
    m_ColorKey = g_GlobalColorKey;
    if (flags & TEXF_PALETTIZED) {
        KeyPalette(ramp);
        TakePalette(ramp);
    }
    m_LockState |= LOCKSTATE_NEEDS_PREPARE;
    return 1;
}

void CMemoryTexture::PrepareImage() {
    DropKeyRuns();
    KeyPixels();
    m_LockState &= uint8_t(~LOCKSTATE_NEEDS_PREPARE);
}

// ---- simple slots ----

int32_t CMemoryTexture::GetWidth() { return m_Width; }
int32_t CMemoryTexture::GetHeight() { return m_Height; }

int32_t CMemoryTexture::SetPalette(const uint32_t* entries) {
    // The palette may only exist once the picture is loaded; a texture without one refuses.
    EnsureLoaded();
    if (!m_Palette || !entries)
        return 0;
    // The key is applied to a copy: the caller's table stays as it was.
    uint32_t keyed[256];
    std::memcpy(keyed, entries, sizeof keyed);
    KeyPalette(keyed);
    TakePalette(keyed);
    return 1;
}

void CMemoryTexture::SetBlendMode(uint32_t mode) {
    m_Flags = (m_Flags & 0x00FFFFFFu) | ((mode & 0xFF) << TEXF_BLEND_SHIFT);
}

uint32_t CMemoryTexture::ChangeFlags(uint32_t flags) {
    const uint32_t old = m_Flags;
    // Bits outside TEXF_CHANGEABLE are ignored. Passing the returned value back in restores the
    // earlier state.
    m_Flags = (flags & TEXF_CHANGEABLE) | (old & ~uint32_t(TEXF_CHANGEABLE));
    if (m_Flags != old)
        DropKeyRuns();
    return old & TEXF_CHANGEABLE;
}

// Size, flags and stream stay; only the destructor releases the stream as well.
void CMemoryTexture::FreeImage() {
    g_TextureCache.Forget(this);
    ReleasePalette(m_Palette);
    m_Palette = nullptr;
    FreePixels();
    DropPaletteCopy();
}

void CMemoryTexture::GetResourceInfo(char* buffer, size_t size) const {
    if (!buffer || !size)
        return;
    std::snprintf(buffer, size, "ResourceName %s HANDLE %.8llx\nImageOffset %d\nWidth %d Height %d",
                  GetResourceName(), static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)), 0,
                  int(m_Width), int(m_Height));
}

const char* CMemoryTexture::GetResourceName() const { return m_Stream ? m_Stream->GetName() : "(N/A)"; }

void CMemoryTexture::SetMipCount(int32_t count) {
    m_MipCount = m_MaxMipCount = uint8_t(count & 0xFF);
    // Static or locked textures keep their pixels despite the new count.
    DiscardImage();
}

// ---- key spans ----

namespace {

// All textures' key spans together stay below this; a texture's span words below a quarter
// of its pixel bytes and a little more (past that the spans are too short to gain anything),
// and the copies of its non-key pixels below its pixel bytes.
constexpr int64_t kKeyRunBudget = 32 << 20;
// Lets tiny pictures have spans at all: 64 pixel bytes allow 16 + 64 = 80 bytes of span words.
constexpr int64_t kKeyRunAllowance = 64;

}  // namespace

void CMemoryTexture::DropKeyRuns() {
    // Also forgets a refusal, so the next draw tries to build the spans again.
    m_KeyRunsRefused = false;
    if (!m_KeyRuns)
        return;
    const int64_t bytes = int64_t(m_KeyRuns->Bytes());
    m_KeyRuns.reset();
    g_TextureCache.AddKeyRunMemory(-bytes);
}

const KeyRunList* CMemoryTexture::KeyRunsForDraw(const TextureLockRecord& rec) {
    const bool paletted = (m_Flags & TEXF_PALETTIZED) != 0 || m_BytesPerPixel == 1;
    const uint32_t* palette = paletted ? rec.palette : nullptr;
    const auto* pixels = static_cast<const uint8_t*>(rec.pixels);
    const uint32_t key = m_ColorKey & 0x00FFFFFFu;
    // Spans are only kept for pixels that stay put: static, colour keyed, already prepared, not
    // being written, and locked from this very texture.
    if (m_Kind >= TEXKIND_OFFSCREEN || !IsStatic() || (m_Flags & TEXF_COLORKEY) != TEXF_COLORKEY || !pixels ||
        pixels != m_Pixels || (paletted && !palette) ||
        (m_LockState & (LOCK_WRITE | LOCKSTATE_NEEDS_PREPARE)) != 0) {
        DropKeyRuns();
        return nullptr;
    }
    // A refused picture matches its empty list too, so it is not tried again at each draw.
    if (m_KeyRuns && m_KeyRuns->Matches(pixels, palette, uint32_t(rec.pitch), rec.width, rec.height, key))
        return m_KeyRunsRefused ? nullptr : m_KeyRuns.get();
    DropKeyRuns();
    const int64_t room = kKeyRunBudget - g_TextureCache.GetKeyRunMemory();
    // With 262144 pixel bytes and enough room the bound is 65536 + 64 = 65600. A used-up budget
    // gives 0, never a negative size.
    const size_t bound =
        size_t(std::max<int64_t>(0, std::min<int64_t>(room, int64_t(PixelBytes() / 4) + kKeyRunAllowance)));
    auto list = std::make_unique<KeyRunList>();
    if (!BuildKeyRunList(*list, pixels, palette, uint32_t(rec.pitch), rec.width, rec.height, key, bound) ||
        int64_t(list->Bytes()) > room) {
        // An empty list that remembers the picture it was refused for.
        *list =
            KeyRunList{pixels, palette, uint32_t(rec.pitch), rec.width, rec.height, key, false, {}, {}, {}};
        // Must follow DropKeyRuns above, which clears the flag.
        m_KeyRunsRefused = true;
    }
    m_KeyRuns = std::move(list);
    // Counted for refused lists as well, because DropKeyRuns subtracts the size of whichever list
    // it finds. The texture owns the list, and the returned pointer ends with the next drop.
    g_TextureCache.AddKeyRunMemory(int64_t(m_KeyRuns->Bytes()));
    return m_KeyRunsRefused ? nullptr : m_KeyRuns.get();
}

// ---- the offscreen buffer ----

int32_t COffscreenBuffer::Lock(TextureLockRecord* record, int32_t mode) {
    // Does not touch the cache or mark the buffer static; it just needs existing pixels for the
    // first lock.
    if (m_LockCount == 0 && (!m_Width || !m_Height || !m_BytesPerPixel || !m_Pixels))
        return 0;
    return AddLock(record, mode);
}

void COffscreenBuffer::Unlock() {
    if (!CheckUnlock())
        return;
    --m_LockCount;
}

int32_t COffscreenBuffer::Create(int32_t width, int32_t height, uint32_t flags) {
    if (width < 32)
        width = 32;
    if (height < 32)
        height = 32;
    // A buffer of the same size is kept with its contents, and the flags are then ignored. The
    // comparison follows the raise to 32, so asking for 20 x 100 twice keeps the 32 x 100 buffer.
    if (m_Pixels && width == m_Width && height == m_Height)
        return 1;
    return CMemoryTexture::Create(width, height, flags);
}
