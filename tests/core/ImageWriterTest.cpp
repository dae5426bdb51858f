#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Crc.h"
#include "core/base/Sha256.h"
#include "core/dialog/OutputWriteJob.h"
#include "core/image/ImageEncoder.h"
#include "core/image/ImageWriter.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::CTempDir;
using test::FolderNames;
using test::PatternBytes;
using test::ReadAll;
using test::WordAt;
using test::WriteFile;

// Sizes 1, 3 and 7 put chunk borders inside operations and inside 4-byte words, while 64 takes the
// 60-byte image in a single chunk. The default is listed so that the size of normal use is tried
// as well.
constexpr std::size_t kChunkSizes[] = {1, 3, 7, 64, CImageWriter::kDefaultChunkBytes};

// A failed open is recorded as a test failure but does not end the test: ASSERT_TRUE needs a
// function returning void, so EXPECT_TRUE is used and the caller still gets a file object, one
// that is not open.
std::shared_ptr<const CInputFile> OpenShared(const std::string& strPath)
{
    auto file = std::make_shared<CInputFile>();
    EXPECT_TRUE(file->Open(strPath));
    return file;
}

struct CImageWriterFixture : ::testing::Test {
    // The order of these members matters: strSource is initialised from dir and source, so both
    // have to be declared before it.
    CTempDir dir;
    std::vector<std::uint8_t> source = PatternBytes(100, 5);
    std::string strSource = WriteFile(dir.File("row.bin"), source);

    // A file range, zeroed bytes over part of it, copied bytes over both and one that runs past
    // the end of the image; the expectation is written out byte by byte.
    CImageWriter OverlappingWriter(std::vector<std::uint8_t>& expected)
    {
        // In the 60-byte image the file gives bytes 10 to 39, the zeros take 20 to 24 from it, and
        // the first blob takes 22 to 27 from both. The second blob would span 57 to 62, so only
        // its first three bytes land.
        CImageWriter writer(60);
        writer.CopyFile(10, OpenShared(strSource), strSource, 30);
        writer.Zero(20, 5);
        const std::vector<std::uint8_t> blob = {1, 2, 3, 4, 5, 6};
        // blob is gone by the time a test renders, so this relies on the writer holding its own
        // copy of the bytes.
        writer.CopyBytes(22, blob.data(), blob.size());
        writer.CopyBytes(57, blob.data(), blob.size());

        // Bytes that no operation covers, here 0 to 9 and 40 to 56, are expected as 0xFF. The
        // steps below repeat the writer's order, because a later one has to overwrite an earlier
        // one.
        expected.assign(60, 0xFF);
        std::copy(source.begin(), source.begin() + 30, expected.begin() + 10);
        std::fill(expected.begin() + 20, expected.begin() + 25, 0);
        std::copy(blob.begin(), blob.end(), expected.begin() + 22);
        std::copy(blob.begin(), blob.begin() + 3, expected.begin() + 57);
        return writer;
    }
};

TEST_F(CImageWriterFixture, LaterOperationsWinAndNothingLandsOutsideTheImage)
{
    std::vector<std::uint8_t> expected;
    const CImageWriter writer = OverlappingWriter(expected);
    // The writer is const and is rendered once per size, so a render may not use up or change the
    // recorded operations.
    for (std::size_t nChunk : kChunkSizes) {
        std::vector<std::uint8_t> image;
        ASSERT_TRUE(writer.RenderToMemory(image, nChunk).Ok()) << nChunk;
        EXPECT_EQ(image, expected) << "chunk " << nChunk;
    }
}

TEST_F(CImageWriterFixture, ProgressIsReportedAfterEachChunkUpToTheImageLength)
{
    std::vector<std::uint8_t> expected;
    CImageWriter writer = OverlappingWriter(expected);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    writer.SetProgress([&](std::uint64_t nDone, std::uint64_t nTotal) { reports.emplace_back(nDone, nTotal); });
    ASSERT_TRUE(writer.RenderToFile(dir.File("out.bin"), 32).Ok());
    const std::uint64_t nLength = writer.ImageLength();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expectedReports;
    // The bound of nLength + 32 lets in one last step that is cut to the length. For 60 bytes
    // nDone runs 32, 64 and stops at 96, which gives (32, 60) and (60, 60); a length of 64 would
    // give 32 and 64 with no extra report.
    for (std::uint64_t nDone = 32; nDone < nLength + 32; nDone += 32) {
        expectedReports.emplace_back(std::min(nDone, nLength), nLength);
    }
    EXPECT_EQ(expectedReports, reports);
}

TEST_F(CImageWriterFixture, StreamedFileEqualsMemoryRender)
{
    std::vector<std::uint8_t> expected;
    CImageWriter writer = OverlappingWriter(expected);
    writer.AppendChecksum();
    std::vector<std::uint8_t> inMemory;
    ASSERT_TRUE(writer.RenderToMemory(inMemory).Ok());

    const std::string strOut = dir.File("out.bin");
    // A chunk of 5 splits the work into many small writes, while the memory render above used the
    // default size; equal bytes show that neither the target nor the chunk size matters.
    const RenderResult result = writer.RenderToFile(strOut, 5);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(ReadAll(strOut), inMemory);
    // Only the source and the finished output may remain, so the temporary file has to be gone
    // after a success too.
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"row.bin", "out.bin"}));
}

TEST_F(CImageWriterFixture, ImageCrcAtTheMarkAndTrailingChecksumInOnePass)
{
    // Past the file lies fill, and a record laid after the mark goes into it: the CRC at the mark
    // sees that fill unwritten.
    CImageWriter writer(48);
    writer.CopyFile(0, OpenShared(strSource), strSource, 40);
    writer.Zero(8, 8);
    writer.MarkImageCrc();
    const std::uint32_t dwRecord = 0xA5A5A5A5;
    writer.CopyRecord(8, dwRecord);
    writer.CopyRecord(44, dwRecord);
    writer.AppendChecksum();

    std::vector<std::uint8_t> atMark(source.begin(), source.begin() + 40);
    std::fill(atMark.begin() + 8, atMark.begin() + 16, 0);
    atMark.resize(48, 0xFF);
    std::vector<std::uint8_t> final = atMark;
    test::PutWord(final, 8, dwRecord);
    test::PutWord(final, 44, dwRecord);

    for (std::size_t nChunk : kChunkSizes) {
        SCOPED_TRACE(nChunk);
        std::vector<std::uint8_t> image;
        const RenderResult result = writer.RenderToMemory(image, nChunk);
        ASSERT_TRUE(result.Ok());
        ASSERT_EQ(image.size(), 52U);
        EXPECT_TRUE(std::equal(final.begin(), final.end(), image.begin()));
        EXPECT_TRUE(result.bImageCrcValid);
        EXPECT_EQ(result.dwImageCrc, Crc32Mpeg2(atMark.data(), 48));
        EXPECT_EQ(WordAt(image, 48), BlockCrc32(final.data(), 48));
        EXPECT_EQ(result.dwChecksum, WordAt(image, 48));
    }
}

// The row's digests are of the file's bytes as read, though later operations cover some of them
// in the image; the image's are of every output byte, the trailing checksum included.
TEST_F(CImageWriterFixture, DigestsOfTheRowFileAndTheOutputAndCapturesComeFromTheOnePass)
{
    std::vector<std::uint8_t> expected;
    CImageWriter writer = OverlappingWriter(expected);
    writer.AppendChecksum();
    const std::string strOther = WriteFile(dir.File("other.bin"), PatternBytes(9, 2));
    // This file covers 50 to 58 and, being recorded last, takes bytes 57 and 58 from the second
    // blob; byte 59 keeps the blob's value.
    writer.CopyFile(50, OpenShared(strOther), strOther, 9);
    RenderDigests digests;
    // The writer is given a pointer, so digests has to outlive the renders below.
    writer.SetDigests(&digests);
    for (std::size_t nChunk : kChunkSizes) {
        SCOPED_TRACE(nChunk);
        // The size of each buffer says how many bytes to capture. The first range, 18 to 25,
        // crosses file bytes, zeros and blob; the second, 58 to 63, runs from the last file byte
        // through the checksum. They are set anew for each size, so that bytes from an earlier
        // render cannot satisfy the checks.
        digests.captures = {{18, std::vector<std::uint8_t>(8)}, {58, std::vector<std::uint8_t>(6)}};
        std::vector<std::uint8_t> image;
        ASSERT_TRUE(writer.RenderToMemory(image, nChunk).Ok());
        ASSERT_EQ(image.size(), 64U);

        // Two entries after each render, although digests is reused, means a render starts the
        // list afresh. The entries follow the order of the CopyFile calls.
        ASSERT_EQ(digests.files.size(), 2U);
        CSha256 row;
        // The first 30 source bytes are hashed, including those that end up under the zeros and
        // the blob.
        row.Update(source.data(), 30);
        EXPECT_EQ(digests.files[0].sha256.Final(), row.Final());
        CCrc32Stream rowCrc;
        rowCrc.Update(source.data(), 30);
        EXPECT_EQ(digests.files[0].crc32.Value(), rowCrc.Value());
        EXPECT_EQ(digests.files[0].nLength, 30U);
        EXPECT_EQ(digests.files[1].nLength, 9U);

        CSha256 whole;
        whole.Update(image.data(), image.size());
        EXPECT_EQ(digests.image.sha256.Final(), whole.Final());
        std::uint32_t dwSum = 0;
        for (std::uint8_t b : image) {
            dwSum += b;
        }
        EXPECT_EQ(digests.image.dwSum, dwSum);
        EXPECT_EQ(digests.image.nLength, 64U);
        EXPECT_EQ(digests.captures[0].bytes, std::vector<std::uint8_t>(image.begin() + 18, image.begin() + 26));
        EXPECT_EQ(digests.captures[1].bytes, std::vector<std::uint8_t>(image.begin() + 58, image.end()));
    }
}

TEST_F(CImageWriterFixture, FileThatShrankFailsAndLeavesTheTargetAsItWas)
{
    CImageWriter writer(50);
    writer.CopyFile(0, OpenShared(strSource), strSource, 50);
    const std::string strOut = WriteFile(dir.File("out.bin"), {9, 9, 9});
    // The file is cut after it was opened and its range recorded, so opening succeeds and only the
    // render can meet the shortfall. With 16-byte chunks the missing bytes 45 to 49 start in the
    // third chunk, 32 to 47.
    std::filesystem::resize_file(PathFromUtf8(strSource), 45);

    const RenderResult result = writer.RenderToFile(strOut, 16);
    EXPECT_EQ(result.error, RenderError::FileTooShort);
    EXPECT_EQ(result.strPath, strSource);
    // The length reported is that of the recorded range, not the 45 bytes still there.
    EXPECT_EQ(result.nExpected, 50U);
    EXPECT_FALSE(result.bImageCrcValid);
    EXPECT_EQ(ReadAll(strOut), (std::vector<std::uint8_t>{9, 9, 9}));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"row.bin", "out.bin"}));
}

// A stop requested while the image, its checksum or its padding is written ends the render after
// that chunk: nothing more is read or written, the temporary file goes, the target stays.
TEST_F(CImageWriterFixture, StopEndsTheRenderAfterItsChunkAndKeepsTheTarget)
{
    struct Case {
        const char* pszName;
        std::uint64_t nStopAt;  // image bytes done when the stop is requested
        std::optional<std::uint64_t> padTo;
        bool bEarlier;  // a file under the target's name before the render
    };
    // Progress over the 60 image bytes comes at 16, 32, 48 and 60, the last chunk holding 12
    // bytes. A stop at 60 therefore falls before the checksum and the padding up to 400 are
    // written.
    const Case cases[] = {
        {"first chunk, over an earlier file", 16, std::nullopt, true},
        {"first chunk, no earlier file", 16, std::nullopt, false},
        {"last chunk of the image, before the checksum", 60, std::nullopt, true},
        {"image done, in the padding", 60, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::uint8_t> expected;
        CImageWriter writer = OverlappingWriter(expected);
        writer.AppendChecksum();
        writer.SetOutputForm({ImageFormat::Binary, c.padTo, 0});
        const std::string strOut = dir.File("out.bin");
        // An earlier case leaves its file here, which would spoil the case that needs no file
        // under the target's name. Removing a file that is not there is no error.
        std::filesystem::remove(PathFromUtf8(strOut));
        const std::vector<std::uint8_t> earlier = {7, 7, 7};
        if (c.bEarlier) {
            WriteFile(strOut, earlier);
        }
        CRenderStop stop;
        std::vector<std::uint64_t> reports;
        writer.SetProgress([&](std::uint64_t nDone, std::uint64_t) {
            reports.push_back(nDone);
            if (nDone == c.nStopAt) {
                // Asking from within the progress call, between two chunks, makes the point of the
                // stop exact and needs no second thread.
                stop.Request();
            }
        });
        writer.SetStop(&stop);

        const RenderResult result = writer.RenderToFile(strOut, 16);
        EXPECT_EQ(result.error, RenderError::Cancelled);
        // No report may follow the one that asked for the stop.
        EXPECT_EQ(reports.back(), c.nStopAt);
        if (c.bEarlier) {
            EXPECT_EQ(ReadAll(strOut), earlier);
            EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"row.bin", "out.bin"}));
        } else {
            EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"row.bin"}));
        }
    }
}

// The window's write: cancelled, it ends after the chunk it is at and keeps the target; not
// cancelled, it writes the whole image and says how far it came.
TEST_F(CImageWriterFixture, ImageWriteCancelledEndsAfterItsChunkAndKeepsTheTarget)
{
    CImageWriter writer(4 * CImageWriter::kDefaultChunkBytes);
    const std::string strOut = WriteFile(dir.File("out.bin"), {1, 2, 3});
    COutputWriteJob write(writer, strOut);
    write.Cancel();
    write.Run();
    EXPECT_TRUE(write.IsCancelRequested());
    EXPECT_EQ(write.Done(), CImageWriter::kDefaultChunkBytes);
    EXPECT_EQ(write.TakeResult().error, RenderError::Cancelled);
    EXPECT_EQ(ReadAll(strOut), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"row.bin", "out.bin"}));

    COutputWriteJob full(writer, strOut);
    full.Run();
    EXPECT_TRUE(full.TakeResult().Ok());
    EXPECT_EQ(full.Done(), writer.ImageLength());
    EXPECT_EQ(std::filesystem::file_size(PathFromUtf8(strOut)), writer.ImageLength());
}

// A paused write holds after its chunk: a cancel then still finds the image incomplete and keeps the
// target; resumed, it writes the whole image.
TEST_F(CImageWriterFixture, PausedWriteHoldsAfterItsChunkUntilResumedOrCancelled)
{
    CImageWriter writer(4 * CImageWriter::kDefaultChunkBytes);
    const std::string strOut = WriteFile(dir.File("out.bin"), {1, 2, 3});
    for (const bool bCancel : {true, false}) {
        SCOPED_TRACE(bCancel ? "cancelled" : "resumed");
        COutputWriteJob write(writer, strOut);
        write.Pause();
        std::thread thread([&write] { write.Run(); });
        while (write.Done() == 0) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write.Done(), CImageWriter::kDefaultChunkBytes);
        EXPECT_FALSE(write.IsFinished());
        if (bCancel) {
            write.Cancel();
        } else {
            write.Resume();
        }
        thread.join();
        EXPECT_TRUE(write.IsFinished());
        if (bCancel) {
            EXPECT_EQ(write.TakeResult().error, RenderError::Cancelled);
            EXPECT_EQ(ReadAll(strOut), (std::vector<std::uint8_t>{1, 2, 3}));
        } else {
            EXPECT_TRUE(write.TakeResult().Ok());
            EXPECT_EQ(std::filesystem::file_size(PathFromUtf8(strOut)), writer.ImageLength());
        }
    }
}

TEST(ImageWriteProgressText, MebibytesAndTheSpeedOnceItMeansSomething)
{
    struct Case {
        std::uint64_t nDone, nTotal, nElapsedMs;
        const char* pszText;
    };
    constexpr std::uint64_t kMiB = 1 << 20;
    // The speed appears from 200 ms on: at 199 ms it is left out, at 200 ms 100 MiB give 500.0
    // MiB/s, and 1536 MiB in 9600 ms give 160.0. Leaving it out early also keeps an elapsed time
    // of 0 from being divided by.
    const Case cases[] = {
        {0, 3072 * kMiB, 0, "已写入 0.0 / 3072.0 MiB"},
        {kMiB / 2, 10 * kMiB, 199, "已写入 0.5 / 10.0 MiB"},
        {1536 * kMiB, 3072 * kMiB, 9600, "已写入 1536.0 / 3072.0 MiB, 160.0 MiB/s"},
        {100 * kMiB, 100 * kMiB, 200, "已写入 100.0 / 100.0 MiB, 500.0 MiB/s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageWriteProgressText(c.nDone, c.nTotal, c.nElapsedMs), c.pszText) << c.nDone << " " << c.nElapsedMs;
    }
}

TEST_F(CImageWriterFixture, OutputThatCannotBePutInPlaceLeavesNothing)
{
    CImageWriter writer(10);
    writer.AppendChecksum();

    const std::string strMissing = dir.File("no-such-folder/out.bin");
    RenderResult result = writer.RenderToFile(strMissing);
    EXPECT_EQ(result.error, RenderError::OutputCreate);
    // The error names the path the caller asked for, not that of a temporary file, and the missing
    // folder is not created.
    EXPECT_EQ(result.strPath, strMissing);

    // A folder where the file should go cannot be created as the image.
    std::filesystem::create_directory(PathFromUtf8(dir.File("taken")));
    result = writer.RenderToFile(dir.File("taken"));
    EXPECT_EQ(result.error, RenderError::OutputCreate);
    EXPECT_EQ(result.strPath, dir.File("taken"));
    EXPECT_TRUE(std::filesystem::is_directory(PathFromUtf8(dir.File("taken"))));
    EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"row.bin", "taken"}));
}

TEST_F(CImageWriterFixture, ChunkBufferThatCannotBeAllocatedIsReported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator aborts on an impossible size instead of failing";
#else
    // Image and chunk are both 2^62 bytes, so a buffer limited to the smaller of the two is still
    // impossible to get. The failure has to come back as a result, not as an exception, with the
    // output left empty.
    CImageWriter writer(std::uint64_t{1} << 62);
    std::vector<std::uint8_t> image;
    const RenderResult result = writer.RenderToMemory(image, std::size_t{1} << 62);
    EXPECT_EQ(result.error, RenderError::NoMemory);
    EXPECT_TRUE(image.empty());
#endif
}

// The records are cut by address, never by the chunks the writer renders in: any chunk size gives
// the same file, the padding included, up to an end at exactly 4 GiB.
TEST_F(CImageWriterFixture, EveryOutputFormIsTheSameWhateverTheChunkSize)
{
    // The image with its checksum is 64 bytes. The first hex form starts 13 bytes before 0x20000,
    // so it crosses a segment at an odd place. The last two end at exactly 4 GiB: 0xFFFFFF00 plus
    // 0x100 of padded length, and 0xFFFFFFC0 plus the bare 64 bytes.
    const OutputForm kForms[] = {
        {ImageFormat::Binary, 200, 0},
        {ImageFormat::IntelHex, 150, 0x1FFF3},
        {ImageFormat::SRecord, 0x100, 0xFFFFFF00},
        {ImageFormat::IntelHex, std::nullopt, 0xFFFFFFC0},
    };
    for (const OutputForm& form : kForms) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(form.format) << " base " << form.dwBase);
        std::vector<std::uint8_t> expected;
        CImageWriter writer = OverlappingWriter(expected);
        writer.AppendChecksum();
        writer.SetOutputForm(form);
        std::vector<std::uint8_t> reference;
        ASSERT_TRUE(writer.RenderToMemory(reference).Ok());
        ASSERT_FALSE(reference.empty());
        for (std::size_t nChunk : kChunkSizes) {
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(writer.RenderToMemory(bytes, nChunk).Ok());
            EXPECT_EQ(bytes, reference) << "chunk " << nChunk;
        }
        const std::string strOut = dir.File("out");
        ASSERT_TRUE(writer.RenderToFile(strOut, 7).Ok());
        EXPECT_EQ(ReadAll(strOut), reference);
    }
}

// Three bytes across a 64 KiB segment, with checksums worked out by hand.
TEST(ImageEncoder, HexAndSRecordTextOfASmallImageAcrossASegment)
{
    struct Case {
        ImageFormat format;
        const char* pszText;
    };
    // The base 0x0800FFFE leaves two bytes before the segment ends and one after it. In Intel HEX
    // the sum is negated: 02+FF+FE+00+01+02 is 0x202, so FE. In S-records it is inverted:
    // 07+08+00+FF+FE+01+02 is 0x20F, so F0; the leading 07 counts four address bytes, two data
    // bytes and the checksum.
    const Case kCases[] = {
        {ImageFormat::IntelHex,
         ":020000040800F2\r\n:02FFFE000102FE\r\n:020000040801F1\r\n:0100000003FC\r\n:00000001FF\r\n"},
        {ImageFormat::SRecord, "S0030000FC\r\nS3070800FFFE0102F0\r\nS3060801000003ED\r\nS7050800FFFEF5\r\n"},
    };
    for (const Case& c : kCases) {
        CImageWriter writer(3);
        const std::uint8_t abBytes[] = {1, 2, 3};
        writer.CopyBytes(0, abBytes, sizeof abBytes);
        writer.SetOutputForm({c.format, std::nullopt, 0x0800FFFE});
        std::vector<std::uint8_t> bytes;
        // With one byte per chunk the encoder has to gather bytes from two chunks to fill the
        // two-byte record.
        ASSERT_TRUE(writer.RenderToMemory(bytes, 1).Ok());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.pszText);
    }
}

// Every byte value in data lines, the digits checked against printf's and each line's checksum
// against the sum of its bytes: the text is made sixteen bytes at a time where it can be.
TEST(ImageEncoder, EveryByteValueHasItsDigitsAndEveryLineItsChecksum)
{
    std::vector<std::uint8_t> image(256);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);  // odd steps meet every value
    }
    std::string strDigits;
    for (const std::uint8_t b : image) {
        char sz[3];
        std::snprintf(sz, sizeof sz, "%02X", b);
        strDigits += sz;
    }
    for (const ImageFormat format : {ImageFormat::IntelHex, ImageFormat::SRecord}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::string strText;
        const auto encoder = CImageEncoder::Make(format, 0x100, [&strText](const std::uint8_t* p, std::size_t n) {
            strText.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        ASSERT_TRUE(encoder->Write(image.data(), image.size()));
        ASSERT_TRUE(encoder->Finish());
        const bool bHex = format == ImageFormat::IntelHex;
        const std::string strData = bHex ? ":20" : "S325";
        const std::size_t nHeader = bHex ? 9 : 12;  // start, count, address and type
        std::string strSeen;
        std::size_t nLines = 0;
        for (std::size_t nAt = 0; (nAt = strText.find(strData, nAt)) != std::string::npos; ++nLines) {
            const std::size_t nEnd = strText.find("\r\n", nAt);
            ASSERT_NE(nEnd, std::string::npos);
            const std::string strLine = strText.substr(nAt, nEnd - nAt);
            unsigned nSum = 0;
            for (std::size_t k = bHex ? 1 : 2; k + 2 <= strLine.size(); k += 2) {
                nSum += static_cast<unsigned>(std::stoul(strLine.substr(k, 2), nullptr, 16));
            }
            EXPECT_EQ(nSum & 0xFF, bHex ? 0U : 0xFFU) << strLine;
            strSeen += strLine.substr(nHeader, 64);
            nAt = nEnd;
        }
        EXPECT_EQ(nLines, 8U);
        EXPECT_EQ(strSeen, strDigits);
    }
}

}  // namespace
}  // namespace corva
