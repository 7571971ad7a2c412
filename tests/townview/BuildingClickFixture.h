/*
 * Lets a test click on a real town view and read back what the click asked for as plain lines of
 * text. The fixture installs two recorders in place of the click targets and the sound output, so
 * each request ends in a vector or map that the test compares. Load writes the tile files and
 * their list, has the view build its tiles from them through a substitute maker, then shows the
 * town and lays the grid. The recorders also feed state back: the selected ships, the sample
 * handles and which samples have finished are set by the test and read by the view.
 */
#pragma once
// The town view on test tiles with one loaded tile per category a test names, showing town 6
// on a 20 x 40 grid, and recording fakes of what a building click opens and of the sound
// output.
#include <map>
#include <string>
#include <vector>

#include "LightningViewFixture.h"
#include "common/Indexes.h"
#include "fleet/Fleet.h"
#include "session/SimulationState.h"
#include "townview/BuildingClickTargets.h"
#include "townview/ViewSounds.h"
#include "world/World.h"

namespace lvtest {

constexpr int kClickTown = 6;

// A test tile with a footprint of its own.
class FootprintTile : public TestTile {
public:
    FootprintTile(uint32_t category, uint32_t w, uint32_t h) : TestTile(category), m_w(w), m_h(h) {
        // A w by h footprint gets w + h - 1 strips, so 2 x 2 has 3 and 1 x 1 has one; all share
        // the same rectangle.
        m_strips.assign(w + h - 1, TileRect{0, 0, 34, 21});
    }
    uint32_t GetFootprintWidth() const override { return m_w; }
    uint32_t GetFootprintHeight() const override { return m_h; }
    const TileRect* GetStripRects() const override { return m_strips.data(); }
    uint32_t m_w, m_h;
    std::vector<TileRect> m_strips;
};

// Every call a click makes, as a line.
class RecordingClickTargets : public IBuildingClickTargets {
public:
    void ShowPage(BuildingPageKind page) override { calls.push_back("page " + std::to_string(int(page))); }
    // The fake owns the record and drops it on return, so the line keeps only the column and row,
    // as in "dwelling 4,9".
    void ShowDwelling(std::unique_ptr<BuildingCellRecord> cell) override {
        calls.push_back("dwelling" + At(*cell));
    }
    void ShowBuildingInfo(std::unique_ptr<BuildingCellRecord> cell) override {
        calls.push_back("business" + At(*cell));
    }
    void OpenWindow(BuildingWindowKind window) override {
        calls.push_back("window " + std::to_string(int(window)));
    }
    void OpenTownInfo(int town) override { calls.push_back("town info " + std::to_string(town)); }
    void OpenWellInfo(uint8_t owner) override { calls.push_back("well " + std::to_string(owner)); }
    void OpenCelebration(std::unique_ptr<BuildingCellRecord> cell) override {
        calls.push_back("celebration" + At(*cell));
    }
    void OpenHospital(std::unique_ptr<BuildingCellRecord> cell) override {
        calls.push_back("hospital" + At(*cell));
    }
    void OpenTownShipList(uint8_t town, uint16_t player) override {
        calls.push_back("ship list " + std::to_string(town) + " " + std::to_string(player));
    }
    // Hands out a pointer into the vector itself, valid only until the selection changes; an empty
    // selection gives null and 0.
    uint32_t GetSelectedShips(const uint16_t** ships) override {
        *ships = selection.empty() ? nullptr : selection.data();
        return uint32_t(selection.size());
    }
    // Really empties the selection besides logging, so whatever asks for the ships later in the
    // same click finds none.
    void ClearShipSelection() override {
        selection.clear();
        calls.push_back("clear");
    }
    // Logs the first selected ship; at() throws if a trade is opened with nothing selected.
    void OpenShipTrade() override { calls.push_back("ship trade " + std::to_string(selection.at(0))); }
    void OpenTrade(int32_t mode, uint16_t subject, uint8_t town) override {
        calls.push_back("trade " + std::to_string(mode) + " " + std::to_string(subject) + " " +
                        std::to_string(town));
    }
    void ShowMessage(const char* text) override { calls.push_back(std::string("message ") + text); }
    void ClickAttackMapCell(int32_t column, int32_t row) override {
        calls.push_back("attack " + std::to_string(column) + "," + std::to_string(row));
    }

    static std::string At(const BuildingCellRecord& cell) {
        return " " + std::to_string(cell.column) + "," + std::to_string(cell.row);
    }
    std::vector<std::string> calls;
    std::vector<uint16_t> selection;
};

// Samples as numbered handles with a length each; finished when the test says so.
class RecordingSoundOutput : public IViewSoundOutput {
public:
    struct Played {
        uint32_t id;
        bool a, b;
        int32_t volume, pan;
    };
    bool SamplesOn() const override { return on; }
    uint32_t GetSoundListSize(uint32_t list) const override {
        const auto it = lists.find(list);
        return it == lists.end() ? 0 : it->second;
    }
    kvplat::SndSample* PlaySample(uint32_t id, bool a, bool b, int32_t volume, int32_t pan) override {
        // Recorded before the refusal below, so a play that yields no sample still takes an index.
        // The handle is the new count times 16: the first play gives 16, which Index turns back
        // into 0, and no handle is ever null.
        played.push_back({id, a, b, volume, pan});
        if (!giveSamples)
            return nullptr;
        // Handles are only compared, never followed.
        return reinterpret_cast<kvplat::SndSample*>(static_cast<uintptr_t>(played.size()) * 16);
    }
    void SetSamplePan(kvplat::SndSample* sample, int32_t pan) override { pans[Index(sample)] = pan; }
    void SetSampleVolume(kvplat::SndSample* sample, int32_t volume) override {
        volumes[Index(sample)] = volume;
    }
    void ReleaseSample(kvplat::SndSample* sample) override { released.push_back(Index(sample)); }
    uint32_t SampleLengthMs(kvplat::SndSample*) override { return length; }
    // An entry's presence marks the sample finished, whatever bool it holds.
    bool SampleFinished(kvplat::SndSample* sample) override { return finished.count(Index(sample)) != 0; }
    void EndSample(kvplat::SndSample* sample) override { ended.push_back(Index(sample)); }
    // The played entry (0-based) a handle stands for.
    static size_t Index(kvplat::SndSample* sample) { return reinterpret_cast<uintptr_t>(sample) / 16 - 1; }

    bool on = true;
    bool giveSamples = true;
    uint32_t length = 1000;
    std::map<uint32_t, uint32_t> lists;
    std::vector<Played> played;
    // Keyed by played index; only the last value set for a sample remains.
    std::map<size_t, int32_t> pans, volumes;
    std::vector<size_t> released, ended;
    std::map<size_t, bool> finished;
};

class ClickViewTest : public ViewTest {
protected:
    struct LoadedTile {
        uint16_t id;
        uint32_t category;
        // Footprint of a test tile; not used for a real one.
        uint32_t w = 1, h = 1;
        // A tile file the test wrote itself, loaded with the real factory.
        bool real = false;
    };
    void SetUp() override {
        ViewTest::SetUp();
        ResetSimulation();
        m_player = g_World.AddTrader(0, 1, 0, 0);
        m_rival = g_World.AddTrader(1, 1, 0, 0);
        m_session.m_currentPlayer = m_player;
        SetBuildingClickTargets(&m_targets);
        SetViewSoundOutput(&m_sound);
    }
    void TearDown() override {
        // The fakes are members of the fixture, so the global pointers to them are cleared before
        // it goes away.
        SetBuildingClickTargets(nullptr);
        SetViewSoundOutput(nullptr);
        ViewTest::TearDown();
        ResetSimulation();
    }
    // Loads the tiles and shows the town on a 20 x 40 default grid.
    CLightningView& Load(const std::vector<LoadedTile>& tiles) {
        std::string list;
        for (const LoadedTile& s : tiles) {
            const std::string name = std::to_string(s.id) + ".let";
            if (!s.real)
                WriteFile("tiles/" + name, TileHeader(s.id, s.category));
            // Each name ends in a zero byte, so tiles 142 and 143 give "142.let", zero, "143.let",
            // zero; the list is written as bytes to keep those zeros.
            list += name + '\0';
        }
        WriteFile("tiles/files.lst", std::vector<uint8_t>(list.begin(), list.end()));
        // MakeInOrder is static and cannot see this argument, so the list reaches it through these
        // two statics. The pointer refers to the caller's vector and is meant only for the loading
        // below.
        s_order = &tiles;
        s_next = 0;
        const IsoAnimMaker previous = SetIsoAnimMaker(&MakeInOrder);
        CLightningView& view = LoadedView();
        // Put back at once, so tiles made later do not draw on the list.
        SetIsoAnimMaker(previous);
        for (const LoadedTile& s : tiles)
            if (auto* tile = static_cast<TestTile*>(view.GetTiles().Get(s.id)); tile && !s.real)
                tile->m_id = s.id;
        view.ShowMap(kClickTown, false, false);
        view.CreateDefaultGrid(20, 40);
        return view;
    }
    static std::unique_ptr<CIsoAnim> MakeInOrder(uint32_t category, uint32_t key, bool atLoading) {
        // Takes one entry per call, relying on the view making its tiles in list order, once each;
        // the index is not checked against the list's size.
        const LoadedTile& s = (*s_order)[s_next++];
        if (s.real) {
            // With this maker removed, CreateIsoAnim reaches the real factory instead of coming
            // back here; it is reinstalled afterwards for the next entry.
            const IsoAnimMaker maker = SetIsoAnimMaker(nullptr);
            std::unique_ptr<CIsoAnim> tile = CreateIsoAnim(category, key, atLoading);
            SetIsoAnimMaker(maker);
            return tile;
        }
        return std::make_unique<FootprintTile>(category, s.w, s.h);
    }
    // Only for the id of a loaded test tile: the lookup is not checked for null, and a real tile
    // is not a TestTile.
    TestTile& Tile(uint16_t id) { return *static_cast<TestTile*>(View().GetTiles().Get(id)); }
    // A ship of the owner lying in a town (255: at sea).
    static uint16_t Ship(uint16_t owner, uint8_t town, uint16_t state = 0) {
        uint16_t index = kNone16;
        // A ship at sea is also created in port, in town 0, and loses its current town further
        // down.
        CShip* ship = g_Fleet.CreateShip(index, town < kTownCount ? town : 0, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = uint8_t(owner);
        ship->m_state = state;
        if (town >= kTownCount)
            ship->m_currentTown = kNone8;
        return index;
    }

    RecordingClickTargets m_targets;
    RecordingSoundOutput m_sound;
    uint16_t m_player = 0;
    uint16_t m_rival = 0;
    static inline const std::vector<LoadedTile>* s_order = nullptr;
    static inline size_t s_next = 0;
};

}  // namespace lvtest
