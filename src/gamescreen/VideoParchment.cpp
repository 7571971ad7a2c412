#include "gamescreen/VideoParchment.h"

CVideoParchment* g_VideoParchment = nullptr;

CVideoParchment::CVideoParchment() : CSimpleParchment("CVideoParchment") {}

CVideoParchment::~CVideoParchment() = default;

std::string CVideoParchment::GetClassName() const { return "CVideoParchment"; }

void CVideoParchment::Open() { CountOpen(); }
