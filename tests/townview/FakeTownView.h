#pragma once
// Recording stand-ins for the town view, the sea chart, the ship side menu, the parchment,
// the game screen and the keyboard, for every test of the view side of battles, harbour
// traffic and sieges. Each keeps what it was asked to do; FakeViews installs them all into
// the seam and the ports and puts the defaults back when it ends.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/Views.h"
#include "townview/SiegeDistanceField.h"
#include "townview/TownViewPorts.h"

// A figure the fake view made.
struct FakeFigure {
    int32_t x = 0;  // 16.16 map point as given
    int32_t y = 0;
    int kind = 0;
    uint32_t parameter = 0;
    uint32_t flags = 0;
    uint32_t id = 0;
    // CIsoShip state of a ship figure.
    int32_t shipX = 0;
    int32_t shipY = 0;
    uint8_t heading = 0;
    uint8_t sailLevel = 0;
};

struct FakeCourseArrow {
    uint32_t figure = 0;
    int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    bool temporary = false;
    bool operator==(const FakeCourseArrow&) const = default;
};

struct FakeSound {
    uint32_t sound = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const FakeSound&) const = default;
};

struct FakeTile {
    bool rock = false;
    int column = 0, row = 0, width = 0, height = 0;
    bool operator==(const FakeTile&) const = default;
};

struct FakeDraw {
    bool shadow = false;
    uint32_t figure = 0;
    uint32_t colour = 0;
    bool operator==(const FakeDraw&) const = default;
};

class FakeLightningView : public ILightningViewPort {
public:
    // --- what it was asked ---
    std::map<uint32_t, FakeFigure> figures;  // live figures by handle
    std::vector<uint32_t> removed;           // handles removed, in order
    std::vector<FakeCourseArrow> courseArrows;
    std::vector<FakeSound> sounds;
    std::vector<FakeTile> tiles;
    std::vector<FakeDraw> draws;
    std::vector<std::string> calls;  // map and visibility calls in order
    bool shown = false;
    int battleMapWidth = 0, battleMapHeight = 0;
    int attackMapTown = -1;
    uint32_t nextHandle = 1;

    // --- what it answers ---
    int shownMapId = 255;
    int32_t gridWidth = 0, gridHeight = 0;
    std::vector<uint16_t> ground, objects;  // per cell, gridWidth x gridHeight
    uint32_t clock = 0;
    std::map<uint32_t, uint32_t> baseCells;                          // object tile cell -> its base cell
    std::map<std::pair<int, int>, std::vector<NodePath>> nodePaths;  // (map, class)
    std::map<std::pair<int, int>, std::vector<uint32_t>> spawnCells;
    int32_t attackOffsetColumn = 0, attackOffsetRow = 0;

    // Figures of a kind still held.
    std::vector<uint32_t> FiguresOfKind(int kind) const {
        std::vector<uint32_t> out;
        for (const auto& [handle, figure] : figures)
            if (figure.kind == kind)
                out.push_back(handle);
        return out;
    }
    // A figure ends on its own (an animation ran out).
    void DropFigure(uint32_t handle) { figures.erase(handle); }

    bool Exists() const override { return true; }
    bool IsShown() const override { return shown; }
    void SetShown(bool on) override {
        shown = on;
        calls.push_back(on ? "town view shown" : "town view hidden");
    }
    void RemoveFigure(uint32_t figure) override {
        removed.push_back(figure);
        figures.erase(figure);
    }
    uint32_t PlaySoundAt(uint32_t sound, int32_t x, int32_t y) override {
        sounds.push_back({sound, x, y});
        return static_cast<uint32_t>(sounds.size());
    }
    void CreateBattleMap(int32_t width, int32_t height) override {
        battleMapWidth = width;
        battleMapHeight = height;
        shownMapId = 255;
        calls.push_back("battle map");
    }
    void PlaceIslandTile(int column, int row, int width, int height) override {
        tiles.push_back({false, column, row, width, height});
    }
    void PlaceRockTile(int column, int row, int width, int height) override {
        tiles.push_back({true, column, row, width, height});
    }
    uint32_t AddCreature(int32_t x, int32_t y, int kind, uint32_t parameter, uint32_t flags,
                         uint32_t id) override {
        const uint32_t handle = nextHandle++;
        FakeFigure figure;
        figure.x = x;
        figure.y = y;
        figure.kind = kind;
        figure.parameter = parameter;
        figure.flags = flags;
        figure.id = id;
        figures[handle] = figure;
        return handle;
    }
    bool HasFigure(uint32_t figure) const override { return figures.count(figure) != 0; }
    bool SetShipPosition(uint32_t figure, int32_t x, int32_t y, uint8_t heading, uint8_t sailLevel) override {
        auto it = figures.find(figure);
        if (it == figures.end())
            return false;
        it->second.shipX = x;
        it->second.shipY = y;
        it->second.heading = heading;
        it->second.sailLevel = sailLevel;
        return true;
    }
    bool SetCourseArrow(uint32_t figure, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                        bool temporary) override {
        if (!HasFigure(figure))
            return false;
        courseArrows.push_back({figure, fromX, fromY, toX, toY, temporary});
        return true;
    }
    void DrawCloudShadow(uint32_t figure, uint32_t colour) override {
        draws.push_back({true, figure, colour});
    }
    void DrawCloud(uint32_t figure, uint32_t colour) override { draws.push_back({false, figure, colour}); }
    void ShowTownAttackMap(int town) override {
        attackMapTown = town;
        shownMapId = town + kAttackMapFlag;
        calls.push_back("attack map " + std::to_string(town));
    }
    uint32_t FindObjectBaseCell(uint32_t cell) const override {
        auto it = baseCells.find(cell);
        return it == baseCells.end() ? cell : it->second;
    }

    int ShownMapId() const override { return shownMapId; }
    int32_t GridWidth() const override { return gridWidth; }
    int32_t GridHeight() const override { return gridHeight; }
    uint16_t GroundCategory(uint32_t cell) const override { return cell < ground.size() ? ground[cell] : 0; }
    uint16_t ObjectCategory(uint32_t cell) const override {
        return cell < objects.size() ? objects[cell] : 0;
    }
    uint32_t ViewClock() const override { return clock; }
    void GetAttackMapOffset(int /*town*/, int32_t& column, int32_t& row) const override {
        column = attackOffsetColumn;
        row = attackOffsetRow;
    }
    std::vector<NodePath> LoadNodePaths(int map, int nodeClass) const override {
        auto it = nodePaths.find({map, nodeClass});
        return it == nodePaths.end() ? std::vector<NodePath>{} : it->second;
    }
    std::vector<uint32_t> LoadSpawnCells(int town, int spawnClass) const override {
        auto it = spawnCells.find({town, spawnClass});
        return it == spawnCells.end() ? std::vector<uint32_t>{} : it->second;
    }

    // --- harbour traffic ---
    struct HarbourSound {
        int32_t x = 0;
        int32_t y = 0;
        int kind = 0;
        bool operator==(const HarbourSound&) const = default;
    };
    std::vector<HarbourSound> harbourSounds;
    void PlayHarbourSound(int32_t x, int32_t y, int kind) override { harbourSounds.push_back({x, y, kind}); }
    // The same berth paths for every town's map.
    void SetBerths(const std::vector<NodePath>& paths) {
        for (int town = 0; town < kTownCount; ++town)
            nodePaths[{town, kNodeClassBerths}] = paths;
    }

    // --- the siege in the town view ---
    std::map<uint32_t, SiegeFigureFields> siegeFigures;  // the siege fields of live figures
    int pendingWalkersActivated = 0;
    int walkersRemoved = 0;
    SiegeFigureFields* SiegeFigure(uint32_t figure) override {
        if (figures.count(figure) == 0) {
            siegeFigures.erase(figure);
            return nullptr;
        }
        return &siegeFigures[figure];
    }
    // No object (or one of 48, 49) and walkable ground; figures are not counted.
    bool IsCellWalkable(uint32_t cell, uint32_t /*ignore*/) const override {
        const uint16_t object = ObjectCategory(cell);
        const uint16_t g = GroundCategory(cell);
        return (object == 0 || object == 48 || object == 49) &&
               (g == 16 || g == 23 || g == 24 || g == 25 || g == 40);
    }
    // One step (two up the diagonals) from the cell reaches a town-wall tile.
    bool IsWalkableStep(int32_t x, int32_t y, uint8_t direction) const override {
        int cx = x;
        int cy = y;
        bool inside = StepSiegeCell(cx, cy, direction, gridWidth, gridHeight);
        if (direction == 0x20 || direction == 0xE0)
            inside = StepSiegeCell(cx, cy, direction, gridWidth, gridHeight);
        if (!inside)
            return false;
        const uint16_t object = ObjectCategory(static_cast<uint32_t>(cy * gridWidth + cx));
        return object == 41 || object == 46 || object == 47;
    }
    void ActivatePendingWalkers() override { ++pendingWalkersActivated; }
    void RemoveWalkers() override { ++walkersRemoved; }
    // --- end of the siege's block ---
};

class FakeNavMap : public INavMapPort {
public:
    bool shown = true;
    std::vector<std::string> calls;
    std::map<int, ChartPos> markers;

    bool Exists() const override { return true; }
    bool IsShown() const override { return shown; }
    void SetShown(bool on) override {
        shown = on;
        calls.push_back(on ? "chart shown" : "chart hidden");
    }
    void AddBattleMarker(int slot, int32_t x, int32_t y) override { markers[slot] = {x, y}; }
    void RemoveBattleMarker(int slot) override { markers.erase(slot); }
};

class FakeShipSideMenu : public ISideMenuShipPort {
public:
    // The selection list; Select makes a new list object, as the menu does on every change.
    std::vector<uint16_t> lists[2];
    int current = -1;
    int displayedSail = -1;
    int knotsRedrawn = 0;

    void Select(std::vector<uint16_t> ships) {
        current = current == 0 ? 1 : 0;
        lists[current] = std::move(ships);
    }
    void ClearSelection() { current = -1; }
    const std::vector<uint16_t>* GetSelectedShips() const override {
        return current < 0 ? nullptr : &lists[current];
    }
    void SetDisplayedSailLevel(uint8_t level) override { displayedSail = level; }
    void InvalidateKnots() override { ++knotsRedrawn; }
};

class FakeParchment : public IParchmentView {
public:
    bool visible = false;
    int closingButton = -1;
    bool showAnswer = true;  // what a Show reports (the parchment took the request)
    int closedTop = 0;
    std::vector<std::string> texts;
    std::vector<ParchmentRequest> requests;

    bool CloseTop() override {
        ++closedTop;
        visible = false;
        return true;
    }
    void Show(const ParchmentRequest& request) override {
        requests.push_back(request);
        texts.push_back(request.text ? request.text : "");
        visible = true;
    }
    bool IsVisible() const override { return visible; }
    int ClosingButton() const override { return closingButton; }
    // The player closes it with a button (-1: the close button).
    void CloseWith(int button) {
        visible = false;
        closingButton = button;
    }
};

class FakeGameScreen : public IGameScreenView {
public:
    int tooltipsHidden = 0;
    void HideTooltip() override { ++tooltipsHidden; }
};

class FakeKeyboard : public IKeyboardView {
public:
    std::set<uint32_t> pressed;
    void Press(uint32_t key) { pressed.insert(key); }
    bool ConsumeKey(uint32_t key) override { return pressed.erase(key) != 0; }
};

// Installs the fakes for the life of the object.
struct FakeViews {
    FakeLightningView townView;
    FakeNavMap navMap;
    FakeShipSideMenu sideMenu;
    FakeParchment parchment;
    FakeGameScreen gameScreen;
    FakeKeyboard keyboard;

    FakeViews() {
        InstallPorts(&townView, &navMap, &sideMenu);
        Views().parchment = &parchment;
        Views().gameScreen = &gameScreen;
        Views().keyboard = &keyboard;
    }
    ~FakeViews() {
        ResetPorts();
        ResetViews();
    }
    FakeViews(const FakeViews&) = delete;
    FakeViews& operator=(const FakeViews&) = delete;
};
