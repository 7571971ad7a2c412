/*
 * Switches the working folder of the whole process and names the new one by process id, so only
 * one instance may exist at a time.
 */
#pragma once
// A fresh empty folder made the working folder for one test, restored afterwards.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class TempWorkFolder {
public:
    TempWorkFolder() {
        m_old = std::filesystem::current_path();
        m_path = std::filesystem::temp_directory_path() / ("pixmoor-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        std::filesystem::current_path(m_path);
    }
    ~TempWorkFolder() {
        // Left first, then deleted; the error code keeps remove_all from throwing out of the
        // destructor.
        std::filesystem::current_path(m_old);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    void Write(const char* name, const std::string& text) const { std::ofstream(m_path / name) << text; }

private:
    std::filesystem::path m_old, m_path;
};
