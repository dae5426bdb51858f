#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/files/FileIo.h"
#include "core/files/OsFile.h"
#include "core/image/RowSniff.h"

namespace {

constexpr std::uint64_t kRowBytes = std::uint64_t{1} << 30;

// A sparse row file of kRowBytes: all 0x00, or with a patterned first block, which ends the fill
// check at once.
std::string RowFile(bool bAllZero)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (bAllZero ? "corva-sniff-zeros.bin" : "corva-sniff-data.bin");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!bAllZero) {
            for (int i = 0; i < 4096; ++i) {
                out.put(static_cast<char>(i * 7 + 1));
            }
        }
    }
    std::filesystem::resize_file(path, kRowBytes);
    return path.string();
}

// The sniff of a 1 GiB row: the whole file for a row of zeros, a few bounded reads otherwise.
void BM_SniffRow(benchmark::State& state)
{
    const bool bAllZero = state.range(0) != 0;
    const std::string strPath = RowFile(bAllZero);
    corva::CInputFile file;
    if (!file.Open(strPath)) {
        state.SkipWithError("cannot open the row file");
        return;
    }
    const corva::RowRole role{corva::ChipPlatform::R200, corva::PackMode::Normal, 0, 0, 3, false};
    const std::uint64_t nReadsBefore = corva::os::ReadCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(corva::SniffRowFile(file, strPath, role));
    }
    state.counters["reads_per_sniff"] =
        static_cast<double>(corva::os::ReadCount() - nReadsBefore) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (bAllZero ? static_cast<std::int64_t>(kRowBytes) : 0));
    file.Close();
    std::filesystem::remove(strPath);
}
BENCHMARK(BM_SniffRow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
