#pragma once
// The object the game installs as the seam's siege view (Views().townSiege): it hands each
// call of a town's siege controller to the view side of that town's siege.
#include "common/Views.h"

class CTownSiegeViews : public ITownSiegeView {
public:
    bool ShowsTown(int town) const override;
    bool IsShown(int town) const override;
    void EnterView(int town) override;
    void RemoveFigures(int town) override;
    void FreeDistanceField(int town) override;
    void RemoveMarkers(int town) override;
    void Reset(int town) override;
    void BuildDistanceField(int town, SiegeFieldGoal goal) override;
    void ShowCampMarkers(int town, bool show) override;
    void TowersFire(int town) override;
    void SpawnFigures(int town, bool gateFronts) override;
    void SpawnAtMuster(int town) override;
    void SpawnAtGate(int town) override;
    bool AttackersWithdrawn(int town) const override;
};
