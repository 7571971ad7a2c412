#pragma once
// A fresh config folder for one test: XDG_CONFIG_HOME points into a new temporary folder (never
// the developer's own settings) and is restored afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest {

class TempConfigHome {
public:
    TempConfigHome() {
        static int serial = 0;
        m_root = std::filesystem::temp_directory_path() /
                 ("kv-config-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old, m_hadOld = true;
        ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    }
    ~TempConfigHome() {
        AllowWrites();
        if (m_hadOld)
            ::setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;

    std::filesystem::path Folder() const { return m_root / "korvalen"; }
    std::filesystem::path File() const { return Folder() / "registry.ini"; }

    void WriteFile(const std::string& bytes) const {
        std::filesystem::create_directories(Folder());
        std::ofstream(File(), std::ios::binary) << bytes;
    }
    // The file's bytes; "" when it does not exist.
    std::string ReadFile() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool FileExists() const { return std::filesystem::exists(File()); }
    // Names in the config folder, for leftovers of a failed write.
    size_t EntriesInFolder() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Folder()))
            ++n;
        return n;
    }

    // The config folder can no longer be written: it is made read-only, and where the tests
    // run with rights that pass over that (root), regular files may hold no byte more.
    void RefuseWrites() {
        std::filesystem::create_directories(Folder());
        ::chmod(Folder().c_str(), 0555);
        if (::geteuid() == 0 && !m_limited) {
            ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
            m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit tiny{1, m_oldLimit.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &tiny);
            m_limited = true;
        }
    }
    void AllowWrites() {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
            std::signal(SIGXFSZ, m_oldSignal);
            m_limited = false;
        }
        if (std::filesystem::exists(Folder()))
            ::chmod(Folder().c_str(), 0755);
    }

private:
    std::filesystem::path m_root;
    std::string m_old;
    bool m_hadOld = false;
    bool m_limited = false;
    rlimit m_oldLimit{};
    void (*m_oldSignal)(int) = SIG_DFL;
};

}  // namespace kvtest
