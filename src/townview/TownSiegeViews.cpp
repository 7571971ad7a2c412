// The seam's siege view: the controller's calls reach the view side of their town's siege.
#include "townview/TownSiegeViews.h"

#include <iterator>

#include "townview/TownSiegeView.h"
#include "townview/TownViewPorts.h"

namespace {

// Bounds-checks the town before indexing g_TownSiegeViews; every method below goes through here,
// so an index outside the array makes commands do nothing and queries answer false. The cast keeps
// the comparison signed.
CTownSiegeView* ViewOf(int town) {
    return town >= 0 && town < static_cast<int>(std::size(g_TownSiegeViews)) ? &g_TownSiegeViews[town]
                                                                             : nullptr;
}

}  // namespace

// Compares the shown map id exactly, so an attack map does not count: for town 3 that map's id is
// 131, and the answer is false. The port is dereferenced without a test because Ports() entries
// are never null.
bool CTownSiegeViews::ShowsTown(int town) const {
    const ILightningViewPort& view = *Ports().lightningView;
    return ViewOf(town) && view.Exists() && view.IsShown() && view.ShownMapId() == town;
}

// Answers from the siege view's own state, while ShowsTown asks the town view which map is up.
bool CTownSiegeViews::IsShown(int town) const {
    const CTownSiegeView* siege = ViewOf(town);
    return siege && siege->IsShown();
}

void CTownSiegeViews::EnterView(int town) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->EnterView();
}

void CTownSiegeViews::RemoveFigures(int town) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->RemoveFigures();
}

void CTownSiegeViews::FreeDistanceField(int town) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->FreeDistanceField();
}

void CTownSiegeViews::RemoveMarkers(int town) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->RemoveMarkers();
}

void CTownSiegeViews::Reset(int town) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->Reset();
}

// Each goal selects one builder of the town's siege view. There is no default case, so a value
// outside the five builds nothing.
void CTownSiegeViews::BuildDistanceField(int town, SiegeFieldGoal goal) {
    CTownSiegeView* siege = ViewOf(town);
    if (!siege)
        return;
    switch (goal) {
    case SiegeFieldGoal::Gate: siege->BuildFieldToGate(); break;
    case SiegeFieldGoal::CurrentTarget: siege->BuildFieldToCurrentTarget(); break;
    case SiegeFieldGoal::CampCentre: siege->BuildFieldToCampCentre(); break;
    case SiegeFieldGoal::Camp: siege->BuildFieldToCamp(); break;
    case SiegeFieldGoal::Muster: siege->BuildFieldToMuster(); break;
    }
}

void CTownSiegeViews::ShowCampMarkers(int town, bool show) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->ShowCampMarkers(show);
}

void CTownSiegeViews::TowersFire(int town) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->TowersFire();
}

void CTownSiegeViews::SpawnFigures(int town, bool gateFronts) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->SpawnFigures(gateFronts);
}

void CTownSiegeViews::SpawnAtMuster(int town) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->SpawnAtMuster();
}

void CTownSiegeViews::SpawnAtGate(int town) {
    if (CTownSiegeView* siege = ViewOf(town))
        siege->SpawnAtGate();
}

// A town without a siege view answers false, so a caller polling for the withdrawal never sees it
// complete for a bad index.
bool CTownSiegeViews::AttackersWithdrawn(int town) const {
    const CTownSiegeView* siege = ViewOf(town);
    return siege && siege->AttackersWithdrawn();
}
