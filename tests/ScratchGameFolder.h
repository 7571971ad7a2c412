#pragma once
// A game folder of the test's own, made fresh in the temporary directory and entered as the
// working folder, with the simulation's messages collected instead of printed. Fixtures that
// write files the game then reads derive from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "files/IniCache.h"

class ScratchGameFolderTest : public ::testing::Test {
protected:
    // Makes and enters "<temp>/<prefix>_<pid>_<test name>".
    void EnterScratchFolder(const char* prefix) {
        m_folder = std::filesystem::temp_directory_path() /
                   (std::string(prefix) + "_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        g_IniCache.Clear();
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
    }
    void LeaveScratchFolder() {
        SetMessageReceiver(m_oldReceiver);
        std::filesystem::current_path(m_oldCwd);
        g_IniCache.Clear();
        std::filesystem::remove_all(m_folder);
    }

    static std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Makes the folders on the way.
    static void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_oldCwd;
    MessageReceiver m_oldReceiver;
    std::vector<std::string> m_messages;
};
