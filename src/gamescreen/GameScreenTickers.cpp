// The game screen's two tickers of short lines under the top bar: messages at the left (chat,
// game speed, event notices), letter notices at the right edge of the town view. A line lasts
// ten seconds, or five when it pushed the oldest one out.
#include "gamescreen/GameScreen.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"

#include <string>

namespace {

constexpr uint32_t kLineLifeMS = 10000;
constexpr uint32_t kPushedLineLifeMS = 5000;
// A line is as wide as its text and this margin.
constexpr int32_t kLineMargin = 10;

int32_t TextWidth(const CViperTextBox& line, const std::string& text) {
    return FontOrFirst(line.GetFont()).GetTextWidth(text.c_str());
}

}  // namespace

int32_t CGameScreen::TownViewWidth() {
    const CDrawable* view = GetParchmentViews().townView;
    return view ? view->GetWidth() : 0;
}

CGameScreen::Ticker CGameScreen::MessageTicker() {
    return {m_messageLines, &m_messageLineCount, m_messageExpiry, false};
}

CGameScreen::Ticker CGameScreen::LetterTicker() {
    return {m_letterLines, &m_letterLineCount, m_letterExpiry, true};
}

void CGameScreen::InvalidateLineArea(CViperTextBox& line) {
    Point3 offset{};
    if (GetChildOffset(&line, &offset)) {
        const int32_t x = m_position.x + offset.x;
        const int32_t y = m_position.y + offset.y;
        g_ScreenList.AddDirtyRect({x, y, x + line.GetWidth(), y + line.GetHeight()});
    }
    line.Invalidate();
}

void CGameScreen::SetLine(const Ticker& ticker, int32_t index, const std::string& text, int32_t width) {
    CViperTextBox& line = ticker.lines[index];
    InvalidateLineArea(line);
    line.SetText(text);
    line.SetSize(width, line.GetHeight(), line.GetZ());
    // Letter notices end at the right edge of the town view.
    if (ticker.rightAligned) {
        Point3 offset{};
        if (GetChildOffset(&line, &offset))
            MoveChild(&line, TownViewWidth() - width, offset.y, offset.z);
    }
    InvalidateLineArea(line);
}

void CGameScreen::AddTickerLine(const Ticker& ticker, const char* text) {
    const std::string line = text ? text : "";
    const uint32_t now = g_FrameTime;
    uint8_t& count = *ticker.count;
    if (count < kTickerLines) {
        SetLine(ticker, count, line, TextWidth(ticker.lines[count], line) + kLineMargin);
        ticker.expiry[count] = now + kLineLifeMS;
        ticker.lines[count].SetVisible(true);
        ++count;
        return;
    }
    // Full: the oldest line goes, the others move up and the new one lasts half as long.
    for (int32_t i = 0; i + 1 < kTickerLines; ++i) {
        SetLine(ticker, i, ticker.lines[i + 1].GetText(), ticker.lines[i + 1].GetWidth());
        ticker.expiry[i] = ticker.expiry[i + 1];
    }
    const int32_t last = kTickerLines - 1;
    SetLine(ticker, last, line, TextWidth(ticker.lines[last], line) + kLineMargin);
    ticker.expiry[last] = now + kPushedLineLifeMS;
}

void CGameScreen::ExpireTicker(const Ticker& ticker) {
    uint8_t& count = *ticker.count;
    // A line without an expiry time stays; at most one line goes a frame.
    if (count == 0 || ticker.expiry[0] == 0 || g_FrameTime <= ticker.expiry[0])
        return;
    --count;
    for (int32_t i = 0; i < count; ++i) {
        SetLine(ticker, i, ticker.lines[i + 1].GetText(), ticker.lines[i + 1].GetWidth());
        ticker.expiry[i] = ticker.expiry[i + 1];
    }
    ticker.expiry[count] = 0;
    InvalidateLineArea(ticker.lines[count]);
    ticker.lines[count].SetVisible(false);
}

void CGameScreen::AddMessageLine(const char* text) { AddTickerLine(MessageTicker(), text); }

void CGameScreen::ExpireMessageLines() { ExpireTicker(MessageTicker()); }

void CGameScreen::EmptyMessageTicker() {
    for (int32_t i = 0; i < kTickerLines; ++i) {
        m_messageExpiry[i] = 0;
        InvalidateLineArea(m_messageLines[i]);
        m_messageLines[i].SetVisible(false);
    }
    m_messageLineCount = 0;
}

void CGameScreen::ShowMessage(const char* text) {
    std::string rest = text ? text : "";
    const CViperTextBox& measure = m_messageLines[0];
    const int32_t view = TownViewWidth();
    bool broken = false;
    while (TextWidth(measure, rest) > view) {
        // The fitting part: one character fewer than the shortest piece as wide as the view,
        // but never nothing, so that a view narrower than a character still moves on.
        size_t reach = 1;
        while (reach < rest.size() && TextWidth(measure, rest.substr(0, reach)) < view)
            ++reach;
        const size_t fitting = reach > 1 ? reach - 1 : 1;
        // Broken at its last blank after the first character; the blank starts the next line.
        const size_t blank = rest.find_last_of(' ', fitting - 1);
        const size_t cut = blank != std::string::npos && blank > 0 ? blank : fitting;
        AddMessageLine(rest.substr(0, cut).c_str());
        rest.erase(0, cut);
        broken = true;
    }
    // The rest is the last line (a text cut to its very end leaves none).
    if (!broken || !rest.empty())
        AddMessageLine(rest.c_str());
}

void CGameScreen::AddLetterNotice(const char* text) { AddTickerLine(LetterTicker(), text); }

void CGameScreen::ExpireLetterNotices() { ExpireTicker(LetterTicker()); }

void CGameScreen::RemoveLetterNotice() {
    if (m_letterLineCount == 0)
        return;
    --m_letterLineCount;
    m_letterExpiry[m_letterLineCount] = 0;
    InvalidateLineArea(m_letterLines[m_letterLineCount]);
    m_letterLines[m_letterLineCount].SetVisible(false);
}
