#pragma once
// The animation panel: a framed picture panel that the building windows open over the town
// view, with the still background of one numbered entry inside a tiled frame. Loaded from
// "./scripts/animation.ini" (texture list 31000, [Animation], [Rahmen], [Anim%i]); the
// operations that would run an entry's animation do nothing: the panel shows still pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"
#include "pixmoor/device2d/core/DodTypes.h"

class CPackedTexture;

// "Anims" above this loads no entries: no layout comes near it.
constexpr int32_t kMaxAnimationPanelEntries = 1024;

class CAnimationPanel : public CDrawable {
public:
    CAnimationPanel();
    // Releases the texture list it loaded.
    ~CAnimationPanel() override;
    // Reports "CDrawable", as the panel always has.
    std::string GetClassName() const override;
    // Texture list 31000 of the file, then the entries; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    // The drawable's behaviour only until the whole rectangle has been drawn once; later
    // redraws come from what showing, closing and hiding add to the screen's dirty region.
    void AddDirtyToClip(Point3 origin) override;
    void Tick() override {}
    int32_t LoadedSection() const { return m_section; }

    // Centres the panel on the town view and marks it opened, with no hole and no text area;
    // shows nothing yet.
    void OpenCentered();
    // Shows entry n of the table.
    void ShowAnimation(int32_t n);
    // Marks the panel closed: it stays on screen as a frame with the tan fill.
    void Close();
    void Hide();
    // The animation hooks of the building pages and windows: the panel shows still scenes.
    void StartAnimation(int32_t /*entry*/, int32_t /*flag*/) {}
    void StopAnimation(int32_t /*entry*/) {}
    void ResetAnimation(int32_t /*entry*/) {}
    void ChainAnimation(int32_t /*entry*/, int32_t /*next*/) {}
    bool IsOpened() const { return m_opened; }

    int32_t GetEntryCount() const { return m_entryCount; }
    int32_t GetCurrentEntry() const { return m_currentEntry; }
    // The entry's background texture, null for none or an entry outside the table.
    CPackedTexture* GetEntryBackground(int32_t n) const;
    int32_t GetEntryFrames(int32_t n) const;
    CPackedTexture* GetFrameTexture() const { return m_frameTexture; }
    void SetDrawBackground(bool on) { m_drawBackground = on; }

    // Written directly by the building windows: the part of the picture left undrawn (in the
    // background picture's own pixels, right and bottom exclusive), the offset of the tan text
    // area below the panel's top (the curtain line; 0 none) and the opened flag.
    DodRect m_hole{};
    uint16_t m_textAreaTop = 0;
    bool m_opened = false;

private:
    // Adds the panel's rectangle to the screen's dirty region.
    void InvalidateOnScreen() const;
    void DrawFrame(int32_t px, int32_t py) const;

    std::vector<CPackedTexture*> m_entryBackgrounds;
    CPackedTexture* m_frameTexture = nullptr;
    int32_t m_entryCount = 0;
    std::vector<int32_t> m_entryFrames;
    bool m_drawBackground = true;
    int32_t m_currentEntry = 0;
    int32_t m_section = -1;
    // The file whose list 31000 is loaded, empty when none.
    std::string m_listFile;
};

// Made by the game screen's set-up, null between games.
extern CAnimationPanel* g_AnimationPanel;
