#include "buildings/DwellingPage.h"

CDwellingPage* g_DwellingPage = nullptr;

CDwellingPage::CDwellingPage() : CBuildingPage("CDwellingPage") {}

std::string CDwellingPage::GetClassName() const { return "CDwellingPage"; }
