#pragma once
// The statistics side menu, opened by the game screen's money button. One static object that
// every game loads again; its pages come later.
#include <cstdint>
#include <string>

#include "2DLib/MenuBase.h"
#include "common/Views.h"

class CStatisticsMenu : public CMenuBase, public IStatisticsMenuView {
public:
    CStatisticsMenu();
    ~CStatisticsMenu() override;
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    // Forgets what it showed and leaves the side-menu area.
    void Reset();
    // Shows the menu in the side-menu area.
    void Open();
    // The seam's close: the menu slides shut when it is the one shown.
    void Close() override;
    bool IsLoaded() const { return m_loaded; }
    int32_t OpenCount() const { return m_openCount; }

private:
    bool m_loaded = false;
    int32_t m_openCount = 0;
};

extern CStatisticsMenu g_StatisticsMenu;
