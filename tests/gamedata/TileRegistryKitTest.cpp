// The generated tile kit as the town view loads it from the game folder: the houses' keys find
// their tiles, and every town of a new world is built up with every placement finding a tile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../HeadlessGraphics.h"
#include "2DLib/GraphicsArchives.h"
#include "common/MessageSink.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "kvdriver/DemoWorld.h"
#include "session/SimulationState.h"
#include "townview/LightningView.h"
#include "world/Town.h"

namespace {

// Passes the town code's calls on to the view and keeps the placements that found no tile.
class PlacementRecorder : public ILightningView {
public:
    // Only a reference is kept, so the view must outlive the recorder.
    explicit PlacementRecorder(CLightningView& view) : m_view(view) {}
    bool Exists() const override { return true; }
    int ShownTown() const override { return m_view.ShownTown(); }
    // Counts the call, then passes it to the real view, whose result tells whether a tile was
    // found. A miss is kept as text with its category, key, row and column. The count goes up
    // before the result is known, so m_placed holds attempts, not successes.
    void PlaceTile(int row, int column, int category, uint32_t key, uint8_t flags) override {
        ++m_placed;
        if (!m_view.PlaceLotTile(row, column, category, key, flags))
            m_failed.push_back("category " + std::to_string(category) + " key " + std::to_string(key) +
                               " at " + std::to_string(row) + ", " + std::to_string(column));
    }
    void SetTileOverlay(int row, int column, int done, int total, int burning) override {
        m_view.SetTileOverlay(row, column, done, total, burning);
    }
    void SetWinterLevel(int level) override { m_view.SetWinterLevel(level); }
    void SetGhostTiles(const std::vector<GhostTile>& tiles) override { m_view.SetGhostTiles(tiles); }

    CLightningView& m_view;
    int m_placed = 0;
    std::vector<std::string> m_failed;
};

class TileRegistryKit : public ::testing::Test {
protected:
    void SetUp() override {
        // The receiver is installed before any loading, so messages raised by LoadData land in
        // m_messages, where a test can demand that there are none.
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
        ASSERT_TRUE(m_graphics.Start("./libpixmoor.so", "tile kit test"));
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_NE(GetArchiveContainer(), nullptr);
        m_view = std::make_unique<CLightningView>();
        m_view->SetPosition(0, 40, 0);
        m_view->SetSize(800, 520, 0);
        ASSERT_TRUE(m_view->LoadData());
        m_oldView = Views().townView;
    }
    // The earlier view goes back first, because the pointer may still refer to a recorder that
    // ended with the test body. The earlier receiver must also return before the fixture dies, as
    // the installed one captures this.
    void TearDown() override {
        Views().townView = m_oldView;
        m_view.reset();
        UnmountArchives();
        ResetSimulation();
        SetMessageReceiver(m_oldReceiver);
    }

    // Declared first and so destroyed last, after the view.
    HeadlessGraphics m_graphics;
    std::unique_ptr<CLightningView> m_view;
    ILightningView* m_oldView = nullptr;
    MessageReceiver m_oldReceiver;
    std::vector<std::string> m_messages;
};

// (The churches and offices by their keys are the kit's own test, IsoKitLoadTest.)
TEST_F(TileRegistryKit, EveryHouseKeyFindsATile) {
    CLightningView& view = *m_view;
    ASSERT_GT(view.GetTiles().GetLoadedCount(), 0);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_NE(view.FindTile(45, 0, 1), 0);
    // Three categories, two facings and three variants make 18 keys. The facing sits above the low
    // 16 bits and the variant in them: facing 224 with variant 2 gives 14680064 + 2 = 14680066. A
    // result of 0 means no tile.
    for (uint32_t category : {42u, 80u, 81u})
        for (uint32_t facing : {32u, 224u})
            for (uint32_t variant = 0; variant < 3; ++variant)
                EXPECT_NE(view.FindTile(category, facing << 16 | variant, 1), 0)
                    << "house " << category << " facing " << facing << " variant " << variant;
}

TEST_F(TileRegistryKit, EveryTownOfANewWorldPlacesEveryTile) {
    SetUpDemoWorld(0, 1300);
    PlacementRecorder recorder(*m_view);
    // Installed after the world is set up, so only placements made while showing a map are
    // recorded.
    Views().townView = &recorder;
    for (int town = 0; town < kTownCount; ++town) {
        // Count and failures start afresh for each town, so a miss is blamed on the right one.
        recorder.m_placed = 0;
        recorder.m_failed.clear();
        m_view->ShowMap(town, true, false);
        ASSERT_EQ(m_view->ShownTown(), town);
        // A town that placed nothing would have no failures either, so the count must be above 0
        // for an empty list to mean anything.
        EXPECT_GT(recorder.m_placed, 0) << "town " << town;
        for (const std::string& failure : recorder.m_failed)
            ADD_FAILURE() << "town " << town << ": " << failure;
    }
}

}  // namespace
