#pragma once
// The base of the game screen's side menus. One area below the menu-row button shows one menu
// at a time; switching closes the visible menu with a slide and then opens the requested one
// with the same slide. The open menu is rendered into an offscreen texture that the slide
// reveals row by row over the closed area's background. Class-wide: the active and the pending
// menu, the slide texture, the slide time, the anchor and the shared textures of
// "./scripts/sidemenu.ini" with the menu-row button.
#include "2DLib/AnimButton.h"
#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture.h"

#include <cstdint>

class CMemoryTexture;

// Menu states.
constexpr int32_t kMenuClosed = 0;
constexpr int32_t kMenuClosing = 2;
constexpr int32_t kMenuOpen = 3;
constexpr int32_t kMenuOpening = 4;

class CMenuBase : public CDrawable {
public:
    CMenuBase();
    explicit CMenuBase(const char* className);
    ~CMenuBase() override;

    std::string GetClassName() const override;
    // The base reads nothing: true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void AddDirtyToClip(Point3 origin) override;
    // The menu's own dirty area is its slide: other areas are ignored.
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;

    // ---- the menu's own slots ----
    // SwitchTo (this, owner key).
    virtual void Show(intptr_t ownerKey);
    // Draws the open menu into the slide texture.
    virtual void RenderToTexture();
    virtual void BeginClose();
    virtual void BeginOpen();
    // Opens the pending menu once the active one has closed.
    virtual void OnCloseFinished();
    virtual void OnOpenFinished();
    virtual void OnMoved();

    // Base reset; state closed, slide 0, hidden, shadow on; forgets the active and pending menus
    // and the slide texture, as the constructors do.
    void Reset();
    // Adds the menu's rectangle to the screen stack's dirty area.
    void InvalidateArea();

    int32_t GetMenuState() const { return m_menuState; }
    int32_t GetSlideHeight() const { return m_slideHeight; }
    intptr_t GetOwnerKey() const { return m_ownerKey; }
    bool GetShadow() const { return m_shadow; }

    // ---- class-wide ----
    static bool LoadSharedResources();
    static bool FreeSharedResources();
    // Before the first slide: the menu becomes active and is shown at once.
    static void SetActive(CMenuBase* menu);
    // Shows the menu for the owner key; a null menu closes the active one and opens nothing.
    static void SwitchTo(CMenuBase* menu, intptr_t ownerKey);
    static void CloseActive();
    static void SetAnchor(int32_t x, int32_t y, int32_t areaHeight);
    static Point3 GetRowPos();
    static int32_t GetRowHeight();
    static CMenuBase* GetActive() { return s_active; }
    static CMenuBase* GetPending() { return s_pending; }
    static int32_t GetScrollMS() { return s_scrollMS; }
    static void SetScrollMS(int32_t ms) { s_scrollMS = ms; }
    static CAnimButton& GetRowButton() { return s_rowButton; }
    static CMemoryTexture* GetSlideTexture() { return s_slideTexture; }
    static Point3 GetAnchor() { return s_anchor; }

protected:
    // The slide start mirrored so that a reversed slide goes on from the current height.
    void MirrorStart(uint32_t now);
    // The menu-row button plays set 0 for the slide.
    static void PlayRowButton();

    int32_t m_menuState = kMenuClosed;
    int32_t m_slideHeight = 0;
    int32_t m_prevSlideHeight = 0;
    uint32_t m_slideStart = 0;
    intptr_t m_ownerKey = 0;
    bool m_shadow = true;

    static CMenuBase* s_active;
    static CMenuBase* s_pending;
    static CMemoryTexture* s_slideTexture;
    static Point3 s_slideSize;
    static int32_t s_scrollMS;
    static Point3 s_anchor;
    static int32_t s_areaHeight;
    static Point3 s_rowPos;
    // Parchment, background, shadow, separator.
    static CPackedTexture s_textures[4];
    static CAnimButton s_rowButton;
};
