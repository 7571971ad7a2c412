#pragma once
// What the town view asks of the figures and fields that other parts of the town view bring:
// a ship figure (its fleet ship, frame rectangle, target marker and wake point) and the water
// ripple field. The view keeps a ship list of figure ids and at most one ripple field; until
// their kinds exist the list stays empty and no field is installed, and every call that would
// reach them does nothing.
#include <cstdint>

#include "pixmoor/device2d/core/DodTypes.h"

class IShipFigure {
public:
    virtual ~IShipFigure() = default;
    // The fleet's ship index the figure shows.
    virtual uint16_t GetShipIndex() const = 0;
    // The figure's frame rectangle in map pixels.
    virtual void GetFrameRect(DodRect* rect) const = 0;
    // The target marker blinks (a sea battle's attack order).
    virtual void BlinkMarker() = 0;

    // The wake point in whole map pixels; Place sets it to the placed position, the view's
    // ripple step moves it toward the figure.
    int32_t startX = 0;
    int32_t startY = 0;
};

class IWaterRippleField {
public:
    virtual ~IWaterRippleField() = default;
    // The field's size in screen pixels (0 x 0: no field).
    virtual void Resize(int32_t width, int32_t height) = 0;
    // A disturbance at a point relative to the view's screen rectangle.
    virtual void Disturb(int32_t x, int32_t y, int32_t strength) = 0;
    // Moves the waves on by an interval in milliseconds.
    virtual void Step(uint32_t ms) = 0;
    // The changed parts of the view's rectangle join the dirty region.
    virtual void MarkDirty(const DodRect& viewRect) = 0;
};

// What the figure clicks ask of a soldier: whether it defends the town (its side bit) and
// whether it stands on the wall.
class ISoldierFigure {
public:
    virtual ~ISoldierFigure() = default;
    virtual bool IsDefender() const = 0;
    virtual bool IsOnWall() const = 0;
};

// What the view asks of a bird: its flight height (the birds are drawn lowest first).
class IFlyingFigure {
public:
    virtual ~IFlyingFigure() = default;
    virtual int32_t GetFlightHeight() const = 0;
};

// What the view's spawners set on an effect figure after placing it.
class IEffectFigure {
public:
    virtual ~IEffectFigure() = default;
    virtual void SetAlpha(uint8_t alpha) = 0;
    virtual void SetFadeRate(int32_t rate) = 0;
};
