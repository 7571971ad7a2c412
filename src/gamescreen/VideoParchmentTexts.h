#pragma once
// The words of the event announcements: the ticker notice used when films are off, and the
// parchment's heading and text, each composed from the kind, its two ids and the caller's
// title and text with the world's own word lists.
#include <cstdint>
#include <string>

struct AnnouncementTexts {
    std::string ticker;   // empty for the kinds that always show the parchment
    std::string heading;  // with its markup ("\c\f4_...")
    std::string body;     // empty for kinds without a text
};

// Nothing for a kind outside 0..26.
AnnouncementTexts ComposeAnnouncement(int32_t kind, uint16_t id1, uint16_t id2, const char* title,
                                      const char* text);
