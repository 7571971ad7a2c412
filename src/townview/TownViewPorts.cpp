#include "townview/TownViewPorts.h"

namespace {
ILightningViewPort g_noLightningView;
INavMapPort g_noNavMap;
ISideMenuShipPort g_noShipSideMenu;

TownViewPorts g_ports{&g_noLightningView, &g_noNavMap, &g_noShipSideMenu};
}  // namespace

TownViewPorts& Ports() { return g_ports; }

void InstallPorts(ILightningViewPort* lightningView, INavMapPort* navMap, ISideMenuShipPort* shipSideMenu) {
    if (lightningView) {
        g_ports.lightningView = lightningView;
        Views().townView = lightningView;
    }
    if (navMap) {
        g_ports.navMap = navMap;
        Views().navMap = navMap;
    }
    if (shipSideMenu) {
        g_ports.shipSideMenu = shipSideMenu;
        Views().shipSideMenu = shipSideMenu;
    }
}

void ResetPorts() {
    // Seam entries that still hold an installed port get the port's default (it shows
    // nothing either); entries installed otherwise are left alone.
    if (Views().townView == g_ports.lightningView)
        Views().townView = &g_noLightningView;
    if (Views().navMap == g_ports.navMap)
        Views().navMap = &g_noNavMap;
    if (Views().shipSideMenu == g_ports.shipSideMenu)
        Views().shipSideMenu = &g_noShipSideMenu;
    g_ports = TownViewPorts{&g_noLightningView, &g_noNavMap, &g_noShipSideMenu};
}
