#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/RandomImage.h"
#include "core/files/ByteSource.h"
#include "core/image/ImageDiff.h"

namespace {

using corva::bench::Image;
using corva::bench::kImageBytes;

// Five rows with fill between them and two record copies, as a manifest gives them.
corva::DiffLayout Layout()
{
    corva::DiffLayout layout;
    const std::uint64_t nRow = kImageBytes / 5;
    for (std::uint64_t i = 0; i < 5; ++i) {
        layout.regions.push_back({"row", i * nRow, i * nRow + nRow - 0x1000, false});
    }
    layout.regions.push_back({"record copy 1", 0x10000, 0x10080, true});
    layout.regions.push_back({"record copy 2", 0x11000, 0x11080, true});
    layout.bFillKnown = true;
    return layout;
}

// Two images compared in full; the arguments say how many bytes in 256 differ.
void BM_DiffImages(benchmark::State& state)
{
    const auto& a = Image();
    std::vector<std::uint8_t> b = a;
    const auto nEvery = static_cast<std::size_t>(state.range(0));
    if (nEvery != 0) {
        for (std::size_t i = 0; i < b.size(); i += 256 / nEvery) {
            b[i] ^= 0x01;
        }
    }
    const corva::CMemoryByteSource sourceA(a);
    const corva::CMemoryByteSource sourceB(b);
    const corva::DiffLayout layout = Layout();
    for (auto _ : state) {
        benchmark::DoNotOptimize(corva::DiffImages(sourceA, sourceB, layout));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_DiffImages)->Arg(0)->Arg(1)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
