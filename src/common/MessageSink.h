#pragma once
// Where the simulation reports faults it survives (bad data files, refused loads). Messages
// go to stderr unless a receiver is installed; tests install their own to read them.
#include <functional>
#include <string>

using MessageReceiver = std::function<void(const std::string&)>;

// Passes one message to the installed receiver (stderr when none is installed).
void ReportMessage(const std::string& message);
// Installs a receiver and returns the one it replaces; an empty receiver restores stderr.
MessageReceiver SetMessageReceiver(MessageReceiver receiver);
