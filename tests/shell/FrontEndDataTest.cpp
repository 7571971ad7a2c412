// The front end's data as the game folder holds it: the sections the screens read load through
// their own loaders, every picture a screen draws lies in a texture list loaded while it shows,
// the tooltips name texts, and the region map agrees with the highlight images.
#include "FrontEndFixture.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/StringTable.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "2DLib/ViperSlider.h"
#include "files/IniCache.h"
#include "shell/CreditsScreen.h"
#include "shell/MainMenuScreen.h"

#include <set>
#include <sstream>

using namespace kvtest;

namespace {

// Checks the front end's ini sections against what the loaders and the texture registry make of
// them. The small helpers turn a texture list, an animation or a button into a set of texture ids,
// so that a screen's needs and its lists can be compared as sets. A hand-kept table says which
// sections belong to which screen. The remaining tests go through section sizes, tooltip texts and
// the byte map behind the main menu, which must carry an entry's number wherever that entry's
// highlight is drawn.
constexpr const char* kOptionsIni = "./scripts/options.ini";

// The ids of a texture list of a file.
std::set<int32_t> ListIds(const char* file, int32_t list) {
    char section[32], ids[4096];
    std::snprintf(section, sizeof section, "TEXLIST%d", list);
    g_IniCache.GetString(section, "IDs", "", ids, sizeof ids, file);
    std::set<int32_t> out;
    std::istringstream in(ids);
    // Reading ends at the first token that does not parse as a number, so the ids have to be
    // separated by white space alone.
    for (int32_t id; in >> id;)
        out.insert(id);
    return out;
}

// The textures an animation's first set draws.
std::set<int32_t> AnimationTextures(C2DAnimation& animation) {
    std::set<int32_t> out;
    for (int32_t part = 0; part < animation.GetPartCount(0); ++part)
        out.insert(animation.GetPartTextureId(0, part));
    return out;
}

std::set<int32_t> AnimTextures(int32_t section) {
    C2DAnimation animation;
    EXPECT_TRUE(animation.LoadFromIni(kOptionsIni, section)) << "ANIM" << section;
    return AnimationTextures(animation);
}

// The load's outcome is judged by the button being visible afterwards. States 0 to 3 are merged
// into one set, and a state without a drawable adds nothing.
std::set<int32_t> ButtonTextures(int32_t section) {
    CViperButton button;
    button.LoadFromIni(kOptionsIni, section);
    EXPECT_TRUE(button.IsVisible()) << "Button" << section;
    std::set<int32_t> out;
    for (int32_t state = 0; state < 4; ++state)
        if (C2DAnimation* drawable = button.GetStateDrawable(state))
            for (int32_t id : AnimationTextures(*drawable))
                out.insert(id);
    return out;
}

// One row of expectations, kept by hand: a section newly used by a screen is covered only once its
// number is added here.
struct ScreenTextures {
    const char* screen;
    std::vector<int32_t> lists;  // of options.ini, loaded while the screen shows
    std::vector<int32_t> anims;
    std::vector<int32_t> buttons;
    std::vector<int32_t> textures;  // drawn directly
};

TEST_F(FrontEndTest, EveryPictureAScreenDrawsIsInAListLoadedWhileItShows) {
    // The options row, for example, loads TEXLIST2 and then needs every texture of ANIM 4, 36, 232
    // and 233 and of its eight buttons to be in that list.
    const ScreenTextures screens[] = {
        {"main menu", {1}, {0, 53, 54}, {}, {kRegionMapTexture, kHighlightTexture, 16014, 16030, 16031}},
        {"options", {2}, {4, 36, 232, 233}, {4, 7, 8, 9, 10, 12, 13, 30}, {}},
        {"credits", {9}, {46}, {}, {}},
        {"message box", {0}, {49}, {4}, {}},
        {"new game", {3}, {39, 33}, {3, 4, 7, 8, 9, 10}, {}},
        {"details", {4}, {39}, {4, 7, 8}, {}},
        {"load game", {6}, {40, 41, 52}, {3, 4}, {}},
        {"missions", {10}, {47}, {4}, {}},
        {"campaigns", {11}, {47}, {4}, {}},
        {"game end", {12}, {48}, {3}, {}},
        {"multiplayer set-up", {5}, {3, 7, 8, 33, 44, 45, 49, 50}, {1, 3, 4, 5, 9, 10, 14}, {}},
    };
    for (const ScreenTextures& s : screens) {
        std::set<int32_t> listed;
        for (int32_t list : s.lists) {
            // The list stays loaded until the row's checks are done, because the registry lookup
            // below needs its textures present.
            EXPECT_TRUE(g_TextureRegistry.LoadList(kOptionsIni, list)) << s.screen;
            for (int32_t id : ListIds(kOptionsIni, list))
                listed.insert(id);
        }
        std::set<int32_t> drawn(s.textures.begin(), s.textures.end());
        for (int32_t anim : s.anims)
            for (int32_t id : AnimTextures(anim))
                drawn.insert(id);
        for (int32_t button : s.buttons)
            for (int32_t id : ButtonTextures(button))
                drawn.insert(id);
        // An empty set would let the loop below pass without checking anything.
        EXPECT_FALSE(drawn.empty()) << s.screen;
        for (int32_t id : drawn) {
            // Two separate conditions: the ini list must name the id, and the registry must hold a
            // texture under it after loading.
            EXPECT_TRUE(listed.count(id)) << s.screen << " draws texture " << id << " of no list it loads";
            EXPECT_NE(g_TextureRegistry.Find(id), nullptr) << s.screen << " texture " << id;
        }
        for (int32_t list : s.lists)
            g_TextureRegistry.ReleaseList(kOptionsIni, list);
    }
    // The credits' pictures come from their own list.
    const std::set<int32_t> credits = ListIds(kCreditsIni, kCreditsTextureList);
    ASSERT_NE(g_CreditsScreen, nullptr);
    int32_t pictures = 0;
    for (int32_t d = 0; d < g_CreditsScreen->GetEnsembleCount(); ++d)
        for (const CreditsEnsemble::Picture& picture : g_CreditsScreen->GetEnsemble(d).GetPictures()) {
            EXPECT_TRUE(credits.count(picture.textureId)) << picture.textureId;
            EXPECT_GT(picture.rect.right, picture.rect.left) << picture.textureId;
            ++pictures;
        }
    // Guards against a pass in which no ensemble had a picture to check.
    EXPECT_GT(pictures, 0);
}

TEST_F(FrontEndTest, TheScreensSectionsLoadThroughTheirLoaders) {
    CScreen screen;
    ASSERT_TRUE(screen.LoadFromIni(kOptionsIni, 0));
    EXPECT_EQ(screen.GetWidth(), 800);
    EXPECT_EQ(screen.GetHeight(), 600);
    EXPECT_EQ(g_IniCache.GetInt("SCREEN0", "Musik", 0, kOptionsIni), 80);
    for (int32_t anim : {0, 3, 4, 7, 8, 33, 36, 39, 40, 41, 44, 45, 46, 49, 50, 52, 53, 54}) {
        C2DAnimation animation;
        EXPECT_TRUE(animation.LoadFromIni(kOptionsIni, anim)) << "ANIM" << anim;
        EXPECT_GT(animation.GetWidth(), 0) << "ANIM" << anim;
    }
    // Full-screen pictures are the screen's size.
    for (int32_t anim : {0, 3, 4, 39, 40, 44, 45, 46, 52, 53, 54}) {
        // The load result is not tested again, since each of these sections is also in the loop
        // above.
        C2DAnimation animation;
        animation.LoadFromIni(kOptionsIni, anim);
        EXPECT_EQ(animation.GetWidth(), 800) << "ANIM" << anim;
        EXPECT_EQ(animation.GetHeight(), 600) << "ANIM" << anim;
    }
    CViperSlider slider;
    slider.LoadFromIni(kOptionsIni, 1);
    EXPECT_EQ(slider.GetWidth(), 192);
    EXPECT_TRUE(slider.GetHotspot().IsVisible());
    // The credits list holds ensembles, each with something to show.
    EXPECT_GT(g_CreditsScreen->GetEnsembleCount(), 0);
    // This bounds the number written in the file, while the loop below walks the ensembles the
    // screen really holds.
    EXPECT_LE(g_IniCache.GetInt("GENERAL", "Count", 0, kCreditsIni), kMaxCreditsEnsembles);
    for (int32_t d = 0; d < g_CreditsScreen->GetEnsembleCount(); ++d)
        EXPECT_FALSE(g_CreditsScreen->GetEnsemble(d).IsEmpty()) << "ENSEMBLE" << d;
}

TEST_F(FrontEndTest, TooltipsNameTextsOfTheStringTable) {
    for (int32_t section : {7, 8, 9, 10, 12, 13}) {
        CViperButton button;
        button.LoadFromIni(kOptionsIni, section);
        const int32_t id = button.GetTooltipId(kStateHover);
        ASSERT_NE(id, kNoTooltip) << "Button" << section;
        std::string text;
        EXPECT_TRUE(FindStringText(id, &text)) << "Button" << section << " tooltip " << id;
        // Finding the id is not enough: an entry with no characters would show a blank tooltip.
        EXPECT_FALSE(text.empty()) << "Button" << section;
    }
}

TEST_F(FrontEndTest, RegionMapAgreesWithTheHighlights) {
    CPackedTexture* map = g_TextureRegistry.Find(kRegionMapTexture);
    CPackedTexture* highlights = g_TextureRegistry.Find(kHighlightTexture);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(highlights, nullptr);
    // The same index n serves as highlight rectangle, as position in kMenuHighlightPos and as byte
    // value in the map, so the counts must match.
    ASSERT_EQ(highlights->GetRectCount(), kMenuEntryCount);
    TextureLockRecord record{};
    const intptr_t handle = reinterpret_cast<intptr_t>(map->GetImage());
    ASSERT_TRUE(dod_LockTexture(handle, &record, 1));
    ASSERT_EQ(record.width, 800);
    ASSERT_EQ(record.height, 600);
    // Reads one byte per pixel, stepping rows by the pitch, which may exceed the width. It checks
    // no bounds, hence the size assertions before it.
    const auto at = [&](int32_t x, int32_t y) {
        return static_cast<const uint8_t*>(record.pixels)[size_t(y) * size_t(record.pitch) + size_t(x)];
    };
    for (int32_t n = 0; n < kMenuEntryCount; ++n) {
        TexRect rect;
        ASSERT_TRUE(highlights->GetRect(n, &rect));
        int32_t own = 0, other = 0;
        // The highlight's size comes from its texture rectangle and its place on the screen from
        // kMenuHighlightPos.
        for (int32_t y = kMenuHighlightPos[n].y; y < kMenuHighlightPos[n].y + rect.height; ++y)
            for (int32_t x = kMenuHighlightPos[n].x; x < kMenuHighlightPos[n].x + rect.width; ++x) {
                const uint8_t value = at(x, y);
                own += value == n;
                // Pixels of no entry are tolerated here and merely lower the share of own pixels;
                // those of another entry are counted as conflicts.
                other += value != n && value != kNoMenuEntry;
            }
        // More than nine tenths in whole numbers: a 100 by 20 highlight has 2000 pixels, so own *
        // 10 must exceed 18000 and at least 1801 pixels must carry n.
        EXPECT_GT(own * 10, rect.width * rect.height * 9) << "entry " << n;
        EXPECT_EQ(other, 0) << "entry " << n;
    }
    // The column kMenuStripRight and the row kMenuStripTop already count as outside, so the first
    // usable pixel lies one row below the top limit.
    int32_t outside = 0;
    for (int32_t y = 0; y < record.height; ++y)
        for (int32_t x = 0; x < record.width; ++x)
            if ((x >= kMenuStripRight || y <= kMenuStripTop) && at(x, y) != kNoMenuEntry)
                ++outside;
    EXPECT_EQ(outside, 0);
    // The lambda reads through the locked pixel pointer, so the unlock has to follow the last
    // scan.
    dod_UnlockTexture(handle);
}

}  // namespace
