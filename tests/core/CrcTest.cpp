#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/base/ByteSum.h"
#include "core/base/Crc.h"
#include "core/base/CrcSliced.h"
#include "core/base/Sha256.h"

namespace corva {
namespace {

// One text with the results of two CRCs over it. Both start from 0xFFFFFFFF and apply no final
// inversion, so the empty text must give back 0xFFFFFFFF.
struct CheckValue {
    std::string strText;
    std::uint32_t dwMpeg2;
    std::uint32_t dwBlock;
};

const std::vector<CheckValue> kCheckValues = {
    {"123456789", 0x0376E6E7, 0x9B63D02C},
    {"abc", 0x9B73448C, 0xBC7DDB53},
    {"", 0xFFFFFFFF, 0xFFFFFFFF},
};

// Takes one draw from the generator per byte and keeps its low 8 bits. The caller's generator
// moves on by nSize draws, so changing a size changes the data that later draws in the same test
// produce.
std::vector<std::uint8_t> RandomBytes(std::size_t nSize, std::mt19937& rng)
{
    std::vector<std::uint8_t> bytes(nSize);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(rng());
    }
    return bytes;
}

// Bit by bit, input bits low first, register cut to its width: the catalogue definition that the
// low bits of the bit-serial engine must match.
std::uint32_t CatalogueCrc(const std::vector<std::uint8_t>& bytes, int nWidth, std::uint32_t dwPoly, std::uint32_t dwInit)
{
    // Shifting a 32-bit value by 32 is undefined, so the full width has its own mask. Width 8
    // gives (1 << 8) - 1 = 0xFF.
    const std::uint32_t dwMask = nWidth == 32 ? 0xFFFFFFFFU : (1U << nWidth) - 1;
    std::uint32_t reg = dwInit & dwMask;
    for (std::uint8_t byte : bytes) {
        for (int j = 0; j < 8; ++j) {
            // The register's top bit meets the next input bit. Width 8, polynomial 0x1D, register
            // 0xFF and byte 0x00: b is 1, and the next line gives (0x1FE ^ 0x1D) & 0xFF = 0xE3.
            const std::uint32_t b = ((reg >> (nWidth - 1)) ^ (byte >> j)) & 1U;
            reg = ((reg << 1) ^ (b != 0 ? dwPoly : 0)) & dwMask;
        }
    }
    return reg;
}

// The lowest bit of v is taken first and so ends up highest: 1 becomes 0x80000000. The loop runs
// 32 times whatever v is, because leading zeros must become trailing ones.
std::uint32_t ReverseBits(std::uint32_t v)
{
    std::uint32_t r = 0;
    for (int i = 0; i < 32; ++i, v >>= 1) {
        r = (r << 1) | (v & 1U);
    }
    return r;
}

// The fallback engines, fed in pieces, turned into the two CRCs the reference routines give.
struct SlicedCrcs {
    // Both states hold the complement of the CRC register, so 0 stands for the start value
    // 0xFFFFFFFF. Each Update takes the state the last one returned, so pieces must arrive in
    // order.
    std::uint32_t dwMpeg2State = 0;
    std::uint32_t dwReflectedState = 0;
    void Update(const std::uint8_t* pData, std::size_t nLength)
    {
        dwMpeg2State = Crc32MsbFirstSliced(dwMpeg2State, pData, nLength);
        dwReflectedState = Crc32ReflectedSliced(dwReflectedState, pData, nLength);
    }
    std::uint32_t Mpeg2() const { return ~dwMpeg2State; }
    // The reflected engine keeps its register mirrored, so the result is reversed as well as
    // inverted to compare with BlockCrc32.
    std::uint32_t Block() const { return ReverseBits(~dwReflectedState); }
};

// Feeds a fresh stream in random pieces and returns its value. For nLength 0 no Update is made at
// all, which checks the value of an untouched stream.
template <typename Stream>
std::uint32_t StreamInPieces(const std::uint8_t* pData, std::size_t nLength, std::mt19937& rng)
{
    Stream stream;
    std::size_t nDone = 0;
    while (nDone < nLength) {
        // Pieces are 0 to 8 bytes long. An empty piece must leave the stream's state as it was;
        // the loop still ends, since later draws move nDone forward.
        const std::size_t nPiece = std::min<std::size_t>(nLength - nDone, rng() % 9);
        stream.Update(pData + nDone, nPiece);
        nDone += nPiece;
    }
    return stream.Value();
}

// The one-shot routines and the streams must both give the table's values, so an error shared by
// the two cannot pass unseen as it could where they are only compared with each other.
TEST(CrcTest, CheckValuesOfEveryRoutine)
{
    for (const CheckValue& c : kCheckValues) {
        SCOPED_TRACE(c.strText);
        const auto n = static_cast<std::uint32_t>(c.strText.size());
        EXPECT_EQ(Crc32Mpeg2(c.strText.data(), n), c.dwMpeg2);
        EXPECT_EQ(BlockCrc32(c.strText.data(), n), c.dwBlock);

        CCrc32Mpeg2Stream mpeg2;
        mpeg2.Update(c.strText.data(), n);
        EXPECT_EQ(mpeg2.Value(), c.dwMpeg2);
        CBlockCrc32Stream block;
        block.Update(c.strText.data(), n);
        EXPECT_EQ(block.Value(), c.dwBlock);
    }
    EXPECT_EQ(CCrc32Mpeg2Stream().Value(), 0xFFFFFFFFU);
    EXPECT_EQ(CBlockCrc32Stream().Value(), 0xFFFFFFFFU);
}

TEST(CrcTest, BlockCrcIgnoresAddressAndLengthModuloFour)
{
    // The buffer starts on an 8-byte boundary, so nShift is exactly the address modulo 4. The
    // furthest byte written is at 3 + 9 = 12, within the 16.
    alignas(8) char abBuffer[16] = {};
    const std::string strText = "123456789";
    for (std::size_t nShift = 0; nShift < 4; ++nShift) {
        std::memcpy(abBuffer + nShift, strText.data(), strText.size());
        EXPECT_EQ(BlockCrc32(abBuffer + nShift, 9), 0x9B63D02CU) << "shift " << nShift;
        // Ranges of 1 to 3 bytes never reach the word step.
        for (std::uint32_t nLength = 1; nLength <= 3; ++nLength) {
            std::vector<std::uint8_t> bytes(nLength);
            std::memcpy(bytes.data(), strText.data(), nLength);
            EXPECT_EQ(BlockCrc32(abBuffer + nShift, nLength), CatalogueCrc(bytes, 32, 0x04C11DB7, 0xFFFFFFFF))
                << "shift " << nShift << " length " << nLength;
        }
    }
}

// Runs the engine with each register width and input unit size against CatalogueCrc. The unit size
// may change only how input is taken in, not the result.
TEST(CrcTest, BitSerialMatchesCatalogueForEveryRegisterWidth)
{
    struct Width {
        int nRegister;
        std::uint32_t dwPoly;
    };
    const std::vector<Width> widths = {{8, 0x1D}, {16, 0x1021}, {32, 0x04C11DB7}};
    std::mt19937 rng(7);
    // 40 is a multiple of 4, so units of 1, 2 and 4 bytes all consume the whole input. Another
    // length could leave a partial unit, which the engine drops, and the comparison would fail.
    const std::vector<std::uint8_t> bytes = RandomBytes(40, rng);
    for (const Width& w : widths) {
        for (int nUnit : {8, 16, 32}) {
            SCOPED_TRACE("register " + std::to_string(w.nRegister) + " unit " + std::to_string(nUnit));
            const std::uint32_t dwMask = w.nRegister == 32 ? 0xFFFFFFFFU : (1U << w.nRegister) - 1;
            const std::uint32_t reg = CrcBitSerial(bytes.data(), 40, 0xFFFFFFFF, w.nRegister, nUnit);
            // Only the low bits are compared, because the engine is given a 32-bit start value and
            // may leave bits above a narrower register's width.
            EXPECT_EQ(reg & dwMask, CatalogueCrc(bytes, w.nRegister, w.dwPoly, 0xFFFFFFFF));
        }
    }
}

TEST(CrcTest, BitSerialUnitsGiveTheSameRegisterAndDropPartialUnits)
{
    std::mt19937 rng(11);
    const std::vector<std::uint8_t> bytes = RandomBytes(64, rng);
    // Multiples of 4 only, so no unit size leaves a remainder; 0 checks that the start value comes
    // back unchanged.
    for (std::uint32_t nLength : {0U, 4U, 8U, 60U, 64U}) {
        const std::uint32_t dwUnit8 = CrcBitSerial(bytes.data(), nLength, 0x12345678, 32, 8);
        EXPECT_EQ(CrcBitSerial(bytes.data(), nLength, 0x12345678, 32, 32), dwUnit8) << nLength;
        EXPECT_EQ(CrcBitSerial(bytes.data(), nLength, 0x12345678, 32, 16), dwUnit8) << nLength;
    }
    // A trailing partial unit is left alone.
    EXPECT_EQ(CrcBitSerial(bytes.data(), 7, 0xFFFFFFFF, 32, 32), CrcBitSerial(bytes.data(), 4, 0xFFFFFFFF, 32, 8));
    // Two 16-bit units cover 4 of the 5 bytes, so the fifth has no effect.
    EXPECT_EQ(CrcBitSerial(bytes.data(), 5, 0xFFFFFFFF, 32, 16), CrcBitSerial(bytes.data(), 4, 0xFFFFFFFF, 32, 8));
    // Three bytes do not fill one 32-bit unit, so the start value is returned.
    EXPECT_EQ(CrcBitSerial(bytes.data(), 3, 0xABCDEF01, 32, 32), 0xABCDEF01U);
}

TEST(CrcTest, StreamsMatchReferenceAtEveryLengthAndAddress)
{
    std::mt19937 rng(2024);
    // Room for the largest shift and length, 3 + 64 = 67 bytes.
    alignas(8) std::uint8_t abBuffer[72];
    for (std::size_t nShift = 0; nShift < 4; ++nShift) {
        for (std::uint32_t nLength = 0; nLength <= 64; ++nLength) {
            SCOPED_TRACE("shift " + std::to_string(nShift) + " length " + std::to_string(nLength));
            const std::vector<std::uint8_t> bytes = RandomBytes(nLength, rng);
            std::uint8_t* pData = abBuffer + nShift;
            std::copy(bytes.begin(), bytes.end(), pData);
            const std::uint32_t dwMpeg2 = Crc32Mpeg2(pData, nLength);
            const std::uint32_t dwBlock = BlockCrc32(pData, nLength);

            CCrc32Mpeg2Stream mpeg2;
            mpeg2.Update(pData, nLength);
            EXPECT_EQ(mpeg2.Value(), dwMpeg2);
            CBlockCrc32Stream block;
            block.Update(pData, nLength);
            EXPECT_EQ(block.Value(), dwBlock);

            EXPECT_EQ(StreamInPieces<CCrc32Mpeg2Stream>(pData, nLength, rng), dwMpeg2);
            EXPECT_EQ(StreamInPieces<CBlockCrc32Stream>(pData, nLength, rng), dwBlock);

            // Whole, and cut where a 16-byte step would start or end.
            SlicedCrcs whole;
            whole.Update(pData, nLength);
            EXPECT_EQ(whole.Mpeg2(), dwMpeg2);
            EXPECT_EQ(whole.Block(), dwBlock);
            // The cut falls 1 to 20 bytes in, or at the end of shorter input. Then the second
            // Update gets no bytes and must change nothing.
            const std::size_t nCut = std::min<std::size_t>(nLength, 1 + rng() % 20);
            SlicedCrcs cut;
            cut.Update(pData, nCut);
            cut.Update(pData + nCut, nLength - nCut);
            EXPECT_EQ(cut.Mpeg2(), dwMpeg2);
            EXPECT_EQ(cut.Block(), dwBlock);
        }
    }
}

TEST(CrcTest, StreamsMatchReferenceOverMegabytes)
{
    std::mt19937 rng(99);
    // 3 MiB and 3 bytes: the length is no multiple of 4, so the end of the data leaves a tail
    // after the last whole word.
    const std::vector<std::uint8_t> bytes = RandomBytes((3U << 20) + 3, rng);
    const auto nLength = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t dwMpeg2 = Crc32Mpeg2(bytes.data(), nLength);
    const std::uint32_t dwBlock = BlockCrc32(bytes.data(), nLength);

    CCrc32Mpeg2Stream mpeg2;
    CBlockCrc32Stream block;
    SlicedCrcs sliced;
    // Uneven pieces, as a chunked render feeds them.
    std::size_t nDone = 0;
    while (nDone < bytes.size()) {
        // The added 1 keeps a piece from being empty, so each turn makes progress.
        const std::size_t nPiece = std::min<std::size_t>(bytes.size() - nDone, 1 + rng() % 300000);
        mpeg2.Update(bytes.data() + nDone, nPiece);
        block.Update(bytes.data() + nDone, nPiece);
        sliced.Update(bytes.data() + nDone, nPiece);
        nDone += nPiece;
    }
    EXPECT_EQ(mpeg2.Value(), dwMpeg2);
    EXPECT_EQ(block.Value(), dwBlock);
    EXPECT_EQ(sliced.Mpeg2(), dwMpeg2);
    EXPECT_EQ(sliced.Block(), dwBlock);
}

// zlib's CRC-32 bit by bit: reflected polynomial 0xEDB88320, init and final XOR 0xFFFFFFFF.
std::uint32_t ZlibCrcBitwise(const std::uint8_t* pData, std::size_t nLength)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < nLength; ++i) {
        crc ^= pData[i];
        for (int k = 0; k < 8; ++k) {
            // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial
            // is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

// Hashes the text in a single Update with the default engine. The piecewise test uses it as its
// reference.
std::string Sha256Hex(const std::string& strText)
{
    CSha256 sha;
    sha.Update(strText.data(), strText.size());
    return HexText(sha.Final());
}

TEST(Crc32Stream, MatchesZlibsCheckValueAndTheBitwiseRoutineFedInAnyPieces)
{
    CCrc32Stream check;
    check.Update("123456789", 9);
    EXPECT_EQ(check.Value(), 0xCBF43926U);
    // With no input the start value and the final inversion cancel: ~0xFFFFFFFF is 0.
    EXPECT_EQ(CCrc32Stream().Value(), 0U);

    std::mt19937 rng(11);
    const std::vector<std::uint8_t> bytes = RandomBytes(5000, rng);
    // 4999 leaves a last piece of one byte, 64 leaves one of 8, and 5000 takes everything in one
    // call.
    for (std::size_t nPiece : {1U, 3U, 64U, 4999U, 5000U}) {
        CCrc32Stream crc;
        for (std::size_t nPos = 0; nPos < bytes.size(); nPos += nPiece) {
            crc.Update(bytes.data() + nPos, std::min(nPiece, bytes.size() - nPos));
        }
        EXPECT_EQ(crc.Value(), ZlibCrcBitwise(bytes.data(), bytes.size())) << nPiece;
    }
}

TEST(Sha256, GivesTheStandardsTestVectors)
{
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // This text has 56 bytes. With the 0x80 marker and the 8-byte length that makes 65, so padding
    // spills into a second block.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Pieces that end inside a block, on its edge and past it; and lengths on both sides of the one
// where the length field no longer fits in the last block.
TEST(Sha256, FedInPiecesGivesTheDigestOfTheWhole)
{
    const std::string strMillion(1000000, 'a');
    for (std::size_t nPiece : {1U, 55U, 63U, 64U, 65U, 4096U}) {
        CSha256 sha;
        for (std::size_t nPos = 0; nPos < strMillion.size(); nPos += nPiece) {
            sha.Update(strMillion.data() + nPos, std::min(nPiece, strMillion.size() - nPos));
        }
        EXPECT_EQ(HexText(sha.Final()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0") << nPiece;
    }
    // 55 + 1 + 8 = 64 just fills a block, while 56 needs another; 119 and 120 are the same pair
    // one block later.
    for (std::size_t nLength : {55U, 56U, 63U, 64U, 119U, 120U}) {
        const std::string strText(nLength, 'q');
        CSha256 sha;
        sha.Update(strText.data(), 7);
        // Final must leave the running state untouched, since the next Update carries on from byte
        // 7 and the last digest has to cover the whole text.
        const CSha256::Digest partial = sha.Final();
        sha.Update(strText.data() + 7, nLength - 7);
        EXPECT_EQ(HexText(sha.Final()), Sha256Hex(strText)) << nLength;
        EXPECT_EQ(HexText(partial), Sha256Hex(strText.substr(0, 7)));
    }
}

// Runs each TEST_P once per engine. A skip in SetUp keeps the test body from running, so Hex is
// not reached with an engine the CPU lacks.
class Sha256Engine : public ::testing::TestWithParam<CSha256::EEngine> {
protected:
    void SetUp() override
    {
        if (!CSha256::Available(GetParam())) {
            GTEST_SKIP() << "this CPU has no SHA instructions";
        }
    }

    std::string Hex(const std::string& strText) const
    {
        CSha256 sha(GetParam());
        sha.Update(strText.data(), strText.size());
        return HexText(sha.Final());
    }
};

TEST_P(Sha256Engine, GivesTheStandardsTestVectors)
{
    EXPECT_EQ(Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The whole-image CRCs leave the vector unit in whatever state their routines choose; the SHA-256
// of the same bytes, taken piece by piece between them as a manifest does, must not change.
TEST_P(Sha256Engine, DigestHoldsWhenTheCrcsRunBetweenItsPieces)
{
    const std::string strMillion(1000000, 'a');
    constexpr std::size_t kPiece = 65536 + 13;
    CSha256 sha(GetParam());
    CCrc32Stream crc32;
    CBlockCrc32Stream blockCrc;
    CCrc32Mpeg2Stream mpeg2Crc;
    for (std::size_t nPos = 0; nPos < strMillion.size(); nPos += kPiece) {
        const std::size_t nLength = std::min(kPiece, strMillion.size() - nPos);
        crc32.Update(strMillion.data() + nPos, nLength);
        blockCrc.Update(strMillion.data() + nPos, nLength);
        mpeg2Crc.Update(strMillion.data() + nPos, nLength);
        sha.Update(strMillion.data() + nPos, nLength);
    }
    EXPECT_EQ(HexText(sha.Final()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(crc32.Value(), ZlibCrcBitwise(reinterpret_cast<const std::uint8_t*>(strMillion.data()), strMillion.size()));
    EXPECT_EQ(mpeg2Crc.Value(), Crc32Mpeg2(strMillion.data(), static_cast<std::uint32_t>(strMillion.size())));
}

INSTANTIATE_TEST_SUITE_P(Engines, Sha256Engine,
                         ::testing::Values(CSha256::EEngine::Portable, CSha256::EEngine::ShaExtensions),
                         [](const auto& info) {
                             // Test names must be unique within the suite. A third engine would
                             // also be named ShaExtensions here, so it needs its own case.
                             return info.param == CSha256::EEngine::Portable ? "Portable" : "ShaExtensions";
                         });

// The same random bytes in the same random pieces through both engines, with digests taken midway
// too, so that a slip in the multi-block path or in the state's register order shows at once.
TEST(Sha256, BothEnginesAgreeOnRandomPieces)
{
    if (!CSha256::Available(CSha256::EEngine::ShaExtensions)) {
        GTEST_SKIP() << "this CPU has no SHA instructions";
    }
    struct PieceCase {
        std::size_t nTotal;
        std::size_t nMaxPiece;
        unsigned uSeed;
    };
    const PieceCase kCases[] = {
        {1, 1, 1}, {64, 64, 2}, {129, 3, 3}, {1000, 7, 4}, {5000, 70, 5}, {100000, 300, 6}, {1 << 20, 100000, 7},
    };
    for (const PieceCase& piece : kCases) {
        std::mt19937 rng(piece.uSeed);
        const std::vector<std::uint8_t> bytes = RandomBytes(piece.nTotal, rng);
        std::uniform_int_distribution<std::size_t> pieceLength(1, piece.nMaxPiece);
        CSha256 portable(CSha256::EEngine::Portable);
        CSha256 extensions(CSha256::EEngine::ShaExtensions);
        for (std::size_t nPos = 0; nPos < bytes.size();) {
            // Piece lengths and the choice of midway digests draw from the same generator, so
            // adding a draw shifts all later pieces.
            const std::size_t nLength = std::min(pieceLength(rng), bytes.size() - nPos);
            portable.Update(bytes.data() + nPos, nLength);
            extensions.Update(bytes.data() + nPos, nLength);
            nPos += nLength;
            // About one piece in eight is followed by a digest from both engines, and hashing then
            // goes on from the same state.
            if (rng() % 8 == 0) {
                ASSERT_EQ(HexText(extensions.Final()), HexText(portable.Final())) << piece.nTotal << " at " << nPos;
            }
        }
        // A digest taken in one Update catches an error in piece handling that both engines might
        // share.
        CSha256 whole(CSha256::EEngine::Portable);
        whole.Update(bytes.data(), bytes.size());
        EXPECT_EQ(HexText(extensions.Final()), HexText(whole.Final())) << piece.nTotal;
        EXPECT_EQ(HexText(portable.Final()), HexText(whole.Final())) << piece.nTotal;
    }
}

// All 0xFF is the case where the word-wise lanes come nearest to carrying; odd starts and lengths
// leave bytes before and after the words; a running sum near 2^32 must wrap as a byte loop does.
TEST(ByteSum, EqualsTheByteLoopForAnyStartLengthAndRunningSum)
{
    std::mt19937 rng(21);
    const std::vector<std::uint8_t> random = RandomBytes(5000, rng);
    const std::vector<std::uint8_t> ones(5000, 0xFF);
    for (const std::vector<std::uint8_t>* pBytes : {&random, &ones}) {
        for (std::size_t nStart : {0U, 3U}) {
            // Lengths lie around 8 and 1024, with 0 to check that the running sum comes back
            // unchanged. The furthest read ends at 3 + 4109 = 4112, within the 5000 bytes.
            for (std::size_t nLength : {0U, 7U, 8U, 9U, 1023U, 1024U, 1025U, 2048U, 4096U + 13U}) {
                // 0xFFFFFF00 is 256 below 2^32, so two bytes of 0xFF already wrap it: the sum
                // becomes 0xFE.
                for (std::uint32_t dwStart : {0U, 0xFFFFFF00U}) {
                    std::uint32_t dwExpected = dwStart;
                    for (std::size_t i = 0; i < nLength; ++i) {
                        dwExpected += (*pBytes)[nStart + i];
                    }
                    EXPECT_EQ(AddByteSum(dwStart, pBytes->data() + nStart, nLength), dwExpected)
                        << nStart << " " << nLength << " " << dwStart;
                }
            }
        }
    }
}

}  // namespace
}  // namespace corva
