// Megabytes per second of the game's LZ packer, packing and unpacking, on three buffers: what
// the driver's world saves after a month of play (DemoStateSections), a buffer of long and
// short runs, and random bytes.
//
// Peer: zlib at level 1 (compress2 and uncompress) on the same buffers in the same process.
// The summary prints both speeds, their ratio and what each makes of the buffer's size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "RateReporter.h"
#include "common/LzPacker.h"
#include "kvdriver/DemoImage.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kSyntheticSize = 1 << 20;

// One test input with its two compressed forms, made once before the runs so that the unpacking
// benchmarks have something to read. A form whose compression failed stays empty.
struct Buffer {
    const char* name;
    Bytes data;
    Bytes packed;    // ours
    Bytes deflated;  // zlib level 1
};

// Runs of one byte value, 1 to 300 long (1 + gen() % 300), the last one cut at the end of the
// buffer. The fixed seed makes the same bytes each time, as the standard prescribes the output of
// mt19937.
Bytes RunHeavy() {
    Bytes b(kSyntheticSize);
    std::mt19937 gen(5);
    for (size_t i = 0; i < b.size();) {
        const uint8_t v = static_cast<uint8_t>(gen());
        for (size_t len = 1 + gen() % 300; len > 0 && i < b.size(); --len)
            b[i++] = v;
    }
    return b;
}

// Bytes with no pattern to find, which shows the packers at their worst: here the result can come
// out larger than the input.
Bytes RandomBytes() {
    Bytes b(kSyntheticSize);
    std::mt19937 gen(7);
    for (uint8_t& x : b)
        x = static_cast<uint8_t>(gen());
    return b;
}

// Packs into a buffer of the capacity LzPackCapacity gives for the source size, then trims it to
// the size the packer reports. Gives an empty vector on failure.
Bytes PackOnce(const Bytes& src) {
    Bytes dst(LzPackCapacity(static_cast<uint32_t>(src.size())));
    uint32_t size = 0;
    CLzPacker packer;
    if (packer.Pack(src.data(), dst.data(), static_cast<uint32_t>(src.size()), dst.size(), &size) !=
        LzStatus::Ok)
        return {};
    dst.resize(size);
    return dst;
}

Bytes DeflateOnce(const Bytes& src) {
    // compress2 takes the room in size and puts the compressed length back into it; compressBound
    // is enough room for any input of this length.
    uLongf size = compressBound(src.size());
    Bytes dst(size);
    if (compress2(dst.data(), &size, src.data(), src.size(), 1) != Z_OK)
        return {};
    dst.resize(size);
    return dst;
}

// Both directions count the unpacked size, so packing and unpacking speeds can be compared. For
// 1,048,576 bytes, 1000 iterations make 1048.6 MB; over 2 seconds the counter shows 524.3. The
// counter's name must be the one main gives to RateReporter.
void SetRate(benchmark::State& state, size_t bytes) {
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * bytes / 1e6,
                                                benchmark::Counter::kIsRate);
}

void Pack(benchmark::State& state, const Buffer* b) {
    // The output buffer and the packer are made outside the loop, so their set-up is not timed.
    Bytes dst(LzPackCapacity(static_cast<uint32_t>(b->data.size())));
    CLzPacker packer;
    for (auto _ : state) {
        uint32_t size = 0;
        packer.Pack(b->data.data(), dst.data(), static_cast<uint32_t>(b->data.size()), dst.size(), &size);
        benchmark::DoNotOptimize(size);
    }
    SetRate(state, b->data.size());
}

void Unpack(benchmark::State& state, const Buffer* b) {
    // The room is exactly the original size, which a correct unpack fills to the end.
    Bytes dst(b->data.size());
    CLzPacker packer;
    for (auto _ : state) {
        uint32_t size = 0;
        if (packer.Unpack(b->packed.data(), b->packed.size(), dst.data(), dst.size(), &size) != LzStatus::Ok)
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, b->data.size());
}

void PeerCompress(benchmark::State& state, const Buffer* b) {
    Bytes dst(compressBound(b->data.size()));
    for (auto _ : state) {
        // Set again on every pass, because compress2 overwrites it with the compressed length;
        // carried over, the next call would be told of a smaller buffer than there is.
        uLongf size = dst.size();
        compress2(dst.data(), &size, b->data.data(), b->data.size(), 1);
        benchmark::DoNotOptimize(size);
    }
    SetRate(state, b->data.size());
}

void PeerUncompress(benchmark::State& state, const Buffer* b) {
    Bytes dst(b->data.size());
    for (auto _ : state) {
        uLongf size = dst.size();
        if (uncompress(dst.data(), &size, b->deflated.data(), b->deflated.size()) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, b->data.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Buffer> buffers;
    buffers.push_back({"world", DemoStateSections(1, 1300, 30), {}, {}});
    buffers.push_back({"runs", RunHeavy(), {}, {}});
    buffers.push_back({"random", RandomBytes(), {}, {}});
    // The benchmarks keep the address of b, so the vector must be complete before this loop: a
    // later push_back could move the buffers and leave those pointers dangling.
    for (Buffer& b : buffers) {
        b.packed = PackOnce(b.data);
        b.deflated = DeflateOnce(b.data);
        // Makes names such as BM_Pack/world, which the summary builds again to find the rates.
        const std::string tail = std::string("/") + b.name;
        benchmark::RegisterBenchmark(("BM_Pack" + tail).c_str(), Pack, &b);
        benchmark::RegisterBenchmark(("BM_Unpack" + tail).c_str(), Unpack, &b);
        benchmark::RegisterBenchmark(("BM_Peer_ZlibCompress1" + tail).c_str(), PeerCompress, &b);
        benchmark::RegisterBenchmark(("BM_Peer_ZlibUncompress" + tail).c_str(), PeerUncompress, &b);
    }
    benchmark::Initialize(&argc, argv);
    // Initialize takes the options it knows out of argv; anything left over ends the program
    // before a run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter("MB/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-7s %9s | %-27s | %-27s | %s\n", "buffer", "bytes", "pack MB/s (zlib 1, ratio)",
                "unpack MB/s (zlib, ratio)", "size after: ours, zlib 1");
    for (const Buffer& b : buffers) {
        const std::string tail = std::string("/") + b.name;
        // A benchmark that did not run gets a 0 entry from the map, and ratio then turns a zero
        // peer into 0.00.
        auto rate = [&](const char* bench) { return reporter.rate[bench + tail]; };
        auto ratio = [](double a, double p) { return p > 0 ? a / p : 0.0; };
        const double pack = rate("BM_Pack"), deflate = rate("BM_Peer_ZlibCompress1");
        const double unpack = rate("BM_Unpack"), inflate = rate("BM_Peer_ZlibUncompress");
        const double n = static_cast<double>(b.data.size());
        // The last two columns are the compressed size in percent of the original, so a value
        // above 100 means the buffer grew.
        std::printf("%-7s %9zu | %7.0f (%7.0f, %5.2fx)    | %7.0f (%7.0f, %5.2fx)    | %5.1f%%, %5.1f%%\n",
                    b.name, b.data.size(), pack, deflate, ratio(pack, deflate), unpack, inflate,
                    ratio(unpack, inflate), 100.0 * b.packed.size() / n, 100.0 * b.deflated.size() / n);
    }
    benchmark::Shutdown();
    return 0;
}
