#pragma once
// What the harbour traffic needs of the town view: the shown town's berth paths and its
// harbour sounds. The town view implements it; tests use a recording fake.
#include <cstdint>
#include <vector>

// A point of the town view in view coordinates.
struct ViewPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class IHarbourViewPort {
public:
    virtual ~IHarbourViewPort() = default;
    // Whether the town view is shown.
    virtual bool IsVisible() const { return false; }
    // Berths of the map shown; per berth a path from the sea to the berth.
    virtual int GetBerthCount() const { return 0; }
    virtual std::vector<ViewPoint> GetBerthPath(int /*berth*/) const { return {}; }
    // A harbour sound at a view point: kind 0 a ship leaves its berth, 1 an arriving ship
    // takes in sail.
    virtual void PlayHarbourSound(int32_t /*x*/, int32_t /*y*/, int /*kind*/) {}
};
