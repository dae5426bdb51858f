#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/files/FileIo.h"
#include "tests/cli/SignFixture.h"
#include "tests/support/TestSupport.h"

namespace corva {
namespace {

using test::BuiltForSigning;
using test::CliRun;
using test::KeyFile;
using test::RunCli;
using test::RunProgram;

// A secret key that the group or others may read, write or run is refused before it is read.
TEST(CliSignPosix, SecretKeyThatOthersMayReadIsRefused)
{
    const BuiltForSigning built;
    const test::CTempDir keys;
    const std::string strKey = test::OwnerOnlyCopy(KeyFile("signer.key"), keys);
    const std::vector<std::pair<mode_t, int>> kModes = {
        {0644, 2}, {0640, 2}, {0604, 2}, {0620, 2}, {0601, 2}, {0600, 0}, {0400, 0},
    };
    for (const auto& [mode, nExitCode] : kModes) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(strKey.c_str(), mode), 0);
        const CliRun run = RunCli({"sign", built.strManifest, "--key", strKey});
        EXPECT_EQ(run.nExitCode, nExitCode) << run.strErr;
        EXPECT_EQ(run.strErr.find("[sign-key-exposed]") != std::string::npos, nExitCode != 0) << run.strErr;
        EXPECT_EQ(PathExists(built.strSignature), nExitCode == 0);
        std::filesystem::remove(built.strSignature);
    }
}

// Either program signs, the other checks: minisign -Vm takes corva-cli's signatures, corva-cli
// verify takes minisign's, with an encrypted key and one that is not; and neither takes a
// signature of the manifest once a byte of it changed.
TEST(CliSignPosix, SignaturesInteroperateWithMinisignBothWays)
{
    struct Key {
        const char* pszName;
        std::vector<std::string> passwordArgs;
    };
    const std::vector<Key> kKeys = {
        {"signer", {}},
        {"encrypted", {"--password-file", KeyFile("encrypted.password")}},
    };
    for (const Key& key : kKeys) {
        SCOPED_TRACE(key.pszName);
        const BuiltForSigning built;
        const test::CTempDir keys;
        const std::string strSecret = test::OwnerOnlyCopy(KeyFile(std::string(key.pszName) + ".key"), keys);
        const std::string strPublic = KeyFile(std::string(key.pszName) + ".pub");
        // minisign reads the password from standard input when that is no terminal.
        const std::string strPasswordInput = key.passwordArgs.empty() ? "" : KeyFile("encrypted.password");

        std::vector<std::string> sign = {"sign", built.strManifest, "--key", strSecret};
        sign.insert(sign.end(), key.passwordArgs.begin(), key.passwordArgs.end());
        ASSERT_EQ(RunCli(sign).nExitCode, 0);
        const CliRun checked = RunProgram("minisign", {"-Vm", built.strManifest, "-p", strPublic});
        EXPECT_EQ(checked.nExitCode, 0) << checked.strErr;
        EXPECT_NE(checked.strOut.find("Signature and comment signature verified"), std::string::npos) << checked.strOut;

        std::vector<std::string> minisignSign = {"-c", "minisign -S -s \"$0\" -m \"$1\" -t \"by minisign\" < \"$2\"",
                                                 strSecret, built.strManifest,
                                                 strPasswordInput.empty() ? "/dev/null" : strPasswordInput};
        ASSERT_EQ(RunProgram("sh", minisignSign).nExitCode, 0);
        const CliRun verify = RunCli(built.VerifyArgs(strPublic));
        EXPECT_EQ(verify.nExitCode, 0) << verify.strErr;
        EXPECT_NE(verify.strOut.find("trusted comment: by minisign"), std::string::npos) << verify.strOut;

        const std::vector<std::uint8_t> signedBytes = test::ReadAll(built.strManifest);
        test::ChangeOneManifestByte(built.strManifest);
        EXPECT_EQ(RunCli(built.VerifyArgs(strPublic)).nExitCode, 1);
        ASSERT_EQ(RunCli(sign).nExitCode, 0);
        test::WriteFile(built.strManifest, signedBytes);
        EXPECT_NE(RunProgram("minisign", {"-Vm", built.strManifest, "-p", strPublic}).nExitCode, 0);
    }
}

}  // namespace
}  // namespace corva
