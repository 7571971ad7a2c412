/*
 * Keeps an ordered list of child drawables with offsets and passes drawing, frame ticks, mouse and
 * keys on to them. List order is depth: drawing runs from first to last, hit testing from last to
 * first. Five stored indexes (active, hovered, under the mouse, dragged, tooltip) point into the
 * list, with -1 for none, and whatever inserts, removes or reorders entries must correct them.
 * Mouse moves choose the hovered child, a press makes it active, and a long enough move with the
 * left button held drags it. Changed areas go to g_ScreenList, which also drives the modal loop;
 * Tick handles delayed work such as tooltips and a new hit test after changes to the list.
 */
#include "2DLib/Screen.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace {

// The last indexes found by pointer, shared by all screens: widgets look themselves up on
// every event, and usually in the screen they asked last.
int32_t g_findCache = 0;
// Kept apart from the forward cache because a child entered twice can have a different first and
// last index.
int32_t g_findReverseCache = 0;

constexpr uint32_t kDefaultTooltipLayout = 0x1011;
constexpr uint32_t kDefaultTooltipBack = 0xC8FFFFFFu;
constexpr uint32_t kDefaultTooltipText = 0xFF000000u;
constexpr uint32_t kDefaultTooltipBorder = 0xFF000000u;
constexpr int32_t kDefaultTooltipDelay = 250;
constexpr const char* kDefaultIniFile = "./scripts/default.ini";

Point3 Add(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Depth order of two offsets: after when both x and y are greater, before when x is smaller
// (and y differs), equal otherwise. Not a strict weak order, so only the insertion sort below
// may use it.
int32_t CompareDepth(const Point3& a, const Point3& b) {
    // The result depends on the order of the arguments: (3,3) against (5,2) gives -1, but (5,2)
    // against (3,3) gives 0, not 1.
    if (a.x > b.x && a.y > b.y)
        return 1;
    if (a.x < b.x && a.y != b.y)
        return -1;
    return 0;
}

// Both children must exist. Boxes that merely touch do not intersect: one at x 0 with width 10 and
// one at x 10 fail the test 10 < 0 + 10. The 64-bit sums keep large offsets from overflowing.
bool RectsIntersect(const ScreenChildEntry& a, const ScreenChildEntry& b) {
    const int64_t aw = a.child->GetWidth();
    const int64_t ah = a.child->GetHeight();
    const int64_t bw = b.child->GetWidth();
    const int64_t bh = b.child->GetHeight();
    return int64_t{a.offset.x} < b.offset.x + bw && int64_t{b.offset.x} < a.offset.x + aw &&
           int64_t{a.offset.y} < b.offset.y + bh && int64_t{b.offset.y} < a.offset.y + ah;
}

}  // namespace

CScreen::CScreen() : CScreen("CScreen") {}

CScreen::CScreen(const char* className) : CDrawable(className) { Reset(); }

CScreen::~CScreen() { Reset(); }

std::string CScreen::GetClassName() const { return "CScreen"; }

// Shared by construction, destruction and loading. The child pointers are dropped without deleting
// the children, so their owner is elsewhere.
void CScreen::Reset() {
    CDrawable::Reset();
    m_children.clear();
    m_children.shrink_to_fit();
    m_lastMouseX = 0;
    m_lastMouseY = 0;
    m_iniFile.clear();
    m_anyButton = m_rightButton = m_leftButton = false;
    // This count is kept beside the vector and bounds the index checks and most loops, so it must
    // change together with m_children.
    m_childCount = 0;
    m_activeIndex = m_hoveredIndex = m_underMouseIndex = m_tooltipIndex = m_draggedIndex = -1;
    m_tooltipText.clear();
    m_tooltipPos = {};
    m_tooltipPlace = {};
    m_tooltipWidth = m_tooltipHeight = 0;
    m_tooltipPad = 0;
    m_tooltipLayout = kDefaultTooltipLayout;
    m_tooltipFont = 0;
    m_tooltipBackColour = kDefaultTooltipBack;
    m_tooltipTextColour = kDefaultTooltipText;
    m_tooltipBorderColour = kDefaultTooltipBorder;
    m_tooltipDelay = kDefaultTooltipDelay;
    // A negative countdown means that the tooltip timer stands still; Tick counts from 0 upwards
    // only.
    m_tooltipCountdown = -1;
    m_tooltipShown = false;
    m_tooltipSuppressed = false;
    m_tooltipsEnabled = true;
    m_dragging = false;
    m_clickX = m_clickY = 0;
    m_grabOffset = {};
    m_childrenChanged = false;
    m_bgThemes = "A";
}

// Loading empties the child list, so children have to be added afterwards. The background is
// fetched before Reset and attached again after it, then loads its own section, whose number is
// the "Backdrop" value.
bool CScreen::LoadFromIni(const char* file, int32_t index) {
    CDrawable* background = GetBackground();
    Reset();
    if (background)
        SetBackground(background);
    if (index < 0)
        index = 0;
    // A name too short to be a file name means the default layout file.
    if (file == nullptr || std::strlen(file) < 5)
        file = kDefaultIniFile;
    char section[32];
    std::snprintf(section, sizeof section, "SCREEN%d", index);

    const int32_t backdrop = g_IniCache.GetInt(section, "Backdrop", 0, file);
    if (background)
        background->LoadFromIni(file, backdrop);

    char value[256];
    g_IniCache.GetString(section, "Size", "800 600", value, sizeof value, file);
    int32_t width = 1;
    int32_t height = 1;
    // A missing key gives 800 by 600, while a value without two readable numbers gives 1 by 1. The
    // test also undoes a width read without a height.
    if (std::sscanf(value, "%i %i", &width, &height) != 2) {
        width = 1;
        height = 1;
    }
    SetSize3({width, height, 1});
    // Centred on the logical screen; division rounds toward zero. In 64 bits, so that any size
    // a layout gives centres without overflow (half a difference of two 32-bit values fits).
    SetPosition3({int32_t((int64_t{g_ScreenWidth} - width) / 2),
                  int32_t((int64_t{g_ScreenHeight} - height) / 2), 800});

    m_iniFile = file;
    g_IniCache.GetString(section, "BGThemes", "A", value, sizeof value, file);
    m_bgThemes = value;

    g_IniCache.GetString(section, "TTPos", "22 457", value, sizeof value, file);
    int32_t tx = 0;
    int32_t ty = 0;
    // A position beyond the right or lower edge is dropped and the zero position from Reset stays:
    // the default 22 457 is taken on a screen 600 high but not on one 200 high.
    if (std::sscanf(value, "%i %i", &tx, &ty) == 2 && width >= tx && height >= ty)
        m_tooltipPos = {tx, ty, 0};

    m_tooltipLayout = uint32_t(g_IniCache.GetInt(section, "TTLayout", int32_t(kDefaultTooltipLayout), file));
    // Colours with the top bit set pass through the signed integer functions as negative numbers;
    // the cast back restores the same bits.
    m_tooltipBackColour = uint32_t(g_IniCache.GetInt(section, "TTBGCol", int32_t(kDefaultTooltipBack), file));
    m_tooltipTextColour = uint32_t(g_IniCache.GetInt(section, "TTCol", int32_t(kDefaultTooltipText), file));
    m_tooltipBorderColour =
        uint32_t(g_IniCache.GetInt(section, "TTBorderCol", int32_t(kDefaultTooltipBorder), file));
    // Stored unchecked; GetTooltipFontIndex turns a number outside the font table into 0 at the
    // time of use.
    m_tooltipFont = g_IniCache.GetInt(section, "TTFont", 0, file);
    m_tooltipDelay = g_IniCache.GetInt(section, "TTDelay", kDefaultTooltipDelay, file);

    SetVisible(true);
    SetIniIndex(index);
    ResetMouseConfinement();
    return true;
}

bool CScreen::SaveToIni(const char*, int32_t) { return false; }

void CScreen::OnMouse(const Point3&, int32_t) {}

void CScreen::Render(intptr_t target) { CDrawable::Render(target); }

void CScreen::AddDirtyToClip(Point3 origin) { CDrawable::AddDirtyToClip(origin); }

// ---- children ----

int32_t CScreen::AddChild(CDrawable* child) {
    // A null child is accepted and becomes an empty entry at offset zero. Code that walks the list
    // therefore tests the pointer before using it.
    Point3 offset{};
    if (child)
        child->GetLayoutPos3(&offset);
    return InsertChildAt(m_childCount, child, offset);
}

int32_t CScreen::AddChildAt(CDrawable* child, Point3 offset) {
    return InsertChildAt(m_childCount, child, offset);
}

int32_t CScreen::AddChildEntry(ScreenChildEntry entry) {
    return InsertChildAt(m_childCount, entry.child, entry.offset);
}

int32_t CScreen::AddChildXYZ(CDrawable* child, int32_t x, int32_t y, int32_t z) {
    return InsertChildAt(m_childCount, child, {x, y, z});
}

int32_t CScreen::InsertChild(int32_t index, CDrawable* child) {
    Point3 offset{};
    if (child)
        child->GetLayoutPos3(&offset);
    return InsertChildAt(index, child, offset);
}

// An index equal to the count appends; anything outside 0..count is refused with -1. The result is
// the new number of children, not the index of the new one. No search for duplicates is made, so
// one child can be entered twice.
int32_t CScreen::InsertChildAt(int32_t index, CDrawable* child, Point3 offset) {
    if (index < 0 || index > m_childCount)
        return -1;
    m_children.insert(m_children.begin() + index, ScreenChildEntry{child, offset});
    ++m_childCount;
    if (child) {
        // The child starts in this screen without a hover or state left from where it was used
        // before.
        child->ResetDrawCount();
        child->SetState(kStateNeutral);
        child->OnMouseLeave(0);
    }
    // Indexes at or behind the new entry move up with their children: after an insertion at 1, a
    // hovered index 3 becomes 4 and an active index 0 stays. The value -1 is below every valid
    // index and is not touched.
    for (int32_t* stored :
         {&m_activeIndex, &m_hoveredIndex, &m_underMouseIndex, &m_draggedIndex, &m_tooltipIndex})
        if (*stored >= index)
            ++*stored;
    // Makes the next Tick repeat the mouse move, so that a child inserted under a resting mouse
    // gets its hover.
    m_childrenChanged = true;
    return m_childCount;
}

// Returns the index the child had, or -1 when it is not here. The tooltip and the child's area are
// invalidated while the entry is still in the list, because both steps find the child by its
// index.
int32_t CScreen::RemoveChild(CDrawable* child) {
    const int32_t index = FindChild(child);
    if (child == nullptr || index < 0)
        return -1;
    if (index == m_tooltipIndex && m_tooltipShown)
        ShowTooltip(false);
    child->ResetDrawCount();
    child->SetState(kStateNeutral);
    child->OnMouseLeave(0);
    // Its area is redrawn where it was on the display: screen position plus entry offset.
    if (child->IsVisible())
        InvalidateChildArea(index);

    --m_childCount;
    // Here and below, an index on the removed child is cleared and one behind it moves down by
    // one: with child 2 removed, an active index 4 becomes 3.
    if (m_activeIndex == index) {
        child->Deactivate();
        m_activeIndex = -1;
    } else if (m_activeIndex > index) {
        --m_activeIndex;
    }
    if (m_draggedIndex == index)
        StartDrag(-1, {});
    else if (m_draggedIndex > index)
        --m_draggedIndex;
    if (m_hoveredIndex == index)
        SetHovered(-1, 0);
    else if (m_hoveredIndex > index)
        --m_hoveredIndex;
    // The child that lay beneath may now be under the mouse, so Tick is asked for a fresh hit
    // test.
    if (m_underMouseIndex == index) {
        m_underMouseIndex = -1;
        m_childrenChanged = true;
    } else if (m_underMouseIndex > index) {
        --m_underMouseIndex;
    }
    if (m_tooltipIndex == index)
        m_tooltipIndex = -1;
    else if (m_tooltipIndex > index)
        --m_tooltipIndex;
    m_children.erase(m_children.begin() + index);
    return index;
}

// Searching for null finds an empty entry if there is one, which is why callers such as
// RemoveChild and SetActiveChild test the pointer themselves.
int32_t CScreen::FindChild(const CDrawable* child) const {
    // The cached index may come from another screen with more children: check it is ours.
    if (g_findCache >= 0 && g_findCache < m_childCount && m_children[g_findCache].child == child)
        return g_findCache;
    for (int32_t i = 0; i < m_childCount; ++i)
        if (m_children[i].child == child) {
            g_findCache = i;
            return i;
        }
    return -1;
}

int32_t CScreen::FindChildReverse(const CDrawable* child) const {
    if (g_findReverseCache >= 0 && g_findReverseCache < m_childCount &&
        m_children[g_findReverseCache].child == child)
        return g_findReverseCache;
    for (int32_t i = m_childCount - 1; i >= 0; --i)
        if (m_children[i].child == child) {
            g_findReverseCache = i;
            return i;
        }
    return -1;
}

bool CScreen::MoveChild(CDrawable* child, Point3 offset) {
    return MoveChildAt(FindChild(child), offset.x, offset.y, offset.z);
}

bool CScreen::MoveChild(CDrawable* child, int32_t x, int32_t y, int32_t z) {
    return MoveChildAt(FindChild(child), x, y, z);
}

// The area is reported before the offset changes, since the old place cannot be worked out
// afterwards. An empty entry answers true but keeps its offset.
bool CScreen::MoveChildAt(int32_t index, int32_t x, int32_t y, int32_t z) {
    if (index < 0 || index >= m_childCount)
        return false;
    ScreenChildEntry& entry = m_children[index];
    if (entry.child == nullptr)
        return true;
    entry.child->Invalidate();
    g_ScreenList.InvalidateDrawable(Add(m_position, entry.offset), entry.child);
    entry.offset = {x, y, z};
    return true;
}

CDrawable* CScreen::GetChildAt(int32_t index) const {
    if (index < 0 || index >= m_childCount)
        return nullptr;
    return m_children[index].child;
}

bool CScreen::GetChildOffset(const CDrawable* child, Point3* offset) const {
    return GetChildOffsetAt(FindChild(child), offset);
}

// On false the caller's offset is left as it was, so the result must be checked before the offset
// is used.
bool CScreen::GetChildOffsetAt(int32_t index, Point3* offset) const {
    if (index < 0 || index >= m_childCount)
        return false;
    *offset = m_children[index].offset;
    return true;
}

// Returns the child that was active before. A null child, or one that is not in this screen,
// leaves no child active. Setting the child that is already active skips Deactivate but calls
// Activate again.
CDrawable* CScreen::SetActiveChild(CDrawable* child) {
    CDrawable* old = GetActiveChild();
    const int32_t index = child ? FindChild(child) : -1;
    if (old && old != child)
        old->Deactivate();
    m_activeIndex = index;
    if (CDrawable* now = GetChildAt(index))
        now->Activate();
    return old;
}

CDrawable* CScreen::ClearActiveChild() {
    CDrawable* old = GetActiveChild();
    if (old)
        old->Deactivate();
    m_activeIndex = -1;
    return old;
}

// The last entry is drawn on top and hit first. The two entries trade places, so the former last
// child drops to the old depth of this one instead of moving down by one.
void CScreen::BringChildToFront(CDrawable* child) {
    const int32_t index = FindChild(child);
    const int32_t last = m_childCount - 1;
    if (index < 0 || index == last)
        return;
    std::swap(m_children[index], m_children[last]);
    for (int32_t* stored :
         {&m_activeIndex, &m_hoveredIndex, &m_underMouseIndex, &m_draggedIndex, &m_tooltipIndex}) {
        // With four children and index 1 brought forward, a stored 1 becomes 3 and a stored 3
        // becomes 1; the others still fit.
        if (*stored == index)
            *stored = last;
        else if (*stored == last)
            *stored = index;
    }
}

// Sorts within runs of neighbouring entries and leaves the order of the runs alone. A run holds
// the entries that follow its first one and overlap that first one: if B overlaps A and C overlaps
// only B, the run is A and B, and C begins the next. An empty entry forms a run of its own and
// ends the one before it.
void CScreen::DepthSortChildren() {
    // Where each entry came from, so the stored indexes can follow their entries.
    std::vector<int32_t> from(static_cast<size_t>(m_childCount));
    std::iota(from.begin(), from.end(), 0);
    int32_t start = 0;
    while (start < m_childCount) {
        int32_t end = start + 1;
        if (m_children[start].child)
            while (end < m_childCount && m_children[end].child &&
                   RectsIntersect(m_children[start], m_children[end]))
                ++end;
        // A plain insertion sort: groups are small, and it ends and gives one fixed order even
        // for a comparison that is not a strict weak order.
        for (int32_t i = start + 1; i < end; ++i)
            for (int32_t j = i; j > start && CompareDepth(m_children[j].offset, m_children[j - 1].offset) < 0;
                 --j) {
                std::swap(m_children[j], m_children[j - 1]);
                std::swap(from[j], from[j - 1]);
            }
        start = end;
    }
    for (int32_t* stored :
         {&m_activeIndex, &m_hoveredIndex, &m_underMouseIndex, &m_draggedIndex, &m_tooltipIndex}) {
        if (*stored < 0)
            continue;
        for (int32_t i = 0; i < m_childCount; ++i)
            if (from[i] == *stored) {
                *stored = i;
                // The loop compares with the value it has just changed, so it must stop here. With
                // from = {0, 2, 1} a stored 2 becomes 1 at the second entry; without the break the
                // third entry would turn it back into 2.
                break;
            }
    }
}

void CScreen::GetMousePos(int32_t* x, int32_t* y) const {
    *x = m_lastMouseX;
    *y = m_lastMouseY;
}

void CScreen::SetMousePos(int32_t x, int32_t y) {
    m_lastMouseX = x;
    m_lastMouseY = y;
}

Point3 CScreen::ToLocal(Point3 point) const {
    return {point.x - m_position.x, point.y - m_position.y, point.z - m_position.z};
}

// Takes a point already relative to the screen and removes just the child's offset, whereas
// ChildPoint takes display coordinates. An invalid index returns the point unchanged.
Point3 CScreen::ToChildLocal(int32_t index, Point3 point) const {
    if (index < 0 || index >= m_childCount)
        return point;
    const Point3& offset = m_children[index].offset;
    return {point.x - offset.x, point.y - offset.y, point.z - offset.z};
}

// For a screen at (112, 84) and a child offset of (10, 20), the mouse at (130, 110) becomes (8, 6)
// for the child.
Point3 CScreen::ChildPoint(int32_t index, int32_t x, int32_t y) const {
    const Point3 origin = ChildOrigin(index);
    return {x - origin.x, y - origin.y, 0};
}

// An invalid index gives the screen's own position, so callers that need a real child must check
// the index first.
Point3 CScreen::ChildOrigin(int32_t index) const {
    if (index < 0 || index >= m_childCount)
        return m_position;
    return Add(m_position, m_children[index].offset);
}

// The left button wins when both are held.
int32_t CScreen::HeldCode() const {
    if (m_leftButton)
        return kMouseLeftHeld;
    if (m_rightButton)
        return kMouseRightHeld;
    return kMouseMove;
}

void CScreen::InvalidateChildArea(int32_t index) {
    CDrawable* child = GetChildAt(index);
    if (!child)
        return;
    child->Invalidate();
    g_ScreenList.InvalidateDrawable(ChildOrigin(index), child);
}

// ---- drawing ----

bool CScreen::PlaceInClip(Point3 origin, Point3* at) const {
    // For a hidden screen the output is not written; for a shown one it is filled even when the
    // area lies outside the clipping region and the answer is false.
    if (!m_shown)
        return false;
    *at = Point3{origin.x + m_position.x, origin.y + m_position.y, origin.z + m_position.z};
    const DodRect area{at->x, at->y, at->x + GetWidth(), at->y + GetHeight()};
    return dod_IsRectInClippingRegion(&area) != 0;
}

void CScreen::Draw(intptr_t target, Point3 origin) {
    CDrawable::Draw(target, origin);
    if (!m_shown)
        return;
    const intptr_t oldTarget = dod_SetRenderDest(target);
    const bool fullRedraw = g_GraphicsConfig.forceRedraw;
    // List order gives the depth, later children covering earlier ones. The dragged child is left
    // out here and follows after the loop.
    for (int32_t i = 0; i < m_childCount; ++i) {
        CDrawable* child = m_children[i].child;
        if (!child || i == m_draggedIndex)
            continue;
        child->Draw(target, ChildOrigin(i));
        child->ClearDirtyRect();
        // In a full redraw the clip rectangle goes back to the whole logical screen after each
        // child, so one that narrowed it does not cut off the next.
        if (fullRedraw)
            dod_SetClipRect(0, 0, g_ScreenWidth, g_ScreenHeight);
    }
    // The dragged child lies above all others.
    if (CDrawable* dragged = GetChildAt(m_draggedIndex))
        dragged->Draw(target, ChildOrigin(m_draggedIndex));
    dod_SetRenderDest(oldTarget);
    ClearDirtyRect();
}

void CScreen::AddDirtyChildren() {
    g_ScreenList.InvalidateDrawable({0, 0, 0}, this);
    for (int32_t i = 0; i < m_childCount; ++i) {
        CDrawable* child = m_children[i].child;
        // A child that has just been hidden still counts while its redraw is pending, so the place
        // it left is painted over.
        if (!child || !(child->IsVisible() || child->IsPendingRedraw()))
            continue;
        // The dragged child is marked again on each pass, whether or not it has moved since the
        // last one.
        if (i == m_draggedIndex)
            child->Invalidate();
        g_ScreenList.InvalidateDrawable(ChildOrigin(i), child);
    }
}

void CScreen::ClearRedrawFlag() {
    CDrawable::ClearRedrawFlag();
    for (const ScreenChildEntry& entry : m_children)
        if (entry.child && (entry.child->IsVisible() || entry.child->IsPendingRedraw()))
            entry.child->ClearRedrawFlag();
}

void CScreen::DrawScene3D() {
    dod_SetZoomFactor(600.0f, 600.0f, 1.0f);
    dod_ClearBuffer(2, 0, 1.0f);
    dod_Begin3D();
    dod_DrawScene(nullptr);
    dod_Finish3D();
}

void CScreen::Render3D(intptr_t) {}

// ---- the per-frame step ----

void CScreen::Tick() {
    // A child's tick may add or remove children (a parchment closing with its buttons): walk a
    // copy and tick only those still in the screen.
    std::vector<CDrawable*> children;
    children.reserve(m_children.size());
    for (const ScreenChildEntry& entry : m_children)
        children.push_back(entry.child);
    // FindChild comes before IsVisible on purpose: it compares the pointer without following it,
    // and a child removed by an earlier tick may no longer exist.
    for (CDrawable* child : children)
        if (child && FindChild(child) >= 0 && child->IsVisible())
            child->Tick();
    // Input handlers just set the flag and the tooltip is hidden here. A running countdown starts
    // again from the full delay, a stopped one stays stopped. ShowTooltip clears the flag.
    if (m_tooltipSuppressed) {
        if (m_tooltipCountdown != -1)
            m_tooltipCountdown = m_tooltipDelay;
        ShowTooltip(false);
    }
    if (m_tooltipsEnabled && m_tooltipCountdown >= 0) {
        m_tooltipCountdown -= int32_t(g_FrameDelta);
        // With a delay of 250 and frames of 40, the seventh frame brings the countdown to -30 and
        // the tooltip appears. Because the countdown is set again first, a child without a text is
        // asked once more after another delay. While a button is held it stays negative and the
        // timer rests.
        if (m_tooltipCountdown < 0 && !m_tooltipShown && !m_anyButton) {
            m_tooltipCountdown = m_tooltipDelay;
            ShowTooltip(true);
        }
    }
    if (m_tooltipShown) {
        CDrawable* child = GetChildAt(m_tooltipIndex);
        // Hiding and showing again measures the new text and invalidates both the old and the new
        // box, which may differ in size.
        if (child && child->IsTooltipChanged()) {
            ShowTooltip(false);
            ShowTooltip(true);
            child->SetTooltipChanged(false);
        }
    }
    // Repeats the move at the current mouse position, so hover follows changes in the list
    // although the mouse stands still.
    if (m_childrenChanged) {
        OnMouseMove(uint32_t(HeldCode()), g_MouseX, g_MouseY);
        m_childrenChanged = false;
    }
}

int32_t CScreen::Update() { return -2; }

// ---- stack and modal run ----

int32_t CScreen::Show() {
    // Hide releases this list by the same file name and index, so neither may change while the
    // screen is shown.
    if (!m_iniFile.empty())
        g_TextureRegistry.LoadList(m_iniFile.c_str(), m_iniIndex);
    g_ScreenList.Push(this, 0);
    for (const ScreenChildEntry& entry : m_children) {
        if (!entry.child)
            continue;
        entry.child->SetState(kStateNeutral);
        if (entry.child->IsHovered())
            entry.child->OnMouseLeave(0);
    }
    // Nothing held, hovered or dragged is carried over from an earlier showing. The change flag
    // lets the first Tick find the child under the mouse.
    m_anyButton = m_leftButton = m_rightButton = false;
    m_dragging = false;
    m_activeIndex = m_hoveredIndex = m_underMouseIndex = m_draggedIndex = -1;
    m_tooltipCountdown = -1;
    m_childrenChanged = true;
    return -1;
}

void CScreen::Hide() {
    g_ScreenList.Remove(this);
    if (!m_iniFile.empty())
        g_TextureRegistry.ReleaseList(m_iniFile.c_str(), m_iniIndex);
}

// Blocks until the loop ends and gives back its result. Show and Hide enclose the loop, so the
// screen is on the list exactly while it runs.
int32_t CScreen::RunModal() {
    Show();
    const int32_t result = ModalLoop();
    Hide();
    return result;
}

int32_t CScreen::ModalLoop() {
    int32_t result;
    // A step result of -1 means go on; any other value ends the loop and becomes the result of the
    // modal run.
    while ((result = g_ScreenList.Step()) == -1) {
    }
    return result;
}

void CScreen::ResetInputState() {
    // The hover is ended while its index still points to the child, so that the child gets its
    // OnMouseLeave. Clearing the indexes first would leave it looking hovered.
    SetHovered(-1, 0);
    ShowTooltip(false);
    m_draggedIndex = m_activeIndex = m_hoveredIndex = m_underMouseIndex = -1;
    m_anyButton = m_leftButton = m_rightButton = false;
    m_dragging = false;
    m_childrenChanged = true;
}

void CScreen::OnActivate() { ResetInputState(); }

void CScreen::OnDeactivate() { ResetInputState(); }

// ---- mouse and keys ----

int32_t CScreen::HitTestChildren(int32_t x, int32_t y) {
    // Runs from the top child down, the reverse of drawing. A disabled child is passed over, so
    // the mouse reaches an enabled one beneath it.
    for (int32_t i = m_childCount - 1; i >= 0; --i) {
        CDrawable* child = m_children[i].child;
        if (!child || !child->IsEnabled())
            continue;
        const Point3 p = ChildPoint(i, x, y);
        if (child->HitTest(p.x, p.y))
            return i;
    }
    return -1;
}

// With the index unchanged, code 0 means the mouse is over the child and another code that it has
// left it, while the index stays. This lets a pressed child lose and regain its hover without
// losing the events. With a new index the old child is left first and the new one entered.
void CScreen::SetHovered(int32_t index, int32_t code) {
    if (index == m_hoveredIndex) {
        CDrawable* child = GetChildAt(index);
        if (!child)
            return;
        if (code == 0) {
            if (!child->IsHovered())
                child->OnMouseEnter(0);
        } else {
            child->OnMouseLeave(code);
        }
        return;
    }
    if (CDrawable* old = GetChildAt(m_hoveredIndex); old && old->IsHovered())
        old->OnMouseLeave(code);
    CDrawable* now = GetChildAt(index);
    if (now && now->IsEnabled()) {
        if (now->IsHovered())
            return;
        // The child can refuse the hover by returning false; like a disabled child it then leaves
        // the screen with no hovered index.
        if (now->OnMouseEnter(code)) {
            m_hoveredIndex = index;
            return;
        }
    }
    m_hoveredIndex = -1;
}

void CScreen::OnMouseMove(uint32_t code, int32_t x, int32_t y) {
    // Only a real change of position restarts the tooltip delay; the repeated move that Tick sends
    // for a resting mouse does not.
    if (x != m_lastMouseX || y != m_lastMouseY) {
        m_tooltipCountdown = m_tooltipDelay;
        if (m_tooltipShown)
            m_tooltipSuppressed = true;
    }
    m_lastMouseX = x;
    m_lastMouseY = y;
    m_underMouseIndex = HitTestChildren(x, y);

    // Without a button the hover follows the mouse. With one held, a press that began on empty
    // ground gives no other child the hover on the way.
    if (!m_anyButton) {
        if (m_underMouseIndex != m_hoveredIndex)
            SetHovered(m_underMouseIndex, 0);
    } else if (m_hoveredIndex >= 0) {
        // The pressed child keeps the events while the button is held.
        SetHovered(m_hoveredIndex, m_underMouseIndex == m_hoveredIndex ? 0 : -1);
    }

    const int32_t held = HeldCode();
    if (CDrawable* hovered = GetHoveredChild())
        hovered->OnMouse(ChildPoint(m_hoveredIndex, x, y), held);

    if (CDrawable* active = GetActiveChild()) {
        const bool wasDragging = m_dragging;
        if (!m_dragging && m_leftButton) {
            const int32_t threshold = active->GetDragThreshold();
            // The drag begins when either axis passes the threshold: with 4 and a click at 100, x
            // 104 is still a click and 105 a drag. It is started from the click point, so the
            // child does not lag behind by the distance already moved.
            if (std::abs(int64_t{x} - m_clickX) > threshold || std::abs(int64_t{y} - m_clickY) > threshold)
                CaptureChild(active, {m_clickX, m_clickY, 0});
        }
        // The state from before the capture is tested, so the active child still gets the move
        // that begins the drag. Later moves reach it through the dragged branch below.
        if (!wasDragging)
            active->OnMouse(ChildPoint(m_activeIndex, x, y), held);
        if (CDrawable* dragged = GetChildAt(m_draggedIndex)) {
            // Reports the place the child is about to leave; after SetPosition3 it would be lost.
            InvalidateChildArea(m_draggedIndex);
            const Point3& offset = m_children[m_draggedIndex].offset;
            Point3 position{};
            dragged->GetPosition(&position);
            // Undoes the sum made in StartDrag: with offset 10, position 0 and a click at 35 the
            // grab offset is 25, and a mouse at 50 gives position 15, the distance moved.
            dragged->SetPosition3({x - offset.x - m_grabOffset.x, y - offset.y - m_grabOffset.y, position.z});
            dragged->OnMouse(ChildPoint(m_draggedIndex, x, y), held);
        }
    } else if (m_dragging) {
        ReleaseCapture(nullptr, {x, y, 0});
    }
    OnMouse({x, y, 0}, int32_t(code));
}

void CScreen::OnLButtonDown(uint32_t, int32_t x, int32_t y) {
    // The drag threshold is measured from this point. The right button does not set it, as it
    // starts no drag in OnMouseMove.
    m_clickX = x;
    m_clickY = y;
    m_leftButton = true;
    ButtonDown(1, kMouseLeftHeld, x, y);
}

void CScreen::OnRButtonDown(uint32_t, int32_t x, int32_t y) {
    m_rightButton = true;
    ButtonDown(2, kMouseRightHeld, x, y);
}

// Ends a running drag before the press is handled. An enabled hovered child becomes active and
// gets Activate, OnButtonDown and OnMouse in that order, after the former active child was
// deactivated. A press on empty ground leaves no child active. The screen's own OnMouse runs last.
void CScreen::ButtonDown(int32_t bit, int32_t code, int32_t x, int32_t y) {
    m_tooltipCountdown = -1;
    if (m_tooltipShown)
        m_tooltipSuppressed = true;
    m_anyButton = true;
    if (m_dragging)
        ReleaseCapture(nullptr, {x, y, 0});
    CDrawable* hovered = GetHoveredChild();
    if (hovered && hovered->IsEnabled()) {
        if (m_activeIndex != m_hoveredIndex)
            if (CDrawable* active = GetActiveChild())
                active->Deactivate();
        m_activeIndex = m_hoveredIndex;
        hovered->Activate();
        hovered->OnButtonDown(bit);
        hovered->OnMouse(ChildPoint(m_hoveredIndex, x, y), code);
    } else if (!hovered) {
        // A hovered but disabled child changes nothing.
        if (CDrawable* active = GetActiveChild())
            active->Deactivate();
        m_activeIndex = -1;
    }
    OnMouse({x, y, 0}, code);
}

// A release goes to the active child, or without one to the hovered child when it is enabled.
void CScreen::ReleaseToTarget(int32_t code, int32_t x, int32_t y) {
    // The active child gets the release even when the mouse has left it; the point passed to
    // OnMouse lets it tell the difference.
    int32_t index = m_activeIndex;
    if (index < 0) {
        CDrawable* hovered = GetHoveredChild();
        index = hovered && hovered->IsEnabled() ? m_hoveredIndex : -1;
    }
    if (CDrawable* target = GetChildAt(index)) {
        target->OnButtonUp(code);
        target->OnMouse(ChildPoint(index, x, y), code);
    }
}

// The button flags are cleared first, so that handlers see the button as up. The screen's own
// OnMouse runs before the children here, but after them for the right button. The hover kept
// during the press then moves to the child found by the last mouse move.
void CScreen::OnLButtonUp(uint32_t, int32_t x, int32_t y) {
    m_tooltipCountdown = m_tooltipDelay;
    m_tooltipSuppressed = true;
    m_anyButton = m_leftButton = false;
    OnMouse({x, y, 0}, kMouseLeftReleased);
    if (m_underMouseIndex != m_hoveredIndex)
        SetHovered(m_underMouseIndex, 0);
    ReleaseToTarget(kMouseLeftReleased, x, y);
    if (CDrawable* dragged = GetChildAt(m_draggedIndex)) {
        dragged->OnButtonUp(kMouseLeftReleased);
        dragged->OnMouse(ChildPoint(m_draggedIndex, x, y), kMouseLeftReleased);
        ReleaseCapture(dragged, {x, y, 0});
    }
}

void CScreen::OnRButtonUp(uint32_t, int32_t x, int32_t y) {
    m_tooltipCountdown = m_tooltipDelay;
    if (m_tooltipShown)
        m_tooltipSuppressed = true;
    m_anyButton = m_rightButton = false;
    // A dragged child takes the right release for itself; the hover is updated and the active
    // child told only when nothing is dragged.
    if (CDrawable* dragged = GetChildAt(m_draggedIndex)) {
        dragged->OnMouse(ChildPoint(m_draggedIndex, x, y), kMouseRightReleased);
        dragged->OnButtonUp(kMouseRightReleased);
        ReleaseCapture(dragged, {x, y, 0});
    } else {
        if (m_underMouseIndex != m_hoveredIndex)
            SetHovered(m_underMouseIndex, 0);
        ReleaseToTarget(kMouseRightReleased, x, y);
    }
    OnMouse({x, y, 0}, kMouseRightReleased);
    // Runs after the screen's own OnMouse, so a drag that this handler began or left open ends
    // here as well.
    if (m_dragging || m_draggedIndex >= 0)
        ReleaseCapture(nullptr, {x, y, 0});
}

// Keys go to the active child alone. If that child no longer regards itself as active, the key is
// dropped and the stored index cleared. Typing stops the tooltip countdown until a key release or
// a mouse event starts it again.
void CScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    m_tooltipCountdown = -1;
    if (m_tooltipShown)
        m_tooltipSuppressed = true;
    CDrawable* active = GetActiveChild();
    if (active && active->IsActive()) {
        active->OnKey(key, repeat, flags);
        return;
    }
    if (active)
        active->Deactivate();
    m_activeIndex = -1;
}

void CScreen::OnKeyUp(uint32_t, uint32_t, uint32_t) {
    m_tooltipCountdown = m_tooltipDelay;
    if (m_tooltipShown)
        m_tooltipSuppressed = true;
}

// ---- dragging ----

int32_t CScreen::StartDrag(int32_t index, Point3 point) {
    // A negative index ends the drag. The child stays where it was dropped, since its position is
    // not set back.
    if (index < 0) {
        if (CDrawable* dragged = GetChildAt(m_draggedIndex)) {
            InvalidateChildArea(m_draggedIndex);
            dragged->SetDragged(false);
            dragged->Invalidate();
        }
        m_draggedIndex = -1;
        m_dragging = false;
        return -1;
    }
    CDrawable* child = GetChildAt(index);
    // Returns the index although no drag was started, so callers have to look at the drag state to
    // learn whether it began.
    if (!child || !child->IsDraggable())
        return index;
    InvalidateChildArea(index);
    Point3 position{};
    child->GetPosition(&position);
    const Point3& offset = m_children[index].offset;
    // The distance from the child's corner to the grabbed point; OnMouseMove subtracts it to keep
    // that point under the mouse.
    m_grabOffset = {point.x - offset.x - position.x, point.y - offset.y - position.y, 0};
    if (m_draggedIndex != index)
        if (CDrawable* old = GetChildAt(m_draggedIndex))
            old->SetDragged(false);
    // The dragged child also becomes the active one, so OnMouseMove goes on serving it instead of
    // ending the drag for want of an active child.
    m_draggedIndex = m_activeIndex = index;
    m_dragging = true;
    child->SetDragged(true);
    child->Invalidate();
    return index;
}

void CScreen::CaptureChild(CDrawable* child, Point3 point) {
    const int32_t index = FindChild(child);
    // Without this test an unknown child would pass -1 to StartDrag and end a drag already
    // running.
    if (index >= 0)
        StartDrag(index, point);
}

// The child argument is not looked at: whichever drag is running ends.
void CScreen::ReleaseCapture(CDrawable*, Point3 point) { StartDrag(-1, point); }

// ---- tooltips ----

int32_t CScreen::GetTooltipFontIndex() const {
    return m_tooltipFont >= 0 && m_tooltipFont < kFontCount ? m_tooltipFont : 0;
}

// Tests again which child lies under the last mouse position, so the tooltip belongs to what is
// there now. The request to show is dropped when tooltips are suppressed, no child is hit or its
// text is empty. The result tells whether a tooltip was shown before the call, not whether one is
// shown now.
bool CScreen::ShowTooltip(bool show) {
    const int32_t index = HitTestChildren(m_lastMouseX, m_lastMouseY);
    CDrawable* child = GetChildAt(index);
    std::string text;
    if (child)
        child->GetCurrentTooltipText(&text);
    if (m_tooltipSuppressed || !child || text.empty())
        show = false;
    m_tooltipSuppressed = false;
    const bool old = m_tooltipShown;
    if (show) {
        // The index must be set before PlaceTooltip, which reads the text through it. The shown
        // flag follows afterwards, as PlaceTooltip takes it to mean that an older box needs
        // erasing.
        m_tooltipIndex = index;
        PlaceTooltip();
        m_tooltipShown = true;
    } else {
        if (old)
            InvalidateTooltip();
        m_tooltipShown = false;
        m_tooltipIndex = -1;
    }
    return old;
}

void CScreen::PlaceTooltip() {
    if (m_tooltipShown)
        InvalidateTooltip();
    m_tooltipPad = (m_tooltipLayout & kTooltipBorder) ? 2 : 0;
    const bool atMouse = (m_tooltipLayout & kTooltipAtMouse) != 0;
    // The place is inside the screen: the mouse point is taken relative to it.
    m_tooltipPlace = atMouse
                         ? Point3{m_lastMouseX - m_position.x, m_lastMouseY - m_position.y, m_tooltipPos.z}
                         : m_tooltipPos;
    m_tooltipText.clear();
    if (CDrawable* child = GetChildAt(m_tooltipIndex))
        child->GetCurrentTooltipText(&m_tooltipText);
    const CSGLFont& font = g_Fonts[GetTooltipFontIndex()];
    // The padding counts on both sides: a text 60 wide with a border gives a box 64 wide.
    m_tooltipWidth = font.GetTextWidth(m_tooltipText.c_str()) + 2 * m_tooltipPad;
    m_tooltipHeight = font.GetHeight() + 2 * m_tooltipPad;
    if (m_tooltipPlace.x + m_tooltipWidth > m_size.x)
        m_tooltipPlace.x = m_size.x - m_tooltipWidth;
    if (m_tooltipPlace.y + m_tooltipHeight > m_size.y)
        m_tooltipPlace.y = m_size.y - m_tooltipHeight;
    // At the mouse, the box is first pushed inside the screen and then raised by its own height.
    // On a screen 600 high with a box of 16, a mouse at 590 gives 584 and then 568; a mouse at 10
    // gives -6, which becomes 0.
    if (atMouse) {
        m_tooltipPlace.y -= m_tooltipHeight;
        if (m_tooltipPlace.y < 0)
            m_tooltipPlace.y = 0;
    }
    InvalidateTooltip();
}

void CScreen::GetTooltipRect(DodRect* rect) const {
    // The place is relative to the screen, the rectangle in display coordinates. Its right and
    // bottom edges lie one past the last pixel.
    const int32_t x = m_position.x + m_tooltipPlace.x;
    const int32_t y = m_position.y + m_tooltipPlace.y;
    *rect = {x, y, x + m_tooltipWidth, y + m_tooltipHeight};
}

void CScreen::GetTooltipSize(int32_t* width, int32_t* height) const {
    *width = m_tooltipWidth;
    *height = m_tooltipHeight;
}

void CScreen::InvalidateTooltip() {
    DodRect rect;
    GetTooltipRect(&rect);
    // One pixel more each way: the outline is drawn up to the last row and column.
    ++rect.right;
    ++rect.bottom;
    g_ScreenList.AddDirtyRect(rect);
}

void CScreen::EnableTooltips(bool enable) {
    // The tooltip is hidden at once; afterwards Tick leaves the countdown alone until tooltips are
    // enabled again.
    if (!enable && m_tooltipShown)
        ShowTooltip(false);
    m_tooltipsEnabled = enable;
}

// Sets the fixed position for layouts that do not follow the mouse. It takes effect at the next
// PlaceTooltip and may lie exactly on the right or lower edge.
bool CScreen::SetTooltipPos(Point3 pos) {
    if (pos.x < 0 || pos.y < 0 || pos.x > m_size.x || pos.y > m_size.y)
        return false;
    m_tooltipPos = pos;
    return true;
}

// Moves the current box itself; the next PlaceTooltip works the place out anew and overwrites it.
bool CScreen::SetTooltipPlace(Point3 place) {
    if (place.x < 0 || place.y < 0 || place.x > m_size.x || place.y > m_size.y)
        return false;
    m_tooltipPlace = place;
    return true;
}

void CScreen::SetTooltipColours(uint32_t back, uint32_t text, uint32_t border) {
    m_tooltipBackColour = back;
    m_tooltipTextColour = text;
    m_tooltipBorderColour = border;
}

void CScreen::DrawTooltip(intptr_t target) {
    // The box is placed inside the screen, so it is drawn from the screen's corner.
    DrawTooltipBox(target, {m_position.x, m_position.y, 0});
}

void CScreen::DrawTooltipBox(intptr_t target, Point3 origin) {
    // A suppressed tooltip is not drawn even though Tick has yet to hide it.
    if (!m_tooltipShown || m_tooltipSuppressed)
        return;
    const uint32_t oldColour = dod_GetConstantColor();
    const intptr_t oldTarget = dod_SetRenderDest(target);
    const int32_t x = origin.x + m_tooltipPlace.x;
    const int32_t y = origin.y + m_tooltipPlace.y;
    const int32_t w = m_tooltipWidth;
    const int32_t h = m_tooltipHeight;
    if (m_tooltipLayout & kTooltipFill) {
        dod_SetConstantColor(m_tooltipBackColour);
        dod_FillSolidRect(x, y, w, h);
    }
    if (m_tooltipLayout & kTooltipBorder) {
        dod_SetConstantColor(m_tooltipBorderColour);
        // The outline lies inside the box: for a width of 64 the right line is at x + 63.
        DrawScreenLine(x, y, x + w - 1, y);
        DrawScreenLine(x + w - 1, y, x + w - 1, y + h - 1);
        DrawScreenLine(x, y + h - 1, x + w - 1, y + h - 1);
        DrawScreenLine(x, y, x, y + h - 1);
    }
    dod_SetConstantColor(m_tooltipTextColour);
    g_Fonts[GetTooltipFontIndex()].DrawText(target, x + m_tooltipPad, y + m_tooltipPad, m_tooltipText.c_str(),
                                            1);
    // Colour and render destination are given back as found, so drawing that follows is not
    // affected by the tooltip.
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldTarget);
}

// ---- themes and mouse confinement ----

void CScreen::ReloadBGThemes(int32_t index) {
    // Needs a file from an earlier load. Just the theme list is read again; the index may name
    // another section and does not replace the stored one.
    if (m_iniFile.empty())
        return;
    char section[32];
    std::snprintf(section, sizeof section, "SCREEN%d", index < 0 ? 0 : index);
    char value[256];
    g_IniCache.GetString(section, "BGThemes", "A", value, sizeof value, m_iniFile.c_str());
    m_bgThemes = value;
}

// The screen keeps no record of the rectangle. LoadFromIni makes the same reset call as
// ReleaseMouse, so a confinement has to be set after loading.
void CScreen::ConfineMouse(const DodRect& rect) { ConfineMouseToRect(rect); }

void CScreen::ConfineMouse4i(int32_t x, int32_t y, int32_t width, int32_t height) {
    ConfineMouseTo(x, y, width, height);
}

void CScreen::ReleaseMouse() { ResetMouseConfinement(); }
