#pragma once
// The archive layer: numbered data archives (ZIP files, "kvarch%d_eng_demo.cpr") mounted in
// order into one container, and the files inside them by name.
//
// Names ignore case and accept both separators ("Scripts\Fonts.INI" finds
// "scripts/fonts.ini"); repeated separators count as one, in lookups and in stored names. An
// archive holding two names that a lookup cannot tell apart is refused. When several archives
// of a container hold a name, the archive appended first wins. A packed file is unpacked and
// checked against its CRC when it is opened: a damaged one is never opened, by any call. Operations that take
// a container read the plain files of the game folder instead when the container is null. Failures are null
// handles and zero counts; ArcGetLastError tells why the last failing call of this thread failed.
#include <cstdint>

namespace kvplat {

struct ArcContainer;
struct ArcFile;
struct ArcMemImage;
struct ArcNameWalk;

// Containers.
ArcContainer* ArcCreateContainerEx(const char* name, int flags);
// Mounts one archive file behind those already appended; false when the file is missing or
// is not a sound ZIP archive (the container is then unchanged).
bool ArcAppendArchive(ArcContainer* container, const char* archiveFileName);
// Releases the container; files still open from it keep it alive until they are released.
void ArcReleaseContainer(ArcContainer* container);
// Keeps a container usable for a holder that may outlive the owner's release (a texture's
// source); each hold is given back with ArcDropContainer.
void ArcHoldContainer(ArcContainer* container);
void ArcDropContainer(ArcContainer* container);
// Number of archives appended so far.
int ArcArchiveCount(const ArcContainer* container);

// Files by name, read from their start.
ArcFile* ArcCreateFile(ArcContainer* container, const char* name);
void ArcReleaseFile(ArcFile* file);
// Number of files opened and not yet released, over all containers and the game folder.
int ArcOpenFileCount();
uint32_t ArcRead(ArcFile* file, void* buffer, uint32_t count);
// Sets the read position from the start; the new position, or -1 past the end (unchanged).
int64_t ArcSeek(ArcFile* file, uint32_t position);
int64_t ArcGetPos(ArcFile* file);
uint32_t ArcFileLength(ArcFile* file);
// The file's name as stored in the archive (or the disk path); "" for null.
const char* ArcFileName(ArcFile* file, int flags);

// Whole files as read-only memory images. The image stays valid until it is released; one
// zero byte follows the last byte (not counted in the length) so that text scanners stop.
ArcMemImage* ArcCreateMemMapped(ArcContainer* container, const char* name, const uint8_t** base,
                                uint32_t* length);
void ArcReleaseMemMapped(ArcContainer* container, ArcMemImage* image);

// Sequential files of the resource streams (the same file objects as above).
ArcFile* CprOpenFile(const char* name, ArcContainer* container);
uint32_t CprReadFromFile(ArcFile* file, void* buffer, uint32_t count);
// origin 0 from the start, 1 from the current position, 2 from the end; the new position,
// or -1 when the target lies before the start or past the end (position unchanged).
int64_t CprSeekFile(ArcFile* file, int64_t offset, int origin);
uint32_t CprGetFileLength(ArcFile* file);
int CprCloseFile(ArcFile* file);

// Walk over the names of all files of a container (each name once, in byte order of the
// lower-case names; '/' separates folders). The walk yields "" at its end.
ArcNameWalk* ArcGetFirstFileStart(ArcContainer* container);
const char* ArcGetNextFileName(ArcNameWalk* walk);
void ArcGetFileNameEnd(ArcNameWalk* walk);

const char* ArcGetLastError();

}  // namespace kvplat
