#pragma once
// A temporary game folder with the name configuration and name files of one test. The
// generator's lists are freed before and after, and reported messages are collected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "textures/TempGameFolder.h"
#include "world/NameGenerator.h"

class NameFolder : public TempGameFolder {
protected:
    void SetUp() override {
        TempGameFolder::SetUp();
        std::filesystem::create_directories("scripts");
        g_IniCache.Clear();
        g_NameGenerator.Free();
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
    }
    void TearDown() override {
        g_NameGenerator.Free();
        g_GameArchiveContainer = nullptr;
        SetMessageReceiver(m_oldReceiver);
        g_IniCache.Clear();
        TempGameFolder::TearDown();
    }

    static void Write(const std::string& rel, const std::string& bytes) { WriteText(rel, bytes); }
    // The five counts of the configuration.
    static void WriteCounts(int male, int female, int family, int pirates, int ships) {
        Write("scripts/Namen.ini", "[PERSONENNAMEN]\nMaennernamen=" + std::to_string(male) +
                                       "\nFrauennamen=" + std::to_string(female) + "\nFamiliennamen=" +
                                       std::to_string(family) + "\nPiratennamen=" + std::to_string(pirates) +
                                       "\nSchiffsnamen=" + std::to_string(ships) + "\n");
    }
    // A name made of letters only (digits would end it): a prefix and i in base 26.
    static std::string NameOf(const std::string& prefix, int i) {
        std::string tail;
        do {
            tail.insert(tail.begin(), static_cast<char>('a' + i % 26));
            i /= 26;
        } while (i);
        return prefix + tail;
    }
    // n names of the prefix, one a line.
    static std::string Lines(const std::string& prefix, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += NameOf(prefix, i) + "\r\n";
        return s;
    }
    // The usual set: 80 male, 80 female, 80 family names with 6 pirate names, 300 ship names.
    static void WriteUsualSet() {
        WriteCounts(80, 80, 80, 6, 300);
        Write("scripts/NamenMaenner.txt", Lines("M", 80));
        Write("scripts/NamenFrauen.txt", Lines("F", 80));
        Write("scripts/NamenFamilien.txt", Lines("K", 80) + Lines("Pirat", 6));
        Write("scripts/NamenSchiffe_eng.txt", Lines("S", 300));
    }

    std::vector<std::string> m_messages;
    MessageReceiver m_oldReceiver;
};
