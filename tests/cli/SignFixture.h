#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CliBuildCases.h"
#include "tests/cli/CliRunner.h"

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
