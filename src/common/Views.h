#pragma once
// The one seam between the simulation and the UI. The world, fleet, session and battles
// call the screens only through these small interfaces, named after the UI objects they
// stand for. Every entry of the global table starts as a no-op object so the simulation
// runs headless; the game installs its real objects at set-up. Methods are added as the
// simulation starts calling them.
#include <cstdint>

struct GameCommand;

// The sea-battle list, the harbour traffic and the siege controllers, as far as the session
// and the world tick call them (they live in the battle folder once built).
class ISeaBattleListView {
public:
    virtual ~ISeaBattleListView() = default;
    virtual void Tick() {}
    // Posts command 117 when the battles asked for a time step.
    virtual void PostTimeStep() {}
    virtual void ClearTimeStepRequest() {}
    virtual void Clear() {}
};

// The application shell's network set-up screen.
class INetworkSetupView {
public:
    virtual ~INetworkSetupView() = default;
    virtual void EnterGameScreen() {}
};

// The isometric town view.
class ILightningView {
public:
    virtual ~ILightningView() = default;
    // Whether the town view exists (it is created when the game screen is set up).
    virtual bool Exists() const { return false; }
    virtual int ShownTown() const { return 255; }
};

// The game screen's tickers.
class IGameScreenView {
public:
    virtual ~IGameScreenView() = default;
    virtual void AddLetterNotice(const char* /*text*/) {}
    virtual void RemoveLetterNotice() {}
    virtual void ShowMessage(const char* /*text*/) {}
};

// The sea chart.
class INavMapView {
public:
    virtual ~INavMapView() = default;
    virtual void InvalidateView() {}
};

struct ViewTable {
    ISeaBattleListView* seaBattles;
    INetworkSetupView* networkSetup;
    ILightningView* townView;
    IGameScreenView* gameScreen;
    INavMapView* navMap;
};

// The global table; entries are never null (no-op objects by default).
ViewTable& Views();
// Puts every entry back to its no-op object (tests and shutdown).
void ResetViews();
