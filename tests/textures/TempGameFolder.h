#pragma once
// A fresh game folder for one test: made under the temp folder, made the current folder for
// the test's run and removed afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

class TempGameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_old = std::filesystem::current_path();
        m_dir =
            std::filesystem::temp_directory_path() / ("kv_textures_" + std::string(info->test_suite_name()) +
                                                      "_" + info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override {
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    // Writes a file below the game folder, making its folders.
    static void WriteFile(const std::filesystem::path& rel, const std::vector<uint8_t>& data) {
        if (rel.has_parent_path())
            std::filesystem::create_directories(rel.parent_path());
        std::ofstream out(rel, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    static void WriteText(const std::filesystem::path& rel, const std::string& text) {
        WriteFile(rel, std::vector<uint8_t>(text.begin(), text.end()));
    }
    static std::vector<uint8_t> Bytes(const std::string& s) {
        return std::vector<uint8_t>(s.begin(), s.end());
    }

    std::filesystem::path m_old;
    std::filesystem::path m_dir;
};
