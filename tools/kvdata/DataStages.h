#pragma once
// The stages of the data build (see DataStages() for their order).
#include <cstdint>
#include <string>
#include <vector>

#include "DataBuild.h"

class IniWriter;

// Copies data/game as it stands (settings files and the save folder); KV.CFG.default is also
// offered as KV.CFG, which the commit writes only where the game folder has none.
bool StageCopyGame(BuildContext& ctx, SourceError& error);
// Draws the six font strips of data/fonts/fonts.txt from their TrueType faces into
// art/fonts/font<n>.tga, writes scripts/fonts.ini and keeps the fonts in ctx.fonts for the
// generator's text renderer. A data set without the table has no fonts.
bool StageFonts(BuildContext& ctx, SourceError& error);
// Reads data/art/textures.txt, draws every texture by its recipe and writes the TEX sections
// into scripts/tex_gen.ini.
bool StageArt(BuildContext& ctx, SourceError& error);
// Expands the layout templates data/scripts/*.ini.in into scripts/*.ini.
bool StageScripts(BuildContext& ctx, SourceError& error);

// The main menu's picture, region map and highlights from data/frontend/menu.txt, and the title
// and farewell pictures, for the art stage to list in tex_gen.ini. Needs the fonts.
bool StageMenu(BuildContext& ctx, SourceError& error);

// Writes scripts/default.ini: the cursor list 15000 (cursors, the filled rectangle's shades
// 15001 and 15002, the neutral panel), the cursor animations ANIM15000 and ANIM15001, and the
// fall-backs of every widget: ANIM0, TIMER0 and MOTION2D0.
bool StageDefaults(BuildContext& ctx, SourceError& error);

// Writes the game screen's layout files: scripts/buttons.ini (the six template buttons),
// scripts/ScreenGame.ini (the screen, its frame for three widths, buttons, top bar and tickers),
// scripts/sidemenu.ini (the side menus' shared resources) and scripts/parchment.ini (the
// dialogs' tiles, the message parchment and its scroll bar), with the pictures of their texture
// collections; checks the registry's frame pictures against the frame's geometry. A data set
// without the game screen's pictures has none of them.
bool StageGameScreen(BuildContext& ctx, SourceError& error);

// Projects the coastline of data/geo onto the chart, makes the land and sea mask and the
// navigation grid (kept in ctx.geography) and checks them; warnings go to ctx.warnings. A data
// set without data/geo has no chart.
bool StageGeo(BuildContext& ctx, SourceError& error);

// Places the nav points on the geography's grid, computes their table and the fixed routes,
// checks them (warnings and the route-length table go to ctx) and writes the four files into
// the archive; the [Navmap0] keys naming them go to ctx.navmapKeys. Needs the geo stage.
bool StageNav(BuildContext& ctx, SourceError& error);
// Paints the sea chart's background from the geography and draws the chart's sprites (their
// TEX sections go to tex_gen.ini through ctx.generatedTextures, so it runs before the art
// stage), and writes scripts/scrollmaps.ini: [Navmap0] with the navigation keys and the
// chart's, [Ereignis], the ship sheets' sections, texture list 30000 and the waypoint flag.
// Needs the geo and nav stages.
bool StageChart(BuildContext& ctx, SourceError& error);
// The name lists of data/names checked and written as scripts/Namen*.txt with
// scripts/Namen.ini. A data set without data/names has none.
bool StageNames(BuildContext& ctx, SourceError& error);

// Generates the 20 town plans of data/towns/towns.txt over the tile catalogue data/art/tiles.txt
// and writes each as iso/towns/stadtplatzNN.tow and the town view's map files of map id NN,
// checked as read back. A data set without the towns' table has none.
bool StageTowns(BuildContext& ctx, SourceError& error);
// The town view's kit: scripts/iso.ini, the mouse map, the sample tile, the sea shader, the tile
// atlases, tile files and "files.lst" (IsoKit.h).
bool StageIsoKit(BuildContext& ctx, SourceError& error);

// Renders every sound recipe of data/audio into its WAV file and writes scripts/sound.ini from
// the sound registry data/audio/lists.txt. A data set without data/audio has no sounds.
bool StageAudio(BuildContext& ctx, SourceError& error);

// Assembles the mission sources data/missions/*.kvs into "missions/<number>_<letter>.kvm". A
// data set without data/missions has no missions.
bool StageMissions(BuildContext& ctx, SourceError& error);

// The setup tool's display-test files: the background picture (JPEG) and the font picture, a
// strip of 118 cells of 80 x 75 from the serif face of the font table, as TGA named ".vex".
bool StageSetupTool(BuildContext& ctx, SourceError& error);

// The demo save's name: "save/Ein/DEMO.kvg" and ".kvh" in the game folder.
constexpr const char* kDemoSaveName = "DEMO";
// Runs a new single-player game headless over the data built so far (a fixed start year,
// home town and seed, a fixed number of days) and adds what the game's save command writes for
// it as "DEMO" into the single-player save folder. Needs the navigation, names and towns
// stages; a data set with none of them has no demo save.
bool StageDemoSave(BuildContext& ctx, SourceError& error);
// The second shipped save beside it, "save/Ein/SIEGE.kvg" and ".kvh": the same new game whose
// home town the first day's command 112 besieges, saved once the army has marched in and the
// battle at the gate has begun.
constexpr const char* kSiegeSaveName = "SIEGE";

// The texture registry's parser, on its own for the stages that need it; fills ctx.textures.
bool LoadTextureTable(BuildContext& ctx, SourceError& error);
// Adds a written INI file to the outputs; false with the reason set on the file's name.
bool StoreIni(BuildContext& ctx, const std::string& name, const IniWriter& ini, SourceError& error);
// Draws one texture and encodes it by its file's extension; the review picture as PNG.
bool DrawTexture(const TextureEntry& tex, std::vector<uint8_t>& file, std::vector<uint8_t>& png,
                 std::string& why);
// The recipes' names, sorted.
std::vector<std::string> RecipeNames();
