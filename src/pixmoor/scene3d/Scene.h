#pragma once
// The scene's shared state: the active world, the lights and the ambient colour.
#include "pixmoor/scene3d/WorldObject.h"

#include <cstdint>

extern WorldObject* g_ActiveWorld;
extern LightRecord* g_LightList;
extern uint32_t g_AmbientColor;
// The ambient colour as two 16-bit lane pairs: A + G x 65536 and R + B x 65536.
extern uint32_t AmbientAG, AmbientRB;
void SplitAmbientColour();
// Takes a light out of the live list and out of the list that every screen's render-state
// block keeps, so that no list is left holding it; true when any of them held it.
bool UnlinkLight(LightRecord* light);

// The number of links of the object that are not live records: its five tree links that are
// set but not registered, plus one for the first unregistered level of its z-chain.
int32_t CountStaleLinks(const WorldObject* object);
