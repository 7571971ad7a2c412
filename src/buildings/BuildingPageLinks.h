#pragma once
// What the nine building side pages talk to besides the world: the building's window, the
// animation panel, the sound manager and the town view. By default each link reaches the game's
// global object (and does nothing while it is missing); tests install recording objects.
#include <cstdint>

// The nine pages, in the order of their windows' table.
enum class BuildingPageKind : uint8_t {
    BathHouse,
    Lender,
    Guild,
    Kontor,
    Church,
    Tavern,
    TownHall,
    MarketHall,
    Shipyard,
};
constexpr int kBuildingPageKinds = 9;

// A page's window: shown state, open, close and its one selection operation (SelectPerson,
// SetMode, SetPage or SelectPage, by the window).
class IPageWindow {
public:
    virtual ~IPageWindow() = default;
    virtual bool IsVisible() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Select(int index) = 0;
};

// The animation panel behind the building windows.
class IPagePanel {
public:
    virtual ~IPagePanel() = default;
    virtual void OpenCentered() = 0;
    virtual void ShowAnimation(int32_t n) = 0;
    virtual void Close() = 0;
    virtual void Hide() = 0;
    virtual void StartAnimation(int32_t n, int32_t flag) = 0;
    virtual void StopAnimation(int32_t n) = 0;
    virtual void ResetAnimation(int32_t n) = 0;
    virtual void ChainAnimation(int32_t a, int32_t b) = 0;
    // The line below the panel's top from which the parchment-coloured curtain covers it.
    virtual void SetCurtain(uint16_t line) = 0;
};

// The sound manager's building mode and the church's prayer sample.
class IPageSound {
public:
    virtual ~IPageSound() = default;
    virtual bool InBuildingMode() const = 0;
    virtual void SetBuildingMode(bool on, uint16_t voice) = 0;
    virtual bool IsSound7100Playing() = 0;
    virtual int32_t CountPlayingSamples() = 0;
    // PlaySample (id, no filter, no reserve, volume 127, pan, held back, forced).
    virtual void PlaySample(uint32_t soundId, int32_t pan, bool holdBack, bool forced) = 0;
};

// The town view's map id (a town 0..19, attack and battle maps above, negative none).
class IPageTownView {
public:
    virtual ~IPageTownView() = default;
    virtual int32_t MapId() const = 0;
};

struct BuildingPageLinks {
    IPageWindow* windows[kBuildingPageKinds] = {};
    IPagePanel* panel = nullptr;
    IPageSound* sound = nullptr;
    IPageTownView* view = nullptr;
};

// The links in use; every entry is set (the game's objects unless a test replaced one).
BuildingPageLinks& PageLinks();
// Every link back to the game's objects.
void ResetPageLinks();
IPageWindow& PageWindow(BuildingPageKind kind);
