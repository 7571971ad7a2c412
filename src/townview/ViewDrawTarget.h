#pragma once
// Where the town view draws its ground. The direct target draws straight to the screen every
// frame. The offscreen target keeps the ground in a buffer of the view's size between frames and
// redraws only what became dirty; a scroll moves a wrap origin instead of the pixels and marks
// only the strip that scrolled in, and the buffer reaches the screen in up to four pieces.
#include <cstdint>

class CClipRegion;
class CMemoryTexture;

class CViewDrawTarget {
public:
    virtual ~CViewDrawTarget() = default;
    // The map moved by (dx, dy) pixels.
    virtual void Scroll(int32_t dx, int32_t dy) = 0;
    virtual void Init(int32_t width, int32_t height, int32_t x, int32_t y) = 0;
    // Starts drawing the ground; false when nothing is to be drawn.
    virtual bool BeginDraw() = 0;
    // Draws a texture's rectangle at a screen position (the view's top-left at its screen x, y).
    virtual void StretchBlit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                             int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH) = 0;
    virtual void Blit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                      int32_t h) = 0;
    virtual void FinishDraw() = 0;
    // Starts copying the ground to a surface; false when there is nothing to copy from.
    virtual bool BeginPresent(intptr_t surface) = 0;
    // Copies the view's rectangle (srcX, srcY, w, h) to the screen at (x, y).
    virtual void Present(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h) = 0;
    virtual void EndPresent() = 0;
    virtual void Reset() = 0;
    virtual void Validate() = 0;
    virtual void InvalidateAll() = 0;
    virtual bool IsClean() const = 0;
};

// Draws straight to the render destination; nothing is kept, nothing presented.
class CDirectViewTarget : public CViewDrawTarget {
public:
    void Scroll(int32_t, int32_t) override {}
    void Init(int32_t width, int32_t height, int32_t x, int32_t y) override;
    bool BeginDraw() override { return true; }
    void StretchBlit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t dstW,
                     int32_t dstH, int32_t srcW, int32_t srcH) override;
    void Blit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
              int32_t h) override;
    void FinishDraw() override {}
    bool BeginPresent(intptr_t) override { return false; }
    void Present(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EndPresent() override {}
    void Reset() override {}
    void Validate() override {}
    void InvalidateAll() override {}
    bool IsClean() const override { return false; }

private:
    int32_t m_x = 0;
    int32_t m_y = 0;
};

// Keeps the ground in a memory texture of the view's size; the buffer's own clipper holds its
// dirty part.
class COffscreenViewTarget : public CViewDrawTarget {
public:
    ~COffscreenViewTarget() override;
    void Scroll(int32_t dx, int32_t dy) override;
    void Init(int32_t width, int32_t height, int32_t x, int32_t y) override;
    bool BeginDraw() override;
    void StretchBlit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t dstW,
                     int32_t dstH, int32_t srcW, int32_t srcH) override;
    void Blit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
              int32_t h) override;
    void FinishDraw() override;
    bool BeginPresent(intptr_t surface) override;
    void Present(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h) override;
    void EndPresent() override;
    void Reset() override;
    void Validate() override;
    void InvalidateAll() override;
    bool IsClean() const override { return !m_dirty; }

    // Adds a buffer rectangle to the dirty part, cut at the buffer's right and bottom edges
    // into up to four pieces that continue at the left and top.
    void AddDirtyWrapped(int32_t x, int32_t y, int32_t w, int32_t h);
    // Copies a buffer rectangle to the screen, cut the same way.
    void PresentWrapped(int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h);

    // For the view's checks and tests: the buffer, its dirty part and the wrap origin.
    CMemoryTexture* GetBuffer() const { return m_buffer; }
    CClipRegion* GetClipper() const { return m_clipper; }
    int32_t GetWrapX() const { return m_wrapX; }
    int32_t GetWrapY() const { return m_wrapY; }

private:
    static constexpr uint8_t kDrawing = 1 << 1;
    static constexpr uint8_t kPresenting = 1 << 2;

    // Draws one piece of a blit with the clip rectangle (left, top, right, bottom) of the buffer.
    template <class DrawPiece> void DrawWrapped(int32_t x, int32_t y, DrawPiece&& draw);

    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_wrapX = 0;
    int32_t m_wrapY = 0;
    CMemoryTexture* m_buffer = nullptr;
    CClipRegion* m_clipper = nullptr;
    bool m_dirty = false;
    uint8_t m_state = 0;
    // What drawing and presenting change and give back.
    intptr_t m_savedSource = 0;
    intptr_t m_savedDest = 0;
    int32_t m_savedClipMode = 0;
    CClipRegion* m_savedClipper = nullptr;
    int32_t m_savedClip[4] = {};
};
