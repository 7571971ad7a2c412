#pragma once
// The click fixture with stand-in kinds for the figures the effects and clicks meet: citizens,
// birds, fishing boats and ships (the test ship kind), made through the factory's maker hook,
// and a recording ripple field.
#include <memory>
#include <vector>

#include "BuildingClickFixture.h"
#include "TestShipKind.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "gamescreen/SideMenuShip.h"
#include "townview/ViewFigurePorts.h"
#include "townview/creatures/CreatureFactory.h"
#include "townview/creatures/CreatureKind.h"

namespace lvtest {

// A figure of a type that stands where it was placed; a bird's flight height is its parameter.
template <uint32_t Type>
class StandInKind : public TCreatureKind<StandInKind<Type>, Type>, public IFlyingFigure {
public:
    bool Tick() override { return true; }
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override {
        this->m_x = x;
        this->m_y = y;
        this->m_direction = direction;
        this->m_id = id;
        m_height = int32_t(parameter);
        ++s_placed;
    }
    void OnRemove() override {}
    int32_t GetFlightHeight() const override { return m_height; }
    // Walks to map pixels (x, y).
    void WalkTo(int32_t x, int32_t y) {
        this->m_x = x * 65536;
        this->m_y = y * 65536;
    }
    int32_t m_height = 0;
    static inline int s_placed = 0;
};

class RecordingRippleField : public IWaterRippleField {
public:
    void Resize(int32_t w, int32_t h) override { sizes.push_back({w, h}); }
    void Disturb(int32_t x, int32_t y, int32_t strength) override { disturbed.push_back({x, y, strength}); }
    void Step(uint32_t ms) override { steps.push_back(ms); }
    void MarkDirty(const DodRect&) override { ++dirty; }
    std::vector<std::vector<int32_t>> sizes, disturbed;
    std::vector<uint32_t> steps;
    int dirty = 0;
};

class EffectsViewTest : public ClickViewTest {
protected:
    void SetUp() override {
        ClickViewTest::SetUp();
        FrameClock::Set(10000);
        g_UiRandom.Seed(7);
        m_oldMaker = SetCreatureMaker(&Maker);
        s_birdHeights.clear();
        StandInKind<15>::s_placed = 0;
        StandInKind<24>::s_placed = 0;
        // The figures find their view through the game's pointer.
        g_TownView = &View();
    }
    void TearDown() override {
        if (g_TownView == &View())
            g_TownView = nullptr;
        View().SetRippleField(nullptr);
        SetCreatureMaker(m_oldMaker);
        g_ShipMenu = nullptr;
        m_menu.reset();
        ClickViewTest::TearDown();
    }
    static std::unique_ptr<CCreature> Maker(uint32_t type) {
        switch (type) {
        case 0: return std::make_unique<StandInKind<0>>();
        case 1: return std::make_unique<StandInKind<1>>();
        case 5: return std::make_unique<StandInKind<5>>();
        case 13: return std::make_unique<TestShipKind>();
        case 15: return std::make_unique<StandInKind<15>>();
        case 16: return std::make_unique<StandInKind<16>>();
        case 17: return std::make_unique<StandInKind<17>>();
        case 24: return std::make_unique<StandInKind<24>>();
        default: return nullptr;
        }
    }
    // The ship side menu that owns the selection.
    CSideMenu_Ship& Menu() {
        if (!m_menu) {
            m_menu = std::make_unique<CSideMenu_Ship>();
            g_ShipMenu = m_menu.get();
        }
        return *m_menu;
    }
    std::vector<uint16_t> Selected() {
        const uint16_t* ships = nullptr;
        uint8_t kind = 0;
        const uint32_t n = Menu().GetSelectedShips(&ships, &kind, true);
        return ships ? std::vector<uint16_t>(ships, ships + n) : std::vector<uint16_t>{};
    }
    // A ship figure of a fleet ship at map pixels (x, y), in the view's ship list.
    uint16_t ShipFigure(uint16_t ship, int32_t x, int32_t y) {
        CCreature* figure = View().AddCreature(x * 65536, y * 65536, 13, ship, 0x20, 0, nullptr);
        EXPECT_NE(figure, nullptr);
        View().AddShipFigure(figure->m_id);
        return figure->m_id;
    }
    uint16_t Citizen(uint32_t type, int32_t x, int32_t y) {
        CCreature* figure = View().AddCreature(x * 65536, y * 65536, type, 0, 0x20, 0, nullptr);
        EXPECT_NE(figure, nullptr);
        return figure ? figure->m_id : 0;
    }

    std::unique_ptr<CSideMenu_Ship> m_menu;
    CreatureMakerHook m_oldMaker = nullptr;
    static inline std::vector<int32_t> s_birdHeights;
};

}  // namespace lvtest
