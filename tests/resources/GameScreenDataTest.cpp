// The game screen's data as the game folder holds it: its four layout files pass the layout
// lint, every key the screen's set-up reads is present and loads through its own loader, and
// the frame, laid out as the screen lays it out, closes inside the screen at every width.
#include "2DLib/AnimButton.h"
#include "2DLib/Animation2D.h"
#include "2DLib/DialogParchment.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/KVScrollbar.h"
#include "2DLib/MenuBase.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/Screen.h"
#include "2DLib/TextBox.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureCollection.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr const char* kScreenIni = "./scripts/ScreenGame.ini";
constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr const char* kSideMenuIni = "./scripts/sidemenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kSection = "Gamescreen0";

class GameScreenDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // As the game reads them: from its folder, pictures from its archives.
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_TRUE(g_TextureRegistry.LoadList(kScreenIni, 0));
        ASSERT_TRUE(g_TextureRegistry.LoadList(kParchmentIni, 16000));
    }
    void TearDown() override {
        g_TextureRegistry.ReleaseList(kParchmentIni, 16000);
        g_TextureRegistry.ReleaseList(kScreenIni, 0);
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }

    static bool HasKey(const char* key, const char* section = kSection, const char* file = kScreenIni) {
        char value[256];
        return g_IniCache.Lookup(section, key, value, sizeof value, file);
    }
    static int32_t Int(const char* key, const char* section = kSection, const char* file = kScreenIni) {
        return g_IniCache.GetInt(section, key, -1, file);
    }
    // An animation of the screen's file named by a key of the screen's section.
    static std::unique_ptr<C2DAnimation> Anim(const char* key) {
        auto anim = std::make_unique<C2DAnimation>();
        EXPECT_TRUE(anim->LoadFromIni(kScreenIni, Int(key))) << key;
        return anim;
    }
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST_F(GameScreenDataTest, TheLayoutLintPassesOverTheFourFiles) {
    const std::vector<std::string> problems =
        LintLayouts({kButtonsIni, kScreenIni, kSideMenuIni, kParchmentIni, "./scripts/tex_gen.ini",
                     "./scripts/default.ini"});
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST_F(GameScreenDataTest, EveryKeyOfTheScreenSectionLoadsThroughItsLoader) {
    // A missing key would read as 0 and quietly load section 0: every key is written, and no
    // section the keys name is section 0.
    const char* frameParts[] = {
        "ObenLinks800Anim",    "ObenLinks1024Anim",        "ObenLinks1280Anim",
        "ObenRechtsAnim",      "VertikalRechtsBalkenAnim", "HorizontalRechtsBalkenAnim",
        "RechtsUnten1024Anim", "RechtsUnten1280Anim",      "LinkerRandKarte",
        "RechterRandKarte",    "ObererRandKarte",          "UntererRandKarte",
        "NewsAnimID"};
    for (const char* key : frameParts) {
        ASSERT_TRUE(HasKey(key)) << key;
        EXPECT_GT(Int(key), 0) << key;
        const auto anim = Anim(key);
        EXPECT_GT(anim->GetWidth(), 0) << key;
        EXPECT_GT(anim->GetHeight(), 0) << key;
        for (int32_t set = 0; set < anim->GetSetCount(); ++set)
            for (int32_t part = 0; part < anim->GetPartCount(set); ++part)
                EXPECT_NE(anim->GetPart(set, part, nullptr), nullptr)
                    << key << " set " << set << " part " << part;
    }
    EXPECT_GT(Anim("NewsAnimID")->GetSetCount(), 1) << "the news sign changes while it runs";

    const char* buttons[] = {"SchiffeAnkerBtn", "SchiffeSeeBtn",   "KonvoiAnkerBtn", "KonvoiSeeBtn",
                             "HausAnimID",      "EinwohnerAnimID", "VorlaufBtn",     "NachrichtenBtn",
                             "OptionenBtn",     "NSpielerBtn",     "BauBtn",         "SeeTownBtn",
                             "TownQuitBtn",     "ShipListBtn"};
    std::set<int32_t> sections;
    for (const char* key : buttons) {
        ASSERT_TRUE(HasKey(key)) << key;
        EXPECT_GT(Int(key), 0) << key;
        EXPECT_TRUE(sections.insert(Int(key)).second) << key << " shares its section";
        CViperButton button;
        button.LoadFromIni(kScreenIni, Int(key));
        EXPECT_TRUE(button.IsVisible()) << key;
        EXPECT_GT(button.GetWidth(), 1) << key;
        for (int32_t state = 0; state < 4; ++state) {
            C2DAnimation* look = button.GetStateDrawable(state);
            ASSERT_NE(look, nullptr) << key << " state " << state;
            EXPECT_NE(look->GetPart(0, 0, nullptr), nullptr) << key << " state " << state;
        }
    }

    const char* status[] = {"OrlogTexID", "KonvoiTexID", "PirateTexID",       "AngebotenTexID",
                            "GildeTexID", "AusbauTexID", "Auslieg_BlockTexID"};
    for (const char* key : status) {
        ASSERT_TRUE(HasKey(key)) << key;
        EXPECT_NE(g_TextureRegistry.Find(Int(key)), nullptr) << key;
    }

    int32_t offset[3] = {0, 0, 0};
    char value[64];
    g_IniCache.GetString(kSection, "Close2DOffs", "", value, sizeof value, kScreenIni);
    EXPECT_EQ(std::sscanf(value, "%d %d %d", &offset[0], &offset[1], &offset[2]), 3) << value;
    EXPECT_GT(Int("TopBarYSpacing"), 0);
    EXPECT_GT(Int("MoneyUpdateMS"), 0);
    EXPECT_GT(Int("NewsDurationMS"), 0);
    EXPECT_GE(Int("TopFontID"), 0);
    EXPECT_LT(Int("TopFontID"), 6);

    CScreen screen;
    EXPECT_TRUE(screen.LoadFromIni(kScreenIni, 0));
    CViperTextBox ticker;
    EXPECT_TRUE(ticker.LoadFromIni(kScreenIni, 0));
}

TEST_F(GameScreenDataTest, TheMessageBoxOverTheGameScreenFindsItsPictures) {
    // Lists are counted by number alone: the message box's list 0 of the front end's file only
    // counts up while the game screen's list 0 is loaded.
    ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/options.ini", 0));
    CViperButton ok;
    ok.LoadFromIni("./scripts/options.ini", 4);
    C2DAnimation back;
    ASSERT_TRUE(back.LoadFromIni("./scripts/options.ini", 49));
    EXPECT_NE(back.GetPart(0, 0, nullptr), nullptr);
    for (int32_t state = 0; state < 4; ++state) {
        ASSERT_NE(ok.GetStateDrawable(state), nullptr);
        EXPECT_NE(ok.GetStateDrawable(state)->GetPart(0, 0, nullptr), nullptr) << "state " << state;
    }
    g_TextureRegistry.ReleaseList("./scripts/options.ini", 0);
}

TEST_F(GameScreenDataTest, MoneyAndDateSignsHaveTheirFrameSets) {
    CAnimButton money;
    ASSERT_TRUE(money.LoadFromIni(kScreenIni, 1));
    CAnimButton date;
    ASSERT_TRUE(date.LoadFromIni(kScreenIni, 2));
    // Money: set 0 while rising, set 1 while falling.
    ASSERT_EQ(money.GetFrames().GetSetCount(), 2);
    // Date: set 0 the day's frames (256 ticks a day share them evenly), set 1 the day change.
    ASSERT_EQ(date.GetFrames().GetSetCount(), 2);
    const int32_t dayFrames = date.GetFrames().GetFrameCount(0);
    ASSERT_GT(dayFrames, 0);
    EXPECT_EQ(256 % dayFrames, 0) << "the last frame of the day would be cut short";
    EXPECT_GT(date.GetFrames().GetFrameCount(1), 0);
    for (CAnimButton* sign : {&money, &date})
        for (int32_t set = 0; set < 2; ++set)
            for (int32_t f = 0; f < sign->GetFrames().GetFrameCount(set); ++f)
                EXPECT_NE(sign->GetFrames().GetTexture(set, f), nullptr) << "set " << set << " frame " << f;
    EXPECT_GT(money.GetWidth(), 0);
    EXPECT_GT(date.GetWidth(), 0);
}

TEST_F(GameScreenDataTest, TheTemplateButtonsFitTheirCaptions) {
    // Templates 0..3 take captions up to 16, 32, 48 and 96 pixels, 4 wider ones, 5 is the close
    // button.
    const int32_t captions[] = {16, 32, 48, 96};
    int32_t last = 0;
    for (int32_t n = 0; n < 6; ++n) {
        CViperButton button;
        button.LoadFromIni(kButtonsIni, n);
        ASSERT_TRUE(button.IsVisible()) << "Button" << n;
        for (int32_t state = 0; state < 4; ++state) {
            C2DAnimation* look = button.GetStateDrawable(state);
            ASSERT_NE(look, nullptr) << "Button" << n;
            EXPECT_NE(look->GetPart(0, 0, nullptr), nullptr) << "Button" << n << " state " << state;
        }
        if (n < 4) {
            EXPECT_GE(button.GetWidth(), captions[n] + 16) << "Button" << n;
        }
        if (n < 5) {
            EXPECT_GT(button.GetWidth(), last) << "Button" << n;
            last = button.GetWidth();
        } else {
            EXPECT_LT(button.GetWidth(), 32) << "the close button";
        }
    }
}

TEST_F(GameScreenDataTest, TheSideMenusSharedResourcesLoad) {
    ASSERT_TRUE(CMenuBase::LoadSharedResources());
    EXPECT_GT(CMenuBase::GetScrollMS(), 0);
    EXPECT_GT(CMenuBase::GetRowHeight(), 0);
    const char* keys[] = {"ParchmentTexID", "BackgroundTexID", "ShadowTexID", "SeparatorTexID"};
    for (const char* key : keys)
        EXPECT_NE(g_TextureRegistry.Find(Int(key, "MENUBASE0", kSideMenuIni)), nullptr) << key;
    EXPECT_TRUE(CMenuBase::FreeSharedResources());
}

TEST_F(GameScreenDataTest, TheDialogsTilesAndTheMessageParchmentLoad) {
    CDialogParchment parchment;
    CDialogBG::LoadSharedSettings(kParchmentIni, 0);
    EXPECT_GT(CDialogBG::GetTileSize(), 0);
    EXPECT_GT(CDialogBG::GetAlphaPixels(), 0);
    ASSERT_NE(CDialogBG::GetTileTexture(), nullptr);
    EXPECT_EQ(CDialogBG::GetTileTexture()->GetRectCount(), 39);
    // Every tile is a whole tile; the frame's corners have a size.
    for (int32_t i = 0; i < 39; ++i) {
        TexRect rect;
        ASSERT_TRUE(CDialogBG::GetTileTexture()->GetRect(i, &rect));
        if (i >= 4) {
            EXPECT_EQ(rect.width, CDialogBG::GetTileSize()) << "tile " << i;
            EXPECT_EQ(rect.height, CDialogBG::GetTileSize()) << "tile " << i;
        }
    }
    EXPECT_GT(CDialogBG::GetCornerWidth(), 0);

    // Letters, wax and scroll bar loaded; the initials are A to Z in one set.
    EXPECT_TRUE(parchment.LoadFromIni(kParchmentIni, 0));
    ASSERT_GE(g_DecoLetters.GetSetCount(), 1);
    EXPECT_EQ(g_DecoLetters.GetFrameCount(0), 26);
    CKVScrollbar bar;
    EXPECT_TRUE(bar.LoadFromIni(kParchmentIni, Int("ScrollbarID", "Parchment0", kParchmentIni)));
    parchment.Reset();
    CDialogBG::ResetSharedSettings();
}

// Where the screen's layout puts a part: its rectangle.
struct Box {
    int32_t x, y, w, h;
    int32_t Right() const { return x + w; }
    int32_t Bottom() const { return y + h; }
};

Box At(const CDrawable& d, int32_t x, int32_t y) { return {x, y, d.GetWidth(), d.GetHeight()}; }
Box AtOwn(const CDrawable& d) {
    int32_t x = 0, y = 0;
    d.GetLayoutPos(&x, &y);
    return At(d, x, y);
}

TEST_F(GameScreenDataTest, TheFrameClosesInsideTheScreenAtEveryWidth) {
    struct Mode {
        int32_t width, height;
        const char* topLeft;
        const char* bottomRight;  // null: none
    };
    const Mode modes[] = {{800, 600, "ObenLinks800Anim", nullptr},
                          {1024, 768, "ObenLinks1024Anim", "RechtsUnten1024Anim"},
                          {1280, 1024, "ObenLinks1280Anim", "RechtsUnten1280Anim"}};
    const auto topRight = Anim("ObenRechtsAnim");
    const auto vertical = Anim("VertikalRechtsBalkenAnim");
    const auto horizontal = Anim("HorizontalRechtsBalkenAnim");
    const auto topLeft800 = Anim("ObenLinks800Anim");
    const auto left = Anim("LinkerRandKarte");
    const auto right = Anim("RechterRandKarte");
    const auto top = Anim("ObererRandKarte");
    const auto bottom = Anim("UntererRandKarte");
    CAnimButton row;
    ASSERT_TRUE(row.LoadFromIni(kSideMenuIni, 1));
    ASSERT_TRUE(g_TextureRegistry.LoadList(kSideMenuIni, 20000));
    CAnimButton money, date;
    ASSERT_TRUE(money.LoadFromIni(kScreenIni, 1));
    ASSERT_TRUE(date.LoadFromIni(kScreenIni, 2));
    const auto button = [&](const char* key) {
        auto b = std::make_unique<CViperButton>();
        b->LoadFromIni(kScreenIni, Int(key));
        return b;
    };

    for (const Mode& m : modes) {
        SCOPED_TRACE(m.width);
        const auto inside = [&](const Box& b, const char* what) {
            EXPECT_GE(b.x, 0) << what;
            EXPECT_GE(b.y, 0) << what;
            EXPECT_LE(b.Right(), m.width) << what;
            EXPECT_LE(b.Bottom(), m.height) << what;
        };
        const auto tl = Anim(m.topLeft);
        const int32_t W = tl->GetWidth();
        // The top row: the top-left part, then the top-right part up to the screen's edge.
        const Box topLeftBox = At(*tl, 0, 0);
        const Box topRightBox = At(*topRight, W, 0);
        inside(topLeftBox, "top left");
        inside(topRightBox, "top right");
        EXPECT_EQ(topRightBox.Right(), m.width) << "the top row leaves a gap";
        EXPECT_EQ(tl->GetHeight(), topLeft800->GetHeight()) << "the main area starts below the 800 part";
        // The right column: the vertical bar below the top-right part, the button bar beside it.
        const Box vbar = At(*vertical, W, topRight->GetHeight());
        int32_t barX = 0, barY = 0;
        horizontal->GetLayoutPos(&barX, &barY);
        const Box hbar = At(*horizontal, vertical->GetWidth() + W, barY);
        inside(vbar, "vertical bar");
        inside(hbar, "horizontal bar");
        EXPECT_EQ(hbar.Right(), m.width);
        EXPECT_GT(hbar.y, topRight->GetHeight());
        // The side menus below the bar and its row button, down to the vertical bar's end.
        const Box menu{hbar.x, hbar.Bottom() + row.GetHeight(), hbar.w,
                       vbar.Bottom() - (hbar.Bottom() + row.GetHeight())};
        EXPECT_GT(menu.h, 200) << "the side menus have room";
        inside(menu, "side menus");
        CPackedTexture* parchment = g_TextureRegistry.Find(Int("ParchmentTexID", "MENUBASE0", kSideMenuIni));
        ASSERT_NE(parchment, nullptr);
        TexRect sheet;
        ASSERT_TRUE(parchment->GetRect(0, &sheet));
        EXPECT_EQ(sheet.width, menu.w) << "the menu's parchment is the side menus' size";
        EXPECT_EQ(sheet.height, menu.h) << "the menu's parchment is the side menus' size";
        // Below y 600 of the taller screens: the bottom-right part fills the right column.
        if (m.bottomRight) {
            const auto br = Anim(m.bottomRight);
            const Box b = AtOwn(*br);
            inside(b, m.bottomRight);
            EXPECT_EQ(b.x, W);
            EXPECT_EQ(b.y, vbar.Bottom());
            EXPECT_EQ(b.Right(), m.width);
            EXPECT_EQ(b.Bottom(), m.height);
        } else {
            EXPECT_EQ(vbar.Bottom(), m.height);
        }
        // The town map's edges between the top-right part and the bar.
        const int32_t column = vbar.Right();
        const Box leftEdge = At(*left, column, top->GetHeight() + topRight->GetHeight());
        const Box topEdge = At(*top, leftEdge.x, topRight->GetHeight());
        const Box rightEdge = At(*right, topEdge.x - right->GetWidth() + top->GetWidth(), topEdge.Bottom());
        const Box bottomEdge = At(*bottom, topEdge.x, leftEdge.Bottom());
        for (const auto& [box, what] :
             {std::pair{leftEdge, "left edge"}, std::pair{topEdge, "top edge"},
              std::pair{rightEdge, "right edge"}, std::pair{bottomEdge, "bottom edge"}}) {
            inside(box, what);
            EXPECT_LE(box.Bottom(), hbar.y) << what;
        }
        // The top bar's buttons: the cycling ones spread over the top-left part.
        const char* cycling[] = {"SchiffeAnkerBtn", "SchiffeSeeBtn", "KonvoiAnkerBtn", "KonvoiSeeBtn"};
        int32_t widths = 0;
        for (const char* key : cycling)
            widths += button(key)->GetWidth();
        const int32_t gap = W / 6;
        const int32_t spacing = (W - 2 * gap - widths) / 3;
        EXPECT_GE(spacing, 0) << "the cycling buttons overlap";
        int32_t x = gap;
        for (const char* key : cycling) {
            const auto b = button(key);
            const Box box = At(*b, x, 0);
            inside(box, key);
            EXPECT_LE(box.Bottom(), topLeftBox.Bottom()) << key;
            EXPECT_LE(box.Right(), W) << key;
            x += b->GetWidth() + spacing;
        }
        // The money and date signs inside the top-right part.
        for (CAnimButton* sign : {&money, &date}) {
            int32_t lx = 0, ly = 0;
            sign->GetLayoutPos(&lx, &ly);
            const Box box = At(*sign, W + lx, ly);
            EXPECT_GE(box.x, topRightBox.x);
            EXPECT_LE(box.Right(), topRightBox.Right());
            EXPECT_LE(box.Bottom(), topRightBox.Bottom());
        }
        // The view switch on the vertical bar, the town-mode buttons in the top row.
        inside(At(*button("SeeTownBtn"), vbar.x, vbar.y), "SeeTownBtn");
        EXPECT_LE(button("SeeTownBtn")->GetWidth(), vbar.w);
        // The own-buildings button hangs left of the top-right part, the citizens button at
        // the left end: both in the top-left part.
        const auto own = button("HausAnimID");
        const Box ownBox = AtOwn(*own);
        inside({W + ownBox.x, ownBox.y, ownBox.w, ownBox.h}, "HausAnimID");
        EXPECT_LE(W + ownBox.Right(), W) << "HausAnimID";
        inside(AtOwn(*button("EinwohnerAnimID")), "EinwohnerAnimID");
        // The bottom row on the bar: six slots and seven gaps fit the bar.
        const char* rowButtons[] = {"ShipListBtn", "VorlaufBtn",  "NachrichtenBtn",
                                    "BauBtn",      "TownQuitBtn", "OptionenBtn"};
        int32_t rowWidths = 0;
        for (const char* key : rowButtons)
            rowWidths += button(key)->GetWidth();
        const int32_t gap2 = (hbar.w - rowWidths) / 7;
        EXPECT_GE(gap2, 0);
        x = hbar.x + gap2;
        for (const char* key : rowButtons) {
            const auto b = button(key);
            const Box box = At(*b, x, hbar.y);
            inside(box, key);
            EXPECT_LE(box.Right(), hbar.Right()) << key;
            EXPECT_LE(box.Bottom(), hbar.Bottom()) << key;
            x = box.Right() + gap2;
        }
        EXPECT_EQ(button("NSpielerBtn")->GetWidth(), button("VorlaufBtn")->GetWidth()) << "one slot for both";
    }
    g_TextureRegistry.ReleaseList(kSideMenuIni, 20000);
}

}  // namespace
