#pragma once
// Writing the files of a saved game. Each file is written whole under a temporary name in its
// own folder and renamed over the file it replaces only once every file of the save is
// written, so a save that fails part-way never destroys the previous save of that name.
// Every step reports why it failed.
//
// The writer is one object the session calls through; tests put in one that fails on purpose.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class ISaveFileWriter {
public:
    virtual ~ISaveFileWriter() = default;
    // Creates the folder (and those above it); an existing one is fine.
    virtual bool MakeFolder(const std::string& folder, std::string& why) = 0;
    // Creates or truncates the file for writing.
    virtual bool Open(const std::string& path, std::string& why) = 0;
    virtual bool Write(const void* data, size_t size, std::string& why) = 0;
    // Flushes the written bytes to the disk and closes the file.
    virtual bool Close(std::string& why) = 0;
    // Puts the written file in place of the target in one step.
    virtual bool Replace(const std::string& from, const std::string& to, std::string& why) = 0;
    virtual void Remove(const std::string& path) = 0;
};

// Files of the game folder.
class CDiskSaveFileWriter : public ISaveFileWriter {
public:
    ~CDiskSaveFileWriter() override;
    bool MakeFolder(const std::string& folder, std::string& why) override;
    bool Open(const std::string& path, std::string& why) override;
    bool Write(const void* data, size_t size, std::string& why) override;
    bool Close(std::string& why) override;
    bool Replace(const std::string& from, const std::string& to, std::string& why) override;
    void Remove(const std::string& path) override;

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
};

// The writer in use (the disk writer unless another is set).
ISaveFileWriter& SaveFileWriter();
// Sets the writer and returns the one it replaces; null puts the disk writer back.
ISaveFileWriter* SetSaveFileWriter(ISaveFileWriter* writer);

// The name a file is written under before it replaces path: path + ".tmp", in the same folder.
std::string TempSavePath(const std::string& path);
// Writes the bytes whole under the temporary name of path; false with the reason when a step
// fails, the temporary file then removed.
bool WriteTempSaveFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why);
// Puts the temporary file of path in its place; false with the reason (the temporary file
// removed) when it cannot be, an older file of that name then staying as it was.
bool ReplaceWithTempSaveFile(const std::string& path, std::string& why);
void RemoveTempSaveFile(const std::string& path);
