#pragma once
// The kinds of notice with which the simulation interrupts the session for a trader (the event
// parchment's subject).
#include <cstdint>

enum NoticeKind : uint32_t {
    kNoticeRank = 16,       // a rise in social rank
    kNoticeDistraint = 21,  // goods or money seized for an overdue loan
    kNoticeFamine = 25,     // famine in a town
};
