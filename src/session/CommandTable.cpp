#include "session/CommandTable.h"

#include <utility>

#include "session/CommandTypes.h"

namespace {
std::function<void(const GameCommand&)> g_observer;

using CommandHandler = void (*)(const GameCommand&);

// One entry per world command type; entries are filled in as the handlers are written.
constexpr CommandHandler kCommandTable[kLastWorldCommand + 1] = {};
} // namespace

void SetCommandObserver(std::function<void(const GameCommand&)> observer) { g_observer = std::move(observer); }

void ExecuteCommand(const GameCommand& cmd) {
    if (cmd.type > kLastWorldCommand)
        return;
    if (g_observer)
        g_observer(cmd);
    CommandHandler handler = kCommandTable[cmd.type];
    if (handler)
        handler(cmd);
}
