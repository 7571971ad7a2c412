#pragma once
// The game screen's frame and the numbers its layout files share: the sizes the frame pictures
// are drawn at, where the screen's code puts them for each width, and the section numbers of
// "./scripts/ScreenGame.ini", "./scripts/buttons.ini", "./scripts/sidemenu.ini" and
// "./scripts/parchment.ini".
//
// The right-hand column (top-right part, vertical bar, town map, button bar, side menus) has
// one width at every screen width; the top-left part fills the rest of the top row. So the
// three top-left parts differ only in width, and the parts below y 600 fill the right column of
// the two taller screens.

namespace gamescreen {

constexpr int kScreenWidths[3] = {800, 1024, 1280};
constexpr int kScreenHeights[3] = {600, 768, 1024};

// The right-hand column: the vertical bar, then the column proper.
constexpr int kRightWidth = 236;
constexpr int kVerticalBarWidth = 20;
constexpr int kColumnWidth = kRightWidth - kVerticalBarWidth;
// The top row.
constexpr int kTopLeftHeight = 36;
constexpr int kTopRightHeight = 64;
constexpr int TopLeftWidth(int screenWidth) { return screenWidth - kRightWidth; }
// The vertical bar reaches the bottom of the smallest screen.
constexpr int kVerticalBarHeight = 600 - kTopRightHeight;
// The town map's frame: a strip above and below, one left and right.
constexpr int kMapEdge = 4;
constexpr int kMapInnerHeight = 136;
constexpr int kMapHeight = kMapInnerHeight + 2 * kMapEdge;
// The button bar under the town map, and the side menus under their row button.
constexpr int kBarY = kTopRightHeight + kMapHeight;
constexpr int kBarHeight = 30;
constexpr int kMenuRowHeight = 24;
constexpr int kSideMenuY = kBarY + kBarHeight + kMenuRowHeight;
constexpr int kSideMenuHeight = 600 - kSideMenuY;
// The shadow the row button casts over the top of a side menu, where a menu puts its own row of
// buttons; half its height is the menus' top line of text, below those buttons.
constexpr int kSideMenuShadowHeight = 52;
// The right column below y 600 on the two taller screens.
constexpr int kBottomRightY = 600;

// Buttons: the four cycling buttons and the two town-mode buttons in the top-left part, six
// slots on the button bar, the view switch on the vertical bar.
constexpr int kTopButton = 32;
constexpr int kBarButton = 30;
constexpr int kSeeTownWidth = kVerticalBarWidth;
constexpr int kSeeTownHeight = 56;
// Money and date pictures in the top-right part, one row each.
constexpr int kCounterIcon = 32;

// "./scripts/ScreenGame.ini"
constexpr int kGameScreenList = 0;
constexpr int kAnimTopLeft800 = 1;
constexpr int kAnimTopLeft1024 = 2;
constexpr int kAnimTopLeft1280 = 3;
constexpr int kAnimTopRight = 4;
constexpr int kAnimVerticalBar = 5;
constexpr int kAnimHorizontalBar = 6;
constexpr int kAnimBottomRight1024 = 7;
constexpr int kAnimBottomRight1280 = 8;
constexpr int kAnimLeftEdge = 10;
constexpr int kAnimRightEdge = 11;
constexpr int kAnimTopEdge = 12;
constexpr int kAnimBottomEdge = 13;
constexpr int kAnimNews = 14;
constexpr int kNewsTimer = 1;
// The buttons' four looks: ANIM kButtonLooks + 4 x button + state.
constexpr int kButtonLooks = 100;
constexpr int kMoneyButton = 1;  // AnimButton and TEXCOL
constexpr int kDateButton = 2;
constexpr int kDayFrames = 8;
constexpr int kDayChangeFrames = 4;
constexpr int kMoneyFrames = 4;
constexpr int kTickerBox = 0;

// "./scripts/buttons.ini": templates 0..4 for captions up to 16, 32, 48, 96 pixels and wider,
// 5 the close button; their looks are ANIM 4 x template + state.
constexpr int kTemplateCount = 6;

// "./scripts/sidemenu.ini"
constexpr int kSideMenuList = 20000;
constexpr int kMenuRowButton = 1;  // AnimButton and TEXCOL
constexpr int kMenuRowFrames = 6;

// "./scripts/parchment.ini"
constexpr int kParchmentList = 16000;
constexpr int kDialogTiles = 39;
constexpr int kTileSize = 32;
constexpr int kScrollBar = 1;
constexpr int kInitialsCollection = 1;
constexpr int kScrollUpButton = 1;
constexpr int kScrollDownButton = 2;
constexpr int kScrollThumbButton = 3;
// The towns' seals: TownWaxBase + the town of writing.
constexpr int kTownSeals = 20;

}  // namespace gamescreen
