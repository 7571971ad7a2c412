/*
 * Routes each message through one replaceable receiver, kept in a function-local static so that it
 * already exists when another file's static initialiser reports.
 */
#include "common/MessageSink.h"

#include <cstdio>
#include <utility>

namespace {
MessageReceiver& Receiver() {
    static MessageReceiver receiver;
    return receiver;
}
}  // namespace

void ReportMessage(const std::string& message) {
    if (Receiver()) {
        Receiver()(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}

MessageReceiver SetMessageReceiver(MessageReceiver receiver) {
    return std::exchange(Receiver(), std::move(receiver));
}
