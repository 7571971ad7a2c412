#include "gamescreen/SelectionParchment.h"

#include "2DLib/SGLFont.h"
#include "files/IniCache.h"

#include <cstdio>

namespace {
constexpr const char* kButtonsFile = "./scripts/buttons.ini";
constexpr int32_t kCloseButton = 5;
constexpr int32_t kSortButton = 4;
constexpr uint32_t kSortHighlight = 0xFF0020CCu;
}  // namespace

CSelectionParchment::CSelectionParchment() : CDialogBG("CSelectionParchment") {}

CSelectionParchment::~CSelectionParchment() = default;

std::string CSelectionParchment::GetClassName() const { return "CSelectionParchment"; }

bool CSelectionParchment::LoadFromIni(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "Parchment%i", section);
    m_fontIndex = g_IniCache.GetInt(name, "Font", 0, file);
    m_scrollId = g_IniCache.GetInt(name, "ScrollID", 0, file);
    m_list.GetScrollbar().LoadFromIni(file, m_scrollId);
    m_closeButton.LoadFromIni(kButtonsFile, kCloseButton);
    m_sortButton.LoadFromIni(kButtonsFile, kSortButton);
    m_sortButton.SetTextColours(m_sortButton.GetTextColour(), kSortHighlight,
                                m_sortButton.GetDisabledColour());
    // A font index outside the six fonts gives rows of one pixel rather than a read past them.
    const bool fontKnown = m_fontIndex >= 0 && m_fontIndex < kFontCount;
    m_rowHeight = (fontKnown ? g_Fonts[m_fontIndex].GetCellHeight() : 0) + 1;
    m_open = 0;
    return true;
}

bool CSelectionParchment::SaveToIni(const char*, int32_t) { return false; }

void CSelectionParchment::Open() {}

void CSelectionParchment::ExcludeFromClip() {}

void CSelectionParchment::Close() {
    m_list.GetScrollbar().SetVisible(false);
    m_list.Reset();
    m_closeButton.SetVisible(false);
    m_sortButton.SetVisible(false);
    if (m_open) {
        CDialogBG::Close();
        m_open = 0;
    }
}

void CSelectionParchment::Reset() {
    m_list.Reset();
    m_closeButton.Reset();
    m_sortButton.Reset();
    Clear();
    m_open = 0;
}
