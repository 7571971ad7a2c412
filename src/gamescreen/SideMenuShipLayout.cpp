// The ship menu's layout file.
#include "gamescreen/SideMenuShip.h"

bool CSideMenu_Ship::LoadFromIni(const char* file, int32_t section) { return CMenuBase::LoadFromIni(file, section); }
