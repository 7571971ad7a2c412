// What happens in a sea battle when two things touch: ships, obstacles, danger zones and
// salvos, by the kinds of the two contact boxes.
#include "battle/SeaBattle.h"

void CSeaBattle::OnSceneEvent(uint16_t, uint16_t) {}

bool CSeaBattle::CollideShips(uint8_t, uint8_t) { return false; }

bool CSeaBattle::CollideEnemies(uint8_t, uint8_t) { return false; }

bool CSeaBattle::FindHullContact(uint8_t, uint8_t, int32_t&, int32_t&) const { return false; }

void CSeaBattle::FindImpactEdge(uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t&, int32_t&,
                                uint8_t&) const {}

uint8_t CSeaBattle::SalvoCrossesHull(uint8_t, uint8_t) const { return 0; }

bool CSeaBattle::HullTouchesObstacle(uint16_t, uint8_t, uint8_t&) const { return false; }

bool CSeaBattle::IsInObstacleCircle(uint16_t, uint8_t) const { return false; }

void CSeaBattle::MarkDanger(uint16_t, uint8_t, int32_t, int32_t, uint8_t) {}
