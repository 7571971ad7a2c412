#pragma once
// One image of the graphics library with a list of sub-rectangles cut out of it (frames or
// pieces), defined by a section "TEX<id>" of a layout file.
#include <cstdint>
#include <string>
#include <vector>

class CMemoryTexture;

// A sub-rectangle in pixels of the image.
struct TexRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const TexRect&) const = default;
};

// Blend modes of a packed texture (bits of the texture flags).
constexpr uint32_t kBlendNormal = 0x1000000;
constexpr uint32_t kBlendMultiply = 0x2000000;
constexpr uint32_t kBlendAdd = 0x3000000;
constexpr uint32_t kBlendPsx = 0x4000000;

// A "Count" above this fails the load: no layout comes near it, and nothing is allocated from
// a count that was not checked.
constexpr int32_t kMaxTextureRects = 65536;

// True for "true" or "yes" in any letter case.
bool IsIniYes(const char* value);

class CPackedTexture {
public:
    CPackedTexture() = default;
    virtual ~CPackedTexture();
    CPackedTexture(const CPackedTexture&) = delete;
    CPackedTexture& operator=(const CPackedTexture&) = delete;

    // Reads section TEX<id> of the file and loads its image. False for a negative id (nothing
    // changes), or when the blend mode is empty, the image cannot be loaded or the count is not
    // 1..kMaxTextureRects (the texture is then empty).
    bool LoadFromIni(const char* file, int32_t id);
    // Frees an owned image and loads the file with the texture's flags (the colour key set in
    // the library for the call); the new image, null when it cannot be loaded.
    CMemoryTexture* LoadImage(const char* imageFile);
    // LoadFromIni again with its own file and id (-1 without rectangles).
    bool Reload();
    // Frees the image; the rest stays.
    void FreeImage();
    // Frees the image and the rectangles and resets every field.
    void Free();
    // Forgets the image without freeing it: the library that held it is gone.
    void DropImage() {
        m_image = nullptr;
        m_ownsImage = false;
    }

    // Resizes the rectangle list, keeping the first ones; -1 for a negative count.
    int32_t SetRectCount(int32_t count);
    // The index, or -1 when it is outside the list.
    int32_t SetRect(int32_t index, const TexRect& rect);
    // False when the index is outside the list.
    bool GetRect(int32_t index, TexRect* rect) const;
    int32_t GetRectCount() const { return static_cast<int32_t>(m_rects.size()); }
    // The image and the rectangle of a frame; false (nothing written) when the frame is not
    // below the frame count or no image is loaded.
    bool GetFrame(int32_t frame, CMemoryTexture** texture, TexRect* rect) const;

    CMemoryTexture* GetImage() const { return m_image; }
    const std::string& GetFile() const { return m_file; }
    int32_t GetId() const { return m_id; }
    // The flags the image is loaded with.
    uint32_t GetLoadFlags() const;

    // These four return the old value; while an image is loaded they change nothing and
    // return false.
    bool SetUseColorKey(bool on);
    bool SetUseAlpha(bool on);
    bool SetAlphaMask(bool on);
    bool SetUseFiltering(bool on);
    bool GetUseColorKey() const { return m_useColorKey; }
    bool GetUseAlpha() const { return m_useAlpha; }
    bool GetAlphaMask() const { return m_alphaMask; }
    bool GetUseFiltering() const { return m_useFiltering; }
    uint32_t GetColorKey() const { return m_colorKey; }
    void SetColorKey(uint32_t key) { m_colorKey = key; }
    uint32_t GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(uint32_t mode) { m_blendMode = mode; }

private:
    void ResetFlags();
    bool ReadSection(const char* file, int32_t id);

    CMemoryTexture* m_image = nullptr;
    bool m_ownsImage = false;
    std::vector<TexRect> m_rects;
    std::string m_file;
    bool m_useColorKey = false;
    uint32_t m_colorKey = 0;
    uint32_t m_blendMode = kBlendNormal;
    bool m_useAlpha = false;
    bool m_alphaMask = false;
    bool m_useFiltering = false;
    int32_t m_id = -1;
};
