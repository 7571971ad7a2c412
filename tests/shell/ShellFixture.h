#pragma once
// The game program in-process, headless, in the test's own copy of the game folder (the
// current folder): the application with its main window, results written to a fresh config
// folder, files of the folder rewritten, and scripted input on the test clock.
#include <gtest/gtest.h>

#include "TempConfigHome.h"
#include "platform/Dialog.h"
#include "platform/InputScript.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"
#include "shell/DisplayModeTable.h"
#include "shell/GameApp.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kvtest {

inline std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Replaces the first occurrence of a text in a file of the folder.
inline void ReplaceInFile(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = ReadText(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    WriteText(file, text);
}

// Writes the display-mode results through the registry's writer.
inline void WriteResults(const std::map<std::string, std::string>& values) {
    kvplat::RegKey* key = nullptr;
    ASSERT_EQ(kvplat::RegCreateKey(kDisplayResultsKey, &key), kvplat::REG_OK);
    for (const auto& [name, value] : values)
        EXPECT_EQ(kvplat::RegSetStringValue(key, name.c_str(), value), kvplat::REG_OK);
    kvplat::RegCloseKey(key);
}

// A script of input events and probes, on the test clock.
inline void UseScript(const std::string& text) {
    std::vector<kvplat::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(kvplat::ParseInputScript(text, &events, &error)) << error;
    kvplat::UseTestClock(true, 0);
    kvplat::SetInputScript(std::move(events));
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { kvplat::ClearDialogSink(); }
    void TearDown() override {
        kvplat::SetDialogObserver(nullptr);
        kvplat::ClearInputScript();
    }

    TempConfigHome m_config;
};

}  // namespace kvtest
