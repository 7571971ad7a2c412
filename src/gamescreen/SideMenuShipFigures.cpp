// The ship menu's figures: the shown values of ships and convoys and the header lines.
#include "gamescreen/SideMenuShip.h"

void CSideMenu_Ship::FillShipInfo(ShipInfo*, uint16_t) const {}
void CSideMenu_Ship::GetStatusText(std::string*, std::string*, CPackedTexture**, const CShip&) const {}
void CSideMenu_Ship::DrawSymbolLine(intptr_t, int32_t*, int32_t*, const ShipInfo&, int32_t) {}
int32_t CSideMenu_Ship::DrawShipMarker(intptr_t, int32_t, int32_t, uint16_t) { return 0; }
int32_t CSideMenu_Ship::DrawRating(intptr_t, Point3, int32_t) { return 0; }
void CSideMenu_Ship::DrawValueStack(intptr_t, int32_t, int32_t, uint32_t) {}
void CSideMenu_Ship::DrawShipHeader(intptr_t, const DodRect&, const ShipInfo&) {}
void CSideMenu_Ship::DrawOwnShipHeader(intptr_t, const DodRect&, const ShipInfo&) {}
void CSideMenu_Ship::DrawInfoHeader(intptr_t, const DodRect&, uint16_t) {}
void CSideMenu_Ship::DrawConvoyHeader(intptr_t, const DodRect&) {}
void CSideMenu_Ship::UpdateCondition() {}
void CSideMenu_Ship::UpdateTravelDays() {}
void CSideMenu_Ship::UpdateConvoySums(uint8_t) {}
void CSideMenu_Ship::UpdateConvoyGoods(uint8_t) {}
void CSideMenu_Ship::UpdateGoodsTable() {}
