// The town's population in the view: the walker pools of the four citizen classes and the
// children, the first population when a town is shown, the streams of arriving and leaving
// citizens, the balance of wanderers, the fixed walkers and the town official.
#include "townview/LightningView.h"

bool CLightningView::HoldsOtherFigure(uint32_t column, uint32_t row, uint16_t ownId) const {
    const TownCell* cell = CellAt(column, row, kFigureLayer);
    return cell && cell->index != 0 && cell->index != ownId;
}
