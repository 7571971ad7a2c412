#pragma once
// The driver's town-event line: once a day the captains on offer in the taverns, the sailors
// the traders may hire, the plagues and fires running, the lots burnt so far and the shipyards'
// experience and quality levels, the feasts waiting and the feast letters the hosts hold.
#include <cstdint>
#include <map>
#include <utility>

class TownEventWatch {
public:
    // "events day D  captains offered C  sailors offered S  plagues P  fires F  lots burnt B
    //  shipyard experience E  quality levels Q  feasts waiting W  feast letters L"
    void Day(uint32_t day);

private:
    // The lots each fire has burnt, by its record and start tick.
    std::map<std::pair<uint16_t, uint32_t>, uint32_t> m_burnt;
};
