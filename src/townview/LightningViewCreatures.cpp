// The town view's figures: loading the figure files into their kinds, adding and removing
// figures, their update, the cells' painter lists of the figure layer and the drawing of the
// figure slices and shadows the passes meet in those cells.
#include <string>
#include <vector>

#include "2DLib/GraphicsArchives.h"
#include "2DLib/ScreenList.h"
#include "files/ArchiveFileImage.h"
#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureFactory.h"

namespace {

// No cell list is walked further than this (a damaged list must not hang the view).
constexpr uint32_t kMaxListSteps = 0x10000;

// A place that names a list entry: the cell's head or a figure's slice link.
struct EntryRef {
    uint16_t* id;
    uint8_t* slice;
};

}  // namespace

// ---- loading ----

void CLightningView::LoadFigures() {
    for (const std::string& name : ListDataFiles(m_paths[kCreaturePath], m_paths[kCreatureFormat])) {
        // A file that cannot be opened or is too short for its header is skipped.
        CArchiveFileImage image;
        if (!image.Create(GetArchiveContainer(), name.c_str()) || image.Size() < 8)
            continue;
        const uint8_t* d = image.Data();
        const uint32_t type =
            uint32_t(d[4]) | uint32_t(d[5]) << 8 | uint32_t(d[6]) << 16 | uint32_t(d[7]) << 24;
        image.Release();
        std::unique_ptr<CCreature> prototype = CreateCreature(type);
        if (!prototype)
            continue;
        CCreature* kept = prototype.release();
        m_creatures.AddPrototype(kept);
        kept->LoadKindFile(name.c_str());
    }
}

void CLightningView::ClearCreatures() { m_creatures.Clear(); }

// ---- adding, removing, updating ----

CCreature* CLightningView::AddCreature(int32_t x, int32_t y, uint32_t type, uint32_t kind, uint8_t direction,
                                       uint16_t id, CCreature* figure) {
    std::unique_ptr<CCreature> made;
    if (!figure) {
        made = CreateCreature(type);
        figure = made.get();
    }
    if (!figure)
        return nullptr;
    if (id == 0)
        id = m_creatures.FreeId();
    made.release();
    if (!m_creatures.Add(figure, id))
        return nullptr;
    figure->Place(x, y, direction, id, kind);
    return figure;
}

CCreature* CLightningView::GetCreature(uint32_t id) const { return m_creatures.Get(id); }

void CLightningView::OnCreatureRemoved(CCreature* figure) {
    if (!figure)
        return;
    const uint16_t id = figure->m_id;
    const uint32_t type = figure->GetTypeId();
    // 1. Its speech bubble goes with it.
    for (SpeechBubble& bubble : m_speechBubbles)
        if (bubble.inUse && bubble.figure == id) {
            g_ScreenList.AddDirtyRect({bubble.x - m_scrollX, bubble.y - m_scrollY,
                                       bubble.x - m_scrollX + bubble.w, bubble.y - m_scrollY + bubble.h});
            bubble.inUse = false;
            bubble.figure = 0;
        }
    // 2. The siege's soldiers and machines, plague rats and fish leave their lists and counters
    //    here when their kinds exist.
    // --- t8-soldiers ---
    ForgetSiegeFigure(figure);
    // --- end of t8-soldiers ---
    // 3. Out of the registry, only when the registry holds it under its id.
    if (m_creatures.Get(id) == figure)
        m_creatures.Remove(id);
    // 4. Walkers leave their pools, children their list; birds and animals are replaced.
    ForgetWalker(id, type);
    // --- t6-effects ---
    ForgetAmbientFigure(id, type);
    // --- end of t6-effects ---
}

void CLightningView::UpdateCreatures() { m_creatures.Update(); }

void CLightningView::RemoveAllCreatures() { m_creatures.RemoveAll(true); }

// ---- the cells' lists ----

CCreature* CLightningView::LinkedEntry(uint16_t id, uint8_t slice, CreatureSliceLink** link) const {
    CCreature* figure = m_creatures.Get(id);
    CreatureSliceLink* entry = figure ? figure->SliceLink(slice) : nullptr;
    if (!entry)
        return nullptr;
    *link = entry;
    return figure;
}

void CLightningView::LinkCreatureSlice(uint32_t column, uint32_t row, uint16_t id, uint8_t slice) {
    TownCell* cell = CellAt(column, row, kFigureLayer);
    CreatureSliceLink* own = nullptr;
    CCreature* figure = cell ? LinkedEntry(id, slice, &own) : nullptr;
    if (!figure)
        return;
    const int32_t depth = figure->GetDepth();
    // Walk the whole list: the place is in front of the first deeper entry; an entry already
    // there is not linked twice; a stale entry ends the list where it stands.
    EntryRef at{&cell->index, &cell->strip};
    EntryRef place{nullptr, nullptr};
    for (uint32_t steps = 0; *at.id != 0; ++steps) {
        CreatureSliceLink* link = nullptr;
        CCreature* entry = steps < kMaxListSteps ? LinkedEntry(*at.id, *at.slice, &link) : nullptr;
        if (!entry) {
            *at.id = 0;
            *at.slice = 0;
            break;
        }
        if (*at.id == id && *at.slice == slice)
            return;
        if (!place.id && entry->GetDepth() > depth)
            place = at;
        at = {&link->nextId, &link->nextSlice};
    }
    if (!place.id)
        place = at;
    own->nextId = *place.id;
    own->nextSlice = *place.slice;
    *place.id = id;
    *place.slice = slice;
}

void CLightningView::UnlinkCreatureSlice(uint32_t column, uint32_t row, uint16_t id, uint8_t slice) {
    TownCell* cell = CellAt(column, row, kFigureLayer);
    if (!cell)
        return;
    EntryRef at{&cell->index, &cell->strip};
    for (uint32_t steps = 0; *at.id != 0 && steps < kMaxListSteps; ++steps) {
        CreatureSliceLink* link = nullptr;
        CCreature* entry = LinkedEntry(*at.id, *at.slice, &link);
        if (!entry) {
            // A figure the registry no longer holds is forgotten.
            *at.id = 0;
            *at.slice = 0;
            return;
        }
        if (*at.id == id && *at.slice == slice) {
            *at.id = link->nextId;
            *at.slice = link->nextSlice;
            *link = {};
            return;
        }
        at = {&link->nextId, &link->nextSlice};
    }
}

// ---- drawing ----

void CLightningView::DrawFigureSlice(uint16_t figure, uint8_t slice) {
    if (m_figureStandIn) {
        m_figureStandIn(figure, slice, false);
        return;
    }
    if (CCreature* head = m_creatures.Get(figure))
        head->DrawSlice(slice);
}

void CLightningView::DrawFigureShadow(uint16_t figure, uint8_t slice) {
    if (m_figureStandIn) {
        m_figureStandIn(figure, slice, true);
        return;
    }
    if (CCreature* head = m_creatures.Get(figure))
        head->DrawShadow(slice);
}
