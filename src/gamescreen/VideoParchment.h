#pragma once
// The event announcement parchment: an event's title and text with its film. Created and loaded
// by the game screen's set-up; until its films are built it holds no queued announcement.
#include <cstdint>
#include <string>

#include "common/Views.h"
#include "dialogs/SimpleParchment.h"

class CVideoParchment : public CSimpleParchment, public IVideoParchmentView {
public:
    CVideoParchment();
    ~CVideoParchment() override;
    std::string GetClassName() const override;

    bool Exists() const override { return true; }
    void Open() override;
    // Whether announcements wait to be shown, and the next one shown.
    bool HasQueuedAnnouncements() const { return false; }
    void ShowNextAnnouncement() {}
};

// Made by the game screen's set-up, null between games.
extern CVideoParchment* g_VideoParchment;
