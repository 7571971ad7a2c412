#pragma once
// The game's LZ packer for saved games and transferred world states.
//
// A packed image is a little-endian header word H, then a body:
//   H > 0  packed: H & 0x3FFFFFFF bytes come out of a bit stream of 32-bit words, least
//          significant bit first: 9-bit literals and back-references into the last 510 bytes;
//   H < 0  stored: the -H bytes follow unchanged;
//   H = 0  empty: nothing follows.
// Each call keeps its working state to itself, so packs and unpacks may run on several threads
// at once (the main thread's saves, the network thread's received states).
#include <cstddef>
#include <cstdint>
#include <vector>

enum class LzStatus : uint8_t {
    Ok,
    OutOfMemory,          // the packer's working tables could not be allocated
    TooLarge,             // the source is above kLzMaxImageSize
    DestinationTooSmall,  // the destination cannot hold what the call would write
    ShortInput,           // the image ends before its header word or before the bits its tokens need
    DistanceBeforeStart,  // a back-reference reaches before the first byte produced
    PastSize,             // a literal or a copy would produce more bytes than the header gives
    StoredSizeMismatch,   // a stored or empty image whose length disagrees with its header
};

// A short English text for a status, for the loader's and the save's messages.
const char* LzStatusText(LzStatus status);

// The largest image the game packs or unpacks: 64 MiB, far above any saved game or world
// state. Callers check a header against it (LzUnpackedSize) before they allocate for it, so a
// damaged or hostile header cannot make them allocate gigabytes.
inline constexpr uint32_t kLzMaxImageSize = 64u << 20;

// Bytes the destination of a pack of n source bytes must hold: the stored form, n + 4.
inline constexpr size_t LzPackCapacity(uint32_t n) { return static_cast<size_t>(n) + 4; }

// Reads the header word of a packed image of srcLen bytes and gives in *size the number of
// bytes Unpack will produce (H & 0x3FFFFFFF, or -H for the stored form). Fails with
// ShortInput when there is no whole header word and with TooLarge when the size is above
// kLzMaxImageSize; *size is then 0.
LzStatus LzUnpackedSize(const uint8_t* src, size_t srcLen, uint32_t* size);

// The content of a packed image of srcLen bytes into *image, its size checked against the cap
// before anything is allocated. On failure *image is empty.
LzStatus LzUnpackImage(const uint8_t* src, size_t srcLen, std::vector<uint8_t>* image);

class CLzPacker {
public:
    virtual ~CLzPacker() = default;

    // Packs size bytes of src into dst, which holds dstCapacity bytes (at least
    // LzPackCapacity(size)), and gives the packed size, header word included, in *packedSize.
    // Inputs under 16 bytes are stored; longer ones are packed unless the packed words reach
    // the input's size before the end, and then stored too. Fails (writing nothing useful, *packedSize 0)
    // when the working tables cannot be allocated, size is above kLzMaxImageSize or the destination is too
    // small.
    LzStatus Pack(const uint8_t* src, uint8_t* dst, uint32_t size, size_t dstCapacity, uint32_t* packedSize);

    // Unpacks the image of srcLen bytes at src into dst, which holds dstCapacity bytes, and
    // gives the number of bytes produced in *produced. Reads and writes only inside the two
    // buffers; fails at the first inconsistency (see LzStatus) with *produced 0. Bytes after
    // the last token of a packed image are ignored; a stored or empty image must be exactly as
    // long as its header says.
    LzStatus Unpack(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstCapacity, uint32_t* produced);

protected:
    // The working tables of one pack (the dictionary's position tables, about 280 KB); null
    // when memory is short. Virtual so that a test can refuse the allocation.
    virtual void* AllocateTables(size_t bytes);
    virtual void FreeTables(void* tables);
};
