#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/base/NumberText.h"
#include "core/files/FileIo.h"
#include "core/image/DecodedFile.h"
#include "core/image/ImageEncoder.h"
#include "fuzz/FuzzSupport.h"

// Any bytes as an Intel HEX, S-record or ELF file (the first byte chooses): the reader refuses it
// with a message that has its code and both texts, or gives between 1 byte and 4 GiB; what a HEX or
// S-record reader gives, the image encoder writes back into a file the reader reads as the same
// bytes at the same address.
//
// With CORVA_ROW_READERS_OUT set to a folder, each accepted HEX or S-record input is kept there
// beside its decoded bytes and lowest address, for scripts/fuzz.sh to hold against srec_cat.
namespace corva {
namespace {

const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     FormatText("corva-fuzz-readers-%lu", static_cast<unsigned long>(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::vector<std::uint8_t> AllBytes(const CInputFile& file)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.GetLength()));
    FUZZ_CHECK(file.ReadAt(0, bytes.data(), bytes.size()) == bytes.size());
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::uint8_t* pData, std::size_t nSize)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
}

bool Decode(RowFileFormat format, const std::string& strPath, DecodedFile& out)
{
    CInputFile source;
    FUZZ_CHECK(source.Open(strPath));
    // Inputs may spread their bytes over 4 GiB; a few MiB keep every run fast.
    constexpr std::uint64_t kFuzzMaxLength = std::uint64_t{16} << 20;
    const std::optional<Message> failure = DecodeFile(format, source, "input", out, kFuzzMaxLength);
    if (failure) {
        FUZZ_CHECK(!failure->strCode.empty() && !failure->strEnglish.empty() && !failure->strChinese.empty());
        return false;
    }
    FUZZ_CHECK(out.bytes.GetLength() >= 1 && out.bytes.GetLength() <= kFuzzMaxLength);
    return true;
}

}  // namespace
}  // namespace corva

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    using namespace corva;
    if (nSize == 0) {
        return 0;
    }
    static constexpr RowFileFormat kFormats[] = {RowFileFormat::IntelHex, RowFileFormat::SRecord, RowFileFormat::Elf};
    const RowFileFormat format = kFormats[pData[0] % 3];
    const std::string strInput = Utf8FromPath(ScratchFolder() / "input");
    WriteBytes(PathFromUtf8(strInput), pData + 1, nSize - 1);
    DecodedFile decoded;
    if (!Decode(format, strInput, decoded) || format == RowFileFormat::Elf) {
        return 0;
    }
    const std::vector<std::uint8_t> bytes = AllBytes(decoded.bytes);
    if (decoded.nBase + bytes.size() <= kRecordAddressSpace) {
        std::vector<std::uint8_t> text;
        const auto encoder = CImageEncoder::Make(format == RowFileFormat::IntelHex ? ImageFormat::IntelHex : ImageFormat::SRecord,
                                                 static_cast<std::uint32_t>(decoded.nBase), [&](const std::uint8_t* p, std::size_t n) {
                                                     text.insert(text.end(), p, p + n);
                                                     return true;
                                                 });
        FUZZ_CHECK(encoder->Write(bytes.data(), bytes.size()) && encoder->Finish());
        const std::string strAgain = Utf8FromPath(ScratchFolder() / "again");
        WriteBytes(PathFromUtf8(strAgain), text.data(), text.size());
        DecodedFile again;
        FUZZ_CHECK(Decode(format, strAgain, again));
        FUZZ_CHECK(again.nBase == decoded.nBase && AllBytes(again.bytes) == bytes);
    }
    if (const char* pszOut = std::getenv("CORVA_ROW_READERS_OUT")) {
        const std::filesystem::path stem = std::filesystem::path(pszOut) / decoded.strSourceSha256.substr(0, 16);
        const char* pszExtension = format == RowFileFormat::IntelHex ? ".hex" : ".srec";
        WriteBytes(stem.string() + pszExtension, pData + 1, nSize - 1);
        WriteBytes(stem.string() + ".bin", bytes.data(), bytes.size());
        std::ofstream(stem.string() + ".base") << FormatText("0x%llX\n", static_cast<unsigned long long>(decoded.nBase));
    }
    return 0;
}
