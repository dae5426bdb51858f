#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/MinisignSignature.h"
#include "core/base/MinisignText.h"
#include "core/base/NumberText.h"
#include "core/base/Sha256.h"
#include "core/base/ShownText.h"
#include "core/base/Texts.h"
#include "core/files/ByteSource.h"
#include "core/files/SignedFile.h"
#include "core/image/RecordDecode.h"
#include "core/image/ManifestCheck.h"
#include "core/project/ImageCheckReport.h"
#include "core/project/ImageExtract.h"
#include "core/project/ManifestJson.h"
#include "core/project/SignedImageCheck.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

// Rows at 4..8 and 10..18 (over 12..16 as well), an empty row at 20, a record at 30..32, in an
// image of 40 bytes followed by a 4-byte checksum: every other byte is fill and must be 0xFF, and
// bytes past the image are not fill.
TEST(ManifestCheck, CountsTheFillBytesThatAreNot0xFFAndNamesTheFirst)
{
    BuildManifest manifest;
    manifest.rows = {{1, "a.bin", {0, 4, 4}, "", 0}, {2, "b.bin", {0, 10, 8}, "", 0}, {3, "c.bin", {0, 12, 4}, "", 0},
                     {4, "d.bin", {0, 20, 0}, "", 0}};
    manifest.records = {{"record", 30, 2, std::nullopt}};
    manifest.image.nLength = 40;
    manifest.image.nLengthWithChecksum = 44;

    struct FillCase {
        std::vector<std::uint64_t> changed;  // bytes that are not 0xFF
        std::uint64_t nFillBytes;            // of them in the fill
        std::uint64_t nFirst;
    };
    const FillCase kCases[] = {
        {{}, 0, 0},
        {{4, 7, 10, 17, 30, 31, 40, 43}, 0, 0},  // rows, record and checksum only
        {{0, 3, 8, 9, 18}, 5, 0},
        {{20, 29, 32, 39}, 4, 20},              // the empty row covers nothing; the fill runs to the end
        {{39, 5, 19}, 2, 19},
    };
    for (const FillCase& c : kCases) {
        std::vector<std::uint8_t> image(44, 0xFF);
        for (std::uint64_t nByte : c.changed) {
            image[nByte] = 0x00;
        }
        const ManifestCheckResult result = CheckAgainstManifest(CMemoryByteSource(image), manifest, "row %d");
        const auto fill = std::find_if(result.mismatches.begin(), result.mismatches.end(),
                                       [](const ManifestMismatch& mismatch) { return mismatch.strName.empty(); });
        SCOPED_TRACE(testing::Message() << c.changed.size() << " changed, first " << c.nFirst);
        if (c.nFillBytes == 0) {
            EXPECT_EQ(fill, result.mismatches.end());
            continue;
        }
        ASSERT_NE(fill, result.mismatches.end());
        EXPECT_EQ(fill->nFillBytes, c.nFillBytes);
        EXPECT_EQ(fill->nAddress, c.nFirst);
    }
}

// A source that hands out at most an odd number of bytes a read, so that the check's chunks end
// anywhere.
class CShortReadSource : public IByteSource {
public:
    explicit CShortReadSource(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    std::uint64_t Length() const override { return m_bytes.Length(); }
    std::size_t ReadAt(std::uint64_t nPos, void* pBuffer, std::size_t nCount) const override
    {
        return m_bytes.ReadAt(nPos, pBuffer, std::min<std::size_t>(nCount, 700001));
    }

private:
    CMemoryByteSource m_bytes;
};

std::string Sha256Of(const std::uint8_t* pData, std::size_t nLength)
{
    CSha256 sha;
    sha.Update(pData, nLength);
    return HexText(sha.Final());
}

// Megabytes of image, so that the rows' and the image's hashes are taken over many chunks beside
// each other: each comes out as hashed in one piece, and a changed byte names its row alone.
TEST(ManifestCheck, HashesOverManyChunksNameTheChangedRowAlone)
{
    std::vector<std::uint8_t> image = test::PatternBytes((std::size_t{3} << 20) + 13, 9);
    BuildManifest manifest;
    const FileEntry rows[] = {{0, 0, 1500000}, {0, 1500000, static_cast<std::uint32_t>(image.size()) - 1500000}};
    for (int i = 0; i < 2; ++i) {
        manifest.rows.push_back({i + 1, "row.bin", rows[i], Sha256Of(image.data() + rows[i].dwOffset, rows[i].dwSize), 0});
    }
    manifest.image.nLength = image.size() - 4;
    manifest.image.nLengthWithChecksum = image.size();
    manifest.image.strSha256 = Sha256Of(image.data(), image.size());

    const ManifestCheckResult same = CheckAgainstManifest(CShortReadSource(image), manifest, "row %d");
    EXPECT_TRUE(same.bImageSame);
    EXPECT_EQ(same.strFoundSha256, manifest.image.strSha256);
    EXPECT_TRUE(same.mismatches.empty());

    image[2500000] ^= 1;
    const ManifestCheckResult changed = CheckAgainstManifest(CShortReadSource(image), manifest, "row %d");
    EXPECT_FALSE(changed.bImageSame);
    ASSERT_EQ(changed.mismatches.size(), 1U);
    EXPECT_EQ(changed.mismatches[0].id, PartId::Row(2));
}

// An R220 image of three rows in the folder, and its manifest.
bool BuildR220(const test::CTempDir& dir, const std::string& strImage, BuildManifest& manifest)
{
    BuildChoices choices;
    choices.platform = ChipPlatform::R220;
    for (std::size_t i = 0; i < 3; ++i) {
        choices.files.push_back(test::MakeFile(dir.File("file" + std::to_string(i + 1) + ".bin"), 0x900 + i, 0x11223344));
    }
    choices.strOutput = strImage;
    return Rebuild(choices, {}, nullptr, &manifest).bBuilt;
}

// The window's check against a manifest whose image SHA-256 alone is wrong names both values,
// with the row files at hand (the image is byte for byte the one they build) and without them.
TEST(ManifestCheck, TheWindowsCheckNamesAWrongImageSha256WithBothValues)
{
    const test::CTempDir dir;
    const std::string strImage = dir.File("flash.bin");
    BuildManifest manifest;
    ASSERT_TRUE(BuildR220(dir, strImage, manifest));
    const std::string strSha256 = manifest.image.strSha256;
    const std::string strWrong(64, '0');
    manifest.image.strSha256 = strWrong;
    const std::string strAtHand = dir.File("wrong.json");
    ASSERT_TRUE(WriteManifestFile(strAtHand, manifest));
    for (ManifestRow& row : manifest.rows) {
        row.strFile = "gone.bin";
    }
    const std::string strAlone = dir.File("wrong-alone.json");
    ASSERT_TRUE(WriteManifestFile(strAlone, manifest));
    const auto nLength = static_cast<unsigned long long>(test::ReadAll(strImage).size());

    const ImageCheckReport atHand = CheckImageFile(strImage, strAtHand, {});
    EXPECT_EQ(atHand.strError, "");
    EXPECT_EQ(atHand.verifySame, false);
    EXPECT_EQ(atHand.verifyLines,
              (std::vector<std::string>{FormatText(texts::kFmtCheckWithManifest, ShownText(strAtHand).c_str()),
                                        FormatText(texts::kFmtCheckSameButNotManifests, nLength),
                                        FormatText(texts::kFmtCheckSha, texts::kCheckBuiltImage, strSha256.c_str(), strWrong.c_str())}));

    const ImageCheckReport alone = CheckImageFile(strImage, strAlone, {});
    EXPECT_EQ(alone.verifySame, false);
    ASSERT_GE(alone.verifyLines.size(), 3U);
    EXPECT_EQ(alone.verifyLines[1], texts::kCheckHashDiffers);
    EXPECT_EQ(alone.verifyLines[2], FormatText(texts::kFmtCheckSha, texts::kCheckImage, strSha256.c_str(), strWrong.c_str()));
}

// The window's check says in Chinese what inspect found: a byte changed in the first loader
// header fails its CRC and the copies' comparison, and the comparison with the manifest's build
// names the copy, each line in the window's words alone.
TEST(ManifestCheck, TheWindowsCheckSaysWhatInspectFoundInChinese)
{
    const test::CTempDir dir;
    const std::string strImage = dir.File("flash.bin");
    BuildManifest manifest;
    ASSERT_TRUE(BuildR220(dir, strImage, manifest));
    const std::string strManifest = dir.File("flash.json");
    ASSERT_TRUE(WriteManifestFile(strManifest, manifest));
    std::vector<std::uint8_t> image = test::ReadAll(strImage);
    const RecordSettings settings{ChipPlatform::R220, PackMode::Normal, 0, 0};
    const InspectResult good = InspectImage(CMemoryByteSource(image), settings);
    ASSERT_TRUE(good.AllPassed());
    ASSERT_FALSE(good.records.empty());
    ASSERT_EQ(good.records[0].part, (RecordPart{RecordKind::LoaderHeader, 1}));
    image[good.records[0].nOffset + 1] ^= 0x5A;
    test::WriteFile(strImage, image);

    const ImageCheckReport report = CheckImageFile(strImage, std::nullopt, settings);
    ASSERT_EQ(report.strError, "");
    EXPECT_FALSE(report.bInspectPassed);
    const auto Has = [&](const std::string& strStart) {
        return std::any_of(report.inspectLines.begin(), report.inspectLines.end(),
                           [&](const std::string& strLine) { return strLine.starts_with(strStart); });
    };
    EXPECT_TRUE(Has("Loader 头副本1: 位于 0x"));
    EXPECT_TRUE(Has("未通过　Loader 头副本1: CRC: 存储值 0x"));
    EXPECT_TRUE(Has("未通过　Loader 头两个副本: 副本一致: 两个副本首个差异位于字节 1"));
    EXPECT_TRUE(Has("通过　　Loader 头副本2: CRC"));
    // Against the manifest the comparison names the copy in the same words.
    const ImageCheckReport against = CheckImageFile(strImage, strManifest, {});
    EXPECT_EQ(against.verifySame, false);
    const std::string strCopy = FormatText("(Loader 头副本1), 预期 0x%02X, 实际 0x%02X。", image[good.records[0].nOffset + 1] ^ 0x5A,
                                           image[good.records[0].nOffset + 1]);
    EXPECT_TRUE(std::any_of(against.verifyLines.begin(), against.verifyLines.end(),
                            [&](const std::string& strLine) { return strLine.ends_with(strCopy); }))
        << testing::PrintToString(against.verifyLines);
    std::vector<std::string> lines = report.inspectLines;
    lines.insert(lines.end(), against.verifyLines.begin(), against.verifyLines.end());
    for (const std::string& strLine : lines) {
        for (const char* pszEnglish : {"loader header", "copy", "copies", "stored", "computed", "identical", "differ"}) {
            EXPECT_EQ(strLine.find(pszEnglish), std::string::npos) << strLine;
        }
    }
}

// With a public key the window's check trusts a manifest only under a signature that holds: it
// says so at the end of the comparison; a changed manifest, another key or no manifest at all is
// refused before the manifest is read.
TEST(ManifestCheck, TheWindowsCheckWithAPublicKeyTrustsOnlyASignedManifest)
{
    const test::CTempDir dir;
    const std::string strImage = dir.File("flash.bin");
    BuildManifest manifest;
    ASSERT_TRUE(BuildR220(dir, strImage, manifest));
    const std::string strManifest = dir.File("flash.json");
    ASSERT_TRUE(WriteManifestFile(strManifest, manifest));
    // A key made here; its public key file as minisign writes one.
    StartSodium();
    MinisignSecretKey key;
    MinisignPublicKey publicKey;
    crypto_sign_keypair(publicKey.key.data(), key.key.data());
    key.keyId = publicKey.keyId = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto WritePublicKey = [&](const std::string& strPath, const MinisignPublicKey& written) {
        std::vector<std::uint8_t> bytes = {'E', 'd'};
        bytes.insert(bytes.end(), written.keyId.begin(), written.keyId.end());
        bytes.insert(bytes.end(), written.key.begin(), written.key.end());
        const std::string strText = "untrusted comment: test key\n" + ToBase64(bytes.data(), bytes.size()) + "\n";
        return test::WriteFile(strPath, std::vector<std::uint8_t>(strText.begin(), strText.end()));
    };
    const std::string strPublicKey = WritePublicKey(dir.File("release.pub"), publicKey);
    MinisignPublicKey other = publicKey;
    other.keyId[0] ^= 1;
    const std::string strOtherKey = WritePublicKey(dir.File("other.pub"), other);
    const std::string strSignature =
        SignatureText(SignHash(key, HashFileForSignature(strManifest), "release 3.9", "signature"));
    test::WriteFile(strManifest + ".minisig", std::vector<std::uint8_t>(strSignature.begin(), strSignature.end()));

    const ImageCheckReport good = CheckSignedImageFile(strImage, strManifest, strPublicKey, {});
    EXPECT_EQ(good.strError, "");
    EXPECT_EQ(good.verifySame, true);
    ASSERT_FALSE(good.verifyLines.empty());
    EXPECT_EQ(good.verifyLines.back(), FormatText(texts::kCheckImageSignatureGood, "release 3.9"));

    EXPECT_EQ(CheckSignedImageFile(strImage, strManifest, strOtherKey, {}).strError, texts::kMsgSignatureOtherKey);
    EXPECT_EQ(CheckSignedImageFile(strImage, std::nullopt, strPublicKey, {}).strError, texts::kCheckSignatureNeedsManifest);
    std::vector<std::uint8_t> bytes = test::ReadAll(strManifest);
    bytes[bytes.size() / 2] ^= 0x20;
    test::WriteFile(strManifest, bytes);
    const ImageCheckReport changed = CheckSignedImageFile(strImage, strManifest, strPublicKey, {});
    EXPECT_EQ(changed.strError, texts::kMsgSignatureBad);
    EXPECT_TRUE(changed.verifyLines.empty());
}

}  // namespace
}  // namespace corva
