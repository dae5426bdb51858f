#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "bench/RandomImage.h"
#include "core/image/ImageEncoder.h"

namespace {

using corva::bench::Image;

// The image turned into HEX or S-record text in the pieces the writer hands over; the sink only
// counts, so the figure is the encoder's own (bytes of image a second).
void BM_EncodeImage(benchmark::State& state)
{
    const auto format = static_cast<corva::ImageFormat>(state.range(0));
    const auto& image = Image();
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::size_t nText = 0;
    for (auto _ : state) {
        nText = 0;
        const auto encoder = corva::CImageEncoder::Make(format, 0x08000010, [&nText](const std::uint8_t* p, std::size_t n) {
            benchmark::DoNotOptimize(p);
            nText += n;
            return true;
        });
        for (std::size_t nDone = 0; nDone < image.size(); nDone += kChunk) {
            encoder->Write(image.data() + nDone, std::min(kChunk, image.size() - nDone));
        }
        encoder->Finish();
    }
    benchmark::DoNotOptimize(nText);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_EncodeImage)
    ->Arg(static_cast<int>(corva::ImageFormat::IntelHex))
    ->Arg(static_cast<int>(corva::ImageFormat::SRecord))
    ->ArgNames({"format"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
