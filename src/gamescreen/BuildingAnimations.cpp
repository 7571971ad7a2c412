#include "gamescreen/BuildingAnimations.h"

CBuildingAnimations* g_BuildingAnimations = nullptr;

CBuildingAnimations::CBuildingAnimations() = default;

CBuildingAnimations::~CBuildingAnimations() = default;
