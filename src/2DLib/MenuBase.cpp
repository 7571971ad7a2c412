/*
 * Runs the side menus that share one screen area, sliding one out before the next slides in.
 * SwitchTo either opens a menu in the empty area or stores it as pending and closes the active
 * one; Tick then moves the slide height with the frame time and, once a closing slide has reached
 * 0, calls OnCloseFinished to open the pending menu. BeginOpen, and BeginClose for a fully open
 * menu, paint the whole menu into the shared slide texture, from which Draw copies rows while the
 * slide runs.
 */
#include "2DLib/MenuBase.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kSideMenuFile = "./scripts/sidemenu.ini";
constexpr int32_t kSideMenuTextureList = 20000;
constexpr int32_t kRowButtonSection = 1;
// These values index s_textures, and the id keys in LoadSharedResources stand in the same order,
// so a new entry needs the keys and the array size changed with it.
enum { kParchment, kBackground, kShadow, kSeparator };

// Without an image or a first rectangle the result is all zeros, which makes DrawRows draw
// nothing.
TexRect FirstRect(const CPackedTexture& texture) {
    TexRect rect;
    if (!texture.GetImage() || !texture.GetRect(0, &rect))
        return {};
    return rect;
}

// Draws rows of the texture's image from its top-left corner (shifted down by sourceY).
void DrawRows(CMemoryTexture* image, int32_t sourceY, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!image || width <= 0 || height <= 0)
        return;
    dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    dod_DrawBitmapRect(0, sourceY, x, y, width, height);
}
}  // namespace

CMenuBase* CMenuBase::s_active = nullptr;
CMenuBase* CMenuBase::s_pending = nullptr;
CMemoryTexture* CMenuBase::s_slideTexture = nullptr;
Point3 CMenuBase::s_slideSize{};
int32_t CMenuBase::s_scrollMS = 0;
Point3 CMenuBase::s_anchor{};
int32_t CMenuBase::s_areaHeight = 0;
Point3 CMenuBase::s_rowPos{};
CPackedTexture CMenuBase::s_textures[4];
CAnimButton CMenuBase::s_rowButton;

CMenuBase::CMenuBase() : CDrawable("CMenuBase") { Reset(); }
CMenuBase::CMenuBase(const char* className) : CDrawable(className) { Reset(); }

CMenuBase::~CMenuBase() {
    // The class-wide pointers do not own the menus, so a dying menu has to take itself out of them
    // or the next switch would call into freed memory.
    if (s_active == this)
        s_active = nullptr;
    if (s_pending == this)
        s_pending = nullptr;
}

std::string CMenuBase::GetClassName() const { return "CMenuBase"; }
bool CMenuBase::LoadFromIni(const char*, int32_t) { return true; }
bool CMenuBase::SaveToIni(const char*, int32_t) { return false; }
void CMenuBase::InvalidateRect(const DodRect&) {}
void CMenuBase::OnOpenFinished() {}
void CMenuBase::OnMoved() {}
void CMenuBase::Show(intptr_t ownerKey) { SwitchTo(this, ownerKey); }

void CMenuBase::Reset() {
    CDrawable::Reset();
    m_menuState = kMenuClosed;
    m_slideHeight = m_prevSlideHeight = 0;
    m_slideStart = 0;
    m_ownerKey = 0;
    m_shown = false;
    m_shadow = true;
    // All menus are made before the first slide; the slide texture is not freed here.
    s_active = s_pending = nullptr;
    s_slideTexture = nullptr;
    s_slideSize = {};
}

void CMenuBase::InvalidateArea() {
    g_ScreenList.AddDirtyRect({m_position.x, m_position.y, m_position.x + m_size.x, m_position.y + m_size.y});
}

bool CMenuBase::LoadSharedResources() {
    g_TextureRegistry.LoadList(kSideMenuFile, kSideMenuTextureList);
    const char* s = "MENUBASE0";
    const std::string files = ReadLayoutString(s, "Files", "./scripts/default.ini", kSideMenuFile);
    const char* keys[4] = {"ParchmentTexID", "BackgroundTexID", "ShadowTexID", "SeparatorTexID"};
    bool all = true;
    // The load stands left of the &&, so one failed texture does not keep the later ones from
    // loading; it only makes the result false.
    for (int i = 0; i < 4; ++i)
        all =
            s_textures[i].LoadFromIni(files.c_str(), g_IniCache.GetInt(s, keys[i], 0, kSideMenuFile)) && all;
    s_scrollMS = g_IniCache.GetInt(s, "ScrollMS", 0, kSideMenuFile);
    Point3 row{};
    // The row offset is taken only when all three numbers parse; otherwise the previous one stays.
    if (std::sscanf(ReadLayoutString(s, "MenuRow2DPos", "", kSideMenuFile).c_str(), "%d %d %d", &row.x,
                    &row.y, &row.z) == 3)
        s_rowPos = row;
    s_rowButton.LoadFromIni(kSideMenuFile, kRowButtonSection);
    if (CScreen* top = g_ScreenList.GetTopScreen())
        top->AddChild(&s_rowButton);
    return all;
}

bool CMenuBase::FreeSharedResources() {
    if (CScreen* top = g_ScreenList.GetTopScreen())
        top->RemoveChild(&s_rowButton);
    s_rowButton.Reset();
    for (CPackedTexture& texture : s_textures)
        texture.Free();
    if (s_slideTexture)
        dod_FreeMemoryTexture(s_slideTexture);
    // With the pointer and the size cleared, the next BeginOpen makes a new texture instead of
    // drawing into the freed one.
    s_slideTexture = nullptr;
    s_slideSize = {};
    s_scrollMS = 0;
    return g_TextureRegistry.ReleaseList(kSideMenuFile, kSideMenuTextureList);
}

void CMenuBase::SetActive(CMenuBase* menu) {
    // Once a slide texture exists, a change of menu has to go through SwitchTo, which closes the
    // old one first.
    if (s_slideTexture || !menu)
        return;
    // The menu state is left as it is: a closed menu becomes active without a slide and draws only
    // the background.
    s_active = menu;
    menu->SetVisible(true);
}

void CMenuBase::SwitchTo(CMenuBase* menu, intptr_t ownerKey) {
    const uint32_t now = g_FrameTime;
    if (!menu) {
        // Closing the area: nothing opens after the active menu.
        s_pending = nullptr;
        if (s_active)
            s_active->BeginClose();
        return;
    }
    const bool isActive = menu == s_active;
    const bool showing = menu->m_menuState == kMenuOpen || menu->m_menuState == kMenuOpening;
    if (isActive && showing && menu->m_ownerKey == ownerKey)
        return;
    // Menus that are not active miss the moves made by SetAnchor, so they catch up here before
    // they are shown.
    if (menu->m_position.x != s_anchor.x || menu->m_position.y != s_anchor.y ||
        menu->m_position.z != s_anchor.z) {
        menu->SetPosition3(s_anchor);
        menu->OnMoved();
    }
    // Asking again for the menu that is just closing turns its slide round and drops whatever was
    // to follow it.
    if (isActive && menu->m_ownerKey == ownerKey && menu->m_menuState == kMenuClosing) {
        menu->m_menuState = kMenuOpening;
        menu->MirrorStart(now);
        s_pending = nullptr;
        return;
    }
    if (!s_active) {
        // Nothing in the area yet: the menu opens there.
        s_active = menu;
        menu->m_ownerKey = ownerKey;
        menu->SetVisible(true);
        menu->BeginOpen();
        return;
    }
    // The pending menu must be set before BeginClose, which for an already closed menu starts the
    // change only if one is waiting.
    s_pending = menu;
    s_active->BeginClose();
    // The key changes only after BeginClose: when the active menu is reopened for another owner,
    // its closing picture is still painted under the old key.
    menu->m_ownerKey = ownerKey;
}

void CMenuBase::MirrorStart(uint32_t now) {
    const uint32_t elapsed = now - m_slideStart;
    // The new start makes the elapsed time equal to what was left of the slide. With 400 ms, a
    // start at 1000 and now 1100, the start becomes 800, so 300 ms count as elapsed; a menu 200
    // high that had opened to 50 then closes from 200 - 150 = 50, without a jump.
    if (s_scrollMS > 0 && elapsed < static_cast<uint32_t>(s_scrollMS))
        m_slideStart = 2 * now - m_slideStart - static_cast<uint32_t>(s_scrollMS);
    else
        m_slideStart = now;
}

void CMenuBase::PlayRowButton() {
    // The button plays for twice the slide time and is stopped by Tick when the slide ends, so it
    // does not run out early. A slide time of 400 gives 800 and 8; a negative one counts as 0.
    const int32_t duration = 2 * std::max(s_scrollMS, 0);
    s_rowButton.Play(0, duration, 0, duration / 100, true);
}

void CMenuBase::BeginOpen() {
    // The slide texture is made for the first menu and made anew for a larger one.
    if (!s_slideTexture || m_size.x > s_slideSize.x || m_size.y > s_slideSize.y) {
        // Each side grows on its own and never shrinks here: a 200 x 300 menu after a 180 x 400
        // texture gives 200 x 400.
        const int32_t width = std::max(m_size.x, s_slideSize.x);
        const int32_t height = std::max(m_size.y, s_slideSize.y);
        if (width > 0 && height > 0) {
            if (s_slideTexture)
                dod_FreeMemoryTexture(s_slideTexture);
            s_slideTexture = dod_CreateMemoryTexture(width, height, 0x1);
            s_slideSize = s_slideTexture ? Point3{width, height, 0} : Point3{};
        }
    }
    if (m_menuState != kMenuClosed)
        return;
    // The picture has to be painted while the texture already exists and before the first sliding
    // Draw, which only copies from it.
    RenderToTexture();
    PlayRowButton();
    m_menuState = kMenuOpening;
    m_slideHeight = m_prevSlideHeight = 0;
    m_slideStart = g_FrameTime;
}

void CMenuBase::BeginClose() {
    const uint32_t now = g_FrameTime;
    switch (m_menuState) {
    case kMenuOpen:
        RenderToTexture();
        PlayRowButton();
        m_menuState = kMenuClosing;
        m_slideStart = now;
        break;
    case kMenuOpening:
        // The texture still holds this menu from BeginOpen, so turning round needs no new
        // painting.
        m_menuState = kMenuClosing;
        MirrorStart(now);
        break;
    case kMenuClosed:
        // A closed menu has nothing to slide. Its start is set back by a full slide time, so the
        // next Tick finds height 0 and hands over to the pending menu.
        if (s_pending) {
            m_menuState = kMenuClosing;
            m_slideStart = now - static_cast<uint32_t>(std::max(s_scrollMS, 0));
        }
        break;
    default: break;
    }
}

void CMenuBase::OnCloseFinished() {
    if (!s_pending)
        return;
    CMenuBase* next = s_pending;
    // Pending is cleared before BeginOpen so that the same menu is not opened a second time by a
    // later close.
    s_pending = nullptr;
    // Hiding comes before showing because both pointers can name the same menu, when it reopens
    // for another owner; the other order would leave it hidden.
    if (s_active)
        s_active->SetVisible(false);
    next->SetVisible(true);
    s_active = next;
    next->BeginOpen();
}

void CMenuBase::RenderToTexture() {
    if (!s_slideTexture)
        return;
    const int32_t oldMode = dod_Set2dClippingMode(0);
    const int32_t state = m_menuState;
    const bool shadow = m_shadow;
    // Draw picks its picture by state, so the state is set to open for this one call and put back
    // afterwards, together with the shadow and shown flags.
    m_menuState = kMenuOpen;
    m_shadow = false;
    const bool shown = m_shown;
    m_shown = true;
    // The negated position as origin cancels the menu's own position, so its top-left corner lands
    // at 0, 0 of the texture.
    Draw(reinterpret_cast<intptr_t>(s_slideTexture), {-m_position.x, -m_position.y, -m_position.z});
    m_shown = shown;
    m_shadow = shadow;
    m_menuState = state;
    dod_Set2dClippingMode(oldMode);
}

// Ends the active menu's slide at once, without waiting for Tick. The menu stays active though
// closed, unless a pending one takes over in OnCloseFinished.
void CMenuBase::CloseActive() {
    CMenuBase* menu = s_active;
    if (!menu)
        return;
    menu->BeginClose();
    menu->m_slideHeight = menu->m_prevSlideHeight = 0;
    menu->m_slideStart -= static_cast<uint32_t>(std::max(s_scrollMS, 0));
    menu->m_menuState = kMenuClosed;
    // The button stops before OnCloseFinished, since that call may open the next menu and start
    // the button again; Tick keeps the same order.
    s_rowButton.StopAt(0);
    menu->OnCloseFinished();
    menu->InvalidateArea();
}

void CMenuBase::SetAnchor(int32_t x, int32_t y, int32_t areaHeight) {
    s_rowButton.SetPosition(x, y, 0);
    // Menus hang directly below the row button: y 40 with a button 24 high puts them at 64.
    s_anchor = {x, y + s_rowButton.GetHeight(), 0};
    s_areaHeight = areaHeight;
    if (s_active) {
        s_active->SetPosition3(s_anchor);
        s_active->OnMoved();
    }
}

Point3 CMenuBase::GetRowPos() {
    return {s_anchor.x + s_rowPos.x, s_anchor.y + s_rowPos.y, s_anchor.z + s_rowPos.z};
}

int32_t CMenuBase::GetRowHeight() { return s_rowButton.GetHeight(); }

void CMenuBase::Tick() {
    const int32_t height = m_size.y;
    // The end is tested against the height of the previous tick, so the full or empty slide is
    // drawn once before the state changes.
    if (m_menuState == kMenuOpening && m_slideHeight >= height) {
        m_menuState = kMenuOpen;
        s_rowButton.StopAt(0);
        OnOpenFinished();
    } else if (m_menuState == kMenuClosing && m_slideHeight <= 0) {
        m_menuState = kMenuClosed;
        s_rowButton.StopAt(0);
        OnCloseFinished();
    }
    if (m_menuState != kMenuOpening && m_menuState != kMenuClosing)
        return;
    m_prevSlideHeight = m_slideHeight;
    // Without a slide time the slide ends at once.
    int32_t x = height;
    if (s_scrollMS > 0) {
        const uint32_t elapsed = g_FrameTime - m_slideStart;
        const float part =
            static_cast<float>(elapsed) / static_cast<float>(s_scrollMS) * static_cast<float>(height);
        // The test against the height comes before the cast, so a long pause cannot give a value
        // too big for an int. With 400 ms, height 300 and 100 ms elapsed, x is 75: an opening menu
        // shows 75 rows, a closing one 225.
        x = part >= static_cast<float>(height) ? height : static_cast<int32_t>(part);
    }
    m_slideHeight = m_menuState == kMenuOpening ? std::min(x, height) : std::max(height - x, 0);
}

void CMenuBase::Draw(intptr_t target, Point3 origin) {
    DodRect rect{};
    if (!VisibleAreaAt(*this, origin, &rect))
        return;
    const int32_t x = rect.left;
    const int32_t y = rect.top;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(0);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    const TexRect background = FirstRect(s_textures[kBackground]);
    const TexRect shadow = FirstRect(s_textures[kShadow]);
    auto drawShadow = [&] {
        if (m_shadow)
            DrawRows(s_textures[kShadow].GetImage(), 0, x, y, shadow.width, shadow.height);
    };
    switch (m_menuState) {
    case kMenuClosed:
        DrawRows(s_textures[kBackground].GetImage(), 0, x, y, background.width, background.height);
        drawShadow();
        break;
    case kMenuOpening:
    case kMenuClosing: {
        const int32_t h = m_slideHeight;
        // The menu's lowest h rows are copied to the top of the area, so it appears to slide down
        // from under the button. For height 300 and h 75, rows 225 to 299 go to y, and the
        // background follows from its row 75 at y + 75. The menu's height is used because the
        // shared texture may be taller.
        if (h > 0 && s_slideTexture)
            DrawRows(s_slideTexture, m_size.y - h, x, y, m_size.x, h);
        DrawRows(s_textures[kBackground].GetImage(), h, x, y + h, background.width, background.height - h);
        drawShadow();
        break;
    }
    case kMenuOpen: {
        const TexRect parchment = FirstRect(s_textures[kParchment]);
        DrawRows(s_textures[kParchment].GetImage(), 0, x, y, parchment.width, parchment.height);
        break;
    }
    default: break;
    }
    // DrawRows has changed the render source, and Draw also runs in the middle of other drawing
    // through RenderToTexture, so all three settings go back to the caller's values.
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

void CMenuBase::AddDirtyToClip(Point3 origin) {
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    if ((m_menuState == kMenuOpening || m_menuState == kMenuClosing) && m_slideHeight != m_prevSlideHeight) {
        // The larger of the two heights covers both directions: opening from 75 to 90 and closing
        // from 90 to 75 both repaint the top 90 rows, so rows just uncovered get their background
        // back.
        const DodRect rows{x, y, x + m_size.x, y + std::max(m_slideHeight, m_prevSlideHeight)};
        dod_AddClipRect_r(&rows);
        return;
    }
    if (IsDirtyRectEmpty())
        return;
    DodRect dirty{};
    GetDirtyRect(&dirty);
    const DodRect rect{x + dirty.left, y + dirty.top, x + dirty.right, y + dirty.bottom};
    dod_AddClipRect_r(&rect);
}
