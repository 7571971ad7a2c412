/*
 * Keeps two pointers to the session's record and sink, never null; nothing is copied, so both
 * objects must outlive the link or be unlinked first.
 */
#include "common/SessionLink.h"

namespace {
const SessionState g_noSession;
ISessionEvents g_noSessionEvents;
const SessionState* g_session = &g_noSession;
ISessionEvents* g_sessionEvents = &g_noSessionEvents;
}  // namespace

const SessionState& CurrentSession() { return *g_session; }
ISessionEvents& SessionEvents() { return *g_sessionEvents; }

void LinkSession(const SessionState* state, ISessionEvents* events) {
    g_session = state ? state : &g_noSession;
    g_sessionEvents = events ? events : &g_noSessionEvents;
}
