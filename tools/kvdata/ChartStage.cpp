// The chart stage: the sea chart's background painted from the geography, the sprites the chart
// draws over it, and "./scripts/scrollmaps.ini" with texture list 30000, the keys the chart
// reads, the waypoint flag ANIM18, and the navigation keys the nav stage left in the context.
// The art stage writes the textures' TEX sections into tex_gen.ini.
#include <cstdio>

#include "ChartAmbientArt.h"
#include "ChartArt.h"
#include "ChartLayout.h"
#include "DataStages.h"
#include "GeoChart.h"
#include "IniWriter.h"
#include "platform/Image.h"

namespace {
// Names the source in the error when a picture can't be encoded or added to the outputs; the two
// ini files report under their own output names instead.
constexpr const char* kShown = "chart pictures";

// Cuts a strip into frames that lie side by side from the left edge: for w = 20 and three frames
// the rects start at x = 0, 20 and 40. The picture paired with a Row must be drawn in that same
// layout, as nothing here compares the two.
std::vector<Rect> Row(int w, int h, int frames) {
    std::vector<Rect> rects;
    for (int f = 0; f < frames; ++f)
        rects.push_back({f * w, 0, w, h});
    return rects;
}

struct Sprite {
    int id;
    std::string file;
    Canvas32 picture;
    std::vector<Rect> rects;
};

// Pairs each texture id with its file, its picture and its frame rects. The order of the pushes
// matters beyond this function: StageChart adds the ids in this order, and they reach the texture
// list that way. The fonts go only to the missing-goods icons.
std::vector<Sprite> DrawSprites(const FontSet* fonts) {
    static const char* const kShipFiles[4] = {"art/chart/ship_snaikka.tga", "art/chart/ship_crayer.tga",
                                              "art/chart/ship_cog.tga", "art/chart/ship_holk.tga"};
    std::vector<Sprite> sprites;
    std::vector<Rect> sheet;
    // One set of heading rects serves all four ship types, so every ship sheet has to keep the
    // layout that ShipFrameRect gives.
    for (int f = 0; f < kShipHeadings; ++f)
        sheet.push_back(ShipFrameRect(f));
    for (int type = 0; type < 4; ++type)
        sprites.push_back({kChartShipSheetIds[type], kShipFiles[type], DrawShipSheet(type), sheet});
    sprites.push_back({kChartDragPointId, "art/chart/dragpoint.tga", DrawDragPoint(),
                       Row(kDragPointSize, kDragPointSize, 1)});
    sprites.push_back({kChartButtonId, "art/chart/townbuttons.tga", DrawTownButtons(),
                       Row(kButtonSize, kButtonSize, kButtonFrames)});
    sprites.push_back(
        {kChartPlateId, "art/chart/nameplate.tga", DrawNamePlate(), Row(kPlateWidth, kPlateHeight, 1)});
    sprites.push_back({kChartEventIconId, "art/chart/events.tga", DrawEventIcons(),
                       Row(kIconSize, kIconSize, kEventIconFrames)});
    sprites.push_back({kChartMissingGoodId, "art/chart/goodsneeded.tga", DrawMissingGoodIcons(fonts),
                       Row(kIconSize, kIconSize, kMissingGoodFrames)});
    sprites.push_back({kChartHarbourIconId, "art/chart/harbourships.tga", DrawHarbourIcons(),
                       Row(kHarbourIconWidth, kHarbourIconHeight, 4)});
    sprites.push_back({kChartFlagId, "art/chart/waypointflag.tga", DrawWaypointFlag(),
                       Row(kFlagWidth, kFlagHeight, kFlagFrames)});
    sprites.push_back({kChartPinId, "art/chart/pins.tga", DrawPins(), Row(kPinSize, kPinSize, kPinFrames)});
    sprites.push_back({kChartBattleMarkerId, "art/chart/battle.tga", DrawBattleMarker(),
                       Row(kBattleMarkerSize, kBattleMarkerSize, 1)});
    sprites.push_back({kChartSelectionMarkerId, "art/chart/selection.tga", DrawSelectionMarker(),
                       Row(kSelectionMarkerWidth, kSelectionMarkerHeight, 1)});
    // Each list is taken by value because the elements of a braced list are const; the moves below
    // need a copy that may be changed.
    for (std::vector<ChartPicture> more : {DrawChartAmbientPictures(), DrawAccelMarks()})
        for (ChartPicture& p : more)
            sprites.push_back({p.id, p.file, std::move(p.picture), std::move(p.rects)});
    return sprites;
}

// Builds the whole text in memory. Each write hangs on "ok", so the first failure skips the later
// ones and its message is fetched at the end; "text" is set only on success. The ids must be
// complete before the call, since they are written out as the texture list.
bool WriteChartIni(const BuildContext& ctx, const std::vector<int>& ids, std::string& text,
                   std::string& why) {
    IniWriter ini;
    ini.Comment("The sea chart, written by kvdata: the navigation files, the chart's textures (list 30000,");
    ini.Comment("their TEX sections in tex_gen.ini), the ship sheets by type and the waypoint flag.");
    const auto id = [](int v) { return std::to_string(v); };
    // The navigation keys come first and share the section with the chart's own keys below, so
    // they have to be in the context by now. Without them the section simply holds the chart's
    // keys.
    bool ok = ini.Section("Navmap0");
    for (const auto& [key, value] : ctx.navmapKeys)
        ok = ok && ini.Key(key, value);
    ok = ok && ini.Key("BGTexID", id(kChartBackgroundId)) && ini.Key("DragPointID", id(kChartDragPointId)) &&
         ini.Key("ButtonID", id(kChartButtonId)) && ini.Key("MarkerID", id(kChartPlateId)) &&
         ini.Key("WippHoehe", id(kBobHeight)) && ini.Key("WippGeschwindigkeit", id(kBobPeriodMs)) &&
         ini.Key("PanDist", id(kChartPanDist)) && ini.Key("VolDist", id(kChartVolDist));
    ok = ok && ini.Section("Ereignis") && ini.Key("EreignisID", id(kChartEventIconId)) &&
         ini.Key("WareFehltID", id(kChartMissingGoodId));
    // Testing "ok" in the loop condition matters: the body assigns it afresh, and without the test
    // a later type could hide an earlier failure.
    for (int type = 0; ok && type < 4; ++type)
        ok = ini.Section(kShipSheetSections[type]) &&
             ini.Key(kShipSheetKeys[type], id(kChartShipSheetIds[type]));
    ok = ok && EmitTexList(ini, kChartTextureList, ids);
    // The waypoint flag: four sets, one a time point; the pole's foot at the animation's place.
    AnimSection flag;
    flag.index = kFlagAnim;
    // The vertical offset puts the bottom row on the animation's place: a flag 20 high would start
    // at -19 and cover rows -19 to 0.
    for (int f = 0; f < kFlagFrames; ++f)
        flag.sets.push_back({AnimPart{kChartFlagId, f, -1, -(kFlagHeight - 1), kFlagWidth, kFlagHeight}});
    // The animation refers to its timer by file and number, so timerId must equal the number of
    // the timer section emitted below.
    flag.timerFile = kChartIni;
    flag.timerId = kFlagAnim;
    ok = ok && EmitTimer(ini, TimerSection{kFlagAnim, {150, 300, 450}}) && EmitAnim(ini, flag) &&
         EmitChartAmbientSections(ini);
    if (!ok) {
        why = ini.Error();
        return false;
    }
    text = ini.Text();
    return true;
}
}  // namespace

// Runs in a fixed order: the background first, because the overview and fast-forward pictures are
// resampled from it, then the sprites, which fill the id list, and the chart's ini last. The first
// failure ends the stage, and what was already added to the context stays there.
bool StageChart(BuildContext& ctx, SourceError& error) {
    // Without a chart geography (a test's small data set) there is no chart to draw.
    if (!ctx.geography)
        return true;
    std::string why;
    const ChartBackground background = PaintChartBackground(*ctx.geography);
    std::vector<uint8_t> bmp;
    if (!EncodeCanvas(background.picture, kvplat::kVexSaveBmp8, bmp, why))
        return error.Set(kShown, 0, why);
    const char* backgroundFile = "art/chart/seachart.bmp";
    if (!ctx.outputs.Add(backgroundFile, std::move(bmp), why))
        return error.Set(kShown, 0, why);
    // The background is read as it is: loaded without alpha.
    ctx.generatedTextures.push_back(
        {kChartBackgroundId, backgroundFile, {{0, 0, kChartWidth, kChartHeight}}, false});
    // A failed encoding here only leaves the review picture out; it doesn't stop the stage.
    if (ctx.drawReview) {
        std::vector<uint8_t> png;
        if (EncodeCanvas(background.picture, kvplat::kVexSavePng, png, why))
            ctx.review["chart-background.png"] = std::move(png);
    }

    // Collects what goes into the chart's texture list: the background, then every sprite. The
    // overview and the fast-forward backgrounds further down are not added to it.
    std::vector<int> ids = {kChartBackgroundId};
    for (Sprite& sprite : DrawSprites(ctx.fonts.get())) {
        std::vector<uint8_t> tga, png;
        if (!EncodeCanvas(sprite.picture, 4, tga, why) ||
            !EncodeCanvas(sprite.picture, kvplat::kVexSavePng, png, why) ||
            !ctx.outputs.Add(sprite.file, std::move(tga), why))
            return error.Set(kShown, 0, why);
        // The review name comes from the file's stem: "art/chart/pins.tga" becomes
        // "chart-pins.png". Stems must therefore differ between sprites, or the later picture
        // replaces the earlier one.
        std::string review = std::filesystem::path(sprite.file).stem().string();
        ctx.review["chart-" + review + ".png"] = std::move(png);
        ctx.generatedTextures.push_back({sprite.id, sprite.file, sprite.rects, true});
        ids.push_back(sprite.id);
    }

    // The overview map's picture (read by name) and the fast-forward map's backgrounds, from the
    // same background.
    std::vector<uint8_t> overview;
    if (!EncodeCanvas(ResampleChart(background.picture, kOverviewWidth, kOverviewHeight), 4, overview, why) ||
        !ctx.outputs.Add(kOverviewFile, std::move(overview), why))
        return error.Set(kShown, 0, why);
    // The width is part of the file name, so a width of 640 would give "background640.tga" and the
    // three widths have to differ. Each picture is registered as a single frame covering all of
    // it, without alpha.
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> tga;
        const std::string file = "art/accel/background" + std::to_string(kAccelWidths[i]) + ".tga";
        if (!EncodeCanvas(ResampleChart(background.picture, kAccelWidths[i], kAccelHeights[i]), 4, tga,
                          why) ||
            !ctx.outputs.Add(file, std::move(tga), why))
            return error.Set(kShown, 0, why);
        ctx.generatedTextures.push_back(
            {kAccelBackgroundIds[i], file, {{0, 0, kAccelWidths[i], kAccelHeights[i]}}, false});
    }
    std::string accel;
    if (!WriteAccelMapIni(accel, why) ||
        !ctx.outputs.Add(kAccelMapIniOutput, std::vector<uint8_t>(accel.begin(), accel.end()), why))
        return error.Set(kAccelMapIniOutput, 0, why);

    std::string ini;
    // Has to follow the sprite loop, which completes the id list.
    if (!WriteChartIni(ctx, ids, ini, why) ||
        !ctx.outputs.Add(kChartIniOutput, std::vector<uint8_t>(ini.begin(), ini.end()), why))
        return error.Set(kChartIniOutput, 0, why);
    // snprintf cuts a longer note off at 159 characters. The texture count covers the background
    // and the sprites, not the fast-forward backgrounds.
    char note[160];
    std::snprintf(note, sizeof note,
                  "chart: background %d x %d, compass rose at (%d, %d) radius %d, %zu textures", kChartWidth,
                  kChartHeight, background.roseCentre.x, background.roseCentre.y, background.roseRadius,
                  ids.size());
    ctx.notes.push_back(note);
    return true;
}
