#include "common/Views.h"

namespace {
ISeaBattleListView g_noSeaBattles;
INetworkSetupView g_noNetworkSetup;
ILightningView g_noTownView;
IGameScreenView g_noGameScreen;
INavMapView g_noNavMap;

ViewTable MakeDefaults() {
    return ViewTable{&g_noSeaBattles, &g_noNetworkSetup, &g_noTownView, &g_noGameScreen, &g_noNavMap};
}
ViewTable g_views = MakeDefaults();
} // namespace

ViewTable& Views() { return g_views; }
void ResetViews() { g_views = MakeDefaults(); }
