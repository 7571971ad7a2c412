// The event parchment's drawing: the picture (film frame or still), the text background, the
// black bars round the picture, heading and text, and the frame of eight pieces.
#include "2DLib/AnimButton.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/TextureRegistry.h"
#include "gamescreen/VideoParchment.h"
#include "gamescreen/VideoParchmentTexts.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int32_t kBar = 3;
constexpr int32_t kEdgeStart = 12;
constexpr int32_t kEdgeRest = 6;
constexpr int32_t kTopTiles = 16;
constexpr int32_t kSideTiles = 27;

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

// Piece i of a set as image and rectangle; false when the set lacks it.
bool Piece(const CPackedTexture* set, int32_t i, TexRect* rect) {
    return set && set->GetImage() && set->GetRect(i, rect) && rect->width > 0 && rect->height > 0;
}
// Draws from the current render source, which the caller sets first. A width or height below the
// piece's own cuts it off.
void DrawPiece(const TexRect& r, int32_t x, int32_t y, int32_t width, int32_t height) {
    dod_DrawBitmapRect(r.x, r.y, x, y, width, height);
}
}  // namespace

void DrawTextureAroundRect(const CPackedTexture* texture, const DodRect& hole, int32_t x, int32_t y) {
    TexRect r{};
    if (!Piece(texture, 0, &r))
        return;
    const intptr_t oldSource = dod_SetRenderSource(Handle(texture->GetImage()));
    // The hole inside the picture; one outside it (or empty) leaves the picture whole.
    const int32_t left = std::clamp(hole.left, 0, r.width);
    const int32_t right = std::clamp(hole.right, 0, r.width);
    const int32_t top = std::clamp(hole.top, 0, r.height);
    const int32_t bottom = std::clamp(hole.bottom, 0, r.height);
    if (left >= right || top >= bottom) {
        dod_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    } else {
        // The strips meet without overlapping. For a picture of 100 x 80 and a hole from (20, 10)
        // to (60, 50) they are 100 x 10 above, 100 x 30 below, 20 x 40 on the left and 40 x 40 on
        // the right.
        if (top > 0)
            dod_DrawBitmapRect(r.x, r.y, x, y, r.width, top);
        if (bottom < r.height)
            dod_DrawBitmapRect(r.x, r.y + bottom, x, y + bottom, r.width, r.height - bottom);
        if (left > 0)
            dod_DrawBitmapRect(r.x, r.y + top, x, y + top, left, bottom - top);
        if (right < r.width)
            dod_DrawBitmapRect(r.x + right, r.y + top, x + right, y + top, r.width - right, bottom - top);
    }
    dod_SetRenderSource(oldSource);
}

// Added to the picture's height. The lower bar ends 17 pixels below that height, so even the
// smallest value, 20, starts the heading beneath it.
int32_t CVideoParchment::HeadingOffset(int32_t kind) {
    switch (kind) {
    case 16: return 20;
    case 7:
    case 8:
    case 14:
    case 15:
    case 20:
    case 21:
    case 22:
    case 24:
    case 25:
    case 26: return 30;
    default: return 40;
    }
}

bool CVideoParchment::CurrentPicture(CMemoryTexture** image, TexRect* rect) const {
    if (m_filmRunning && m_frameTexture) {
        *image = m_frameTexture;
        *rect = {0, 0, m_filmInfo.width, m_filmInfo.height};
        return true;
    }
    const CPackedTexture* still = g_TextureRegistry.Find(GetStillPicture(m_kind));
    // The rectangle may already be written when this fails, so Draw takes the size only after a
    // true result.
    if (!Piece(still, 0, rect))
        return false;
    *image = still->GetImage();
    return true;
}

void CVideoParchment::Draw(intptr_t target, Point3 origin) {
    DodRect area{};
    if (!VisibleAreaAt(*this, origin, &area))
        return;
    const int32_t x = area.left, y = area.top, w = GetWidth();
    // No render state has changed before this point, so the early return needs no restore. The
    // three old values are put back at the end.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kWhite);
    const intptr_t oldSource = dod_SetRenderSource(m_background ? Handle(m_background->GetImage()) : 0);

    // 1. The picture, centred, pictureTop below the top; a kind without one leaves its place.
    CMemoryTexture* image = nullptr;
    TexRect pic{};
    const bool hasPicture = CurrentPicture(&image, &pic);
    const int32_t pw = hasPicture ? pic.width : 0;
    const int32_t ph = hasPicture ? pic.height : 0;
    // Centred, with a half pixel rounded to the right: a picture 400 wide starts 10 pixels in when
    // w is 420, and 11 when it is 421.
    const int32_t picX = x + (w - pw + 3) / 2 - 1;
    if (hasPicture) {
        dod_SetRenderSource(Handle(image));
        dod_DrawBitmapRect(pic.x, pic.y, picX, y + m_pictureTop, pw, ph);
    }
    // 2. The text background.
    TexRect back{};
    if (Piece(m_textBackground, 0, &back)) {
        dod_SetRenderSource(Handle(m_textBackground->GetImage()));
        // Begins in the last row of the lower bar, which is drawn later and covers the seam.
        // Without a picture ph is 0, and the text moves up.
        dod_DrawBitmapRect(back.x, back.y, picX - 3, y + ph + 16, back.width, back.height);
    }
    // 3. The bars round the picture.
    dod_SetConstantColor(kBlack);
    // These numbers belong to a picture top of 17: the upper bar fills rows 14 to 16, and the
    // lower one covers the picture's last 3 rows. The length w - 14 spans the picture and both
    // side bars when the parchment is 20 pixels wider than the picture.
    dod_FillSolidRect(picX - 3, y + 14, w - 14, kBar);
    dod_FillSolidRect(picX - 3, y + ph + 14, w - 14, kBar);
    dod_FillSolidRect(picX - 3, y + 14, kBar, ph);
    dod_FillSolidRect(picX + pw, y + 14, kBar, ph);
    // 4. Heading and text.
    if (m_kind >= 0) {
        const AnnouncementTexts words =
            ComposeAnnouncement(m_kind, m_firstId, m_secondId, m_title.c_str(), m_message.c_str());
        // The returned bottom places the body, so a heading that takes more lines pushes it down.
        const int32_t bottom =
            m_text.Draw(words.heading.c_str(), x + 20, y + ph + HeadingOffset(m_kind), w - 40, kBlack);
        if (!words.body.empty())
            m_text.Draw(words.body.c_str(), x + 20, bottom + 10, w - 40, kBlack);
    }
    // 5. The frame.
    dod_SetConstantColor(kWhite);
    DrawFrame(x, y);

    dod_SetRenderSource(oldSource);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

// Draws the corners clockwise from the top left, then the edges over them. Right and bottom pieces
// end 3 pixels outside the parchment's size. The render source is changed and left so; Draw
// restores it.
void CVideoParchment::DrawFrame(int32_t x, int32_t y) const {
    if (!m_frameSet || !m_frameSet->GetImage())
        return;
    dod_SetRenderSource(Handle(m_frameSet->GetImage()));
    const int32_t w = GetWidth(), h = GetHeight();
    TexRect p{};
    if (Piece(m_frameSet, 0, &p))
        DrawPiece(p, x, y, p.width, p.height);
    if (Piece(m_frameSet, 1, &p))
        DrawPiece(p, x + w + 3 - p.width, y, p.width, p.height);
    if (Piece(m_frameSet, 2, &p))
        DrawPiece(p, x + w + 3 - p.width, y + h + 3 - p.height, p.width, p.height);
    if (Piece(m_frameSet, 3, &p))
        DrawPiece(p, x, y + h + 3 - p.height, p.width, p.height);
    // Top and bottom: 16 tiles from x + 12 and a rest 6 pixels wide.
    for (int32_t piece : {4, 5}) {
        if (!Piece(m_frameSet, piece, &p))
            continue;
        const int32_t py = piece == 4 ? y : y + h + 3 - p.height;
        int32_t px = x + kEdgeStart;
        // The count is fixed and not taken from the width, so another parchment size needs another
        // count. Pieces 25 pixels wide fill x + 12 to x + 412, and the rest ends at x + 418.
        for (int32_t i = 0; i < kTopTiles; ++i, px += p.width)
            DrawPiece(p, px, py, p.width, p.height);
        DrawPiece(p, px, py, std::min(kEdgeRest, p.width), p.height);
    }
    // Left (7) and right (6): 27 tiles from y + 12 and a rest 6 pixels high.
    for (int32_t piece : {7, 6}) {
        if (!Piece(m_frameSet, piece, &p))
            continue;
        const int32_t px = piece == 7 ? x : x + w + 3 - p.width;
        int32_t py = y + kEdgeStart;
        for (int32_t i = 0; i < kSideTiles; ++i, py += p.height)
            DrawPiece(p, px, py, p.width, p.height);
        // Capped by the piece's own height, so a lower piece is not read past its edge into the
        // texture around it.
        DrawPiece(p, px, py, p.width, std::min(kEdgeRest, p.height));
    }
}
