// The trading window's layout. The window is 16 tiles of 32 wide and fits a screen of 600: a band
// at the top holds the two side pictures, between them the title, the step buttons with the
// hover price and the info line, and the close button in the corner; the table of 20 goods fills
// the rest.
#include "TradeParchmentData.h"

#include "DataStages.h"
#include "FontStrips.h"
#include "common/Goods.h"

#include <algorithm>
#include <string>

using namespace tradeparchment;

namespace {
// Errors about pictures name this source list, where a texture is registered, while font and
// layout errors name the parchment.ini being written.
constexpr const char* kShown = "data/art/textures.txt";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr int kWindowWidth = 512;
constexpr int kMargin = 16;

// Finds a picture by name and insists on its frame count. The result points into ctx.textures, so
// it stays good only while that entry does; null means error is already set and the caller just
// returns false.
const TextureEntry* Registered(const BuildContext& ctx, const std::string& name, int frames,
                               SourceError& error) {
    const auto it = ctx.textures.find(name);
    if (it == ctx.textures.end()) {
        error.Set(kShown, 0, "the trading window needs the texture " + name);
        return nullptr;
    }
    if (it->second.frames != frames) {
        // This error carries the entry's own line in the list; a missing texture has no line, so
        // the error above passes 0.
        error.Set(kShown, it->second.line,
                  name + " must have " + std::to_string(frames) + " frame(s): the trading window draws them");
        return nullptr;
    }
    return &it->second;
}

// Builds the "x y z" text of a position key, z being 0 throughout: Pos(16, 8) gives "16 8 0".
std::string Pos(int x, int y) { return std::to_string(x) + " " + std::to_string(y) + " 0"; }
}  // namespace

bool EmitTradeParchment(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error) {
    // The money picture alone decides whether the data set has a trading window. Without it
    // nothing is written and the stage still succeeds; with it, the other five pictures become
    // mandatory.
    if (!ctx.textures.count("pm/trade-money"))
        return true;
    const char* names[6] = {"pm/trade-barrel", "pm/trade-load",   "pm/trade-money",
                            "pm/trade-office", "pm/trade-market", "pm/trade-ship"};
    // The order of names fixes the meaning of each index below: 0 barrel, 1 load, 2 money, 3
    // office, 4 market, 5 ship. Keep both in step when adding a picture. Only index 2 is asked for
    // two frames.
    const TextureEntry* tex[6] = {};
    for (int i = 0; i < 6; ++i) {
        tex[i] = Registered(ctx, names[i], i == 2 ? 2 : 1, error);
        if (!tex[i])
            return false;
        // Ids are appended as each picture passes, so after a failure listed may already hold the
        // earlier ones.
        listed.push_back(tex[i]->id);
    }
    // The row font is index 4, so at least five fonts must be loaded; that also covers the head
    // font, index 3.
    if (!ctx.fonts || ctx.fonts->fonts.size() <= size_t(kRowFont))
        return error.Set("scripts/parchment.ini", 0,
                         "the trading window's table needs the fonts of data/fonts/fonts.txt");
    const StripFont& font = ctx.fonts->fonts[size_t(kRowFont)];

    // The goods' column is as wide as the longest name it shows: the 24 goods and the six ship
    // weapon kinds of the weapons mode.
    static const char* const kWeaponKinds[6] = {"small catapult", "small ballista", "large catapult",
                                                "large ballista", "bombardment",    "canon"};
    int nameWidth = 0;
    for (int g = 0; g < kGoodsCount; ++g)
        nameWidth = std::max(nameWidth, font.TextWidth(g_GoodNames[g]));
    for (const char* kind : kWeaponKinds)
        nameWidth = std::max(nameWidth, font.TextWidth(kind));
    // Amounts of up to five figures with the 16-pixel unit sign; prices with the coin.
    const int amountWidth = font.TextWidth("99999") + 2 + 16;
    // The price button is wider than its column: 72 - 48 = 24 pixels hang over to the right, and
    // the spacing after both price columns has to include them or the button would cover the next
    // column.
    const int spill = kPriceButtonWidth - kPriceColumn;
    const int widths[kColumns] = {nameWidth + 4, amountWidth, kPriceColumn,
                                  kPriceColumn,  amountWidth, amountWidth};
    // Gaps after each column, here 6, 8, 28, 30, 8 and 0. They add up to 80, so with the two price
    // columns and the 4 spare pixels of the names the table takes 180 pixels plus the longest name
    // and three amounts.
    const int spacing[kColumns] = {6, 8, spill + 4, spill + 6, 8, 0};
    int tableWidth = 0;
    for (int c = 0; c < kColumns; ++c)
        tableWidth += widths[c] + spacing[c];
    // The table may take at most 512 - 32 = 480 pixels. A longer good's name or a wider row font
    // therefore stops the build here instead of giving a table that runs over the margins.
    if (tableWidth + 2 * kMargin > kWindowWidth)
        return error.Set("scripts/parchment.ini", 0,
                         "the trading window's table (" + std::to_string(tableWidth) +
                             " pixels) is wider than its window");
    // Centres the table. With names of 100 pixels and amounts of 58 it is 100 + 174 + 180 = 454
    // wide and starts at (512 - 454) / 2 = 29; the check above keeps the start at 16 or more.
    const int chartX = (kWindowWidth - tableWidth) / 2;
    std::string columns, spacings;
    // Both lists hold one number per column, parted by single spaces; the spacings read "6 8 28 30
    // 8 0".
    for (int c = 0; c < kColumns; ++c) {
        columns += (c ? " " : "") + std::to_string(widths[c]);
        spacings += (c ? " " : "") + std::to_string(spacing[c]);
    }

    // The office picture's width places things on both sides of the band, so the layout counts on
    // the side pictures being equally wide.
    const int pictureW = tex[3]->width;
    const int rightPicture = kWindowWidth - kMargin - pictureW;
    bool ok = ini.Section("Tradeparchment0");
    ini.Comment("The trading window. Its table is Chart" + std::to_string(kChart) +
                " of ChartFile; the barrel, load and money signs, the");
    ini.Comment(
        "office, market and ship pictures are ids of the parchments' texture list. Positions: x y z from");
    ini.Comment("the window's top left corner.");
    // The keys are chained with &&, so the first one that fails skips the rest, and the single
    // test at the end reports it. RightImg2DPos moves the picture 20 pixels further left: its
    // right edge then lies at 512 - 16 - 20 = 476, clear of the close button at 482.
    ok = ok && ini.Key("FassTexID", std::to_string(tex[0]->id)) &&
         ini.Key("LastTexID", std::to_string(tex[1]->id)) &&
         ini.Key("MoneyTexID", std::to_string(tex[2]->id)) && ini.Key("ChartID", std::to_string(kChart)) &&
         ini.Key("KontorTexID", std::to_string(tex[3]->id)) &&
         ini.Key("MarktTexID", std::to_string(tex[4]->id)) &&
         ini.Key("SchiffTexID", std::to_string(tex[5]->id)) && ini.Key("TitleYPos", "8") &&
         ini.Key("InfoYPos", "58") && ini.Key("InfoXOffs", "14") && ini.Key("QuantitySpacing", "6") &&
         ini.Key("Chart2DPos", Pos(chartX, 76)) &&
         ini.Key("Quantity2DPos", Pos(kMargin + pictureW + 8, 28)) &&
         ini.Key("Price2DPos", Pos(kWindowWidth / 2 + 60, 31)) &&
         ini.Key("Close2DPos", Pos(kWindowWidth - 30, 8)) && ini.Key("LeftImg2DPos", Pos(kMargin, 8)) &&
         ini.Key("RightImg2DPos", Pos(rightPicture - 20, 8)) && ini.Key("ChartFile", kParchmentIni);
    // The section name is built from the same kChart as the ChartID key above, and ChartFile names
    // this very file; the window finds its table through these two.
    ok = ok && ini.Section("Chart" + std::to_string(kChart));
    ini.Comment("The trading window's table: goods, left amount, buy or \"<\", sell or \">\", right amount,");
    ini.Comment("average price. One row per good; the weapons mode uses the first ten.");
    ok = ok && ini.Key("Columns", std::to_string(kColumns)) && ini.Key("ColumnSize", columns) &&
         ini.Key("ColumnSpacing", spacings) && ini.Key("Rows", std::to_string(kRows)) &&
         ini.Key("FontID", std::to_string(kRowFont)) && ini.Key("RowHeight", std::to_string(kRowHeight)) &&
         ini.Key("RowSpacing", std::to_string(kRowSpacing)) &&
         ini.Key("HeadFontID", std::to_string(kHeadFont)) &&
         ini.Key("HeadHeight", std::to_string(kHeadHeight)) && ini.Key("Pos", "0 0");
    if (!ok)
        return error.Set("scripts/parchment.ini", 0, ini.Error());
    return true;
}
