#pragma once
// Buttons that show textures directly. CAnimButton shows the frames of a texture collection: it
// plays a frame set a number of times within a duration on the game clock, queues one further
// request, shows optional sets while hovered or pressed and latches clicks. CDirectTextureBtn is
// a push button that also draws one texture per button state at a per-state anchor.
#include "2DLib/Drawable.h"
#include "2DLib/TextureCollection.h"
#include "2DLib/ViperButton.h"

#include <cstdint>

class CMemoryTexture;

// The drawable's screen rectangle at the origin; true when it is shown and lies in the clip
// region (the test every direct-texture drawable makes before it draws).
bool VisibleAreaAt(const CDrawable& drawable, Point3 origin, DodRect* rect);

class CAnimButton : public CDrawable {
public:
    CAnimButton();
    ~CAnimButton() override;

    std::string GetClassName() const override;
    // Section "AnimButton<n>": the frames' collection, the position and the hover and pressed
    // sets. True when the collection loaded.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes nothing: false.
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    void AddDirtyToClip(Point3 origin) override;
    void Tick() override;

    // Plays the set n times within the duration from the start frame; without restart a
    // request made while playing waits for the current one to end. Nothing for a negative set
    // or a collection without sets.
    void Play(int32_t set, int32_t duration, int32_t startFrame, int32_t repeats, bool restart);
    // Stops and clears the queue; the set becomes current, the frame stays.
    void StopAt(int32_t set);
    // The current set while playing, else -1.
    int32_t GetPlayingSet() const { return m_repeatsLeft > 0 ? m_set : -1; }
    // The click latch, cleared by the read.
    bool WasClicked();
    void Reset();
    // The drawable's fields and the play fields; the other shares the frame sets.
    void CopyTo(CAnimButton* other) const;

    CTextureCollection& GetFrames() { return m_frames; }
    int32_t GetCurrentSet() const { return m_set; }
    int32_t GetCurrentFrame() const { return m_frame; }
    int32_t GetFrameTime() const { return m_frameTime; }
    int32_t GetRepeatsLeft() const { return m_repeatsLeft; }
    int32_t GetHoverSet() const { return m_hoverSet; }
    int32_t GetPressedSet() const { return m_pressedSet; }
    // A set outside the collection becomes -1.
    void SetHoverSet(int32_t set) { m_hoverSet = ValidSet(set); }
    void SetPressedSet(int32_t set) { m_pressedSet = ValidSet(set); }
    CMemoryTexture* GetCurrentTexture() const { return m_currentTexture; }

private:
    int32_t ValidSet(int32_t set) const { return set >= 0 && set < m_frames.GetSetCount() ? set : -1; }
    // The texture shown for the drawable's state.
    CMemoryTexture* ShownTexture() const;

    CTextureCollection m_frames;
    int32_t m_set = 0;
    int32_t m_frame = 0;
    CMemoryTexture* m_drawnTexture = nullptr;
    CMemoryTexture* m_currentTexture = nullptr;
    int32_t m_repeatsLeft = 0;
    int32_t m_frameCount = 0;
    int32_t m_frameTime = 0;
    uint32_t m_lastStep = 0;
    int32_t m_queuedSet = 0;
    int32_t m_queuedRepeats = 0;
    int32_t m_queuedFrameTime = 0;
    int32_t m_queuedStartFrame = 0;
    bool m_clickLatch = false;
    int32_t m_hoverSet = -1;
    int32_t m_pressedSet = -1;
    int32_t m_lastState = -1;
    bool m_drawnOnce = false;
    uint32_t m_colour = 0xFFFFFFFFu;
};

// Horizontal alignments of a state texture's anchor (1 left, 2 right, 3 centre) and vertical
// ones (4 top, 5 bottom, 6 centre).
class CDirectTextureBtn : public CViperButton {
public:
    CDirectTextureBtn();
    ~CDirectTextureBtn() override;

    std::string GetClassName() const override;
    // The state's texture at its offset, then the button's own drawing.
    void Draw(intptr_t target, Point3 origin) override;
    void Reset() override;

    // A texture the button does not own; false for a state outside 0..3.
    bool SetStateTexture(int32_t state, CMemoryTexture* texture);
    // An image file through the archive container, owned by the button; false when it does
    // not load or the state is outside 0..3.
    bool LoadStateTexture(int32_t state, const char* file);
    // A stretched copy of the image at the size, owned by the button.
    bool SetStretchedTexture(int32_t state, CMemoryTexture* image, int32_t width, int32_t height);
    CMemoryTexture* GetStateTexture(int32_t state) const;
    bool SetAnchor(int32_t state, Point3 anchor);
    bool GetAnchor(int32_t state, Point3* anchor) const;
    bool SetAlignment(int32_t state, int32_t horizontal, int32_t vertical);
    bool GetAlignment(int32_t state, int32_t* horizontal, int32_t* vertical) const;
    // The draw offset of a state's texture from the button's position; false outside 0..3.
    bool GetOffset(int32_t state, Point3* offset) const;

private:
    struct StateLook {
        CMemoryTexture* texture = nullptr;
        bool owned = false;
        Point3 anchor{};
        int32_t hAlign = 3;
        int32_t vAlign = 6;
        Point3 offset{};
    };
    void FreeTexture(StateLook* look);
    void UpdateOffset(StateLook* look);
    void Take(int32_t state, CMemoryTexture* texture, bool owned);

    StateLook m_looks[4];
};
