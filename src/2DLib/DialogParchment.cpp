/*
 * Shows one message at a time: a text in a tiled box with answer buttons, a close button and an
 * optional wax seal. LoadFromIni fills the layout values, Show turns a request into a size and
 * places the parts on the game screen, Tick passes on scrolling and clicks, and Finish takes the
 * message down and runs its callback. Show settles m_band, the strip at the bottom, before
 * anything else is measured, because text height, page size, button row and seal depend on it.
 * Draw and InvalidateTextArea both derive the text's left edge from the scroll bar, so they must
 * change together.
 */
#include "2DLib/DialogParchment.h"

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/Trader.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

CDialogParchment* g_DialogParchment = nullptr;

namespace {
// Comes after the caption templates 0 to 4 in g_SharedButtons.
constexpr int32_t kCloseTemplate = 5;
// Caption widths (with two blanks) up to which templates 0..3 serve; wider ones take 4.
constexpr int32_t kTemplateWidths[4] = {16, 32, 48, 96};

// Rounds down or up to whole tiles; without a tile size the value stays.
int32_t TilesDown(int32_t value, int32_t tile) { return tile < 1 ? value : value / tile * tile; }
// With a tile of 16, 33 becomes (33 + 15) / 16 = 3 tiles, or 48, where TilesDown gives 32. Exact
// multiples stay as they are.
int32_t TilesUp(int32_t value, int32_t tile) {
    if (tile < 1)
        return value;
    return (value + tile - 1) / tile * tile;
}
// trunc(value / tile) x tile of a float product.
int32_t FloatTiles(float value, int32_t tile) {
    // The tile must be at least 1; Show ensures that through fromAspect. With a tile of 16, 184.0
    // is 11.5 tiles, cut to 11, or 176.
    return static_cast<int32_t>(value / static_cast<float>(tile)) * tile;
}

// An empty name gives 0 as well, and a first letter of 0 means the seal has no initials.
char Initial(const char* name) { return name != nullptr ? name[0] : 0; }
}  // namespace

CDialogParchment::CDialogParchment() : CDialogBG("CDialogParchment") { Reset(); }

// A message still open at this point finishes with no answer, so its callback runs during
// destruction.
CDialogParchment::~CDialogParchment() { Reset(); }

std::string CDialogParchment::GetClassName() const { return "CDialogParchment"; }

bool CDialogParchment::SaveToIni(const char*, int32_t) { return false; }
// Only reports the flag from Show. Close does not consult it and ends the message either way.
bool CDialogParchment::CanClose() { return m_closable; }
void CDialogParchment::InvalidateRect(const DodRect&) {}
void CDialogParchment::Close() { Finish(kParchmentNoAnswer); }

// The pointer holds only until the message finishes, as Finish frees the whole array.
CViperButton* CDialogParchment::GetButton(int32_t index) const {
    return index >= 0 && index < m_buttonCount ? &m_buttons[static_cast<size_t>(index)] : nullptr;
}

// The texture is borrowed, not owned. Without an image the rectangle stays zero, which LoadFromIni
// reports as a failure.
void CDialogParchment::SetWaxTexture(CPackedTexture* texture) {
    m_waxTexture = texture;
    m_waxRect = {};
    if (texture && texture->GetImage())
        texture->GetRect(0, &m_waxRect);
}

void CDialogParchment::Reset() {
    // Must come first: Finish still needs the buttons and the callback that the lines below
    // discard.
    Close();
    CDrawable::Reset();
    CTextLayout::Reset();
    m_closeButton.Reset();
    m_waxTexture = nullptr;
    m_sealPos = {};
    m_waxRect = {};
    m_layout = Settings{};
    m_textWidth = 0;
    m_sealLetters[0] = m_sealLetters[1] = 0;
    m_sealPicture = 255;
    m_buttons.reset();
    m_closable = true;
    m_buttonCount = 0;
    m_result = 0;
    m_band = 0;
    m_callback = nullptr;
    m_callbackArg = 0;
    // CDrawable::Reset above has set this to true, so it has to be cleared after that call; a
    // parchment starts hidden until Show.
    CDrawable::m_shown = false;
    CScrollListHelper::Reset();
    SetSnap(false);
    // The letters are a global collection, so resetting or destroying any parchment empties it.
    g_DecoLetters.Clear();
}

bool CDialogParchment::LoadFromIni(const char* file, int32_t number) {
    const std::string ownFile = LayoutFileOrDefault(file);
    const char* f = ownFile.c_str();
    char section[32];
    std::snprintf(section, sizeof section, "Parchment%u", static_cast<uint32_t>(number < 0 ? 0 : number));
    // An empty result ends the load before any layout value has been touched.
    if (ReadLayoutString(section, "Files", "./scripts/default.ini", f).empty())
        return false;
    m_layout.textXOffset = g_IniCache.GetInt(section, "TextXOffset", 0, f);
    m_layout.textYOffset = g_IniCache.GetInt(section, "TextYOffset", 0, f);
    m_layout.minXSize = g_IniCache.GetInt(section, "MinXSize", 0, f);
    m_layout.xReserved = g_IniCache.GetInt(section, "XReserved", 0, f);
    m_layout.yReserved = g_IniCache.GetInt(section, "YReserved", 0, f);
    m_layout.waxFontId = static_cast<uint8_t>(g_IniCache.GetInt(section, "WaxFontID", 0, f));
    m_layout.waxInnerCircle = static_cast<uint8_t>(g_IniCache.GetInt(section, "WaxInnerCircle", 0, f));
    m_layout.townWaxBase = g_IniCache.GetInt(section, "TownWaxBase", 0, f);
    const int32_t waxId = g_IniCache.GetInt(section, "WaxTexID", 0, f);
    const int32_t scrollbarId = g_IniCache.GetInt(section, "ScrollbarID", 0, f);
    const int32_t lettersId = g_IniCache.GetInt(section, "DecoLettersCol", 0, f);
    g_DecoLetters.Clear();
    // The results are kept and joined at the end, so a failure here does not stop the wax and the
    // scroll bar from loading.
    const bool letters = g_DecoLetters.LoadFromIni(f, static_cast<uint32_t>(lettersId));
    SetWaxTexture(g_TextureRegistry.Find(waxId));
    const bool bar = GetScrollbar().LoadFromIni(f, scrollbarId);
    // Works on a copy, so the shared template must be ready before this runs. Show later takes the
    // width of this copy for its margins.
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    return letters && m_waxTexture != nullptr && m_waxRect.width > 0 && bar;
}

// The two blanks leave air around the caption: a caption of 20 pixels with 8 for the blanks makes
// 28, which is over 16 but within 32, so template 1 serves. A null caption counts as empty.
int32_t CDialogParchment::TemplateFor(const char* caption) {
    const CSGLFont& font = FontOrFirst(1);
    const int32_t width = font.GetTextWidth(caption ? caption : "") + font.GetTextWidth("  ");
    for (int32_t i = 0; i < 4; ++i)
        if (width <= kTemplateWidths[i])
            return i;
    return 4;
}

// Needs the final m_band, and replaces the previous layout, so the last call decides what is
// drawn. The text height is rounded up to whole lines of font 0: 50 pixels at a line height of 12
// become 5 lines, or 60.
int32_t CDialogParchment::LayOutText(const char* text, int32_t width, int32_t extra) {
    m_textWidth = width;
    Layout(text ? text : "", width, 0);
    const int32_t fh = g_Fonts[0].GetHeight();
    const int32_t total = GetTotalHeight();
    const int32_t lines = fh > 0 ? (total + fh - 1) / fh * fh : total;
    return lines + extra + m_band;
}

void CDialogParchment::GetView(Point3* position, Point3* size) {
    const ParchmentViews& views = GetParchmentViews();
    if (views.townView) {
        views.townView->GetPosition(position);
        views.townView->GetSize(size);
        return;
    }
    *position = {0, 0, 0};
    *size = {g_ScreenWidth, g_ScreenHeight, 0};
}

bool CDialogParchment::Show(const ParchmentParams& p) {
    if (IsOpen())
        Close();
    SetVisible(true);
    if (g_GameScreen)
        g_GameScreen->AddChild(this);

    const int32_t t = GetTileSize();
    const int32_t fh = g_Fonts[0].GetHeight();
    Point3 viewPos{};
    Point3 view{};
    GetView(&viewPos, &view);
    const Settings& l = m_layout;

    m_framed = p.framed != 0;
    m_sealLetters[0] = p.sealLetter1;
    m_sealLetters[1] = p.sealLetter2;
    if (p.trader != 255) {
        // Only traders below the count exist; any other index has no initials.
        m_sealLetters[0] = m_sealLetters[1] = 0;
        if (p.trader < g_World.GetTraderCount()) {
            const CTrader* trader = g_World.GetTrader(p.trader);
            m_sealLetters[0] = Initial(trader->m_firstName);
            m_sealLetters[1] = Initial(trader->m_familyName);
        }
    }
    m_sealPicture = p.sealPicture;
    const bool seal = HasSeal();

    // The band must hold the seal as well. With a text offset of 10, a wax height of 60 and 40
    // reserved, it grows to 70, and to 80 without a frame.
    m_band = l.yReserved;
    if (seal && l.textYOffset + m_waxRect.height > m_band) {
        m_band = l.textYOffset + m_waxRect.height;
        if (!m_framed)
            m_band += l.textYOffset;
    }
    m_closable = p.closable != 0;
    m_callback = p.callback;
    m_callbackArg = p.callbackArg;

    const int32_t c = m_closeButton.GetWidth();
    // One and a half close button widths: the button itself plus the margins around it.
    const int32_t m0 = c + c / 2;
    int32_t minWidth = m0;
    int32_t buttonWidths = 0;
    m_buttons.reset();
    m_buttonCount = 0;
    if (p.buttonCount > 0) {
        m_buttons = std::make_unique<CViperButton[]>(p.buttonCount);
        m_buttonCount = p.buttonCount;
        for (int32_t i = 0; i < m_buttonCount; ++i) {
            const char* caption = p.captions ? p.captions[i] : "";
            CViperButton& button = m_buttons[static_cast<size_t>(i)];
            g_SharedButtons[TemplateFor(caption)].CopyTo(&button);
            button.SetText(caption ? caption : "");
            button.SetPosition(0, 0, 0);
            minWidth += button.GetWidth();
            buttonWidths += button.GetWidth();
        }
    }
    if (seal)
        minWidth += l.textXOffset + m_waxRect.width;
    // The minimum must never exceed the view, or the box could not be placed inside it, hence the
    // cut to whole tiles of the view below.
    minWidth = std::max(minWidth, l.minXSize);
    if (view.x > 0 && minWidth > view.x)
        minWidth = TilesDown(view.x, t);

    // The frame takes one tile row at the top and one at the bottom of the height.
    const int32_t extra = m_framed ? 2 * t : 0;
    int32_t w = 0;
    int32_t h = 0;
    const float a = p.aspect;
    // The size from the aspect divides by the aspect, the view and the tile size.
    const bool fromAspect =
        p.width == 0 && std::isfinite(a) && a > 0.0f && view.x > 0 && view.y > 0 && t >= 1;
    // Starts from the largest box of the wanted aspect that the view holds. For a view of 800 by
    // 600 and an aspect of 0.5, 0.75 > 0.5 means the width is the limit, so the box starts 800
    // wide and 400 high.
    if (fromAspect) {
        auto heightFor = [&](int32_t width) { return FloatTiles(static_cast<float>(width) * a, t); };
        if (static_cast<float>(view.y) / static_cast<float>(view.x) > a) {
            w = TilesDown(view.x, t);
            h = heightFor(w);
        } else {
            h = TilesDown(view.y, t);
            w = FloatTiles(static_cast<float>(h) / a, t);
        }
        int32_t needed = LayOutText(p.text, w - l.xReserved, extra);
        bool fits = true;
        // Narrows the box a tile at a time until the text no longer leaves height to spare. If the
        // next step would pass the minimum width, the current size and its layout stay.
        while (needed < h) {
            if (w - t < minWidth) {
                fits = false;
                break;
            }
            w -= t;
            h = heightFor(w);
            needed = LayOutText(p.text, w - l.xReserved, extra);
        }
        // The loop stops one step too far, so go back one tile. With tile 16 and aspect 0.5, a
        // text needing 188 at 368 by 176 gets 384 by 192 again. The text is laid out anew because
        // the last layout was for the narrower box.
        if (fits) {
            const int32_t wider = w + t;
            const int32_t higher = heightFor(wider);
            if (wider < view.x && higher < view.y) {
                w = wider;
                h = higher;
                LayOutText(p.text, w - l.xReserved, extra);
            }
        }
    } else {
        // Here the width is fixed first and the height follows the text. A text too tall for the
        // view gets a box cut to the view and has to scroll.
        w = TilesUp(p.width != 0 ? p.width : minWidth, t);
        h = TilesUp(LayOutText(p.text, w - l.xReserved, extra), t);
        if (view.y > 0 && h > view.y)
            h = TilesDown(view.y, t);
    }

    const int32_t cw = m_framed ? GetCornerWidth() : 0;
    const int32_t ch = m_framed ? GetCornerHeight() : 0;
    int32_t x = viewPos.x + (view.x - w) / 2;
    const int32_t y = viewPos.y + (view.y - h) / 2;
    // The left edge lands on the next multiple of 4.
    x += ((4 - x % 4) % 4 + 4) % 4;
    // The aligned edge is that of the tile area. The frame's corner column lies to its left, so
    // the total width below gains two corner widths, while the height already contains the frame
    // rows.
    x -= cw;
    SetPosition3({x, y, viewPos.z});
    SetSize3({w + 2 * cw, h, view.z});
    CreateTileMap(w, h, m_framed);
    Open();

    const int32_t lines = fh > 0 ? (GetTotalHeight() + fh - 1) / fh : 0;
    CKVScrollbar& bar = GetScrollbar();
    // Centres the thumb half a text offset inside the right edge of the tile area.
    const int32_t barX = x + m_size.x - cw - l.textXOffset / 2 - bar.GetThumbWidth() / 2;
    const int32_t barTop = y + l.textYOffset + ch;
    // The page is cut to whole lines, so that an unscrolled text does not end in half a line: 192
    // high less 32 of frame and 50 of band leaves 110, which is 9 lines of 12, or 108.
    const int32_t page = fh > 0 ? (h - extra - m_band) / fh * fh : 0;
    bar.Setup({barX, barTop, barX, barTop + std::max(page, 0)}, lines * fh, fh, g_GameScreen);
    bar.SetVisible(IsShown());
    SetRowCount(lines);

    const int32_t framedTile = m_framed ? t : 0;
    const int32_t ry = y + h - m_band + (m_band - m_closeButton.GetHeight()) / 2 - framedTile;
    if (m_buttonCount > 0) {
        const int32_t s = seal ? m_waxRect.width + l.textXOffset : 0;
        // The free width is split evenly before, between and after the buttons. For 400 wide, 70
        // for the seal, 30 for the close button and two buttons of 96, 108 is left, or 36 for each
        // of 3 gaps.
        const int32_t gap = (w - s - m0 - buttonWidths) / (m_buttonCount + 1);
        int32_t bx = x + cw + s;
        for (int32_t i = 0; i < m_buttonCount; ++i) {
            CViperButton& button = m_buttons[static_cast<size_t>(i)];
            bx += gap;
            if (g_GameScreen)
                g_GameScreen->AddChildAt(&button, {bx, ry, 0});
            bx += button.GetWidth();
        }
    }
    // A close button 20 wide makes m0 30 and leaves 7 pixels to x + w.
    if (g_GameScreen)
        g_GameScreen->AddChildAt(&m_closeButton, {x + w - c - m0 / 4, ry, 0});
    if (seal) {
        m_sealPos.x = x + cw + l.textXOffset;
        m_sealPos.y = y + h - m_band + (m_band - m_waxRect.height) / 2 - framedTile;
        // Undoes the extra offset the band got without a frame: in a band of 80, a wax of 60
        // starts at 10 - 10 = 0, the band's top edge.
        if (!m_framed)
            m_sealPos.y -= l.textYOffset;
    }
    // The parchment's own InvalidateRect ignores areas: the whole of it is new.
    CDrawable::InvalidateRect({0, 0, m_size.x, m_size.y});
    return true;
}

// The callback receives the argument given to Show, not the answer; it can read that through
// GetResult, as m_result is set before the callback runs.
void CDialogParchment::Finish(int32_t answer) {
    if (!IsOpen())
        return;
    m_result = answer;
    SetVisible(false);
    CDialogBG::Close();
    GetScrollbar().RemoveFromScreen();
    FreeLines();
    // The game screen was given the addresses of these buttons, so they must leave it before the
    // array is freed below.
    if (g_GameScreen) {
        g_GameScreen->RemoveChild(this);
        g_GameScreen->RemoveChild(&m_closeButton);
        for (int32_t i = 0; i < m_buttonCount; ++i)
            g_GameScreen->RemoveChild(&m_buttons[static_cast<size_t>(i)]);
    }
    for (int32_t i = 0; i < m_buttonCount; ++i)
        m_buttons[static_cast<size_t>(i)].Reset();
    m_buttons.reset();
    m_buttonCount = 0;
    m_framed = false;
    CScrollListHelper::Reset();
    m_firstLine = 0;
    m_pixelOffset = 0;
    m_sealLetters[0] = m_sealLetters[1] = 0;
    if (m_callback) {
        // Cleared first: the callback may show the next message.
        auto callback = m_callback;
        const int32_t argument = m_callbackArg;
        m_callback = nullptr;
        m_callbackArg = 0;
        callback(argument);
    }
}

void CDialogParchment::Tick() {
    if (CScrollListHelper::Update()) {
        // Draw places text by the layout's line and pixel offset but pictures by the scroll
        // helper's position. Passing each change on keeps the two in step.
        ScrollBy(GetLastDelta());
        InvalidateTextArea();
    }
    // Finishing frees the buttons, and the callback may already have opened another message, so
    // both branches return at once without touching the buttons again.
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    for (int32_t i = 0; i < m_buttonCount; ++i)
        if (m_buttons[static_cast<size_t>(i)].WasClicked()) {
            Finish(kParchmentFirstAnswer + i);
            return;
        }
}

void CDialogParchment::InvalidateTextArea() {
    const int32_t left0 = m_layout.textXOffset + (m_framed ? GetCornerWidth() : 0);
    CKVScrollbar& bar = GetScrollbar();
    DodRect area;
    // Relative to the parchment, with the text centred between its left margin and the bar: margin
    // 20, bar at 380 and text 340 wide give 20 + 20 / 2 = 30.
    area.left = left0 + (bar.GetX() - CDrawable::m_position.x - m_textWidth - left0) / 2;
    area.top = m_layout.textYOffset + (m_framed ? GetTileSize() : 0);
    area.right = area.left + m_textWidth;
    area.bottom = area.top + bar.GetPageSize();
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    // Merged by hand, since this class ignores InvalidateRect and the base version would replace
    // the area already marked.
    if (IsDirtyRectEmpty()) {
        m_dirtyRect = area;
        return;
    }
    m_dirtyRect.left = std::min(m_dirtyRect.left, area.left);
    m_dirtyRect.top = std::min(m_dirtyRect.top, area.top);
    m_dirtyRect.right = std::max(m_dirtyRect.right, area.right);
    m_dirtyRect.bottom = std::max(m_dirtyRect.bottom, area.bottom);
}

void CDialogParchment::ExcludeFromClip() { ExcludeInnerFromClip(); }

void CDialogParchment::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!VisibleAreaAt(*this, origin, &r))
        return;
    // Each device setting changed from here on is saved first and put back before returning, so
    // other elements draw as before.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);

    CKVScrollbar& bar = GetScrollbar();
    const int32_t tx0 = r.left + m_layout.textXOffset + (m_framed ? GetCornerWidth() : 0);
    const int32_t ty = r.top + m_layout.textYOffset + (m_framed ? GetCornerHeight() : 0);
    const int32_t tx = tx0 + (bar.GetX() - m_textWidth - tx0) / 2;
    const int32_t oldMode = dod_Set2dClippingMode(3);
    DodRect oldClip{};
    dod_GetClipRect_r(&oldClip);
    const DodRect clip{tx, ty, tx + m_textWidth, ty + bar.GetPageSize()};
    // Lines scrolled partly out at the top or bottom are cut at the page's edge.
    dod_SetClipRect_r(&clip);
    dod_SetConstantColor(0xFF000000u);

    auto lineOffset = [&](const TextLine& line) {
        if (line.alignment == kAlignCentre)
            return (m_textWidth - line.width) / 2;
        if (line.alignment == kAlignRight)
            return m_textWidth - line.width;
        return 0;
    };
    int32_t y = ty - GetPixelOffset();
    for (int32_t i = std::max(GetFirstLine(), 0); i < GetLineCount() && y < clip.bottom; ++i) {
        const TextLine& line = GetLine(i);
        const int32_t offset = lineOffset(line);
        for (const TextRun& run : line.textRuns)
            FontOrFirst(static_cast<int32_t>(run.font))
                .DrawText(target, tx + offset + run.x, y, run.text.c_str(), 1);
        y += line.height;
    }

    dod_SetConstantColor(0xFFFFFFFFu);
    y = ty - CScrollListHelper::GetPosition();
    const intptr_t oldSource = dod_SetRenderSource(0);
    for (int32_t i = 0; i < GetLineCount() && y < clip.bottom; ++i) {
        const TextLine& line = GetLine(i);
        const int32_t offset = lineOffset(line);
        const int32_t lowered = !line.textRuns.empty() && line.textRuns.front().font == 3 ? 4 : 0;
        for (const PictureRun& picture : line.pictureRuns) {
            if (!picture.texture)
                continue;
            // Unless aligned to the top, a picture stands on the bottom of its line.
            const int32_t py = (picture.topAligned ? y : y + line.height - picture.height) + lowered;
            dod_SetRenderSource(reinterpret_cast<intptr_t>(picture.texture));
            dod_DrawBitmapRect(0, 0, tx + offset + picture.x, py, picture.width, picture.height);
        }
        y += line.height;
    }
    dod_SetRenderSource(oldSource);
    dod_SetClipRect_r(&oldClip);
    dod_Set2dClippingMode(oldMode);

    // Drawn after the old clip is back, because the seal lies in the band below the text page.
    DrawSeal(target);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

// Initials and picture are independent: with both set, the picture is drawn last, over the
// letters. Both use the wax size, whatever the picture's own size.
void CDialogParchment::DrawSeal(intptr_t target) {
    const int32_t ww = m_waxRect.width;
    const int32_t wh = m_waxRect.height;
    auto drawWax = [&](CPackedTexture* texture) {
        if (!texture || !texture->GetImage())
            return;
        dod_SetConstantColor(0xFFFFFFFFu);
        const intptr_t old = dod_SetRenderSource(reinterpret_cast<intptr_t>(texture->GetImage()));
        dod_DrawBitmapRect(0, 0, m_sealPos.x, m_sealPos.y, ww, wh);
        dod_SetRenderSource(old);
    };
    if (m_sealLetters[0] != 0) {
        drawWax(m_waxTexture);
        dod_SetConstantColor(0xFF000000u);
        const CSGLFont& font = FontOrFirst(m_layout.waxFontId);
        const char first[2] = {m_sealLetters[0], 0};
        const char second[2] = {m_sealLetters[1], 0};
        const int32_t w1 = font.GetTextWidth(first);
        const int32_t w2 = font.GetTextWidth(second);
        // The letters' spread grows with their widths but stays within the inner circle. Widths of
        // 10 and 11 give 21 / 7 = 3, times 6 = 18.
        const int32_t d = std::min(6 * ((w1 + w2) / 7), static_cast<int32_t>(m_layout.waxInnerCircle));
        const int32_t g = font.GetHeight();
        const int32_t cx = m_sealPos.x + ww / 2;
        const int32_t cy = m_sealPos.y + wh / 2;
        // The first letter sits higher than the second: with a font height of 24 it starts 16
        // above the centre, the second 8 above.
        font.DrawText(target, cx - d / 2, cy - 2 * (g / 3), first, 1);
        if (second[0] != 0)
            font.DrawText(target, cx + d / 2, cy - g / 3, second, 2);
    }
    if (m_sealPicture != 255)
        drawWax(g_TextureRegistry.Find(m_layout.townWaxBase + m_sealPicture));
}

bool CloseTopParchment() { return CParchmentBase::CloseTop(); }

void ShowGameParchment(const ParchmentParams& params) {
    if (g_DialogParchment)
        g_DialogParchment->Show(params);
}
