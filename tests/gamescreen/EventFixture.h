#pragma once
// The event parchment and the animation panel on the widgets' fixture: an 800 x 600 town view
// at (0, 0), a game screen that is not set up, the session's command journal, and a small
// "scripts/animation.ini" of solid pictures (list 31000): stills 100 x 40 (red; kind 10's
// green), the text background 406 x 150 (blue), the parchment's eight frame pieces 15 x 15
// (grey), the panel's backgrounds 401 x 486 (entry 0 orange, entry 1 names no texture) and its
// frame pieces 12 x 12 (white), the building decoration (31013, 31014). Fonts 1 and 4 are the
// fixture's block font.
#include "2DLib/FilledRect.h"
#include "common/GameCommand.h"
#include "gamescreen/GameScreen.h"
#include "platform/DisplayWindow.h"
#include "widgets/WidgetFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace event_fixture {
constexpr uint32_t kRed = 0xC02020;
constexpr uint32_t kGreen = 0x20C020;
constexpr uint32_t kBlue = 0x2020C0;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kOrange = 0xE08020;
constexpr uint32_t kBackdrop = 0x000000;
constexpr int32_t kStillW = 100;
constexpr int32_t kStillH = 40;
// Where the parchment (429 x 432) stands on the 800 x 600 view, and its picture.
constexpr int32_t kParchX = (800 - 429) / 2;
constexpr int32_t kParchY = (600 - 432) / 2;
constexpr int32_t kPicX = kParchX + (429 - kStillW + 3) / 2 - 1;
constexpr int32_t kPicY = kParchY + 17;
}  // namespace event_fixture

class EventTest : public WidgetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // [Video] with `anims` entries (Name<k> = film for the kinds in films), the pictures and the
    // other sections; then list 31000 loaded.
    void WriteAnimationIni(int32_t anims, const std::vector<int32_t>& filmKinds = {},
                           const std::string& extra = "");
    // The commands posted since the last call.
    std::vector<GameCommand> Posted();
    // The screen's children drawn into a presented frame.
    kvplat::PresentedFrame Frame();
    // Saves the frame as build/shots/<name>.
    void SaveShot(const std::string& name);
    static void Click(CViperButton& button);

    CFilledRect m_view;
    std::unique_ptr<CGameScreen> m_game;
    CScreen* m_oldGameScreen = nullptr;
};
