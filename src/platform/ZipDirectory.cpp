/*
 * Lists the entries of a ZIP archive through a caller-supplied read callback and refuses the
 * archive at the first inconsistency. ReadZipDirectory finds the end record by scanning the tail,
 * takes the directory's place and entry count from it, lets CheckZip64End compare an optional
 * ZIP64 pair, then walks the central records and reads each entry's local record to learn where
 * its data starts. Failures go through Fail, so a caller never gets a partial list. Entry data is
 * neither unpacked nor checked against its stored CRC here; Crc32 is a separate helper.
 */
#include "platform/ZipDirectory.h"

#include <algorithm>
#include <array>

#include "common/ByteIO.h"

namespace kvplat {
namespace {
constexpr uint32_t kSigEnd = 0x06054b50;
constexpr uint32_t kSigCentral = 0x02014b50;
constexpr uint32_t kSigLocal = 0x04034b50;
constexpr uint32_t kSigZip64End = 0x06064b50;
constexpr uint32_t kSigZip64Locator = 0x07064b50;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralRecordSize = 46;
constexpr size_t kLocalRecordSize = 30;

// Each table entry is the byte's value after eight shift steps, low bit first. For i = 128, seven
// shifts bring c to 1 and the eighth gives 0xEDB88320.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

// Drops entries collected before the failure and returns false, so callers can report and leave in
// one statement.
bool Fail(std::string& error, std::vector<ZipEntry>& out, const std::string& why) {
    error = why;
    out.clear();
    return false;
}

// The low word is read in its own statement because the operands of | have no fixed order of
// evaluation.
uint64_t U64(ByteReader& r) {
    const uint64_t lo = r.U32();
    return lo | static_cast<uint64_t>(r.U32()) << 32;
}

// Some zip tools add a zip64 end record and its locator in front of the classic end record
// even when every value fits the classic one. Such an archive is read from the classic
// record, so the zip64 pair must lie exactly before it and repeat its values: a damaged pair
// is refused rather than left for another reader to trip over.
bool CheckZip64End(const ZipReadAt& readAt, uint64_t endAbs, uint16_t entries, uint32_t cdSize,
                   uint32_t cdOffset, std::string& why) {
    // Too little room for a locator, or no locator signature below, means there is no ZIP64 pair
    // to compare, which is acceptable.
    if (endAbs < kZip64LocatorSize)
        return true;
    uint8_t loc[kZip64LocatorSize];
    if (!readAt(endAbs - kZip64LocatorSize, loc, sizeof loc)) {
        why = "cannot read the archive's end";
        return false;
    }
    ByteReader lr(loc, sizeof loc);
    if (lr.U32() != kSigZip64Locator)
        return true;
    const uint32_t recordDisk = lr.U32();
    const uint64_t recordPos = U64(lr);
    const uint32_t disks = lr.U32();
    const uint64_t locatorPos = endAbs - kZip64LocatorSize;
    // With the end record at 1000, the locator is at 980 and the record must be at 924. Testing
    // recordPos > locatorPos first keeps the unsigned subtraction from wrapping.
    if (recordDisk != 0 || disks != 1 || recordPos > locatorPos || locatorPos - recordPos != kZip64EndSize) {
        why = "damaged ZIP64 end locator";
        return false;
    }
    uint8_t rec[kZip64EndSize];
    if (!readAt(recordPos, rec, sizeof rec)) {
        why = "cannot read the ZIP64 end record";
        return false;
    }
    ByteReader rr(rec, sizeof rec);
    const uint32_t sig = rr.U32();
    const uint64_t recordSize = U64(rr);
    rr.Skip(4);  // versions
    const uint32_t disk = rr.U32();
    const uint32_t cdDisk = rr.U32();
    const uint64_t entriesHere = U64(rr);
    const uint64_t entriesAll = U64(rr);
    const uint64_t cdSize64 = U64(rr);
    const uint64_t cdOffset64 = U64(rr);
    // The size field leaves out the signature and itself, 12 bytes together, so it must hold 44.
    // The final sum cannot overflow, because both values have by then been found equal to 32-bit
    // ones.
    if (sig != kSigZip64End || recordSize != kZip64EndSize - 12 || disk != 0 || cdDisk != 0 ||
        entriesHere != entries || entriesAll != entries || cdSize64 != cdSize || cdOffset64 != cdOffset ||
        cdOffset64 + cdSize64 > recordPos) {
        why = "damaged ZIP64 end record";
        return false;
    }
    return true;
}
}  // namespace

// The inversion on entry undoes the one on exit of the previous call, which is what lets a
// checksum continue over several pieces. With n = 0 the passed value comes back unchanged.
uint32_t Crc32(const void* data, size_t n, uint32_t crc) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool ReadZipDirectory(const ZipReadAt& readAt, uint64_t fileSize, std::vector<ZipEntry>& out,
                      std::string& error) {
    out.clear();
    if (fileSize < kEndRecordSize)
        return Fail(error, out, "not a ZIP archive: too short");
    // Offsets are kept in 32 bits, here and in ZipEntry.
    if (fileSize > 0xFFFFFFFFull)
        return Fail(error, out, "archive larger than 4 GiB");

    // The end record sits at the very end, followed only by its comment (at most 65535 bytes).
    const uint64_t tailSize = std::min<uint64_t>(fileSize, kEndRecordSize + 0xFFFF);
    // A 100000-byte file has a tail of 65557 bytes starting at 34443; a shorter file than that
    // tail is read whole.
    const uint64_t tailStart = fileSize - tailSize;
    std::vector<uint8_t> tail(tailSize);
    if (!readAt(tailStart, tail.data(), tail.size()))
        return Fail(error, out, "cannot read the archive's end");
    int64_t endPos = -1;
    // The scan runs backwards from the last place a whole record fits. The counter is signed so
    // that the loop can end below zero.
    for (int64_t i = static_cast<int64_t>(tailSize - kEndRecordSize); i >= 0; --i) {
        ByteReader r(tail.data() + i, tailSize - static_cast<size_t>(i));
        if (r.U32() != kSigEnd)
            continue;
        r.Skip(16);
        const uint16_t commentLen = r.U16();
        // The signature bytes may also occur inside the comment, so a match counts only if its own
        // comment length reaches exactly to the end of the file.
        if (static_cast<uint64_t>(i) + kEndRecordSize + commentLen == tailSize) {
            endPos = i;
            break;
        }
    }
    if (endPos < 0)
        return Fail(error, out, "not a ZIP archive: no end record");

    ByteReader end(tail.data() + endPos, kEndRecordSize);
    end.U32();
    const uint16_t disk = end.U16();
    const uint16_t cdDisk = end.U16();
    const uint16_t entriesHere = end.U16();
    const uint16_t entries = end.U16();
    const uint32_t cdSize = end.U32();
    const uint32_t cdOffset = end.U32();
    // All-ones values are ZIP64's sign that the real value is kept elsewhere.
    if (entries == 0xFFFF || cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu)
        return Fail(error, out, "ZIP64 archives are not supported");
    if (disk != 0 || cdDisk != 0 || entriesHere != entries)
        return Fail(error, out, "archives split over several files are not supported");
    const uint64_t endAbs = tailStart + static_cast<uint64_t>(endPos);
    // Added in 64 bits, since the sum of two 32-bit values could wrap and pass the test.
    if (static_cast<uint64_t>(cdOffset) + cdSize > endAbs)
        return Fail(error, out, "central directory lies outside the archive");
    std::string why;
    if (!CheckZip64End(readAt, endAbs, entries, cdSize, cdOffset, why))
        return Fail(error, out, why);
    // Each record takes at least 46 bytes, so 3 entries need 138. This also ties the later reserve
    // to a size known to fit in the file.
    if (static_cast<uint64_t>(entries) * kCentralRecordSize > cdSize)
        return Fail(error, out, "central directory too small for its entry count");

    std::vector<uint8_t> cd(cdSize);
    // An empty archive has no directory bytes to read; the check above has already made sure that
    // its entry count is 0 too.
    if (cdSize && !readAt(cdOffset, cd.data(), cd.size()))
        return Fail(error, out, "cannot read the central directory");
    ByteReader r(cd);
    out.reserve(entries);
    for (uint32_t n = 0; n < entries; ++n) {
        ZipEntry e;
        if (r.U32() != kSigCentral)
            return Fail(error, out, "damaged central directory record");
        r.U16();  // made by
        r.U16();  // needed to extract
        const uint16_t flags = r.U16();
        e.method = r.U16();
        r.U32();  // time and date
        e.crc = r.U32();
        e.compressedSize = r.U32();
        e.size = r.U32();
        const uint16_t nameLen = r.U16();
        const uint16_t extraLen = r.U16();
        const uint16_t commentLen = r.U16();
        r.U16();  // disk
        r.U16();  // internal attributes
        r.U32();  // external attributes
        e.localHeaderOffset = r.U32();
        e.name = std::string(nameLen, '\0');
        r.Bytes(e.name.data(), nameLen);
        r.Skip(extraLen);
        r.Skip(commentLen);
        // One test covers the reads of the whole record, before its fields are judged. The lengths
        // used until then are 16-bit, so a damaged one cannot cause a huge allocation.
        if (!r.Ok())
            return Fail(error, out, "central directory ends inside a record");
        if (e.name.empty() || e.name.find('\0') != std::string::npos)
            return Fail(error, out, "entry with an empty or bad name");
        if (flags & 0x1)
            return Fail(error, out, "encrypted entry " + e.name);
        // Such a field would have its real value in the extra data, which is skipped above.
        if (e.compressedSize == 0xFFFFFFFFu || e.size == 0xFFFFFFFFu || e.localHeaderOffset == 0xFFFFFFFFu)
            return Fail(error, out, "ZIP64 entry " + e.name + " is not supported");
        if (e.method != 0 && e.method != 8)
            return Fail(error, out, "entry " + e.name + " uses an unsupported compression");
        if (e.method == 0 && e.compressedSize != e.size)
            return Fail(error, out, "stored entry " + e.name + " has two different sizes");
        // Ten packed bytes may claim at most 10 * 1032 + 64 = 10384 unpacked ones. The product is
        // 64-bit so that it cannot wrap.
        if (e.method == 8 && e.size > static_cast<uint64_t>(e.compressedSize) * kMaxDeflateRatio + 64)
            return Fail(error, out, "entry " + e.name + " claims an impossible size");
        const char last = e.name.back();
        e.isDirectory = (last == '/' || last == '\\');

        // The local record must lie before the directory, and the data must follow it there.
        if (static_cast<uint64_t>(e.localHeaderOffset) + kLocalRecordSize > cdOffset)
            return Fail(error, out, "entry " + e.name + " points outside the archive");
        uint8_t local[kLocalRecordSize];
        if (!readAt(e.localHeaderOffset, local, sizeof local))
            return Fail(error, out, "cannot read the record of " + e.name);
        ByteReader lr(local, sizeof local);
        if (lr.U32() != kSigLocal)
            return Fail(error, out, "entry " + e.name + " has no local record");
        // Goes from offset 4 to 26, where the two lengths are. They are taken from the local
        // record because its extra field may differ in length from the central one.
        lr.Skip(22);
        const uint16_t localNameLen = lr.U16();
        const uint16_t localExtraLen = lr.U16();
        // For a local record at 100 with a 9-byte name and no extra field, the data starts at 100
        // + 30 + 9 = 139.
        const uint64_t dataOffset =
            static_cast<uint64_t>(e.localHeaderOffset) + kLocalRecordSize + localNameLen + localExtraLen;
        if (dataOffset + e.compressedSize > cdOffset)
            return Fail(error, out, "data of " + e.name + " runs past the archive's end");
        // The cast loses nothing: the check above keeps dataOffset at or below the 32-bit
        // cdOffset.
        e.dataOffset = static_cast<uint32_t>(dataOffset);
        out.push_back(std::move(e));
    }
    // Removes a message left in the caller's string by an earlier failure.
    error.clear();
    return true;
}

}  // namespace kvplat
