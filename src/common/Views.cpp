#include "common/Views.h"

#include "battle/SeaBattleList.h"

namespace {
// Without siege controllers no town has a siege to advance.
class NoTownSieges final : public ITownSiegesView {
public:
    void TickAll() override {}
};

INetworkSetupView g_noNetworkSetup;
ILightningView g_noTownView;
IGameScreenView g_noGameScreen;
INavMapView g_noNavMap;
IHarbourTrafficView g_noHarbourTraffic;
NoTownSieges g_noTownSieges;
IVideoParchmentView g_noVideoParchment;
ISideMenuShipView g_noShipSideMenu;
IShipListView g_noShipList;
ISoundManagerView g_noSoundManager;
ISeaMapView g_noSeaMap;
IParchmentView g_noParchment;
IStatisticsMenuView g_noStatisticsMenu;
IMissionScreenView g_noMissionScreen;
IGuildParchmentView g_noGuildParchment;
IBattleFiguresView g_noBattleFigures;
IKeyboardView g_noKeyboard;

// Only addresses are taken here, so g_SeaBattleList need not be constructed before g_views.
ViewTable MakeDefaults() {
    return ViewTable{&g_SeaBattleList,   &g_noNetworkSetup,   &g_noTownView,      &g_noGameScreen,
                     &g_noNavMap,        &g_noHarbourTraffic, &g_noTownSieges,    &g_noVideoParchment,
                     &g_noShipSideMenu,  &g_noShipList,       &g_noSoundManager,  &g_noSeaMap,
                     &g_noParchment,     &g_noStatisticsMenu, &g_noMissionScreen, &g_noGuildParchment,
                     &g_noBattleFigures, &g_noKeyboard};
}
ViewTable g_views = MakeDefaults();
}  // namespace

ViewTable& Views() { return g_views; }
// Replaced objects are not deleted: the table owns nothing, and whoever installed them frees them.
void ResetViews() { g_views = MakeDefaults(); }
