#pragma once
// The save game's version numbers: every version at which a saved record's layout changed,
// by name, with what changed. Sections are written at kSaveVersion and read by the version
// they were written at. A new layout adds a name here and raises kSaveVersion to it.
#include <cstdint>

// The first layout.
inline constexpr uint32_t kSaveVersionFirst = 0;
// Trader: the first six wage and rent accounts. Town: the three occupant counts.
inline constexpr uint32_t kSaveVersionAccounts = 1;
// Trader: the debt account. Town: the lot map follows the lots.
inline constexpr uint32_t kSaveVersionLotMap = 2;
// Business: 26-byte records. Town lots: building types 17..38 renumbered.
inline constexpr uint32_t kSaveVersionBusiness26 = 3;
// Trader: sales, purchases and the accounts up to the service pay.
inline constexpr uint32_t kSaveVersionTradeAccounts = 4;
// Image: 40 bytes where the settings will be, not read.
inline constexpr uint32_t kSaveVersionSettingsSpace = 4;
// Business: 16-byte records without the 8-byte head.
inline constexpr uint32_t kSaveVersionBusiness16 = 5;
// Image: the first 28 bytes of the settings; the extra word after the towns dropped.
inline constexpr uint32_t kSaveVersionSettings = 5;
// Town: businesses and extra records lose their 8-byte heads. Trader: 4 bytes fewer.
inline constexpr uint32_t kSaveVersionNoRecordHeads = 6;
// Town: the winter value. Trader (old layout): the letter settings.
inline constexpr uint32_t kSaveVersionWinter = 7;
// Office: average purchase prices. Lot map: the present cell codes.
inline constexpr uint32_t kSaveVersionAveragePrices = 8;
// World: the town information history. Shipyard: the convoy repair list.
inline constexpr uint32_t kSaveVersionTownInfo = 9;
// Office: the house count (and 2 spare bytes). Town: the church project.
inline constexpr uint32_t kSaveVersionChurch = 10;
// Town: the tavern block; the reserved word no longer holds the tavern's captain list.
inline constexpr uint32_t kSaveVersionTavern = 11;
// Church project: 4 spare bytes after the day counter.
inline constexpr uint32_t kSaveVersionChurchSpare = 12;
// Tavern: the burglar, weapons dealer, surplus buyer and traveller bytes.
inline constexpr uint32_t kSaveVersionTavernVisitors = 13;
// Image: the settings up to the resolution option (the year and home town of saving).
inline constexpr uint32_t kSaveVersionSettingsSaveMoment = 14;
// Lot map: the four wall entry points (and 4 spare bytes).
inline constexpr uint32_t kSaveVersionEntryPoints = 15;
// Image: the two tick lengths after the settings.
inline constexpr uint32_t kSaveVersionTickLengths = 15;
// Image: all 40 bytes of the settings.
inline constexpr uint32_t kSaveVersionSettingsFull = 16;
// Town: the smithy's progress. Tavern (old layout): 4 spare bytes.
inline constexpr uint32_t kSaveVersionSmithy = 17;
// Lot map: fixed points 4 and 5.
inline constexpr uint32_t kSaveVersionMorePoints = 19;
// Goods store: the history rings.
inline constexpr uint32_t kSaveVersionGoodsHistory = 21;
// World: ten expedition destinations.
inline constexpr uint32_t kSaveVersionDestinations = 22;
// Trader: the 4 bytes after the fleet condition dropped.
inline constexpr uint32_t kSaveVersionTraderFleetSpare = 23;
// Goods store: the status word. Office: the weekly sums and the worker counts.
inline constexpr uint32_t kSaveVersionWeeklyStats = 24;
// World: the chain of offers between players.
inline constexpr uint32_t kSaveVersionOffers = 25;
// World: a trailer of 16-bit words after the offers (until the next name's version + 3).
inline constexpr uint32_t kSaveVersionOfferTrailer = 26;
// Trader: the 112-byte fixed part with the spouse and the letter settings.
inline constexpr uint32_t kSaveVersionTraderFixed112 = 27;
// Trader: 400 bytes of old standing data dropped.
inline constexpr uint32_t kSaveVersionTraderStanding400 = 28;
// Town: 4 spare bytes after the winter value.
inline constexpr uint32_t kSaveVersionTownSpare = 29;
// Trader: the exploration record. Town: the guild's exploration record after each town.
// World: the offer trailer dropped.
inline constexpr uint32_t kSaveVersionExploration = 30;
// Image: the sea battles follow the events.
inline constexpr uint32_t kSaveVersionSeaBattles = 31;
// Sea battle: each entry's first ship (8-byte entries).
inline constexpr uint32_t kSaveVersionBattleFirstShip = 33;
// Trader: the spare account after the purchases dropped.
inline constexpr uint32_t kSaveVersionAccountSpare = 32;
// Tavern: the traveller's destination, fare and deadline.
inline constexpr uint32_t kSaveVersionTraveller = 34;
// Battle ship: the boarding order and the crew at the start.
inline constexpr uint32_t kSaveVersionBoardOrder = 34;
// Sea battle: the no-follow-up flag.
inline constexpr uint32_t kSaveVersionBattleNoFollowUp = 35;
// Battle ship: the start entry and the hull at the start.
inline constexpr uint32_t kSaveVersionBattleStart = 36;
// Image: the name section follows the sea battles.
inline constexpr uint32_t kSaveVersionNameSection = 37;
// Trader: the present fixed part; the two warehouse rent accounts.
inline constexpr uint32_t kSaveVersionTraderFixed = 38;
// Trader: 800 bytes of old standing parts instead of 640.
inline constexpr uint32_t kSaveVersionStanding800 = 39;
// Town lots: building types 21..32 and from 33 renumbered.
inline constexpr uint32_t kSaveVersionLotTypes = 40;
// Lot map: the 4 spare bytes after the entry points dropped.
inline constexpr uint32_t kSaveVersionMapSpare = 41;
// Sea battle: the follow-up ship and whether the defender held.
inline constexpr uint32_t kSaveVersionBattleFollowUp = 40;
// Town lots: the pending wall list and the house balance.
inline constexpr uint32_t kSaveVersionWallPending = 42;
// Sea battle: the ended flag.
inline constexpr uint32_t kSaveVersionBattleEnded = 42;
// Trader: day counter, fight count, weekly flag and letter options.
inline constexpr uint32_t kSaveVersionTraderDayCounter = 43;
// Town lots: the street cell counts.
inline constexpr uint32_t kSaveVersionStreetCells = 44;
// Town: the citizens' loan offers and deposit requests; the spare bytes dropped.
inline constexpr uint32_t kSaveVersionLoanOffers = 45;
// Trader: a byte per town.
inline constexpr uint32_t kSaveVersionTraderTownBytes = 46;
// Town: yesterday's citizens.
inline constexpr uint32_t kSaveVersionYesterdayCitizens = 47;
// Lot map: fixed points 6 and 7.
inline constexpr uint32_t kSaveVersionLastPoints = 48;
// Town: the 96 bytes before the immigration ring dropped. Church: the spare bytes dropped.
inline constexpr uint32_t kSaveVersionTownSpare96 = 49;
// Names: the player-given ship names follow the typed person names.
inline constexpr uint32_t kSaveVersionPlayerShipNames = 49;
// Sea battle: the wind's direction and strength.
inline constexpr uint32_t kSaveVersionBattleWind = 49;
// Image: separators after the sea battles and the names, where a plain word stood before.
inline constexpr uint32_t kSaveVersionImageSeparators = 50;
// Sea battles: the table of ships with encounters after the battle count.
inline constexpr uint32_t kSaveVersionBattleEncounters = 51;
// Office: the founding tick. Town: 12 spare bytes after the satisfaction targets.
inline constexpr uint32_t kSaveVersionFoundingTick = 52;
// Town lots: production counts, wall size and the tenth word.
inline constexpr uint32_t kSaveVersionProductionCounts = 53;
// Town lots: the fire list.
inline constexpr uint32_t kSaveVersionFireList = 54;
// Trader: the house tax account. Town: the 12 spare bytes dropped.
inline constexpr uint32_t kSaveVersionHouseTax = 55;
// Trader: the second value. Town: the council block.
inline constexpr uint32_t kSaveVersionCouncil = 56;
// Council: mayor, spare and terms. Town: the 4 bytes after the immigration ring dropped.
inline constexpr uint32_t kSaveVersionMayor = 57;
// Trader: the idle masks per town.
inline constexpr uint32_t kSaveVersionIdleMasks = 58;
// Trader: the lasting and fading standing parts. World: the start tick.
inline constexpr uint32_t kSaveVersionStandingParts = 59;
// World: the alderman, the towns' delivery offers and shortage masks.
inline constexpr uint32_t kSaveVersionAlderman = 60;
// Council: the rank levels.
inline constexpr uint32_t kSaveVersionRankLevels = 61;
// Council: the rank bytes. Town: the harbour guard's pay. Tavern: 16 leading bytes dropped.
inline constexpr uint32_t kSaveVersionHarbourGuard = 62;
// Council: the further names.
inline constexpr uint32_t kSaveVersionFurtherNames = 63;
// Trader: the reputation and the bytes around it.
inline constexpr uint32_t kSaveVersionReputation = 64;
// Town: standing and recruits per guard kind.
inline constexpr uint32_t kSaveVersionGuardKinds = 65;
// Office: the spare words after the houses and the first house lot dropped.
inline constexpr uint32_t kSaveVersionOfficeSpare = 66;
// World: delivery offers of 12 bytes with a flag and a 32-bit price.
inline constexpr uint32_t kSaveVersionDeliveryFlag = 67;
// Image: the siege controllers after the names.
inline constexpr uint32_t kSaveVersionSieges = 68;
// Town extra record: 12 bytes, two rates (high byte first) and the spare value.
inline constexpr uint32_t kSaveVersionExtraRates = 69;
// Sea battles: a kind byte before each battle (0 at sea, 1 at a town).
inline constexpr uint32_t kSaveVersionBattleKind = 70;
// Sea battle: 64 rocks and 64 islands (32 each before).
inline constexpr uint32_t kSaveVersionBattleObstacles64 = 71;
// Office: housing capacity. World: twelve expedition destinations.
inline constexpr uint32_t kSaveVersionHousingCapacity = 72;
// World: the standing factor.
inline constexpr uint32_t kSaveVersionStandingFactor = 73;
// Town: the productivity word for train oil.
inline constexpr uint32_t kSaveVersionTownWord = 74;
// Sea battle: the pirate captain's name indexes.
inline constexpr uint32_t kSaveVersionBattlePirateNames = 74;
// Siege controller: the camp count byte (older records load 2).
inline constexpr uint32_t kSaveVersionSiegeCampCount = 75;
// World: the expedition feat, money scale and two option bytes.
inline constexpr uint32_t kSaveVersionWorldOptions = 76;
// Business: finished and total capacity.
inline constexpr uint32_t kSaveVersionBusinessCapacity = 77;
// Trader: 9 spare bytes around boldness and caution dropped.
inline constexpr uint32_t kSaveVersionTraderSpare = 78;
// Town 0: the first blockade bit is kept (older images clear it when loaded).
inline constexpr uint32_t kSaveVersionBlockadeBit = 81;
// World: seven delivery offers.
inline constexpr uint32_t kSaveVersionSevenOffers = 82;
// Trader: the election candidate word.
inline constexpr uint32_t kSaveVersionCandidate = 83;
// Town: the guild's exploration record no longer follows each town.
inline constexpr uint32_t kSaveVersionNoGuildCopy = 84;
// Town lots: gates keep their inner sites open (older sections open them when loaded).
inline constexpr uint32_t kSaveVersionGateSites = 86;

// The version sections are written at.
inline constexpr uint32_t kSaveVersion = kSaveVersionGateSites;
