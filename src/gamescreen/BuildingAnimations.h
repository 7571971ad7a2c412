#pragma once
// The animations of the buildings of the town view (smoke, wheels, workers). Created by the
// game screen's set-up and deleted by its teardown; its animations come later.
class CBuildingAnimations {
public:
    CBuildingAnimations();
    ~CBuildingAnimations();
    CBuildingAnimations(const CBuildingAnimations&) = delete;
    CBuildingAnimations& operator=(const CBuildingAnimations&) = delete;
};

// Made by the game screen's set-up, null between games.
extern CBuildingAnimations* g_BuildingAnimations;
