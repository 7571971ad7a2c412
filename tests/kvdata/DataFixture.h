#pragma once
// A temporary folder per test, builds of the real or a small data set into it, and snapshots
// of a folder's files (name -> bytes) to compare.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "Fixtures.h"

class DataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir =
            std::filesystem::temp_directory_path() / ("kv_data_" + std::string(info->test_suite_name()) +
                                                      "_" + info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_old = std::filesystem::current_path();
    }
    void TearDown() override {
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }

    // Builds a data folder into out; returns the error text ("" on success).
    static std::string Build(const std::filesystem::path& data, const std::filesystem::path& out,
                             DataLayout layout = DataLayout::Packed) {
        BuildOptions o;
        o.dataDir = data;
        o.outDir = out;
        o.layout = layout;
        std::string error;
        return BuildData(o, error) ? std::string() : (error.empty() ? "failed without a reason" : error);
    }

    // Copies the project's data folder so that a test may break it.
    std::filesystem::path CopyOfData(const std::filesystem::path& from) {
        const std::filesystem::path copy = m_dir / "data";
        std::filesystem::copy(from, copy, std::filesystem::copy_options::recursive);
        return copy;
    }

    static std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file())
                files[std::filesystem::relative(e.path(), root).generic_string()] = ReadText(e.path());
        return files;
    }

    static std::string ReadText(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_old;
};
