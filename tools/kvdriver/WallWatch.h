#pragma once
// The driver's town-building lines (--walls): at the start of a month one line per town with
// the wall it has reached and what the town built by itself: "walls <month> <year>  town T
// stage S  wall size W  pending P  towers N  wells N  large wells N  paved P of C  slots U".
class WallWatch {
public:
    // After each game day; prints on the first of a month.
    void Day();
};
