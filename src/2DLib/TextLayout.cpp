/*
 * Breaks a text with backslash codes into lines of text and picture runs that fit a width, and
 * draws them. Layout walks the characters, gathers a pending segment in LayoutState and flushes it
 * through AddTextRun and AddPictureRun, which keep each line's width and height and the total
 * height. ScrollBy then moves the first line and the pixel offset within a finished layout.
 * CTextBlock::Draw lays out, draws and frees the lines in one call. The sign codes show their
 * pictures only after SetSignTexturesFromRegistry has found them.
 */
#include "2DLib/TextLayout.h"

#include <algorithm>
#include <cstring>

#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextPictures.h"
#include "2DLib/TextureRegistry.h"
#include "pixmoor/device2d/core/DodExports.h"

CTextureCollection g_DecoLetters;
// While a sign is null its code still ends the pending text, but takes no room and draws nothing.
CPackedTexture* g_CurrencySignTexture = nullptr;
CPackedTexture* g_LoadSignTexture = nullptr;
CPackedTexture* g_BarrelSignTexture = nullptr;

namespace {

constexpr int32_t kCurrencySignId = 16014;
constexpr int32_t kBarrelSignId = 16030;
constexpr int32_t kLoadSignId = 16031;
constexpr int32_t kBannerTextureId = 31006;
constexpr int32_t kBannerFont = 3;
// Extra room below an initial when the text beside it is in the headline font.
constexpr int32_t kInitialHeadlineGap = 4;
constexpr int32_t kInitialGap = 4;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal number at text[i]; i moves past its digits. digits is how many were read;
// a number past 32 bits reads as the largest value, which names no font, texture or id.
uint32_t ReadNumber(const char* text, size_t* i, int32_t* digits) {
    uint64_t value = 0;
    *digits = 0;
    while (IsDigit(text[*i])) {
        // Capped at every digit: 4294967295 x 10 + 9 still fits 64 bits, so a number of any length
        // cannot wrap round to a valid id.
        value = std::min<uint64_t>(value * 10 + uint64_t(text[*i] - '0'), 0xFFFFFFFFull);
        ++*i;
        ++*digits;
    }
    return static_cast<uint32_t>(value);
}

CMemoryTexture* ImageOf(const CPackedTexture* texture) { return texture ? texture->GetImage() : nullptr; }

void TextureSize(CMemoryTexture* texture, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    // A missing picture counts as 0 by 0, so callers can add its size without a test of their own.
    if (!texture)
        return;
    TextureInfoRecord info{};
    dod_GetTextureInfo(texture, &info);
    *width = info.width;
    *height = info.height;
}

int32_t FontHeight(uint32_t font) { return FontOrFirst(static_cast<int32_t>(font)).GetHeight(); }

int32_t Measure(uint32_t font, const char* text) {
    return FontOrFirst(static_cast<int32_t>(font)).GetTextWidth(text);
}

int32_t Measure(uint32_t font, const std::string& text) {
    return FontOrFirst(static_cast<int32_t>(font)).GetTextWidth(text.c_str());
}

// The running state of one layout: the pending segment (text not yet in a run, with the soft
// hyphens it still holds), its last blank and its pending hyphen mark, in segment positions.
// The segment's width is kept as characters are added (the width of a text is the sum of
// each character's advance towards the next), and measured again after other changes.
struct LayoutState {
    uint32_t font = 0;
    uint8_t alignment = kAlignLeft;
    int32_t line = 0;
    std::string segment;
    // Index of the newest blank in the segment, -1 for none.
    int32_t lastBlank = -1;
    // Index of the newest "_" (soft, shown only when the line breaks there) or "-", -1 for none.
    int32_t hyphen = -1;
    // Pixels kept free at the left beside an initial; they are taken off the room of each line.
    int32_t indent = 0;
    // Once the total height passes this, the text is below the initial and the indent ends.
    int32_t indentEndHeight = 0;
    bool indented = false;
    int32_t width = 0;  // of the segment; -1 when it must be measured again

    // A blank at position 0 does not count: a break there would put out an empty piece.
    bool HoldsBlank() const { return lastBlank >= 1; }

    int32_t Width() {
        if (width < 0)
            width = Measure(font, segment);
        return width;
    }
    void Append(char c) {
        if (width >= 0 && !segment.empty()) {
            const char pair[3] = {segment.back(), c, 0};
            const char last[2] = {segment.back(), 0};
            // A character's advance depends on the one after it, so adding "V" to "A" adds the
            // width of "AV" less that of "A", not the width of "V" alone.
            width += Measure(font, pair) - Measure(font, last);
        } else if (width == 0) {
            const char single[2] = {c, 0};
            width = Measure(font, single);
        } else {
            // The width was already unknown and stays so until Width() measures the whole segment.
            width = -1;
        }
        segment.push_back(c);
    }
    // A pending soft hyphen leaves the text; a pending hard one only stops being the mark.
    void DropHyphen() {
        if (hyphen >= 0 && segment[size_t(hyphen)] == '_') {
            segment.erase(size_t(hyphen), 1);
            width = -1;
            // The erased mark stood before the blank, which has moved one place down.
            if (lastBlank > hyphen)
                --lastBlank;
        }
        hyphen = -1;
    }
    void Restart() {
        segment.clear();
        width = 0;
        lastBlank = -1;
        hyphen = -1;
    }
    // Keeps the segment from position from on.
    void KeepFrom(int32_t from) {
        segment.erase(0, size_t(from));
        width = -1;
        // Marks move with the text: with from 6, a blank at 9 is now at 3, and one at 5 is gone
        // and becomes -1.
        lastBlank = lastBlank >= from ? lastBlank - from : -1;
        hyphen = hyphen >= from ? hyphen - from : -1;
    }
};

}  // namespace

CTextLayout::CTextLayout() = default;

CTextLayout::~CTextLayout() = default;

TextLine& CTextLayout::LineAt(int32_t line) {
    // Lines up to the one asked for are added empty. The number must not be negative, which both
    // callers check first.
    if (line >= GetLineCount())
        m_lines.resize(static_cast<size_t>(line) + 1);
    return m_lines[static_cast<size_t>(line)];
}

void CTextLayout::AddTextRun(int32_t line, const char* text, size_t length, uint32_t font, uint8_t alignment,
                             int32_t indent) {
    if (line < 0)
        return;
    TextLine& target = LineAt(line);
    // The last run added decides the alignment of the whole line.
    target.alignment = alignment;
    const int32_t height = FontHeight(font);
    if (height > target.height) {
        // Only the growth is added: a line of height 12 that gets a font of height 20 adds 8 to
        // the total.
        m_totalHeight += height - target.height;
        target.height = height;
    }
    // Tested after the height is set, so an empty line still takes the height of its font.
    if (!text || length == 0)
        return;
    TextRun run;
    run.font = font;
    run.text.assign(text, length);
    // The line's width leaves the indent out, which is why Layout compares it with the width less
    // the indent.
    run.x = indent + target.width;
    target.width += Measure(font, run.text);
    target.textRuns.push_back(std::move(run));
}

void CTextLayout::AddPictureRun(CMemoryTexture* texture, int32_t line, bool topAligned) {
    if (line < 0)
        return;
    TextLine& target = LineAt(line);
    PictureRun picture;
    picture.x = target.width;
    picture.texture = texture;
    picture.topAligned = topAligned;
    TextureSize(texture, &picture.width, &picture.height);
    // A top-aligned picture, the initial, adds neither width nor height: the text makes way for it
    // through the indent and runs on beside it over several lines.
    if (!topAligned) {
        target.width += picture.width;
        if (picture.height > target.height) {
            m_totalHeight += picture.height - target.height;
            target.height = picture.height;
        }
    }
    target.pictureRuns.push_back(picture);
}

void CTextLayout::FreeLines() { m_lines.clear(); }

void CTextLayout::Reset() {
    FreeLines();
    m_defaultFont = 0;
    m_defaultAlignment = kAlignLeft;
    m_totalHeight = 0;
    m_firstLine = 0;
    m_pixelOffset = 0;
}

void CTextLayout::Layout(const char* text, int32_t width, int32_t start) {
    // A refused call leaves the previous layout in place. A start at the very end is accepted and
    // gives one empty line.
    if (!text || start < 0 || static_cast<size_t>(start) > std::strlen(text))
        return;
    FreeLines();
    m_totalHeight = 0;
    m_firstLine = 0;
    // The old lines are gone by now, so a width of 0 or less leaves an empty layout.
    if (width <= 0)
        return;
    const char* src = text + start;
    const size_t length = std::strlen(src);

    LayoutState s;
    s.font = m_defaultFont < kFontCount ? m_defaultFont : 0;
    s.alignment = m_defaultAlignment;
    // A line not yet made counts as width 0; asking about it does not create it.
    auto lineWidth = [&](int32_t line) { return line < GetLineCount() ? GetLine(line).width : 0; };
    auto lineHasRuns = [&](int32_t line) {
        return line < GetLineCount() &&
               (!GetLine(line).textRuns.empty() || !GetLine(line).pictureRuns.empty());
    };
    auto emit = [&](size_t count) {
        AddTextRun(s.line, s.segment.data(), count, s.font, s.alignment, s.indent);
    };
    // The segment's width against the room left on line d; a soft hyphen just typed before a
    // blank or newline is not counted.
    auto isFull = [&](size_t next) {
        const bool markBeforeBreak =
            !s.segment.empty() && s.segment.back() == '_' && (src[next] == ' ' || src[next] == '\n');
        const int32_t measured =
            markBeforeBreak ? Measure(s.font, s.segment.substr(0, s.segment.size() - 1)) : s.Width();
        // Text exactly as wide as the room counts as full: with width 100 and indent 20, 79 fits
        // and 80 breaks.
        return measured + lineWidth(s.line) >= width - s.indent;
    };
    // Breaks the pending segment until what is left fits on line d (or cannot be broken).
    auto breakLines = [&](size_t next) {
        while (!s.segment.empty() && isFull(next)) {
            if (lineHasRuns(s.line) && !s.HoldsBlank()) {
                // The word moves to the next line as a whole.
                ++s.line;
                s.DropHyphen();
                // The blank that parted the word from the run before it would otherwise begin the
                // new line.
                if (!s.segment.empty() && s.segment[0] == ' ')
                    s.KeepFrom(1);
                continue;
            }
            // The later of the two break places wins, so as much as possible stays on the line.
            if (s.hyphen > s.lastBlank) {
                const int32_t mark = s.hyphen;
                if (s.segment[size_t(mark)] == '_') {
                    // After a real hyphen the soft one is not needed: "well-_known" loses the mark
                    // at 5, puts out the first 5 characters, "well-", and keeps "known".
                    if (mark > 0 && s.segment[size_t(mark) - 1] == '-') {
                        s.segment.erase(size_t(mark), 1);
                        s.width = -1;
                        emit(size_t(mark));
                        s.KeepFrom(mark);
                        s.hyphen = -1;
                        ++s.line;
                        continue;
                    }
                    // The soft hyphen becomes visible: "win_dow" has its mark at 3, so 4
                    // characters, "win-", go out and "dow" stays.
                    s.segment[size_t(mark)] = '-';
                    s.width = -1;
                }
                emit(size_t(mark) + 1);
                s.KeepFrom(mark + 1);
                s.hyphen = -1;
            } else if (s.HoldsBlank()) {
                // The blank itself is dropped: "old town" puts out "old" and keeps "town".
                emit(size_t(s.lastBlank));
                s.KeepFrom(s.lastBlank + 1);
            } else {
                // One word longer than the line: cut before the character that did not fit. A
                // character alone wider than the line stays; the next one cuts after it.
                if (s.segment.size() < 2)
                    return;
                emit(s.segment.size() - 1);
                s.KeepFrom(int32_t(s.segment.size()) - 1);
            }
            ++s.line;
        }
    };
    auto settleIndent = [&] {
        if (s.indented && m_totalHeight > s.indentEndHeight) {
            s.indent = 0;
            s.indentEndHeight = 0;
            s.indented = false;
        }
    };
    // The picture of a code: the text before it stays on the line unless picture, line, text
    // and the word after the code do not fit, when the text from its last blank on moves down.
    auto placePicture = [&](CMemoryTexture* texture, size_t after) {
        // The picture ends the word, so a soft hyphen still waiting in it is no longer needed.
        s.DropHyphen();
        int32_t pictureWidth = 0;
        int32_t pictureHeight = 0;
        TextureSize(texture, &pictureWidth, &pictureHeight);
        size_t end = after;
        // What follows the code up to a blank, a newline or the next "\t" belongs to the picture,
        // so a full stop after it is not left alone on the next line.
        while (src[end] && src[end] != ' ' && src[end] != '\n' && !(src[end] == '\\' && src[end + 1] == 't'))
            ++end;
        const int32_t following = Measure(s.font, std::string(src + after, end - after));
        // In "Costs 100" with a sign behind it that no longer fits, "Costs" stays on the line and
        // "100" moves down together with its sign.
        if (s.HoldsBlank() && pictureWidth + lineWidth(s.line) + s.Width() + following >= width - s.indent) {
            emit(size_t(s.lastBlank));
            s.KeepFrom(s.lastBlank + 1);
            ++s.line;
        }
        emit(s.segment.size());
        AddPictureRun(texture, s.line, false);
        s.Restart();
    };

    size_t i = 0;
    while (i < length) {
        const char c = src[i];
        if (c == '\n') {
            s.DropHyphen();
            // Called even with an empty segment: this is what gives an empty line its entry and
            // height.
            emit(s.segment.size());
            s.Restart();
            ++i;
            // One blank after a newline is skipped, further ones are kept. At the end of the text
            // this reads the closing zero.
            if (src[i] == ' ')
                ++i;
            ++s.line;
            settleIndent();
            continue;
        }
        // A backslash at the very end, or before an unknown code, is laid out as ordinary text.
        if (c == '\\' && src[i + 1]) {
            const char code = src[i + 1];
            size_t next = i + 2;
            bool handled = true;
            int32_t digits = 0;
            switch (code) {
            case 'f': {
                // Only the first digit belongs to the code; a number outside 0..5 keeps the font.
                size_t scan = next;
                // For "\f12" the number is 12, so the font stays as it is and the "2" is laid out
                // as text.
                const uint32_t font = ReadNumber(src, &scan, &digits);
                if (digits > 0) {
                    if (font < uint32_t(kFontCount))
                        s.font = font;
                    ++next;
                }
                s.Restart();
                break;
            }
            case 'l':
                s.alignment = kAlignLeft;
                s.Restart();
                break;
            case 'r':
                s.alignment = kAlignRight;
                s.Restart();
                break;
            case 'c':
                s.alignment = kAlignCentre;
                s.Restart();
                break;
            case 'd': {
                const char letter = src[next];
                if (letter < 'A' || letter > 'Z') {
                    handled = false;
                    break;
                }
                ++next;
                CMemoryTexture* initial = g_DecoLetters.GetTexture(0, letter - 'A');
                // The first line not yet made, which at the start of a text or after a newline is
                // the current one.
                AddPictureRun(initial, GetLineCount(), true);
                int32_t initialWidth = 0;
                int32_t initialHeight = 0;
                TextureSize(initial, &initialWidth, &initialHeight);
                s.indent = initialWidth + kInitialGap;
                // An initial 30 wide and 40 high at total height 0 in font 3 gives indent 34 and
                // end height 44; with lines of 15 the indent ends after the third, at 45.
                s.indentEndHeight = m_totalHeight + initialHeight + (s.font == 3 ? kInitialHeadlineGap : 0);
                s.indented = true;
                s.Restart();
                break;
            }
            case 't':
            case 'h': {
                const uint32_t id = ReadNumber(src, &next, &digits);
                // The "_" closes the number, so digits can follow: "\t12_5" is picture 12 and then
                // the text "5".
                if (src[next] == '_')
                    ++next;
                CMemoryTexture* texture = nullptr;
                // Larger ids would turn negative in the cast; they leave the texture null.
                if (digits > 0 && code == 't' && id <= 0x7FFFFFFFu)
                    texture = ImageOf(g_TextureRegistry.Find(static_cast<int32_t>(id)));
                else if (digits > 0 && code == 'h')
                    texture = FindTextPicture(id);
                placePicture(texture, next);
                break;
            }
            case 'C': placePicture(ImageOf(g_CurrencySignTexture), next); break;
            case 'L': placePicture(ImageOf(g_LoadSignTexture), next); break;
            case 'B': placePicture(ImageOf(g_BarrelSignTexture), next); break;
            default: handled = false; break;
            }
            if (handled) {
                i = next;
                settleIndent();
                continue;
            }
        }
        if (c == ' ') {
            s.DropHyphen();
            // Taken before Append, so this is the position the blank is about to get.
            s.lastBlank = int32_t(s.segment.size());
        } else if ((c == '_' || c == '-') && s.hyphen >= 0 && s.segment[size_t(s.hyphen)] == '_') {
            // Only the newest soft hyphen is kept; the one before it was not needed and must not
            // show in the text.
            s.DropHyphen();
        }
        s.Append(c);
        if (c == '_' || c == '-')
            s.hyphen = int32_t(s.segment.size()) - 1;
        ++i;
        // i is already past c, so isFull sees the character that follows it.
        breakLines(i);
        settleIndent();
    }
    // The end of the text flushes what is left, breaking it first where it does not fit.
    s.DropHyphen();
    breakLines(i);
    emit(s.segment.size());
    m_firstLine = 0;
}

void CTextLayout::ScrollBy(int32_t pixels) {
    const int32_t count = GetLineCount();
    if (count == 0 || pixels == 0)
        return;
    // m_firstLine is used as an index below, so it is first brought into the range of the present
    // lines.
    m_firstLine = std::clamp(m_firstLine, 0, count - 1);
    auto height = [&](int32_t line) { return GetLine(line).height; };
    if (pixels < 0) {
        // In 64 bits, because the smallest 32-bit number has no positive counterpart.
        const int64_t up = -int64_t(pixels);
        if (m_pixelOffset >= up) {
            m_pixelOffset -= int32_t(up);
            return;
        }
        int64_t rest = up - m_pixelOffset;
        while (m_firstLine > 0) {
            --m_firstLine;
            if (rest <= height(m_firstLine)) {
                m_pixelOffset = height(m_firstLine) - int32_t(rest);
                return;
            }
            rest -= height(m_firstLine);
        }
        // The top of the text is reached; the pixels left over are dropped.
        m_pixelOffset = 0;
        return;
    }
    int64_t rest = int64_t(m_pixelOffset) + pixels;
    // With lines of 20 and offset 15, scrolling by 10 makes 25, which is one line further and
    // offset 5. The last line is never passed.
    while (m_firstLine < count - 1 && rest >= height(m_firstLine)) {
        rest -= height(m_firstLine);
        ++m_firstLine;
    }
    // On the last line the offset stops at its height, so at most that line is scrolled out
    // completely.
    m_pixelOffset = int32_t(std::min<int64_t>(rest, height(m_firstLine)));
}

CTextBlock::~CTextBlock() = default;

int32_t CTextBlock::Draw(const char* text, int32_t x, int32_t y, int32_t width, uint32_t colour) {
    Layout(text, width, 0);
    SetLibraryTextMode(1);
    dod_SetConstantColor(colour);
    // For left and centred lines x is the left edge of the block, for right-aligned lines it is
    // where they end: with width 200, a line of 80 starts at x + 60 when centred and at x - 80
    // when right-aligned.
    auto offsetOf = [&](const TextLine& line) {
        if (line.alignment == kAlignCentre)
            return (width - line.width) / 2;
        if (line.alignment == kAlignRight)
            return -line.width;
        return 0;
    };
    int32_t lineY = y;
    for (int32_t k = m_firstLine; k < GetLineCount(); ++k) {
        const TextLine& line = GetLine(k);
        const int32_t left = x + offsetOf(line);
        for (const TextRun& run : line.textRuns) {
            SetLibraryFont(FontOrFirst(static_cast<int32_t>(run.font)).GetHandle());
            dod_DrawText(left + run.x, lineY, run.text.c_str());
        }
        lineY += line.height;
    }
    // Pictures get a second pass over the same lines, so the text colour is set once for all text
    // and does not carry over to them.
    dod_SetConstantColor(kWhite);
    lineY = y;
    for (int32_t k = m_firstLine; k < GetLineCount(); ++k) {
        const TextLine& line = GetLine(k);
        const int32_t left = x + offsetOf(line);
        for (const PictureRun& picture : line.pictureRuns) {
            if (!picture.texture || picture.width <= 0 || picture.height <= 0)
                continue;
            dod_SetRenderSource(reinterpret_cast<intptr_t>(picture.texture));
            // A normal picture stands on the bottom of its line: 12 high in a line of 20, it
            // starts 8 down. An initial hangs from the top and reaches over the lines below.
            const int32_t top = picture.topAligned ? lineY : lineY + line.height - picture.height;
            dod_DrawBitmapRect(0, 0, left + picture.x, top, picture.width, picture.height);
        }
        lineY += line.height;
    }
    // The y just below the block, where a caller can go on drawing. It is taken from the total
    // height, which FreeLines leaves alone.
    const int32_t bottom = y + m_totalHeight;
    FreeLines();
    return bottom;
}

void CTextBlock::DrawTitleBanner(const char* caption, const CDrawable& window) {
    const int32_t centre = window.GetX() + window.GetWidth() / 2;
    const int32_t top = window.GetY();
    CMemoryTexture* image = nullptr;
    TexRect rect;
    // Without the banner picture the caption is still drawn.
    if (g_TextureRegistry.GetSubTexture(kBannerTextureId, 0, &image, &rect)) {
        dod_SetConstantColor(kWhite);
        dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
        dod_DrawBitmapRect(rect.x, rect.y, centre - 146, top + 4, rect.width, rect.height);
    }
    if (!caption)
        return;
    SetLibraryTextMode(3);
    SetLibraryFont(g_Fonts[kBannerFont].GetHandle());
    dod_SetConstantColor(0xFFEFD7C0u);
    // The light copy goes first, one pixel right and down, so the black caption covers it except
    // for a light rim.
    dod_DrawText(centre + 10, top + 13, caption);
    dod_SetConstantColor(0xFF000000u);
    dod_DrawText(centre + 9, top + 12, caption);
}

void SetSignTexturesFromRegistry() {
    // The pointers are looked up once and kept, so this must run after the registry holds the
    // textures, and again if they are replaced.
    g_CurrencySignTexture = g_TextureRegistry.Find(kCurrencySignId);
    g_BarrelSignTexture = g_TextureRegistry.Find(kBarrelSignId);
    g_LoadSignTexture = g_TextureRegistry.Find(kLoadSignId);
}
