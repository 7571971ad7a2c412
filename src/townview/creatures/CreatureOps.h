#pragma once
// What every kind does with its figure on the town view (g_TownView): screen rectangles,
// invalidation, the painter's lists of the figure layer's cells, the drawing chain. Each takes
// the figure and the set it draws from; without a view, a grid or a frame they do nothing.
// Rectangles are in view coordinates (map pixels less the view's scroll position) unless said.
#include <cstdint>

#include "pixmoor/device2d/core/DodTypes.h"

class CCreature;
class CCreatureRegistry;
class CLightningView;
struct CreatureAnimSet;

// The view figures live on (the game's one town view), null when none.
CLightningView* CreatureView();
// Its figure registry, null without a view.
CCreatureRegistry* CreatureRegistryOfView();

// The current frame's rectangle and its shadow's; false when the set has no shadow frames
// (the shadow rectangle is then empty).
bool CreatureGetScreenRects(const CCreature& figure, const CreatureAnimSet& set, DodRect* frameRect,
                            DodRect* shadowRect);
// The union of the two.
void CreatureGetBoundingRect(const CCreature& figure, const CreatureAnimSet& set, DodRect* rect);
// The bounding rectangle, joined with extra when given, into the dirty region.
void CreatureInvalidate(const CCreature& figure, const CreatureAnimSet& set, const DodRect* extra);
// Before a change of position, direction or frame: the old bounding rectangle into rect (or
// invalidated at once without one), then the slices unlinked.
void CreatureBeginMove(CCreature& figure, const CreatureAnimSet& set, DodRect* rect);
// After it: the slices linked, the new bounding rectangle joined with rect and invalidated.
void CreatureEndMove(CCreature& figure, const CreatureAnimSet& set, const DodRect* rect);
// Each slice of the current frame into the cell under its bottom centre, last slice first.
void CreatureLinkSlices(CCreature& figure, const CreatureAnimSet& set);
void CreatureUnlinkSlices(CCreature& figure, const CreatureAnimSet& set);
// Whether the frame and shadow rectangles miss the visible view.
bool CreatureIsOffScreen(const CCreature& figure, const CreatureAnimSet& set);
// The shadow of the current frame, once per frame (while the shadow-pending flag is set).
void CreatureDrawShadowOnce(CCreature& figure, const CreatureAnimSet& set);
// Slice `slice` of the current frame at its screen position.
void CreatureDrawOwnSlice(const CCreature& figure, const CreatureAnimSet& set, uint8_t slice);

// The figure linked behind a slice (the slice replaced by that figure's), null at the end. A
// link naming a figure the registry no longer holds, or a slice it lacks, is cleared.
CCreature* NextLinkedCreature(CCreature& figure, uint8_t* slice);
bool HasLinkedSlice(const CCreature& figure, uint8_t slice);
// The drawing chain: the next figure of the cell list draws its slice (or its shadow).
void CreatureDrawNextSlice(CCreature& figure, uint8_t slice);
void CreatureDrawNextShadow(CCreature& figure, uint8_t slice);

// A rectangle in view coordinates moved to the screen, clipped to the view and, when not
// empty, added to the dirty region.
void AddViewDirtyRect(const DodRect& rect);
