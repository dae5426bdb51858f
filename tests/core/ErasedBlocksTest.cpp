#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/image/ErasedBlocks.h"

namespace corva {
namespace {

// Encodes the image handed over in pieces of nPiece bytes.
std::string Encode(const OutputForm& form, const std::vector<std::uint8_t>& image, std::size_t nPiece, FileBlocks* pBlocks)
{
    std::string strText;
    const auto encoder = MakeFormEncoder(form, [&strText](const std::uint8_t* p, std::size_t n) {
        strText.append(reinterpret_cast<const char*>(p), n);
        return true;
    }, pBlocks);
    for (std::size_t i = 0; i < image.size(); i += nPiece) {
        EXPECT_TRUE(encoder->Write(image.data() + i, std::min(nPiece, image.size() - i)));
    }
    EXPECT_TRUE(encoder->Finish());
    return strText;
}

// Each data byte of a HEX text by its full address.
std::map<std::uint64_t, std::uint8_t> HexBytes(const std::string& strText)
{
    std::map<std::uint64_t, std::uint8_t> bytes;
    std::uint64_t nUpper = 0;
    for (std::size_t nAt = 0; nAt < strText.size();) {
        const std::size_t nEnd = strText.find("\r\n", nAt);
        const std::string strLine = strText.substr(nAt, nEnd - nAt);
        nAt = nEnd + 2;
        const auto Hex = [&](std::size_t k, std::size_t n) { return std::stoull(strLine.substr(k, n), nullptr, 16); };
        if (strLine.compare(7, 2, "04") == 0) {
            nUpper = Hex(9, 4) << 16;
        } else if (strLine.compare(7, 2, "00") == 0) {
            for (std::size_t k = 0; k < Hex(1, 2); ++k) {
                bytes[nUpper + Hex(3, 4) + k] = static_cast<std::uint8_t>(Hex(9 + 2 * k, 2));
            }
        }
    }
    return bytes;
}

// An image that starts and ends off a block's edge, with a written byte in the middle block of a
// segment's end: every block kind the filter meets, in any piece size.
TEST(ErasedBlocks, FileHoldsTheWrittenBlocksWholeAndNothingOfTheErasedOnes)
{
    constexpr std::uint32_t kBase = 0x0800FFC0;  // 64 bytes before a 256-byte block's edge
    std::vector<std::uint8_t> image(0x380, 0xFF);
    image[0x40 + 0x10] = 0x00;   // block 0x08010000: one written byte
    image[0x240 + 0xFF] = 0x7E;  // block 0x08010200: its last byte
    image[0x37F] = 0x01;         // the partial last block 0x08010300 + 0x40
    const OutputForm form{ImageFormat::IntelHex, std::nullopt, kBase, 256};

    FileBlocks blocks;
    const std::string strText = Encode(form, image, image.size(), &blocks);
    EXPECT_EQ(blocks.erased, (std::vector<BlockRun>{{0x0800FFC0, 0x08010000}, {0x08010100, 0x08010200}}));
    EXPECT_EQ(blocks.programmed, (std::vector<BlockRun>{{0x08010000, 0x08010100}, {0x08010200, 0x08010300 + 0x40}}));
    EXPECT_EQ(blocks.nImageBytes, image.size());
    EXPECT_EQ(blocks.nCarriedBytes, 0x100U + 0x140U);

    const std::map<std::uint64_t, std::uint8_t> bytes = HexBytes(strText);
    ASSERT_EQ(bytes.size(), blocks.nCarriedBytes);
    for (const BlockRun& run : blocks.programmed) {
        for (std::uint64_t a = run.nStart; a < run.nEnd; ++a) {
            ASSERT_EQ(bytes.count(a), 1U) << a;
            EXPECT_EQ(bytes.at(a), image[a - kBase]) << a;
        }
    }
    for (const std::size_t nPiece : {1, 7, 64, 300}) {
        FileBlocks again;
        EXPECT_EQ(Encode(form, image, nPiece, &again), strText) << nPiece;
        EXPECT_EQ(again, blocks) << nPiece;
    }
}

TEST(ErasedBlocks, WithoutABlockSizeOrForARawImageEveryByteIsWritten)
{
    const std::vector<std::uint8_t> image(1024, 0xFF);
    for (const OutputForm& form : {OutputForm{ImageFormat::SRecord, std::nullopt, 0, 0},
                                   OutputForm{ImageFormat::Binary, std::nullopt, 0, 256}}) {
        std::string strPlain;
        const auto plain = CImageEncoder::Make(form.format, form.dwBase, [&strPlain](const std::uint8_t* p, std::size_t n) {
            strPlain.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        ASSERT_TRUE(plain->Write(image.data(), image.size()) && plain->Finish());
        EXPECT_EQ(Encode(form, image, 100, nullptr), strPlain);
    }
}

TEST(ErasedBlocks, BlockSizesArePowersOfTwoFrom256To1MiB)
{
    for (const std::uint64_t n : {256U, 512U, 4096U, 65536U, 1U << 20}) {
        EXPECT_TRUE(IsEraseBlockSize(n)) << n;
    }
    for (const std::uint64_t n : {0U, 1U, 128U, 255U, 257U, 3000U, 4095U, 2U << 20}) {
        EXPECT_FALSE(IsEraseBlockSize(n)) << n;
    }
}

}  // namespace
}  // namespace corva
