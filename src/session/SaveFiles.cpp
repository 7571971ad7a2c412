/*
 * Writes each save file in two steps through one exchangeable writer object: the bytes go whole
 * into a temporary file, which is later renamed over the target. WriteTempSaveFile must succeed
 * before ReplaceWithTempSaveFile is called for the same path. A failed write or rename deletes the
 * temporary file and leaves the reason in why.
 */
#include "session/SaveFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {
CDiskSaveFileWriter g_diskWriter;
// Never null: SetSaveFileWriter puts the disk writer in for null.
ISaveFileWriter* g_saveWriter = &g_diskWriter;

std::string Reason(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}
}  // namespace

CDiskSaveFileWriter::~CDiskSaveFileWriter() {
    if (m_file)
        std::fclose(m_file);
}

bool CDiskSaveFileWriter::MakeFolder(const std::string& folder, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories also returns false for a folder that already exists, so its result is
    // ignored and the error code and this check decide.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        why = "cannot create the folder " + folder + (ec ? ": " + ec.message() : ": a file has its name");
        return false;
    }
    return true;
}

bool CDiskSaveFileWriter::Open(const std::string& path, std::string& why) {
    if (m_file)
        std::fclose(m_file);
    m_path = path;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        why = Reason("cannot open", path, errno);
        return false;
    }
    return true;
}

bool CDiskSaveFileWriter::Write(const void* data, size_t size, std::string& why) {
    if (!m_file) {
        why = "no file is open for writing";
        return false;
    }
    if (size != 0 && std::fwrite(data, 1, size, m_file) != size) {
        why = Reason("cannot write", m_path, errno);
        return false;
    }
    return true;
}

bool CDiskSaveFileWriter::Close(std::string& why) {
    if (!m_file) {
        why = "no file is open for writing";
        return false;
    }
    // fflush hands the stdio buffer to the system before fsync forces it to the disk; the other
    // way round, buffered bytes would miss the sync.
    bool ok = std::fflush(m_file) == 0 && ::fsync(::fileno(m_file)) == 0;
    // Kept now, since fclose may overwrite errno.
    int error = ok ? 0 : errno;
    if (std::fclose(m_file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // fclose ends the stream even when it fails, so the pointer must go or the destructor would
    // close it again.
    m_file = nullptr;
    if (!ok)
        why = Reason("cannot finish", m_path, error);
    return ok;
}

bool CDiskSaveFileWriter::Replace(const std::string& from, const std::string& to, std::string& why) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        why = Reason("cannot replace", to, errno);
        return false;
    }
    return true;
}

void CDiskSaveFileWriter::Remove(const std::string& path) { std::remove(path.c_str()); }

ISaveFileWriter& SaveFileWriter() { return *g_saveWriter; }

ISaveFileWriter* SetSaveFileWriter(ISaveFileWriter* writer) {
    ISaveFileWriter* old = g_saveWriter;
    g_saveWriter = writer ? writer : &g_diskWriter;
    // Null stands for the disk writer, so passing the result back in restores the former writer.
    return old == &g_diskWriter ? nullptr : old;
}

std::string TempSavePath(const std::string& path) { return path + ".tmp"; }

bool WriteTempSaveFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
    ISaveFileWriter& writer = SaveFileWriter();
    const std::string temp = TempSavePath(path);
    if (!writer.Open(temp, why))
        return false;
    const bool written = writer.Write(bytes.data(), bytes.size(), why);
    // Close runs even after a failed write, so the file does not stay open; a separate text keeps
    // the write's reason from being overwritten.
    std::string closeWhy;
    const bool closed = writer.Close(closeWhy);
    if (written && !closed)
        why = closeWhy;
    if (!written || !closed) {
        writer.Remove(temp);
        return false;
    }
    return true;
}

bool ReplaceWithTempSaveFile(const std::string& path, std::string& why) {
    if (SaveFileWriter().Replace(TempSavePath(path), path, why))
        return true;
    RemoveTempSaveFile(path);
    return false;
}

void RemoveTempSaveFile(const std::string& path) { SaveFileWriter().Remove(TempSavePath(path)); }
