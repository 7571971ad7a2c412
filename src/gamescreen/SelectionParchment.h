#pragma once
// The small pop-up list from which the player picks one entry (a good, a town, a trader or an
// offer). Windows hold one as a member and open it when they need a choice. So far it loads its
// layout; the list itself and its choices come with the windows that open it.
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/ViperButton.h"

#include <cstdint>
#include <string>

class CSelectionParchment : public CDialogBG {
public:
    CSelectionParchment();
    ~CSelectionParchment() override;
    CSelectionParchment(const CSelectionParchment&) = delete;
    CSelectionParchment& operator=(const CSelectionParchment&) = delete;

    std::string GetClassName() const override;
    // Reads "Parchment%i" of the owner's file ("Font", "ScrollID"), the scroll bar from the same
    // file, and the close and sort buttons; clears the request. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Shows nothing yet: the list's rows come with its owners' choices.
    void Open() override;
    void Close() override;
    // Nothing is drawn yet, so nothing is cut out.
    void ExcludeFromClip() override;
    void Reset();

    bool IsListOpen() const { return m_open != 0; }
    int32_t GetFontIndex() const { return m_fontIndex; }
    int32_t GetScrollId() const { return m_scrollId; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    CScrollListHelper& GetScrollList() { return m_list; }
    CViperButton& GetCloseButton() { return m_closeButton; }
    CViperButton& GetSortButton() { return m_sortButton; }

private:
    int32_t m_fontIndex = 0;
    int32_t m_scrollId = 0;
    int32_t m_rowHeight = 0;
    int32_t m_open = 0;
    CScrollListHelper m_list;
    CViperButton m_closeButton;
    CViperButton m_sortButton;
};
