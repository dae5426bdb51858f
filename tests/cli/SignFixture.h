#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliBuildCases.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

namespace corva::test {

// The keys in tests/cli/keys, made by minisign 0.11: signer (not encrypted), encrypted (its
// password in encrypted.password) and the public key of another.
inline std::string KeyFile(const std::string& strName)
{
    return std::string(CORVA_TEST_KEYS) + "/" + strName;
}

// A secret key as it is kept: a copy that only its owner may read (git checks files out 0644).
inline std::string OwnerOnlyCopy(const std::string& strKey, const CTempDir& dir)
{
    const std::filesystem::path copy = dir.Path() / std::filesystem::path(strKey).filename();
    std::filesystem::copy_file(strKey, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return Utf8FromPath(copy);
}

// One byte of a manifest changed so that it stays a valid manifest (the tests keep every manifest
// they name for the schema check): a hex digit of its first SHA-256.
inline void ChangeOneManifestByte(const std::string& strManifest)
{
    std::vector<std::uint8_t> bytes = ReadAll(strManifest);
    const std::string strKey = "\"sha256\": \"";
    const auto it = std::search(bytes.begin(), bytes.end(), strKey.begin(), strKey.end());
    ASSERT_NE(it, bytes.end());
    std::uint8_t& digit = *(it + static_cast<std::ptrdiff_t>(strKey.size()));
    digit = digit == '0' ? '1' : '0';
    WriteFile(strManifest, bytes);
}

// An R220 build with its manifest, to be signed.
struct BuiltForSigning {
    const BuildCase& c = FindCase("r220");
    const CCaseFiles files{c};
    std::string strImage = files.Path("flash.bin");
    std::string strManifest = files.Path("flash.json");
    std::string strSignature = strManifest + ".minisig";

    BuiltForSigning() { EXPECT_EQ(RunCli(ManifestBuildArgs(c, files, strImage, strManifest)).nExitCode, 0); }

    std::vector<std::string> VerifyArgs(const std::string& strPublicKey) const
    {
        return {"verify", strImage, "--manifest", strManifest, "--signature", strSignature, "--public-key", strPublicKey};
    }
};

}  // namespace corva::test
