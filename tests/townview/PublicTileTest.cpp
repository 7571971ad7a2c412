// The static tile kinds loaded from tile files through the real factory: the church and office
// keys FindTile matches, which kinds draw in the fog pass, construction on the default kind
// and the trading office, and the default kind's strips into the cached ground.
#include <typeinfo>

#include "2DLib/StringTable.h"
#include "LightningViewFixture.h"
#include "textures/ImageFixtures.h"
#include "townview/LetWriter.h"
#include "townview/PublicTiles.h"
#include "townview/ViewDrawTarget.h"

using namespace lvtest;

namespace {

// The tile picture (left half, colour A) and a construction-site frame (right half, colour B).
constexpr uint32_t kColourA = 0x2060A0;
constexpr uint32_t kColourB = 0xC04020;
constexpr uint32_t kBackground = 0x000000;
// A roof colour in the palette entries winter whitens, and the same at winter levels 1 and 4.
constexpr uint8_t kRoofIndex = 230;
constexpr uint32_t kRoof = 0xC86432;
constexpr uint32_t kRoofLevel1 = 0xDC8C5A;
constexpr uint32_t kRoofLevel4 = 0xDCD2A0;
constexpr LetRect kPicture{0, 0, 34, 40};
constexpr LetRect kSiteFrame{34, 0, 34, 40};

class PublicTileTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SetIsoAnimMaker(nullptr);  // the real kinds
        fixtures::Paletted picture{68, 40, {}, {0xFF000000u, 0xFF000000u | kColourA, 0xFF000000u | kColourB}};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 68; ++x)
                picture.indices.push_back(x < 34 ? 1 : 2);
        WriteFile("tiles/pics.bmp", fixtures::MakeBmpPaletted(picture, 8));
        // A fog mask of the picture's layout that lets everything through.
        fixtures::Paletted mask{68, 40, std::vector<uint8_t>(68 * 40, 255), {}};
        for (uint32_t i = 0; i < 256; ++i)
            mask.palette.push_back(0xFF000000u | i * 0x010101u);
        WriteFile("tiles/fogmaps/pics.bmp", fixtures::MakeBmpPaletted(mask, 8));
    }
    void TearDown() override {
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        ViewTest::TearDown();
    }

    // A tile file of the category with the parameters, the picture as one strip and, for
    // built kinds, a construction-site set.
    void Tile(uint16_t id, uint32_t category, std::vector<uint32_t> params, bool site = false,
              uint32_t fh = 1, const char* texture = "tiles/pics.bmp") {
        LetFile file;
        file.id = id;
        file.category = category;
        file.fw = 1;
        file.fh = fh;
        file.picture = {0, 0, 17 * (1 + fh), 40};
        file.params = std::move(params);
        file.strips = LetStripRects(file.picture, file.fw, file.fh);
        file.texture = texture;
        if (site)
            file.records.push_back({kLetRecordSite, LetFrameSet{{}, 0, 0, {kSiteFrame}, "", 0}});
        const std::string name = std::to_string(id) + ".let";
        WriteFile("tiles/" + name, WriteLetFile(file));
        m_list += name + '\0';
    }
    CLightningView& Load() {
        WriteFile("tiles/files.lst", std::vector<uint8_t>(m_list.begin(), m_list.end()));
        return LoadedView();
    }

    // A fresh black target the tiles draw into.
    void FreshTarget() {
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        m_target = dod_CreateMemoryTexture(80, 80, 0);
        const intptr_t target = reinterpret_cast<intptr_t>(m_target);
        const intptr_t oldDest = dod_SetRenderDest(target);
        const uint32_t oldColour = dod_SetConstantColor(0xFF000000u | kBackground);
        dod_FillSolidRect(0, 0, 80, 80);
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(oldDest);
    }
    // Draws into the target: the strip's cell at (10, 50), so its picture covers (10, 10)..(44, 50).
    template <class F> uint32_t DrawnAt(int32_t x, int32_t y, F&& draw) {
        FreshTarget();
        const intptr_t oldDest = dod_SetRenderDest(reinterpret_cast<intptr_t>(m_target));
        const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
        draw();
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(oldDest);
        TextureLockRecord record{};
        const intptr_t handle = reinterpret_cast<intptr_t>(m_target);
        EXPECT_TRUE(dod_LockTexture(handle, &record, 3));
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(record.pixels) +
                                                                 y * record.pitch)[x];
        dod_UnlockTexture(handle);
        return Nearest(pixel & 0xFFFFFFu);
    }
    // The fixture colour a pixel shows, within the rounding of the constant colour.
    static uint32_t Nearest(uint32_t pixel) {
        for (uint32_t colour : {kColourA, kColourB, kBackground, kRoof, kRoofLevel1, kRoofLevel4}) {
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((pixel >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
                near = near && a - b <= 4 && b - a <= 4;
            }
            if (near)
                return colour;
        }
        return pixel;
    }

    std::string m_list;
    CMemoryTexture* m_target = nullptr;
};

TEST_F(PublicTileTest, ChurchesAndOfficesAreFoundByTheirKeys) {
    for (uint16_t region = 0; region < 5; ++region)
        Tile(uint16_t(10 + region), 4, {1, region, 0});
    // Both halves of a church key are 16 bits: 0x50003 and 0x70001 make key 0x10003.
    Tile(15, 4, {1, 0x50003, 0x70001});
    for (uint16_t rank = 0; rank < 5; ++rank)
        Tile(uint16_t(20 + rank), 44, {1, rank}, true);
    Tile(25, 45, {1});
    CLightningView& view = Load();
    ASSERT_EQ(view.GetTiles().GetLoadedCount(), 25);

    struct Case {
        uint32_t category, key;
        uint16_t minIndex, found;
    };
    const Case cases[] = {
        {4, 0, 1, 10},      {4, 2, 1, 12},      {4, 4, 1, 14}, {4, 0x10003, 1, 15},
        {4, 0x50003, 1, 0}, {4, 0x10000, 1, 0},  // the stage is part of the key
        {4, 2, 13, 0},                           // the only match lies below the minimum
        {44, 0, 1, 20},     {44, 3, 1, 23},     {44, 5, 1, 0}, {45, 7, 1, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.FindTile(c.category, c.key, c.minIndex), c.found)
            << "category " << c.category << " key " << std::hex << c.key;
    EXPECT_EQ(typeid(*view.GetTiles().Get(15)), typeid(CStadtKirche));
    EXPECT_EQ(typeid(*view.GetTiles().Get(20)), typeid(CKontorTile));
    EXPECT_EQ(typeid(*view.GetTiles().Get(25)), typeid(CRivalKontorTile));

    // The town places its church and offices through those keys; the building names are in
    // the string table for the tooltips.
    view.ShowMap(6, false, false);
    view.CreateDefaultGrid(20, 40);
    EXPECT_TRUE(view.PlaceLotTile(5, 20, 4, 3, 255));
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 5, 20)->index, 13);
    EXPECT_TRUE(view.PlaceLotTile(8, 20, 44, 4, 255));
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 8, 20)->index, 24);
    EXPECT_FALSE(view.PlaceLotTile(8, 30, 44, 9, 255));
    std::string name;
    ASSERT_TRUE(FindStringText(30042, &name));
    EXPECT_EQ(name, "Half timberedhouse");
    ASSERT_TRUE(FindStringText(30045, &name));
    EXPECT_EQ(name, "Competition");
    EXPECT_FALSE(FindStringText(30040, &name));
}

TEST_F(PublicTileTest, EachKindDrawsItsStripAndOnlyFogMaskedKindsDrawInTheFogPass) {
    Tile(1, 0, {1});            // market hall
    Tile(2, 22, {1});           // market place: not in the fog pass
    Tile(3, 10, {1});           // town information: neither
    Tile(4, 4, {1, 0, 0});      // church
    Tile(5, 45, {1});           // another trader's office
    Tile(6, 40, {1}, true);     // ground, the default kind
    Tile(7, 44, {1, 0}, true);  // trading office
    CLightningView& view = Load();
    struct Case {
        uint16_t id;
        bool fogPass;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, false}, Case{4, true}, Case{5, true},
                          Case{6, true}, Case{7, true}}) {
        CIsoAnim* tile = view.GetTiles().Get(c.id);
        ASSERT_NE(tile, nullptr) << c.id;
        EXPECT_EQ(DrawnAt(20, 15, [&] { tile->Draw(10, 50, 0); }), kColourA) << c.id;
        EXPECT_EQ(DrawnAt(20, 15, [&] { tile->DrawMasked(10, 50, 0); }), c.fogPass ? kColourA : kBackground)
            << c.id;
        // Finished buildings: the whole picture is built; only the built kinds have a site.
        EXPECT_EQ(tile->GetBuiltHeight(), 40u) << c.id;
        EXPECT_EQ(tile->GetOverlayState(), 0) << c.id;
        EXPECT_EQ(tile->GetSecondSprite(nullptr) != nullptr, c.id >= 6) << c.id;
    }
}

TEST_F(PublicTileTest, UnderConstructionTheOfficeHidesItsPictureInTheFogPassTooButTheDefaultKindDoesNot) {
    Tile(6, 40, {1}, true);
    Tile(7, 44, {1, 0}, true);
    Tile(8, 0, {1});
    CLightningView& view = Load();
    CIsoAnim* ground = view.GetTiles().Get(6);
    CIsoAnim* office = view.GetTiles().Get(7);
    CIsoAnim* hall = view.GetTiles().Get(8);
    for (CIsoAnim* tile : {ground, office, hall})
        tile->SetOverlay(10, 40, 10, 50, false);
    // The hall is never built in the view: it ignores the progress.
    EXPECT_EQ(hall->GetOverlayState(), 0);
    EXPECT_EQ(hall->GetBuiltHeight(), 40u);
    EXPECT_EQ(DrawnAt(20, 15, [&] { hall->Draw(10, 50, 0); }), kColourA);

    for (CIsoAnim* tile : {ground, office}) {
        EXPECT_EQ(tile->GetOverlayState(), 1);
        // The overlay starts a tenth of the work behind the progress it is given: 6 of 40.
        EXPECT_EQ(tile->GetBuiltHeight(), 6u);
        // The top of the picture is not built yet: the site shows there.
        EXPECT_EQ(DrawnAt(20, 15, [&] { tile->Draw(10, 50, 0); }), kColourB);
    }
    EXPECT_EQ(DrawnAt(20, 15, [&] { ground->DrawMasked(10, 50, 0); }), kColourA);
    EXPECT_NE(DrawnAt(20, 15, [&] { office->DrawMasked(10, 50, 0); }), kColourA);
}

TEST_F(PublicTileTest, WinterWhitensTheFlaggedPalettesByLevelAndLevelZeroRestoresThem) {
    fixtures::Paletted roof{68, 40, std::vector<uint8_t>(68 * 40, kRoofIndex),
                            std::vector<uint32_t>(256, 0xFF000000u)};
    roof.palette[kRoofIndex] = 0xFF000000u | kRoof;
    WriteFile("tiles/roof.bmp", fixtures::MakeBmpPaletted(roof, 8));
    Tile(1, 0, {1}, false, 1, "tiles/roof.bmp");
    CLightningView& view = Load();
    CIsoAnim* hall = view.GetTiles().Get(1);
    const auto shown = [&] { return DrawnAt(20, 15, [&] { hall->Draw(10, 50, 0); }); };
    EXPECT_EQ(shown(), kRoof);
    struct Step {
        int level;
        uint32_t colour;
        int remembered;
    };
    // Levels beyond the table count as the deepest winter.
    for (const Step& step : {Step{1, kRoofLevel1, 1}, Step{4, kRoofLevel4, 4}, Step{0, kRoof, 0},
                             Step{9, kRoofLevel4, 4}, Step{-3, kRoof, 0}}) {
        view.SetWinterLevel(step.level);
        EXPECT_EQ(shown(), step.colour) << "level " << step.level;
        EXPECT_EQ(view.GetWinterLevel(), step.remembered) << "level " << step.level;
    }

    // A view made afresh in deep winter (a game loaded after another) whitens its new textures.
    view.SetWinterLevel(4);
    m_view.reset();
    CIsoAnim* again = LoadedView().GetTiles().Get(1);
    m_view->SetWinterLevel(4);
    EXPECT_EQ(DrawnAt(20, 15, [&] { again->Draw(10, 50, 0); }), kRoofLevel4);
}

// The town hall is made for every placement, yet its graphics are the loaded file's: a town
// hall placed by the town code is an object without a picture that no cell shows. (Town halls
// come with the grid files; no lot builds one.)
TEST_F(PublicTileTest, APlacedTownHallIsAnObjectWithoutGraphicsThatNoCellShows) {
    Tile(3, 3, {1});
    CLightningView& view = Load();
    view.ShowMap(6, false, false);
    view.CreateDefaultGrid(20, 40);
    EXPECT_TRUE(view.PlaceLotTile(5, 20, 3, 0, 255));
    const CIsoAnim* placed = view.GetTiles().Get(4);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(typeid(*placed), typeid(CTownHallTile));
    EXPECT_EQ(placed->GetFootprintWidth(), 0u);
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 5, 20)->index, 0);
    view.FreeGrid();
    EXPECT_EQ(view.GetTiles().Get(4), nullptr);
    EXPECT_NE(view.GetTiles().Get(3), nullptr);
}

// Records what the default kind hands the cached ground.
class RecordingTarget : public CViewDrawTarget {
public:
    void Scroll(int32_t, int32_t) override {}
    void Init(int32_t, int32_t, int32_t, int32_t) override {}
    bool BeginDraw() override { return true; }
    void StretchBlit(CMemoryTexture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                     int32_t) override {}
    void Blit(CMemoryTexture* texture, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
              int32_t h) override {
        blits.push_back({texture != nullptr ? 1 : 0, x, y, srcX, srcY, w, h});
    }
    void FinishDraw() override {}
    bool BeginPresent(intptr_t) override { return false; }
    void Present(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EndPresent() override {}
    void Reset() override {}
    void Validate() override {}
    void InvalidateAll() override {}
    bool IsClean() const override { return true; }

    std::vector<std::vector<int32_t>> blits;
};

TEST_F(PublicTileTest, OnlyTheDefaultKindDrawsIntoTheCachedGroundAndStripsRightOfTheFrontCellMoveRight) {
    Tile(6, 40, {1}, false, 2);
    Tile(8, 0, {1});
    CLightningView& view = Load();
    CIsoAnim* ground = view.GetTiles().Get(6);
    ASSERT_EQ(ground->GetStripCount(), 2u);
    const TileRect front = ground->GetStripRects()[0];
    const TileRect right = ground->GetStripRects()[1];
    RecordingTarget target;
    ground->DrawToTarget(&target, 100, 200, 0);
    ground->DrawToTarget(&target, 100, 200, 1);
    ground->DrawToTarget(&target, 100, 200, 2);  // no such strip
    view.GetTiles().Get(8)->DrawToTarget(&target, 100, 200, 0);
    using Blit = std::vector<int32_t>;
    EXPECT_EQ(target.blits,
              (std::vector<Blit>{{1, 100, 200 - int32_t(front.h), int32_t(front.x), int32_t(front.y),
                                  int32_t(front.w), int32_t(front.h)},
                                 {1, 100 + int32_t(right.w), 200 - int32_t(right.h), int32_t(right.x),
                                  int32_t(right.y), int32_t(right.w), int32_t(right.h)}}));
}

}  // namespace
