#include "pixmoor/device2d/core/DrawState.h"

DrawState& CurrentDrawState() {
    static DrawState state;
    return state;
}
