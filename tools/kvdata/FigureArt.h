#pragma once
// The townsfolk's pictures: a small jointed body (legs, robe, arms, head, hat and what the
// figure carries) posed per frame, seen from one of the eight walking directions and drawn in
// two flat tones per colour with a dark outline, so that a figure stays legible over any tile.
// The body is measured in map pixels: a grown person stands about 15 pixels tall on the screen,
// two thirds of a flat tile's diamond.
#include <cstdint>
#include <vector>

#include "Canvas.h"

// --- t8f ---
// Helmet: a soldier's round iron cap with a brim. Sword (with a shield on the left arm), Bow,
// Crossbow, Musket: the soldiers' weapons.
enum class FigureHat : uint8_t { None, Hood, Cap, Beret, TallHat, Brimmed, Feathered, Jester, Helmet };
enum class FigureProp : uint8_t { None, Bell, Scroll, Balls, Bowl, Staff, Sword, Bow, Crossbow, Musket };
// --- end of t8f ---

// What a figure is made of; one per animation set.
struct FigureLook {
    uint32_t robe = 0xFF806040;  // tunic, robe and sleeves
    uint32_t robe2 = 0;          // the right half of a parti-coloured robe (0: none)
    uint32_t trim = 0;           // belt and hem (0: none)
    uint32_t legs = 0xFF504030;  // hose
    uint32_t shoes = 0xFF302418;
    uint32_t skin = 0xFFE0B090;
    uint32_t hair = 0xFF5A3A20;
    uint32_t hat = 0xFF404040;
    uint32_t hat2 = 0xFFC03030;  // feather, jester's second colour
    uint32_t collar = 0;         // a light collar (0: none)
    uint32_t patches = 0;        // a ragged robe's patches (0: none)
    FigureHat hatKind = FigureHat::None;
    FigureProp prop = FigureProp::None;
    double robeBottom = 5.0;  // height of the robe's hem: 1.5 long robe, 6 short tunic
    double robeWidth = 3.0;   // radius of the hem
    double scale = 1.0;       // children are smaller
    double headSize = 1.0;    // ... with larger heads
    // --- t8f ---
    bool large = false;           // drawn on a wider, taller canvas (soldiers fall and reach out)
    uint32_t metal = 0xFFB8BCC4;  // blades, barrels, helmets
    uint32_t wood = 0xFF7A5230;   // bows, stocks, shafts
    // --- end of t8f ---
};

// The joints of one frame. Angles in degrees; a leg's pitch swings it forward, its knee bends the
// shin back; an arm's pitch raises it forward, its spread to the side, its elbow bends the
// forearm further up.
struct FigureArm {
    double pitch = 0;
    double spread = 6;
    double elbow = 10;
};
struct FigureLeg {
    double pitch = 0;
    double knee = 0;
};
struct FigurePose {
    FigureLeg legL, legR;
    FigureArm armL, armR;
    double hipDrop = 0;    // lowers the hips (sitting, the bob of a step)
    double lift = 0;       // raises the whole figure (a hop)
    double lean = 0;       // the upper body bends forward
    double headYaw = 0;    // to the figure's right
    double headNod = 0;    // down
    double bell = 0;       // the bell's swing
    double scroll = -1;    // a scroll in both hands: -1 none, 0 rolled up .. 1 held open
    double balls = 0;      // the juggled balls' phase, 0..1 around the cascade
    bool sitting = false;  // the robe spreads on the ground
    // --- t8f ---
    double fall = 0;        // the whole body tips backwards about the feet (degrees; 90 lies)
    double draw = 0;        // a bow's string drawn back to the right hand, 0..1
    bool weaponUp = false;  // a crossbow or musket carried upright, not levelled
    // --- end of t8f ---
};

// Rows of a frame from the feet's row down to its bottom: a foot stepping towards the viewer
// reaches below the point the figure stands on.
constexpr int kFigureFeetRows = 5;

// One frame's picture and its anchor: the point under the figure's feet, in picture pixels.
struct FigurePicture {
    Canvas32 picture{0, 0};
    int anchorX = 0;
    int anchorY = 0;
};

// The figure in the pose, facing the direction byte (0x00 up the screen, clockwise).
FigurePicture DrawFigure(const FigureLook& look, const FigurePose& pose, uint8_t direction);

// The ground shadow under a figure's feet, and where its top-left lies from the anchor.
struct FigureShadow {
    Canvas32 picture{0, 0};
    int dx = 0;
    int dy = 0;
};
FigureShadow DrawFigureShadow(double scale);

// Linear blend of two poses, t in 0..1 (flags from the nearer one).
FigurePose BlendPose(const FigurePose& a, const FigurePose& b, double t);
