#pragma once
// Stands for the message box: answers at once as told and keeps the lines it was given.
#include "shell/MessageScreen.h"

#include <string>
#include <vector>

namespace kvtest {

class AnsweringMessage : public CMessageScreen {
public:
    explicit AnsweringMessage(int32_t answer) : m_answer(answer) {}
    int32_t RunModal() override {
        lines.push_back(GetLine(1) + " " + GetLine(2));
        return m_answer;
    }
    std::vector<std::string> lines;

private:
    int32_t m_answer;
};

// Puts an answering box in place of the program's (the main menu deletes it with the others).
inline AnsweringMessage& UseAnsweringMessage(int32_t answer) {
    delete g_MessageScreen;
    auto* message = new AnsweringMessage(answer);
    message->LoadFromIni("./scripts/options.ini", 0);
    g_MessageScreen = message;
    return *message;
}

}  // namespace kvtest
