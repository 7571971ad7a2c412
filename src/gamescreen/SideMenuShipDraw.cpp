// The ship menu's pages and the placing of its widgets.
#include "gamescreen/SideMenuShip.h"

void CSideMenu_Ship::Draw(intptr_t target, Point3 origin) { CMenuBase::Draw(target, origin); }
void CSideMenu_Ship::DrawShipList(intptr_t) {}
void CSideMenu_Ship::DrawGoodsPage(intptr_t) {}
void CSideMenu_Ship::DrawCrewPage(intptr_t) {}
void CSideMenu_Ship::DrawDeckPage(intptr_t) {}
void CSideMenu_Ship::DrawGunSlot(intptr_t, int32_t, int32_t, uint8_t, bool) {}
void CSideMenu_Ship::DrawRoutePage(intptr_t) {}
void CSideMenu_Ship::DrawShipPicture(intptr_t, const DodRect&, uint16_t) {}
void CSideMenu_Ship::AnimateSpyglass(CPackedTexture*) {}
void CSideMenu_Ship::DrawOwnShip(intptr_t) {}
void CSideMenu_Ship::OnMoved() { CMenuBase::OnMoved(); }
void CSideMenu_Ship::AttachWidgets(bool) {}
void CSideMenu_Ship::InvalidateKnots() {}
