#pragma once
// A ship figure for the view's ship rules while the real ship kind is not there: registered as
// creature type 13 through the factory's maker hook, it stands at its placed point with a
// frame rectangle of the test's choosing and shows the fleet ship given as its kind parameter.
#include "townview/ViewFigurePorts.h"
#include "townview/creatures/CreatureFactory.h"
#include "townview/creatures/CreatureKind.h"

namespace lvtest {

class TestShipKind : public TCreatureKind<TestShipKind, 13>, public IShipFigure {
public:
    bool Tick() override { return true; }
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override {
        m_x = x;
        m_y = y;
        m_direction = direction;
        m_id = id;
        m_ship = uint16_t(parameter);
        startX = MapX();
        startY = MapY();
    }
    void OnRemove() override {}
    uint16_t GetShipIndex() const override { return m_ship; }
    // A 40 x 30 frame around the anchor.
    void GetFrameRect(DodRect* rect) const override {
        *rect = {MapX() - 20, MapY() - 30, MapX() + 20, MapY()};
    }
    void BlinkMarker() override { ++m_blinks; }

    uint16_t m_ship = 0;
    int m_blinks = 0;

    static std::unique_ptr<CCreature> Maker(uint32_t type) {
        return type == 13 ? std::make_unique<TestShipKind>() : nullptr;
    }
};

}  // namespace lvtest
