/*
 * Packs named byte buffers into a ZIP archive in memory. BuildCprArchive has the names checked,
 * sorts the entries and writes each as a header and its data, keeping a Written record that the
 * central directory repeats afterwards. The directory needs the offsets of all entries and the end
 * record needs the directory's place and size, so this order is fixed. When it returns false, out
 * may hold part of an archive and must not be used.
 */
#include "CprWriter.h"

#include "common/ByteIO.h"
#include "platform/ZipDirectory.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace {
constexpr uint16_t kDosTime = 0;       // 00:00:00
// Day 1 plus month 1 shifted left by 5. Both count from 1, so 0 would be no valid date.
constexpr uint16_t kDosDate = 0x0021;  // 1980-01-01

// Raw deflate of the whole buffer; false when zlib fails.
bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream zs{};
    // The negative window size gives raw deflate without zlib's own header and trailer, which is
    // what ZIP method 8 holds.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // With room for the worst case, the single deflate call below can finish the stream.
    out.resize(deflateBound(&zs, static_cast<uLong>(in.size())));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// What the directory must repeat about an entry; offset is where its local header starts in the
// archive.
struct Written {
    uint16_t method;
    uint32_t crc;
    uint32_t packedSize;
    uint32_t size;
    uint32_t offset;
};
}  // namespace

bool CprCanDeflate() { return true; }

bool CheckCprNames(const std::vector<CprInput>& inputs, std::string& error) {
    // Each name under the reader's rule, with the first entry that gave it.
    std::map<std::string, const std::string*> seen;
    for (const CprInput& in : inputs) {
        // The reader's form of the name: "Data\Map.BMP" becomes "data/map.bmp". Only A to Z are
        // folded; other bytes stay as they are.
        std::string folded = in.name;
        for (char& c : folded) {
            if (c == '\\')
                c = '/';
            else if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        if (folded.empty()) {
            error = "empty entry name";
            return false;
        }
        if (folded[0] == '/' || (folded.size() > 1 && folded[1] == ':')) {
            error = "absolute entry name '" + in.name + "'";
            return false;
        }
        // Compares whole parts, so "a/../b" is refused but "a..b" passes. After the last part
        // start is size + 1, which ends the loop.
        for (size_t start = 0; start <= folded.size();) {
            size_t end = folded.find('/', start);
            if (end == std::string::npos)
                end = folded.size();
            if (folded.compare(start, end - start, "..") == 0) {
                error = "entry name with '..': '" + in.name + "'";
                return false;
            }
            start = end + 1;
        }
        // emplace keeps the first entry under an equal name, so the message can give both
        // spellings.
        auto [it, added] = seen.emplace(folded, &in.name);
        if (!added) {
            error = "entry names '" + *it->second + "' and '" + in.name +
                    "' differ only in letter case or separator";
            return false;
        }
    }
    return true;
}

bool BuildCprArchive(const std::vector<CprInput>& unsortedInputs, bool allowDeflate,
                     std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (!CheckCprNames(unsortedInputs, error))
        return false;
    std::vector<const CprInput*> order;
    for (const CprInput& in : unsortedInputs)
        order.push_back(&in);
    // Byte order puts "B" before "a". No two names are equal here, so the order of the inputs
    // cannot affect the archive.
    std::sort(order.begin(), order.end(),
              [](const CprInput* a, const CprInput* b) { return a->name < b->name; });
    // The end record counts entries in 16 bits, and 0xFFFF is the Zip64 mark, so 65534 is the
    // most.
    if (order.size() >= 0xFFFF) {
        error = "too many files for one archive";
        return false;
    }
    ByteWriter w(out);
    std::vector<Written> done;
    for (const CprInput* entry : order) {
        const CprInput& in = *entry;
        if (in.name.empty() || in.name.size() > 0xFFFF) {
            error = "bad entry name '" + in.name + "'";
            return false;
        }
        // The first test must come first: it keeps the subtraction in the second from wrapping.
        // Together they make the 32-bit casts below lossless.
        if (in.data.size() >= 0xFFFFFFFFull || w.Pos() >= 0xFFFFFFFFull - in.data.size()) {
            error = "archive would exceed 4 GiB at " + in.name;
            return false;
        }
        const uint32_t size = static_cast<uint32_t>(in.data.size());
        Written e{0, kvplat::Crc32(in.data.data(), in.data.size()), size, size,
                  static_cast<uint32_t>(w.Pos())};
        std::vector<uint8_t> packed;
        // Stored data is the fallback when zlib fails or saves nothing: 100 bytes that pack to 100
        // stay stored, 99 are taken.
        if (allowDeflate && !in.data.empty() && Deflate(in.data, packed) && packed.size() < in.data.size()) {
            e.method = 8;
            e.packedSize = static_cast<uint32_t>(packed.size());
        }
        w.U32(0x04034b50);
        // The version needed to unpack: 2.0 for deflate, 1.0 for stored data.
        w.U16(e.method == 8 ? 20 : 10);
        w.U16(0);  // flags
        w.U16(e.method);
        w.U16(kDosTime);
        w.U16(kDosDate);
        w.U32(e.crc);
        w.U32(e.packedSize);
        w.U32(e.size);
        w.U16(static_cast<uint16_t>(in.name.size()));
        w.U16(0);
        w.Bytes(in.name.data(), in.name.size());
        if (e.method == 8)
            w.Bytes(packed.data(), packed.size());
        else
            w.Bytes(in.data.data(), in.data.size());
        done.push_back(e);
    }
    const size_t cdStart = w.Pos();
    for (size_t i = 0; i < order.size(); ++i) {
        // The first loop added one record per entry, so done[i] belongs to order[i].
        const Written& e = done[i];
        const std::string& name = order[i]->name;
        w.U32(0x02014b50);
        w.U16(20);  // made by: version 2.0
        w.U16(e.method == 8 ? 20 : 10);
        w.U16(0);
        w.U16(e.method);
        w.U16(kDosTime);
        w.U16(kDosDate);
        w.U32(e.crc);
        w.U32(e.packedSize);
        w.U32(e.size);
        w.U16(static_cast<uint16_t>(name.size()));
        w.U16(0);  // extra
        w.U16(0);  // comment
        w.U16(0);  // disk
        w.U16(0);  // internal attributes
        w.U32(0);  // external attributes
        w.U32(e.offset);
        w.Bytes(name.data(), name.size());
    }
    const size_t cdSize = w.Pos() - cdStart;
    // Checked after the directory is written, so its start and size both fit the 32-bit fields
    // below.
    if (w.Pos() >= 0xFFFFFFFFull) {
        error = "archive would exceed 4 GiB";
        return false;
    }
    w.U32(0x06054b50);
    w.U16(0);
    w.U16(0);
    // Entries on this disk, then in total; the same for a single-part archive.
    w.U16(static_cast<uint16_t>(order.size()));
    w.U16(static_cast<uint16_t>(order.size()));
    w.U32(static_cast<uint32_t>(cdSize));
    w.U32(static_cast<uint32_t>(cdStart));
    w.U16(0);
    return true;
}

// An empty file counts as read. If the file cannot be opened, out keeps its old content.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
