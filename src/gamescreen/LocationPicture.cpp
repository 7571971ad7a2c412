#include "gamescreen/LocationPicture.h"

CMemoryTexture* BuildLocationPicture(const CMessage& /*letter*/) { return nullptr; }
