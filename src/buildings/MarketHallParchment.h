#pragma once
// The market hall window: for the 20 trade goods of the shown town the market's stock with the
// price of one barrel or load, the week's production of the town and of the offices there, and
// the week's consumption of the citizens and the businesses. Display only: it posts nothing.
#include <cstdint>
#include <string>

#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"
#include "common/Goods.h"

class CMarketHallParchment : public CBuildingWindow {
public:
    enum Page : int32_t { PAGE_NONE = -1, PAGE_STOCK, PAGE_PRODUCTION, PAGE_CONSUMPTION, kPageCount };

    CMarketHallParchment();
    ~CMarketHallParchment() override;
    std::string GetClassName() const override;

    // Texture list 32000 of the file; the section holds no keys of its own. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Only when hidden: the shown town, centred on the town view, no page yet.
    void Open() override;
    void Close() override;
    void ReleaseControls() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;
    // The side page's tab choice, 0..2.
    void SelectPage(int page);

    // Whether the town has a working producer of the good (the production page shows its 0).
    static bool TownHasProducer(int town, int good);

    // ---- what tests and the review pictures read ----
    int32_t GetPage() const { return m_page; }
    int32_t GetTown() const { return m_town; }
    int32_t GetFigure(int column, int good) const { return m_columns[column][good]; }
    // Whether the figure of the column is drawn for the good.
    bool ShowsFigure(int column, int good) const;
    CViperButton& CloseButton() { return m_closeButton; }

private:
    // The page's three columns for the window's town; true when one changed.
    bool ComputeColumns();
    void DrawPage(intptr_t target);

    CViperButton m_closeButton;
    CTextBlock m_text;
    std::string m_listFile;
    bool m_listLoaded = false;
    int32_t m_page = PAGE_NONE;
    int32_t m_town = 0;
    int32_t m_columns[3][kTradeGoodsCount] = {};
    bool m_producer[kTradeGoodsCount] = {};
};
