/*
 * Measures how fast the checksum and hash routines run over one shared image, so that their
 * figures can be compared directly. Each benchmark fetches the image before its timed loop,
 * because the first call to Image() fills the buffer and would otherwise be timed, and then makes
 * one full pass per iteration. Results go through DoNotOptimize, without which the compiler could
 * drop the work as unused. The registrations at the end choose the stream type, function or engine
 * for the shared bodies.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/RandomImage.h"
#include "core/base/ByteSum.h"
#include "core/base/Crc.h"
#include "core/base/CrcSliced.h"
#include "core/base/Sha256.h"

namespace {

using corva::bench::Image;
using corva::bench::kImageBytes;

template <typename Stream>
void BM_Stream(benchmark::State& state)
{
    const auto& image = Image();
    for (auto _ : state) {
        // A new stream in each iteration makes every pass start from the initial state; its
        // construction is part of the measured time.
        Stream stream;
        stream.Update(image.data(), image.size());
        benchmark::DoNotOptimize(stream.Value());
    }
    // The library divides this total by the measured time to give a rate: 10 iterations over 64
    // MiB count as 640 MiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}

void BM_Crc32Mpeg2Reference(benchmark::State& state)
{
    const auto& image = Image();
    for (auto _ : state) {
        // The length is narrowed to 32 bits. 64 MiB is 67108864 and fits; an image of 4 GiB or
        // more would wrap.
        benchmark::DoNotOptimize(corva::Crc32Mpeg2(image.data(), static_cast<std::uint32_t>(image.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}

void BM_BlockCrc32Reference(benchmark::State& state)
{
    const auto& image = Image();
    for (auto _ : state) {
        benchmark::DoNotOptimize(corva::BlockCrc32(image.data(), static_cast<std::uint32_t>(image.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}

// The fallback the streams use where ISA-L is absent.
template <std::uint32_t (*Sliced)(std::uint32_t, const void*, std::size_t)>
void BM_Sliced(benchmark::State& state)
{
    const auto& image = Image();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Sliced(0, image.data(), image.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}

// The manifest's hash, through each engine.
void BM_Sha256(benchmark::State& state, corva::CSha256::EEngine engine)
{
    // Asked before the engine is constructed. SkipWithError only marks the run, so the return is
    // what keeps the engine from being used.
    if (!corva::CSha256::Available(engine)) {
        state.SkipWithError("this CPU has no SHA instructions");
        return;
    }
    const auto& image = Image();
    for (auto _ : state) {
        corva::CSha256 sha(engine);
        sha.Update(image.data(), image.size());
        benchmark::DoNotOptimize(sha.Final());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}

// The manifest's byte sum.
void BM_ByteSum(benchmark::State& state)
{
    const auto& image = Image();
    for (auto _ : state) {
        benchmark::DoNotOptimize(corva::AddByteSum(0, image.data(), image.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(image.size()));
}

}  // namespace

BENCHMARK(BM_ByteSum)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sha256, Portable, corva::CSha256::EEngine::Portable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sha256, ShaExtensions, corva::CSha256::EEngine::ShaExtensions)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Sliced, corva::Crc32MsbFirstSliced)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Sliced, corva::Crc32ReflectedSliced)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Stream, corva::CCrc32Mpeg2Stream)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Stream, corva::CBlockCrc32Stream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Mpeg2Reference)->Unit(benchmark::kMillisecond);
// The count is fixed at two passes, 128 MiB in all, instead of letting the library choose it.
BENCHMARK(BM_BlockCrc32Reference)->Unit(benchmark::kMillisecond)->Iterations(2);
