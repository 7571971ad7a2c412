// The town view's grid: map files, footprints, cells, scrolling and picking.
#include "townview/LightningView.h"

bool CLightningView::LoadMapFiles() { return true; }

void CLightningView::LoadNodePaths(uint8_t, uint32_t, uint32_t* count, std::vector<TownNodePath>* paths) const {
    if (count)
        *count = 0;
    if (paths)
        paths->clear();
}

std::vector<NodePath> CLightningView::LoadNodePaths(int, int) const { return {}; }

std::vector<uint32_t> CLightningView::LoadSpawnCells(int, int) const { return {}; }

void CLightningView::LoadShaderTexture() {}

bool CLightningView::SetCellTile(uint32_t, uint32_t, uint16_t) { return false; }

void CLightningView::WriteFootprint(uint32_t, uint32_t, uint16_t, int) {}

void CLightningView::ClearFootprint(uint32_t, uint32_t, uint16_t, int, uint16_t) {}

void CLightningView::RecountOverdraw(const TileRect&, uint32_t, uint32_t, int) {}

bool CLightningView::FillArea(uint32_t, uint32_t, uint32_t, uint32_t, int, uint16_t, uint16_t) { return false; }

uint32_t CLightningView::FindObjectBaseCell(uint32_t*, uint32_t*, int) const { return 0; }

bool CLightningView::StepCell(uint32_t*, uint32_t*, uint8_t) const { return false; }

void CLightningView::CellToMap(uint32_t, uint32_t, int32_t* x, int32_t* y) const { *x = *y = 0; }

bool CLightningView::MapToCell(int32_t, int32_t, uint32_t*, uint32_t*) const { return false; }

void CLightningView::CellToScreen(int32_t, int32_t, int32_t* x, int32_t* y) const { *x = *y = 0; }

bool CLightningView::ScrollTo(int32_t, int32_t) { return false; }

void CLightningView::ScrollStep(uint8_t) {}

void CLightningView::CenterOnCell(int32_t, int32_t) {}

void CLightningView::ScrollByKeysAndEdge() {}

void CLightningView::RecomputeScrollOffsets() {}

int CLightningView::PickCell(int32_t, int32_t, uint32_t*, uint32_t*) const { return 0; }

bool CLightningView::PickObject(int32_t, int32_t, uint32_t*, uint32_t*, uint16_t*) const { return false; }

bool CLightningView::IsOpaquePixel(CMemoryTexture*, int32_t, int32_t) const { return false; }

bool CLightningView::IsCellWalkable(uint32_t, uint32_t, uint16_t) const { return false; }

bool CLightningView::IsCellWalkable(uint32_t, uint32_t) const { return false; }

bool CLightningView::ChooseWalkDirection(uint32_t*, uint32_t*, uint8_t*, uint16_t*) const { return false; }

int32_t CLightningView::GetVisibleColumns() const { return 0; }

int32_t CLightningView::GetVisibleRows() const { return 0; }

iso::Grid CLightningView::CellGrid() const { return ILightningViewPort::CellGrid(); }

TownCell* CLightningView::CellAt(uint32_t, uint32_t, int) { return nullptr; }

const TownCell* CLightningView::CellAt(uint32_t, uint32_t, int) const { return nullptr; }

CIsoAnim* CLightningView::TileOf(const TownCell&) const { return nullptr; }

void CLightningView::FreeGridData() {}

void CLightningView::CreateDrawTarget(bool) {}

void CLightningView::DeleteDrawTarget() {}

void CLightningView::InitDrawTarget(int32_t, int32_t, int32_t, int32_t) {}

void CLightningView::ResetDrawTarget() {}

void CLightningView::InvalidateDrawTarget() {}

void CLightningView::LockMouseMap() {}

void CLightningView::UnlockMouseMap() {}
