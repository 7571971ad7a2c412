/*
 * Draws a framed picture panel with an optional tinted text area in its lower part. LoadFromIni
 * fetches the frame and one background per entry from the texture registry, OpenCentered places
 * the panel and resets its layout, and ShowAnimation picks the entry and makes it visible. Draw
 * then layers background, soft edge, fill and frame from that shared state. Close does not hide
 * the panel: it clears m_opened, which makes Draw add the tan fill, while Hide is what takes it
 * off the screen.
 */
#include "gamescreen/AnimationPanel.h"

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "gamescreen/VideoParchment.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cstdio>

CAnimationPanel* g_AnimationPanel = nullptr;

namespace {
constexpr int32_t kTextureList = 31000;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTan = 0xD2C18Au;
constexpr uint32_t kTanFill = 0x82D2C18Au;
constexpr int32_t kInset = 12;
// Matches the fill's alpha of 0x82 (130): the band's lines run from alpha 0 to 129, so the fill
// carries on without a visible step. Change the two together.
constexpr int32_t kBandLines = 130;
// The size the panel is centred by (the building windows' 425 x 510).
constexpr int32_t kCentreWidth = 425;
constexpr int32_t kCentreHeight = 510;
constexpr int32_t kDepth = 100;

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

// Tells whether a frame piece can be drawn; a missing or empty one is left out and the rest of the
// frame still appears.
bool Piece(const CPackedTexture* set, int32_t i, TexRect* rect) {
    return set && set->GetImage() && set->GetRect(i, rect) && rect->width > 0 && rect->height > 0;
}
}  // namespace

CAnimationPanel::CAnimationPanel() : CDrawable("CAnimationPanel") {}

CAnimationPanel::~CAnimationPanel() {
    // m_listFile is set only after a successful LoadList, so a list that never loaded is not
    // released.
    if (!m_listFile.empty())
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kTextureList);
}

std::string CAnimationPanel::GetClassName() const { return "CDrawable"; }

bool CAnimationPanel::SaveToIni(const char*, int32_t) { return false; }

bool CAnimationPanel::LoadFromIni(const char* file, int32_t section) {
    m_section = section;
    // The list of an earlier load is given back before the new one is taken, which keeps loads and
    // releases paired. The texture pointers are all looked up again below.
    if (!m_listFile.empty())
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kTextureList);
    m_listFile.clear();
    if (g_TextureRegistry.LoadList(file, kTextureList))
        m_listFile = file;
    m_entryCount = g_IniCache.GetInt("Animation", "Anims", 0, file);
    m_frameTexture = g_TextureRegistry.Find(g_IniCache.GetInt("Rahmen", "RahmenID", 0, file));
    // A count outside the format loads no entries.
    const int32_t entries = m_entryCount >= 0 && m_entryCount <= kMaxAnimationPanelEntries ? m_entryCount : 0;
    // Both arrays are replaced at the same size, so a reload keeps no old entry. m_entryCount
    // keeps the number as read, even when it is out of range and no entries are loaded.
    m_entryBackgrounds.assign(size_t(entries), nullptr);
    m_entryFrames.assign(size_t(entries), 0);
    char name[32];
    for (int32_t i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof name, "Anim%d", i);
        m_entryFrames[size_t(i)] = g_IniCache.GetInt(name, "Animations", 0, file);
        m_entryBackgrounds[size_t(i)] = g_TextureRegistry.Find(g_IniCache.GetInt(name, "BGID", 0, file));
    }
    return true;
}

// ShowAnimation stores its number unchecked, so a bad one is caught here and gives null.
CPackedTexture* CAnimationPanel::GetEntryBackground(int32_t n) const {
    return n >= 0 && size_t(n) < m_entryBackgrounds.size() ? m_entryBackgrounds[size_t(n)] : nullptr;
}

int32_t CAnimationPanel::GetEntryFrames(int32_t n) const {
    return n >= 0 && size_t(n) < m_entryFrames.size() ? m_entryFrames[size_t(n)] : 0;
}

// Takes the panel's position as screen coordinates, with no parent origin added.
void CAnimationPanel::InvalidateOnScreen() const {
    g_ScreenList.AddDirtyRect({GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
}

void CAnimationPanel::OpenCentered() {
    Point3 viewPos{};
    // The whole screen serves as the area to centre in when there is no town view.
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    // Taking off the inset centres the content inside the border rather than the border itself.
    // With no town view, 1280 x 1024 gives x = 427 - 12 = 415 and y = 257 - 12 = 245. The panel's
    // own size plays no part.
    SetPosition((view.x - kCentreWidth) / 2 + viewPos.x - kInset,
                (view.y - kCentreHeight) / 2 + viewPos.y - kInset, kDepth);
    m_position.z = kDepth;
    m_opened = true;
    // Clears the hole and text area of the previous use; whoever wants them must set them after
    // this call.
    m_hole = DodRect{};
    m_textAreaTop = 0;
}

void CAnimationPanel::ShowAnimation(int32_t n) {
    m_currentEntry = n;
    m_opened = true;
    SetVisible(true);
    InvalidateOnScreen();
}

void CAnimationPanel::Close() {
    m_opened = false;
    InvalidateOnScreen();
}

// Leaves m_opened alone, and marks the area so that what lies beneath is painted again.
void CAnimationPanel::Hide() {
    SetVisible(false);
    InvalidateOnScreen();
}

void CAnimationPanel::AddDirtyToClip(Point3 origin) {
    // Once the draw count reaches 1 the base class no longer marks the panel here; ShowAnimation,
    // Close and Hide mark it themselves.
    if (GetDrawCount() < 1)
        CDrawable::AddDirtyToClip(origin);
}

void CAnimationPanel::Draw(intptr_t target, Point3 origin) {
    DodRect area{};
    if (!VisibleAreaAt(*this, origin, &area))
        return;
    const int32_t px = area.left, py = area.top, w = GetWidth(), h = GetHeight();
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kWhite);

    if (m_drawBackground)
        DrawTextureAroundRect(GetEntryBackground(m_currentEntry), m_hole, px + kInset, py + kInset);
    // Measured from the panel's top; 0 means no soft edge, and the fill, if drawn, then covers the
    // whole inside.
    const int32_t t = m_textAreaTop;
    if (t != 0) {
        // A soft upper edge: 130 lines rising from transparent, ending above the fill.
        for (int32_t l = 0; l < kBandLines; ++l) {
            // For t = 200 the lines run from py + 82 to py + 211, and the fill begins right below
            // at py + 212. With a small t the first lines would lie above the panel and are
            // skipped.
            const int32_t y = py + t - 118 + l;
            if (y <= py)
                continue;
            dod_SetConstantColor((uint32_t(l) << 24) | kTan);
            dod_FillSolidRect(px + kInset, y, w - 26, 1);
        }
    }
    if (!m_opened) {
        dod_SetConstantColor(kTanFill);
        // The height takes off the inset at both ends, so the fill stops 12 pixels above the
        // panel's bottom wherever the text area starts.
        dod_FillSolidRect(px + kInset, py + t + kInset, w - 26, h - t - 24);
    }
    dod_SetConstantColor(kWhite);
    // Comes last so that the border covers the edges of the background and fill.
    DrawFrame(px, py);

    dod_SetConstantColor(kWhite);
    dod_SetRenderDest(oldDest);
    dod_SetConstantColor(oldColour);
}

void CAnimationPanel::DrawFrame(int32_t px, int32_t py) const {
    if (!m_frameTexture || !m_frameTexture->GetImage())
        return;
    const intptr_t oldSource = dod_SetRenderSource(Handle(m_frameTexture->GetImage()));
    const int32_t w = GetWidth(), h = GetHeight();
    const auto draw = [](const TexRect& r, int32_t x, int32_t y) {
        dod_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    };
    TexRect r{};
    // Pieces 0 to 3 are the corners, clockwise from the top left. Those on the right and bottom
    // are set back by their own size to end flush with the panel.
    if (Piece(m_frameTexture, 0, &r))
        draw(r, px, py);
    if (Piece(m_frameTexture, 1, &r))
        draw(r, px + w - r.width, py);
    if (Piece(m_frameTexture, 2, &r))
        draw(r, px + w - r.width, py + h - r.height);
    if (Piece(m_frameTexture, 3, &r))
        draw(r, px, py + h - r.height);
    // Edge pieces are repeated a fixed 17 times across and 34 times down, whatever the panel's
    // size: pieces 25 wide would cover 425 pixels from the inset. A panel of another size needs
    // pieces or counts to suit.
    if (Piece(m_frameTexture, 4, &r))
        for (int32_t i = 0, x = px + kInset; i < 17; ++i, x += r.width)
            draw(r, x, py);
    if (Piece(m_frameTexture, 5, &r))
        for (int32_t i = 0, x = px + kInset; i < 17; ++i, x += r.width)
            draw(r, x, py + h - r.height);
    // Piece 7 is the left edge and piece 6 the right one, so the numbers do not follow the drawing
    // order.
    if (Piece(m_frameTexture, 7, &r))
        for (int32_t i = 0, y = py + kInset; i < 34; ++i, y += r.height)
            draw(r, px, y);
    if (Piece(m_frameTexture, 6, &r))
        for (int32_t i = 0, y = py + kInset; i < 34; ++i, y += r.height)
            draw(r, px + w - r.width, y);
    dod_SetRenderSource(oldSource);
}
