/*
 * Plays the timed credits and supplies the text helpers that read them. LoadFromIni parses each
 * ENSEMBLE section into a CreditsEnsemble with its lines, pictures and four absolute times; Start
 * must run before a showing to set the clock and rewind the ensembles. Update passes the elapsed
 * time to the ensembles that hold something, whose Advance steps through waiting, fade-in, hold
 * and fade-out and marks their rectangles dirty, while Draw paints with the alpha that Advance
 * left. When the total time is over, the ensembles are rewound and the run begins again.
 */
#include "shell/CreditsScreen.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CCreditsScreen* g_CreditsScreen = nullptr;

namespace {
constexpr uint32_t kShadowColour = 0x90000000u;
constexpr int32_t kFirstLineOffset = 10;
constexpr int32_t kLineSpacing = 20;
constexpr int32_t kPictureLift = 30;
constexpr int32_t kDefaultFont = 2;
constexpr int32_t kAlignLeftMode = 1;
constexpr int32_t kAlignRightMode = 2;
constexpr int32_t kAlignCentreMode = 3;

std::string IniString(const char* section, const char* key, const char* def, const char* file) {
    char buffer[4096];
    g_IniCache.GetString(section, key, def, buffer, sizeof buffer, file);
    return buffer;
}

// Neither rectangle is tested for being empty: a default one at (0, 0) would stretch the result to
// that corner, so AddText replaces an empty rectangle instead of merging into it.
DodRect Union(const DodRect& a, const DodRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool IsEmptyRect(const DodRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Any other letter means left, including the '\0' that GetPipeFieldChar gives for an empty field.
int32_t AlignFromLetter(char letter) {
    switch (letter) {
    case 'C':
    case 'c':
    case 'Z':
    case 'z': return kAlignCentreMode;
    case 'R':
    case 'r': return kAlignRightMode;
    default: return kAlignLeftMode;
    }
}
}  // namespace

// ---- the text helpers ----

std::string GetPipeField(const std::string& text, int32_t n) {
    if (n < 1)
        return {};
    // Skips n - 1 bars and cuts at the next one: in "2|C|400" field 2 starts at index 2 and ends
    // before the bar at 3, giving "C". A missing field and an empty one look the same to the
    // caller; CountPipeFields tells them apart.
    size_t start = 0;
    for (int32_t field = 1; field < n; ++field) {
        const size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            return {};
        start = bar + 1;
    }
    const size_t end = text.find('|', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int32_t GetPipeFieldInt(const std::string& text, int32_t n) {
    return int32_t(std::strtol(GetPipeField(text, n).c_str(), nullptr, 10));
}

char GetPipeFieldChar(const std::string& text, int32_t n) {
    const std::string field = GetPipeField(text, n);
    return field.empty() ? '\0' : field[0];
}

// An empty text still counts as one field, and the result is the highest n that GetPipeField can
// find.
int32_t CountPipeFields(const std::string& text) {
    return int32_t(std::count(text.begin(), text.end(), '|')) + 1;
}

uint32_t ParseHexColour(const std::string& digits) {
    uint32_t value = 0;
    for (const char c : digits) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        // Each digit moves the earlier ones up by four bits, so "FF8000" becomes 0xFF8000; beyond
        // eight digits the leading ones are shifted out.
        value = (value << 4) + digit;
    }
    return value;
}

void DrawShadowedText(intptr_t target, int32_t font, int32_t x, int32_t y, const char* text, int32_t mode) {
    // The call returns the colour set until now, which is needed for the second pass and stays set
    // for the caller.
    const uint32_t colour = dod_SetConstantColor(kShadowColour);
    FontOrFirst(font).DrawText(target, x + 2, y + 2, text, mode);
    dod_SetConstantColor(colour);
    FontOrFirst(font).DrawText(target, x, y, text, mode);
}

// ---- one ensemble ----

void CreditsEnsemble::AddText(int32_t x, int32_t y, int32_t textIndex, const std::string& text, int32_t font,
                              int32_t align, uint32_t colour) {
    // Inserting at the front reverses the order: Draw goes from the newest line to the oldest, so
    // the line added first ends up on top.
    m_lines.insert(m_lines.begin(), Line{text, colour, font, align, x, y});
    const CSGLFont& f = FontOrFirst(font);
    const int32_t w = f.GetTextWidth(text.c_str());
    DodRect extent{x - 1, y, x + w + 2, y + f.GetHeight()};
    const int32_t shift = align == kAlignCentreMode ? w / 2 : align == kAlignRightMode ? w : 0;
    extent.left -= shift;
    extent.right -= shift;
    if (textIndex < 0 || textIndex >= int32_t(m_textRects.size()))
        m_textRects.resize(size_t(std::max(textIndex, 0)) + 1, DodRect{});
    DodRect& rect = m_textRects[size_t(std::max(textIndex, 0))];
    // The lines of one text share a rectangle, which grows to cover them all.
    rect = IsEmptyRect(rect) ? extent : Union(rect, extent);
    m_empty = false;
}

void CreditsEnsemble::AddPicture(int32_t x, int32_t y, int32_t textureId) {
    TexRect sub;
    CMemoryTexture* image = nullptr;
    g_TextureRegistry.GetSubTexture(textureId, 0, &image, &sub);
    // The rectangle is worked out once here, so that Invalidate needs no texture lookup. As with
    // the lines, the picture added first is drawn last.
    m_pictures.insert(m_pictures.begin(), Picture{textureId, x, y, {x, y, x + sub.width, y + sub.height}});
    m_empty = false;
}

// Drops the rectangles gathered so far, so it belongs before the AddText calls.
void CreditsEnsemble::SetTextCount(int32_t count) {
    m_textRects.assign(size_t(std::max(count, 0)), DodRect{});
}

// The four times are points on the credits clock; the lengths derived from them are the divisors
// in Advance.
void CreditsEnsemble::SetTimes(int32_t start, int32_t fadeInEnd, int32_t holdEnd, int32_t fadeOutEnd) {
    m_start = start;
    m_fadeInEnd = fadeInEnd;
    m_holdEnd = holdEnd;
    m_fadeOutEnd = fadeOutEnd;
    m_fadeIn = fadeInEnd - start;
    m_hold = holdEnd - fadeInEnd;
    m_fadeOut = fadeOutEnd - holdEnd;
}

// Marks nothing dirty, so the caller must have the area redrawn if the ensemble was still visible.
void CreditsEnsemble::Rewind() {
    m_state = kCreditsWaiting;
    m_alpha = 0;
}

// Each call moves the state on by at most one step, and a phase whose end has passed is left
// before its alpha is computed: a phase of no length never divides.
void CreditsEnsemble::Advance(int32_t t) {
    switch (m_state) {
    case kCreditsWaiting:
        // The comparison is strict: an ensemble with start 0 still waits at t = 0.
        if (m_start < t)
            m_state = kCreditsFadingIn;
        break;
    case kCreditsFadingIn:
        if (m_fadeInEnd < t) {
            m_state = kCreditsShown;
            // The last interpolated step may have fallen short of full alpha, so it is set
            // outright.
            m_alpha = 255;
        } else if (m_fadeIn > 0) {
            // With a fade from 0 to 1000, t = 250 gives -750 * 255 / 1000 = -191, and adding 255
            // makes 64.
            m_alpha = std::clamp((t - m_fadeInEnd) * 255 / m_fadeIn + 255, 0, 255);
        }
        Invalidate();
        break;
    // Alpha stays constant while shown, so nothing is marked dirty here.
    case kCreditsShown:
        if (m_holdEnd < t)
            m_state = kCreditsFadingOut;
        break;
    case kCreditsFadingOut:
        if (m_fadeOutEnd < t) {
            m_state = kCreditsDone;
            m_alpha = 0;
        } else if (m_fadeOut > 0) {
            // Counts down to the end: with a fade-out from 2000 to 3000, t = 2500 gives 500 * 255
            // / 1000 = 127.
            m_alpha = std::clamp((m_fadeOutEnd - t) * 255 / m_fadeOut, 0, 255);
        }
        // Also runs on the step to kCreditsDone, so that the last faint image is cleared from the
        // screen.
        Invalidate();
        break;
    default: break;
    }
}

void CreditsEnsemble::Invalidate() const {
    for (const Picture& picture : m_pictures)
        g_ScreenList.AddDirtyRect(picture.rect);
    for (const DodRect& rect : m_textRects)
        if (!IsEmptyRect(rect))
            g_ScreenList.AddDirtyRect(rect);
}

void CreditsEnsemble::Draw(intptr_t target) const {
    if (m_alpha == 0)
        return;
    // Alpha goes into the top byte. Pictures combine it with white, while each line below combines
    // it with the low 24 bits of its own colour.
    const uint32_t alpha = uint32_t(m_alpha & 0xFF) << 24;
    const intptr_t oldDest = dod_SetRenderDest(target);
    dod_SetConstantColor(alpha | 0x00FFFFFFu);
    for (const Picture& picture : m_pictures) {
        CMemoryTexture* image = nullptr;
        TexRect sub;
        if (!g_TextureRegistry.GetSubTexture(picture.textureId, 0, &image, &sub))
            continue;
        const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
        dod_DrawBitmapRect(sub.x, sub.y, picture.x, picture.y, sub.width, sub.height);
        dod_SetRenderSource(oldSource);
    }
    for (const Line& line : m_lines) {
        dod_SetConstantColor(alpha | (line.colour & 0x00FFFFFFu));
        FontOrFirst(line.font).DrawText(target, line.x, line.y, line.text.c_str(), line.align);
    }
    // Only the render destination is restored; the constant colour stays changed, and
    // CCreditsScreen::Draw resets it after the last ensemble.
    dod_SetRenderDest(oldDest);
}

// ---- the screen ----

CCreditsScreen::CCreditsScreen() : CScreen("CCreditsScreen") {}

CCreditsScreen::~CCreditsScreen() {
    // Pairs with the LoadList in LoadFromIni; the flag keeps a list that never loaded from being
    // released.
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(kCreditsIni, kCreditsTextureList);
}

std::string CCreditsScreen::GetClassName() const { return "CCreditsScreen"; }

bool CCreditsScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    SetIniIndex(9);
    m_background.LoadFromIni(file, 46);
    // The list is loaded once per object, however often the screen is read again.
    if (!m_listLoaded)
        m_listLoaded = g_TextureRegistry.LoadList(kCreditsIni, kCreditsTextureList);

    m_count = g_IniCache.GetInt("GENERAL", "Count", 0, kCreditsIni);
    // The screen holds 50 ensembles: a longer list is read up to the 50th.
    m_count = std::clamp(m_count, 0, kMaxCreditsEnsembles);
    m_totalTime = g_IniCache.GetInt("GENERAL", "TotalTime", 5000, kCreditsIni);

    // All slots are emptied, not just those in use, since AddText and AddPicture append to
    // whatever an earlier load left.
    for (int32_t d = 0; d < kMaxCreditsEnsembles; ++d)
        m_ensembles[d] = CreditsEnsemble{};
    for (int32_t d = 0; d < m_count; ++d) {
        CreditsEnsemble& ensemble = m_ensembles[d];
        char section[32];
        std::snprintf(section, sizeof section, "ENSEMBLE%d", d);
        const std::string times = IniString(section, "times", "0|1000|1000|1000", kCreditsIni);
        const int32_t s = GetPipeFieldInt(times, 1);
        const int32_t f = GetPipeFieldInt(times, 2);
        const int32_t h = GetPipeFieldInt(times, 3);
        const int32_t o = GetPipeFieldInt(times, 4);
        // The ini gives a start and three lengths, SetTimes wants points in time: the default
        // "0|1000|1000|1000" becomes 0, 1000, 2000, 3000.
        ensemble.SetTimes(s, s + f, s + f + h, s + f + h + o);

        const int32_t textCount = std::max(0, g_IniCache.GetInt(section, "TextCount", 0, kCreditsIni));
        ensemble.SetTextCount(textCount);
        for (int32_t t = 0; t < textCount; ++t) {
            char key[32];
            std::snprintf(key, sizeof key, "Text_%d", t);
            const std::string text = IniString(section, key, "leer", kCreditsIni);
            const int32_t fields = CountPipeFields(text);
            // A text is font|align|x|y|line and may go on with further lines. The default "leer"
            // has a single field, so a missing key is skipped here.
            if (fields < 5)
                continue;
            const std::string fontField = GetPipeField(text, 1);
            const int32_t font = fontField.empty() ? kDefaultFont : GetPipeFieldInt(text, 1);
            const int32_t align = AlignFromLetter(GetPipeFieldChar(text, 2));
            const int32_t x = GetPipeFieldInt(text, 3);
            const int32_t y = GetPipeFieldInt(text, 4);
            for (int32_t field = 5; field <= fields; ++field) {
                std::string line = GetPipeField(text, field);
                uint32_t colour = 0xFFFFFF;
                // A line may open with \C and six hexadecimal digits for its colour. The length
                // check ensures that all eight characters are there before they are cut off.
                if (line.size() >= 8 && line[0] == '\\' && line[1] == 'C') {
                    colour = ParseHexColour(line.substr(2, 6));
                    line.erase(0, 8);
                }
                // Field 5 lands at y + 10, field 6 at y + 30 and so on; all of them pass t, so
                // they share one dirty rectangle.
                ensemble.AddText(x, y + kFirstLineOffset + (field - 5) * kLineSpacing, t, line, font, align,
                                 colour);
            }
        }

        const int32_t pictures = std::max(0, g_IniCache.GetInt(section, "TextureCount", 0, kCreditsIni));
        for (int32_t p = 0; p < pictures; ++p) {
            char key[32];
            std::snprintf(key, sizeof key, "Texture_%d", p);
            const std::string value = IniString(section, key, "leer", kCreditsIni);
            // A picture is x|y|texture; as with the texts, the default has too few fields and is
            // skipped.
            if (CountPipeFields(value) < 3)
                continue;
            ensemble.AddPicture(GetPipeFieldInt(value, 1), GetPipeFieldInt(value, 2) - kPictureLift,
                                GetPipeFieldInt(value, 3));
        }
    }
    return loaded;
}

void CCreditsScreen::Start() {
    m_lastAdvance = g_FrameTime;
    for (CreditsEnsemble& ensemble : m_ensembles)
        ensemble.Rewind();
    m_elapsed = 0;
    // With 1 here the first Update only counts down and the second one makes the first step.
    m_frameCounter = 1;
    m_redraw = true;
    m_stop = false;
}

int32_t CCreditsScreen::Update() {
    // Keys and the stop flag are looked at before the frame counter, so that leaving does not wait
    // for the third frame.
    if (ConsumeKeyState(kvplat::VK_ESCAPE) || ConsumeKeyState(kvplat::VK_SPACE))
        return -3;
    if (ConsumeKeyState(kvplat::VK_RETURN))
        return -3;
    if (m_stop)
        return -3;
    // The credits clock moves on every third frame only.
    if (m_frameCounter-- > 0)
        return -1;
    m_frameCounter = 2;
    // The difference covers the skipped frames too, so the credits keep to real time whatever the
    // frame rate.
    m_elapsed += int32_t(g_FrameTime - m_lastAdvance);
    m_lastAdvance = g_FrameTime;
    if (m_elapsed > m_totalTime) {
        m_elapsed = 0;
        for (CreditsEnsemble& ensemble : m_ensembles)
            ensemble.Rewind();
        // Rewind hides the ensembles without marking them dirty, so what was still visible needs
        // the full redraw below.
        m_redraw = true;
    }
    if (m_redraw) {
        g_ScreenList.AddDirtyRect({0, 0, 799, 599});
        m_redraw = false;
    }
    for (int32_t d = 0; d < m_count; ++d)
        if (!m_ensembles[d].IsEmpty())
            m_ensembles[d].Advance(m_elapsed);
    return -1;
}

void CCreditsScreen::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    const DodRect area{m_position.x + origin.x, m_position.y + origin.y, m_position.x + origin.x + GetWidth(),
                       m_position.y + origin.y + GetHeight()};
    if (!dod_IsRectInClippingRegion(&area))
        return;
    m_background.Draw(target, {origin.x + m_position.x, origin.y + m_position.y, origin.z + m_position.z});
    const intptr_t oldDest = dod_SetRenderDest(target);
    // The ensembles draw at their stored coordinates, the same ones Invalidate reports; origin and
    // position move only the background and the base screen.
    for (int32_t d = 0; d < m_count; ++d)
        if (!m_ensembles[d].IsEmpty())
            m_ensembles[d].Draw(target);
    // The ensembles leave their faded alpha in the constant colour, which would tint whatever
    // CScreen::Draw paints next.
    dod_SetConstantColor(0xFFFFFFFFu);
    dod_SetRenderDest(oldDest);
    CScreen::Draw(target, origin);
}

void CCreditsScreen::OnMouse(const Point3& point, int32_t code) {
    CScreen::OnMouse(point, code);
    // Every mouse event overwrites the flag, so Update acts on what the latest one left.
    m_stop = code == kMouseLeftReleased;
}

// The texture list stays loaded; only the destructor releases it.
void CCreditsScreen::Unload() {
    CScreen::Reset();
    m_background.Clear();
}
