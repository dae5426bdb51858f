#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "core/files/FileIo.h"
#include "tests/cli/SignFixture.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::BuiltForSigning;
using test::CliRun;
using test::KeyFile;
using test::ReadAll;
using test::RunCli;

// One byte of a signature file changed to another that the line may hold (base64 stays base64).
void ChangeByte(const std::string& strPath, std::size_t nPos)
{
    std::vector<std::uint8_t> bytes = ReadAll(strPath);
    bytes.at(nPos) = bytes.at(nPos) == 'A' ? 'B' : 'A';
    test::WriteFile(strPath, bytes);
}

// Where a line of a file starts, so that a byte inside it can be changed.
std::size_t LineStart(const std::string& strPath, int nLine)
{
    const std::vector<std::uint8_t> bytes = ReadAll(strPath);
    std::size_t nPos = 0;
    for (int i = 0; i < nLine; ++i) {
        nPos = static_cast<std::size_t>(std::find(bytes.begin() + static_cast<std::ptrdiff_t>(nPos), bytes.end(), '\n') -
                                        bytes.begin()) + 1;
    }
    return nPos;
}

// The codes at the end of corva-cli's error lines.
bool ErrorCoded(const CliRun& run, const std::string& strCode)
{
    return run.strErr.find("[" + strCode + "]") != std::string::npos;
}

// The signature covers the manifest, its hashes cover the image: one changed byte anywhere, or the
// public key of another, and verify says different (exit 1) without trusting the manifest.
TEST(CliSign, OneChangedByteInTheManifestImageOrSignatureFailsVerify)
{
    test::CCliLocale english(test::kEnglishLocale);
    struct Case {
        const char* pszName;
        std::function<void(const BuiltForSigning&)> change;
        std::string strPublicKey;
        const char* pszCode;  // nullptr: the image's bytes differ, which verify reports as it always has
    };
    const std::vector<Case> kCases = {
        {"manifest", [](const BuiltForSigning& b) { test::ChangeOneManifestByte(b.strManifest); }, KeyFile("signer.pub"), "signature-bad"},
        {"image", [](const BuiltForSigning& b) { ChangeByte(b.strImage, 0x1240); }, KeyFile("signer.pub"), nullptr},
        {"signature", [](const BuiltForSigning& b) { ChangeByte(b.strSignature, LineStart(b.strSignature, 1) + 20); },
         KeyFile("signer.pub"), "signature-bad"},
        {"trusted comment", [](const BuiltForSigning& b) { ChangeByte(b.strSignature, LineStart(b.strSignature, 2) + 20); },
         KeyFile("signer.pub"), "signature-bad"},
        {"global signature", [](const BuiltForSigning& b) { ChangeByte(b.strSignature, LineStart(b.strSignature, 3) + 5); },
         KeyFile("signer.pub"), "signature-bad"},
        {"other key", [](const BuiltForSigning&) {}, KeyFile("other.pub"), "signature-other-key"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const BuiltForSigning built;
        const test::CTempDir keys;
        ASSERT_EQ(RunCli({"sign", built.strManifest, "--key", test::OwnerOnlyCopy(KeyFile("signer.key"), keys)}).nExitCode, 0);
        const CliRun good = RunCli(built.VerifyArgs(KeyFile("signer.pub")));
        ASSERT_EQ(good.nExitCode, 0) << good.strErr;
        EXPECT_NE(good.strOut.find("signature by key 6AF13ADCD7EC2D63 verified"), std::string::npos) << good.strOut;

        c.change(built);
        const CliRun run = RunCli(built.VerifyArgs(c.strPublicKey));
        EXPECT_EQ(run.nExitCode, 1) << run.strErr;
        if (c.pszCode != nullptr) {
            EXPECT_TRUE(ErrorCoded(run, c.pszCode)) << run.strErr;
            EXPECT_EQ(run.strOut, "");
        } else {
            EXPECT_NE(run.strOut.find("verified"), std::string::npos) << run.strOut;
            EXPECT_EQ(run.strErr, "");
        }
        const CliRun json = RunCli([&] {
            std::vector<std::string> args = built.VerifyArgs(c.strPublicKey);
            args.push_back("--json");
            return args;
        }());
        EXPECT_EQ(json.nExitCode, 1);
        EXPECT_NE(json.strOut.find("\"ok\": false"), std::string::npos) << json.strOut;
    }
}

// The password opens an encrypted key from a file; a wrong one writes no signature. Ed25519 is
// deterministic and no time stamp is added, so the same manifest and key give the same bytes.
TEST(CliSign, EncryptedKeyOpensWithItsPasswordAndSignsTheSameBytesAgain)
{
    const BuiltForSigning built;
    const test::CTempDir keys;
    const std::string strKey = test::OwnerOnlyCopy(KeyFile("encrypted.key"), keys);
    const std::string strWrong = test::WriteFile(keys.File("wrong.txt"), {'n', 'o', '\n'});

    const CliRun wrong = RunCli({"sign", built.strManifest, "--key", strKey, "--password-file", strWrong});
    EXPECT_EQ(wrong.nExitCode, 2);
    EXPECT_TRUE(ErrorCoded(wrong, "sign-wrong-password")) << wrong.strErr;
    EXPECT_FALSE(PathExists(built.strSignature));

    const std::vector<std::string> sign = {"sign", built.strManifest, "--key", strKey, "--password-file",
                                           KeyFile("encrypted.password"), "--comment", "release 3.9"};
    ASSERT_EQ(RunCli(sign).nExitCode, 0);
    const std::vector<std::uint8_t> first = ReadAll(built.strSignature);
    ASSERT_EQ(RunCli(sign).nExitCode, 0);
    EXPECT_EQ(ReadAll(built.strSignature), first);
    const CliRun verify = RunCli(built.VerifyArgs(KeyFile("encrypted.pub")));
    EXPECT_EQ(verify.nExitCode, 0) << verify.strErr;
    EXPECT_NE(verify.strOut.find("trusted comment: release 3.9"), std::string::npos) << verify.strOut;
}

// The external command gets the bytes in hex and answers with their signature in hex or base64;
// one that fails, or signs with a key other than --public-key, leaves no signature behind.
TEST(CliSign, ExternalSignerIsRunWithoutAShellAndItsSignatureChecked)
{
    struct Case {
        std::string strMode;
        std::string strPublicKey;
        int nExitCode;
    };
    const std::vector<Case> kCases = {
        {"hex", "signer.pub", 0},
        {"base64", "signer.pub", 0},
        {"fail", "signer.pub", 2},
        {"hex", "other.pub", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.strMode + " " + c.strPublicKey);
        const BuiltForSigning built;
        // The key's path holds a blank; quoted, it stays one argument.
        const test::CTempDir keys;
        const std::filesystem::path folder = keys.Path() / "key folder";
        std::filesystem::create_directories(folder);
        const std::string strKey = test::OwnerOnlyCopy(KeyFile("signer.key"), keys);
        std::filesystem::copy_file(PathFromUtf8(strKey), folder / "signer.key");
        const std::string strCommand =
            "'" + std::string(CORVA_TEST_SIGNER) + "' \"" + Utf8FromPath(folder / "signer.key") + "\" " + c.strMode;
        const CliRun run =
            RunCli({"sign", built.strManifest, "--external", strCommand, "--public-key", KeyFile(c.strPublicKey)});
        EXPECT_EQ(run.nExitCode, c.nExitCode) << run.strErr;
        if (c.nExitCode == 0) {
            EXPECT_EQ(RunCli(built.VerifyArgs(KeyFile(c.strPublicKey))).nExitCode, 0);
        } else {
            EXPECT_TRUE(ErrorCoded(run, "signer-failed")) << run.strErr;
            EXPECT_FALSE(PathExists(built.strSignature));
        }
    }
}

// Wrong combinations of options and files that are no keys or signatures are usage errors, and
// none of them writes a signature.
TEST(CliSign, MissingKeysAndForeignFilesAreUsageErrors)
{
    const BuiltForSigning built;
    const test::CTempDir keys;
    const std::string strKey = test::OwnerOnlyCopy(KeyFile("signer.key"), keys);
    struct Case {
        std::vector<std::string> args;
        const char* pszCode;
    };
    const std::vector<Case> kCases = {
        {{"sign", built.strManifest}, "usage"},
        {{"sign", built.strManifest, "--key", strKey, "--external", "true", "--public-key", KeyFile("signer.pub")}, "usage"},
        {{"sign", built.strManifest, "--external", "true"}, "usage"},
        {{"sign", built.strManifest, "--external", "'open", "--public-key", KeyFile("signer.pub")}, "usage"},
        {{"sign", built.strManifest, "--key", strKey, "--comment", "two\nlines"}, "sign-comment-invalid"},
        {{"sign", built.strManifest, "--key", test::OwnerOnlyCopy(KeyFile("signer.pub"), keys)}, "sign-format-invalid"},
        {{"sign", built.strManifest, "--key", keys.File("none.key")}, "sign-file-unreadable"},
        {{"sign", keys.File("none.json"), "--key", strKey}, "sign-file-unreadable"},
        {{"verify", built.strImage, "--manifest", built.strManifest, "--signature", built.strSignature}, "usage"},
        {{"verify", built.strImage, "--manifest", built.strManifest, "--signature", KeyFile("signer.pub"), "--public-key",
          KeyFile("signer.pub")}, "sign-format-invalid"},
        {{"verify", built.strImage, "--manifest", built.strManifest, "--public-key", KeyFile("signer.key")},
         "sign-format-invalid"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.nExitCode, 2);
        EXPECT_TRUE(ErrorCoded(run, c.pszCode)) << run.strErr;
        EXPECT_FALSE(PathExists(built.strSignature));
    }
}

}  // namespace
}  // namespace corva
