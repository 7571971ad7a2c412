#pragma once
// The one seam between the simulation and the UI. The world, fleet, session and battles
// call the screens only through these small interfaces, named after the UI objects they
// stand for. Every entry of the global table starts as a no-op object so the simulation
// runs headless; the game installs its real objects at set-up. Methods are added as the
// simulation starts calling them.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Indexes.h"

struct GameCommand;

// The sea-battle list as the session, the world tick and the fleet call it. Its default entry
// is the simulation's own battle list (g_SeaBattleList); tests may install a scripted one.
class ISeaBattleListView {
public:
    virtual ~ISeaBattleListView() = default;
    virtual void Tick() {}
    // Posts command 117 when the battles asked for a time step.
    virtual void PostTimeStep() {}
    virtual void ClearTimeStepRequest() {}
    virtual void Clear() {}
    // The battle the local player watches (255 none).
    virtual int ShownBattle() const { return 255; }
    // A sinking ship of the shown battle gives back the shared message parchment it held.
    virtual void ReleaseParchment() {}
    // Takes a free battle slot for a town attack: its index, or -1 while every slot is in use.
    // Without a battle list no slot is ever free.
    virtual int CreateTownAttackBattle() { return -1; }
    // Takes a free slot for a sea battle: its index, or -1 while every slot is in use.
    virtual int CreateBattle() { return -1; }
    // Starts the sea battle of that slot between the side of ship a (attacker) and the side of
    // ship b; a follow-up battle passes 1, a defender fighting with its unarmed ships only 1.
    virtual void StartBattle(int /*slot*/, uint16_t /*shipA*/, uint16_t /*shipB*/, uint8_t /*followUp*/,
                             uint8_t /*defenderUnarmedOnly*/) {}
    // Starts the town attack of the battle in that slot: the ship (a one-ship convoy's ship or a
    // convoy's leader) attacks the town.
    virtual void StartTownAttack(int /*slot*/, uint16_t /*leader*/, uint8_t /*town*/) {}
};

// The harbour traffic of the town shown in the town view.
class IHarbourTrafficView {
public:
    virtual ~IHarbourTrafficView() = default;
    // Once per world tick: moves the ships of the shown harbour scene.
    virtual void Tick() {}
    // A ship starts its harbour manoeuvre out of or into its town, or lies there again.
    virtual void OnShipLeaving(uint16_t /*ship*/, int /*mode*/) {}
    virtual void OnShipArriving(uint16_t /*ship*/) {}
    virtual void OnShipInPort(uint16_t /*ship*/) {}
    // The world is emptied: no harbour scene is left.
    virtual void Reset() {}
};

// The siege of a town as the town view mirrors it (figures, the distance field, markers). The
// controller calls it only where its town is shown; nothing it does changes the controller's
// counts. The default shows nothing: headless no siege is ever shown.
enum class SiegeFieldGoal : uint8_t {
    Gate,           // the cell in front of the attacked gate
    CurrentTarget,  // the current outside target's lot cell (all directions) and the gate's inner cell
    CampCentre,     // where the army gathers before it sets off
    Camp,           // the army's camp outside the town
    Muster,         // the inner cell the army leaves the town by
};

class ITownSiegeView {
public:
    virtual ~ITownSiegeView() = default;
    // Whether the town view exists, shows this town and is visible.
    virtual bool ShowsTown(int /*town*/) const { return false; }
    // Whether the siege is mirrored (its distance field exists).
    virtual bool IsShown(int /*town*/) const { return false; }
    // Places the figures of the siege's current phase and builds its field.
    virtual void EnterView(int /*town*/) {}
    // Takes every figure of the siege out of the view and drops the field (not shown then).
    virtual void RemoveFigures(int /*town*/) {}
    // Drops the distance field and its queue (not shown then), and the 8 camp markers.
    virtual void FreeDistanceField(int /*town*/) {}
    virtual void RemoveMarkers(int /*town*/) {}
    // The siege went back to idle: markers, gate figures, the field and the occupancy grid go.
    virtual void Reset(int /*town*/) {}
    // Builds the distance field toward a goal of the siege.
    virtual void BuildDistanceField(int /*town*/, SiegeFieldGoal /*goal*/) {}
    virtual void ShowCampMarkers(int /*town*/, bool /*show*/) {}
    // The listed towers shoot at the nearest figures in reach.
    virtual void TowersFire(int /*town*/) {}
    // The spawning of a tick: catapults at the camp and, while neither occupation nor
    // withdrawal runs, the wall defenders at the gate fronts.
    virtual void SpawnFigures(int /*town*/, bool /*gateFronts*/) {}
    // Attackers walk out of the town by the muster cell (second half of the occupation).
    virtual void SpawnAtMuster(int /*town*/) {}
    // A defender swordsman steps out at the open gate (the battle).
    virtual void SpawnAtGate(int /*town*/) {}
    // Whether the withdrawing army has left the town: the field leads to the camp cell, no
    // attacker kind shows more figures than fallen ones, and the ram is gone or done.
    virtual bool AttackersWithdrawn(int /*town*/) const { return false; }
};

// The event-film parchment.
class IVideoParchmentView {
public:
    virtual ~IVideoParchmentView() = default;
    // Whether the event parchment exists (it is created with the game screen).
    virtual bool Exists() const { return false; }
    virtual void Open() {}
    // Shows an event's title and text and plays the kind's film.
    virtual void Announce(int /*kind*/, uint16_t /*id1*/, uint16_t /*id2*/, const char* /*title*/,
                          const char* /*text*/) {}
};

// One player slot of the network set-up screen, as the lobby commands keep it.
struct LobbySlot {
    uint8_t state = 0;     // 0 free, 1 and 2 connected, more on the host's side
    uint8_t options = 0;   // 7 bits: the slot's home-town choice
    uint8_t ready = 0;     // the ready mark
    uint8_t accepted = 0;  // the slot's settings have come back once
    uint8_t male = 1;
    std::string name;          // display name, at most kLobbyNameMax characters
    uint16_t trader = 0xFFFF;  // the trader it plays in a loaded game (0xFFFF none)
    std::string chat;          // the chat line being assembled, at most kLobbyChatMax characters
};
constexpr uint32_t kLobbySlotCount = 8;
// A lobby name travels in pieces of 12 and a chat line in pieces of 14 characters; pieces
// beyond these lengths change nothing (no screen shows more).
constexpr uint32_t kLobbyNamePiece = 12;
constexpr uint32_t kLobbyNameMax = 4 * kLobbyNamePiece;
constexpr uint32_t kLobbyChatPiece = 14;
constexpr uint32_t kLobbyChatMax = 16 * kLobbyChatPiece;
constexpr uint32_t kLobbyChatLines = 100;

// The application shell's network set-up screen: the eight player slots, the lobby chat and
// the local player's choices, as the lobby and player commands read and write them. The
// default stands for "no screen": Exists is false and the commands that need the screen do
// nothing.
class INetworkSetupView {
public:
    virtual ~INetworkSetupView() = default;
    virtual bool Exists() const { return false; }
    virtual void EnterGameScreen() {}
    // A joining client has received and loaded the host's saved game.
    virtual void MarkStateArrived() {}
    // What the lobby state tells the other machines: the connected slots 0..7 as a mask, this
    // machine's options byte (bit 7 the ready mark) and flag byte, the player's name, and the
    // trader chosen in a loaded game (0xFFFF while no loaded game is set up).
    virtual uint32_t ConnectedSlotMask() const { return 1; }
    virtual uint8_t OwnOptions() const { return 0; }
    virtual uint8_t OwnFlags() const { return 0; }
    virtual std::string PlayerName() const { return std::string(); }
    virtual uint32_t ChosenTrader() const { return 0xFFFF; }

    // The slot table (slots 0..7); null without a screen or for another slot.
    virtual LobbySlot* Slot(uint32_t /*slot*/) { return nullptr; }
    // The local player's choices, which 131 and 133 read: home town, sex, first and family name.
    virtual uint8_t OwnHomeTown() const { return 0; }
    virtual bool OwnMale() const { return true; }
    virtual std::string OwnFirstName() const { return std::string(); }
    virtual std::string OwnFamilyName() const { return std::string(); }

    // The screen's calls.
    // The local slot's "Ready" control becomes usable (its settings came back accepted).
    virtual void EnableReady() {}
    // A slot's row shows the occupied or the empty look.
    virtual void SetRowOccupied(uint32_t /*slot*/, bool /*occupied*/) {}
    virtual void UpdateStartButton() {}
    virtual void RedrawAll() {}
    virtual void RedrawPlayerRow(uint32_t /*slot*/) {}
    // The slot's assembled chat line joins the chat (the oldest of 100 lines goes).
    virtual void AddChatLine(uint32_t /*slot*/) {}
    // This machine was dropped or reset: back to the first page.
    virtual void LeaveLobby() {}
    // The host's slot mask left this machine out: any wait for a transfer or a trader ends,
    // then the lobby is left.
    virtual void DropFromLobby() { LeaveLobby(); }
    // Whether no slot holds that trader of a loaded game.
    virtual bool IsTraderUnassigned(uint32_t /*trader*/) const { return false; }
    virtual void AssignTraderToSlot(uint32_t /*slot*/, uint32_t /*trader*/) {}
    virtual void SelectOwnTrader(uint32_t /*trader*/) {}
    virtual void RefreshTraderSelection() {}
    virtual void RedrawNameFields() {}
};

// A message for the game screen's one message parchment: the text (with the text layout's
// inline codes) and what frames it. The pointers need to live only for the call.
struct ParchmentRequest {
    const char* text = nullptr;
    uint8_t framed = 0;
    uint16_t buttonCount = 0;
    const char* const* captions = nullptr;  // one caption per button
    uint8_t trader = 255;                   // 255: no trader's initials on the seal
    char sealLetter1 = 0;                   // initials without a trader; 0: none
    char sealLetter2 = 0;
    uint8_t sealPicture = 255;  // 255: none; else the town wax picture of that number
    float aspect = 0.0f;        // wanted height / width
    uint8_t closable = 1;       // whether closing the top parchment may close it
    uint16_t width = 0;         // 0: size from the aspect
};

// The parchments of the game screen: CParchmentBase (the open panels, the topmost first) and
// CDialogParchment (the one message parchment).
class IParchmentView {
public:
    virtual ~IParchmentView() = default;
    // CParchmentBase::CloseTop: closes the topmost open parchment when it allows it; true
    // when none was open or it closed.
    virtual bool CloseTop() { return true; }
    // CDialogParchment::Show: opens the message parchment with the text and one button per
    // caption (a message already open is finished first).
    virtual void Show(const ParchmentRequest& /*request*/) {}
    // Whether the message parchment is shown (headless: never), and the button it was last
    // closed with (0 the first; -1 none, or closed without a button).
    virtual bool IsVisible() const { return false; }
    virtual int ClosingButton() const { return -1; }
};

// The isometric town view.
// One ghost tile of a wall site the town view shows over the ground: the lot cell, the tile
// category and its key. A wall part is category 46 keyed by its orientation; a gate or tower
// gives three records at its cell, keyed by its orientation shl 16 plus the piece 0..2, which
// the view resolves into the building's three pieces.
struct GhostTile {
    int32_t row = 0;
    int32_t column = 0;
    uint16_t category = 0;
    uint32_t key = 0;
    bool operator==(const GhostTile&) const = default;
};

class ILightningView {
public:
    virtual ~ILightningView() = default;
    // Whether the town view exists (it is created when the game screen is set up).
    virtual bool Exists() const { return false; }
    virtual int ShownTown() const { return 255; }
    // Whether the game screen shows the town view (rather than the sea chart).
    virtual bool IsShown() const { return false; }
    // Shows or hides the town view, enabling or disabling it with it.
    virtual void SetShown(bool /*shown*/) {}
    // Shows the town's map; force loads it even when it is the town shown, music starts the
    // town's music.
    virtual void ShowMap(int /*town*/, bool /*force*/, bool /*music*/) {}
    // Marks the whole view for redrawing.
    virtual void Redraw() {}
    // A trading office was founded in the shown town by a player or competitor: the local
    // player's office appears at the town's own-office site under construction (0 of 40),
    // any other at the rivals' office site.
    virtual void PlaceKontorBuilding(uint16_t /*trader*/, int /*town*/) {}
    // Puts or replaces the tile of a lot cell of the shown town; key is the variant (for a
    // trading office, category 44, the owner's rank class 0..4); flags the owner byte or 255.
    virtual void PlaceTile(int /*row*/, int /*column*/, int /*category*/, uint32_t /*key*/,
                           uint8_t /*flags*/) {}
    // Construction progress (done of total) of the tile at a lot cell, or with burning set
    // its fire countdown.
    virtual void SetTileOverlay(int /*row*/, int /*column*/, int /*done*/, int /*total*/, int /*burning*/) {}
    // Takes the building anchored at a lot cell out of the shown town.
    virtual void DemolishBuilding(int /*row*/, int /*column*/) {}
    // The ghost tiles of wall sites to show (they replace any shown before; none clears them).
    virtual void SetGhostTiles(const std::vector<GhostTile>& /*tiles*/) {}
    // The shown town's winter level 0..4 (snow on roofs and streets).
    virtual void SetWinterLevel(int /*level*/) {}
    // Removes a figure of the view (a ship, an effect) by its handle.
    virtual void RemoveFigure(uint32_t /*figure*/) {}
    // Plays a sample at a point of the view; a handle of the started sound, 0 when none.
    virtual uint32_t PlaySoundAt(uint32_t /*sound*/, int32_t /*x*/, int32_t /*y*/) { return 0; }
    // An empty water map of a sea battle, and the island and rock tiles on it (cells).
    virtual void CreateBattleMap(int32_t /*width*/, int32_t /*height*/) {}
    virtual void PlaceIslandTile(int /*column*/, int /*row*/, int /*width*/, int /*height*/) {}
    virtual void PlaceRockTile(int /*column*/, int /*row*/, int /*width*/, int /*height*/) {}

    // --- figures of battles, harbour traffic and sieges ---
    // CLightningView::AddCreature: a figure of a kind (13 ship, 14 cannon ball, 18 single
    // animation, 19 splinter, 20 cloud, ...) at a map point in 16.16, with the kind's creation
    // parameter, flags and id. Returns the figure's handle (its id in the view's registry),
    // 0 when none was made.
    virtual uint32_t AddCreature(int32_t /*x*/, int32_t /*y*/, int /*kind*/, uint32_t /*parameter*/,
                                 uint32_t /*flags*/, uint32_t /*id*/) {
        return 0;
    }
    // Whether the view still holds the figure of that handle (a figure may end on its own).
    virtual bool HasFigure(uint32_t /*figure*/) const { return false; }
    // CIsoShip::SetPosition and CIsoShip::SetCourseArrow of a ship figure (view units); false
    // when the view no longer holds the figure.
    virtual bool SetShipPosition(uint32_t /*figure*/, int32_t /*x*/, int32_t /*y*/, uint8_t /*heading*/,
                                 uint8_t /*sailLevel*/) {
        return false;
    }
    virtual bool SetCourseArrow(uint32_t /*figure*/, int32_t /*fromX*/, int32_t /*fromY*/, int32_t /*toX*/,
                                int32_t /*toY*/, bool /*temporary*/) {
        return false;
    }
    // The cloud layer of a battle map: a cloud's shadow, then the cloud, drawn with a constant
    // colour (0xAARRGGBB).
    virtual void DrawCloudShadow(uint32_t /*figure*/, uint32_t /*colour*/) {}
    virtual void DrawCloud(uint32_t /*figure*/, uint32_t /*colour*/) {}
    // Moves a cell of the shown map (column, row) to the base cell of the object whose tile
    // lies there; false, with the cell unchanged, when no object stands there.
    virtual bool FindObjectBaseCell(int32_t& /*column*/, int32_t& /*row*/) const { return false; }
    // The town's attack map (the town seen from the sea) for a battle at that town.
    virtual void ShowTownAttackMap(int /*town*/) {}
};

// The game screen's tickers.
class IGameScreenView {
public:
    virtual ~IGameScreenView() = default;
    virtual void AddLetterNotice(const char* /*text*/) {}
    // Shows the news animation in place of the news button for its configured time.
    virtual void StartNewsAnimation() {}
    virtual void RemoveLetterNotice() {}
    virtual void ShowMessage(const char* /*text*/) {}
    // Sets the game screen's controls for the sea chart view.
    virtual void ShowSeaChart() {}
    // Hides the tooltip of the top screen.
    virtual void HideTooltip() {}
};

// A point of the sea chart (map pixels).
struct ChartPos {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const ChartPos&) const = default;
};

// The sea chart.
class INavMapView {
public:
    virtual ~INavMapView() = default;
    virtual void InvalidateView() {}
    // A trading office was founded: when the trader is the local player, the chart marks the
    // town as holding one of the local player's offices.
    virtual void SetKontorMark(uint16_t /*trader*/, int /*town*/) {}
    // A game was loaded: no town is marked as holding one of the local player's offices.
    virtual void ClearKontorMarks() {}
    // The ship pool grew to the given capacity.
    virtual void ResizeRouteCache(uint16_t /*capacity*/) {}
    // The route of one of the local player's ships changed.
    virtual void InvalidateShipRoute(uint16_t /*ship*/) {}
    // A weather area was added or ended, or its sighting faded: the chart redraws its weather
    // layer.
    virtual void SetWeatherRedraw() {}
    // Whether the chart exists (it is created with the game screen).
    virtual bool Exists() const { return false; }
    // Whether the game screen shows the chart (rather than the town view).
    virtual bool IsShown() const { return false; }
    // Shows or hides the chart, enabling or disabling it with it.
    virtual void SetShown(bool /*shown*/) {}
    // Centres the chart on a map point.
    virtual void CenterOn(int32_t /*x*/, int32_t /*y*/) {}
    // The town's point of the chart's town table.
    virtual ChartPos GetTownPoint(int /*town*/) const { return {}; }
    // A fading marker where a ship went out of the lookout's sight.
    virtual void AddFadingShip(uint16_t /*ship*/) {}
    // The sound and marker of a sighting (the fleet's sightings are kind 2).
    virtual void PlaySoundEvent(int /*kind*/, uint16_t /*ship*/, int32_t /*x*/, int32_t /*y*/,
                                int32_t /*extra*/) {}
    // The marker of a running sea battle at a chart point, and its removal.
    virtual void AddBattleMarker(int /*slot*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void RemoveBattleMarker(int /*slot*/) {}
};

// The small overview map of the sea.
class ISeaMapView {
public:
    virtual ~ISeaMapView() = default;
    virtual bool Exists() const { return false; }
    // Whether the overview map is shown.
    virtual bool IsShown() const { return false; }
    // A fading marker at a sighted ship or weather area (map pixels).
    virtual void AddFadingMarker(int32_t /*x*/, int32_t /*y*/) {}
};

// The ship side menu: a ship it may show has gone (state 20: removed).
class ISideMenuShipView {
public:
    virtual ~ISideMenuShipView() = default;
    virtual void OnShipRemoved(uint16_t /*ship*/, uint16_t /*state*/) {}
    // A convoy it may show has gone.
    virtual void OnConvoyRemoved(uint16_t /*convoy*/) {}
    // Whether its convoy page is shown, and the page rebuilt after a convoy left the chart.
    virtual bool ShowsConvoyPage() const { return false; }
    virtual void RebuildConvoyPage() {}
    // The ship's route table is drawn again (its stops changed).
    virtual void InvalidateTable() {}
    // CSideMenu_Ship::GetSelectedShips: the current selection as fleet ship indexes (whole
    // convoys). The list object changes whenever the selection changes; null: none.
    virtual const std::vector<uint16_t>* GetSelectedShips() const { return nullptr; }
    // The displayed sail level (0..4), then CSideMenu_Ship::InvalidateKnots redraws the speed.
    virtual void SetDisplayedSailLevel(uint8_t /*level*/) {}
    virtual void InvalidateKnots() {}
};

// The main window's key-state table, read the way the battle keys read it: true when the
// key's byte is not 0, and the byte is then set to 0, so a key acts once per key press.
class IKeyboardView {
public:
    virtual ~IKeyboardView() = default;
    virtual bool ConsumeKey(uint32_t /*virtualKey*/) { return false; }
};

// The list of the local player's ships: a ship changed its state (20: removed).
class IShipListView {
public:
    virtual ~IShipListView() = default;
    virtual void OnShipStateChanged(uint16_t /*ship*/, uint16_t /*state*/) {}
    // Selects the ship's row, marked as a convoy member when the ship belongs to a convoy.
    virtual void SelectShip(uint16_t /*ship*/, bool /*convoyMember*/) {}
};

// The statistics side menu.
class IStatisticsMenuView {
public:
    virtual ~IStatisticsMenuView() = default;
    // Closes the menu when it is open.
    virtual void Close() {}
};

// The sound manager, as far as the simulation plays sounds (volume -1 is full volume).
class ISoundManagerView {
public:
    virtual ~ISoundManagerView() = default;
    virtual void PlaySample(int /*sound*/, int /*pan*/, int /*second*/, int /*volume*/, int /*fourth*/,
                            int /*fifth*/, int /*flags*/) {}
    // Samples of a loaded sound list (0 when none).
    virtual uint32_t GetSoundListSize(uint32_t /*list*/) const { return 0; }
};

// The mission screen, as far as missions read and tell it: the current campaign and mission
// numbers (a campaign game's position) and the record of a mission won.
class IMissionScreenView {
public:
    virtual ~IMissionScreenView() = default;
    virtual int32_t CampaignNumber() const { return 0; }
    virtual int32_t MissionNumber() const { return 0; }
    virtual void RecordMissionWon() {}
};

// The guild parchment, as far as the simulation touches it.
class IGuildParchmentView {
public:
    virtual ~IGuildParchmentView() = default;
    // The exploration records changed: the window draws its fog picture anew (nothing while
    // the window does not exist).
    virtual void SetRedrawFlag() {}
    // The auction calls; each does nothing while the window does not exist. A town's auction
    // begins (the log is cleared), a lot was knocked down to the highest bidder (below 20: no
    // bid) at the price, the window is drawn anew, the town's auction ended.
    virtual void BeginAuction() {}
    virtual void AddAuctionBid(uint8_t /*highestBidder*/, uint16_t /*ship*/, uint32_t /*price*/) {}
    virtual void Redraw() {}
    virtual void EndAuction(uint8_t /*town*/) {}
};

// --- The figures of the shown battle ---
class CBattleShip;
class CSalvo;
class CSeaBattle;
class CTownAttackBattle;

// The figures of the battle the local player watches: ships, fire and smoke, the sinking
// sequence, projectiles, splashes, hits and splinters, and their sounds. The battle tells it
// what its steps did (only for the shown battle); the shown battle's frame update moves the
// figures. The figure handles live in the battle's objects; nothing here changes a battle.
class IBattleFiguresView {
public:
    virtual ~IBattleFiguresView() = default;
    // A salvo was fired: its projectile figures.
    virtual void OnSalvoFired(CSalvo& /*salvo*/) {}
    // A salvo reached its aim point: a splash or an impact per projectile, by the ground there.
    virtual void OnSalvoLanded(const CSalvo& /*salvo*/) {}
    // A salvo struck a participant; result as CBattleShip::ApplyHit gives it.
    virtual void OnSalvoHit(const CSalvo& /*salvo*/, const CBattleShip& /*ship*/, uint8_t /*result*/) {}
    // A salvo struck a defence position of a battle at a town, or one was destroyed (plane point).
    virtual void OnBatteryHit(const CSeaBattle& /*battle*/, int32_t /*x*/, int32_t /*y*/,
                              int32_t /*damage*/) {}
    virtual void OnBatteryDestroyed(const CSeaBattle& /*battle*/, int32_t /*x*/, int32_t /*y*/) {}
    // Once per frame of the shown battle.
    virtual void UpdateShipFigure(CBattleShip& /*ship*/) {}
    virtual void UpdateSalvoFigures(CSalvo& /*salvo*/) {}
    virtual void UpdateBatteryFigures(CTownAttackBattle& /*battle*/) {}
    // The view stops showing the battle: its ships' and projectiles' figures go.
    virtual void RemoveBattleFigures(CSeaBattle& /*battle*/) {}
};

struct ViewTable {
    ISeaBattleListView* seaBattles;
    INetworkSetupView* networkSetup;
    ILightningView* townView;
    IGameScreenView* gameScreen;
    INavMapView* navMap;
    IHarbourTrafficView* harbourTraffic;
    IVideoParchmentView* videoParchment;
    ISideMenuShipView* shipSideMenu;
    IShipListView* shipList;
    ISoundManagerView* soundManager;
    ISeaMapView* seaMap;
    IParchmentView* parchment;
    IStatisticsMenuView* statisticsMenu;
    IMissionScreenView* missionScreen;
    IGuildParchmentView* guildParchment;
    ITownSiegeView* townSiege;
    IBattleFiguresView* battleFigures;
    IKeyboardView* keyboard;
};

// The global table; entries are never null (no-op objects by default).
ViewTable& Views();
// Puts every entry back to its no-op object (tests and shutdown).
void ResetViews();
