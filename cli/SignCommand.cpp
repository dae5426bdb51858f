#include "cli/SignCommand.h"

#include <sodium.h>

#include "cli/ChildProcess.h"
#include "cli/CliTexts.h"
#include "cli/CommandWords.h"
#include "cli/Console.h"
#include "cli/KeyFileAccess.h"
#include "cli/PasswordPrompt.h"
#include "cli/UsageError.h"
#include "core/base/MinisignText.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"
#include "core/files/OutputFile.h"
#include "core/files/SignedFile.h"

namespace corva::cli {

namespace {

// minisign takes trusted comments of up to 8 KiB with their prefix.
constexpr std::size_t kTrustedCommentMost = 8000;

CLI::Option* AddPath(CLI::App& command, const std::string& strNames, std::optional<std::string>& value,
                     const char* pszHelp, const char* pszTypeName)
{
    return command.add_option_function<std::string>(strNames, [&value](const std::string& str) { value = str; }, pszHelp)
        ->type_name(pszTypeName);
}

// The first line of the file, as minisign reads a password.
std::string PasswordFromFile(const std::string& strPath)
{
    std::string strText = ReadSmallTextFile(strPath);
    const std::size_t nEnd = strText.find_first_of("\r\n");
    std::string strPassword = strText.substr(0, nEnd);
    sodium_memzero(strText.data(), strText.size());
    return strPassword;
}

MinisignSecretKey OpenSecretKey(const SignArguments& args)
{
    const std::string& strKey = *args.key;
    if (OthersMayRead(strKey)) {
        throw CUsageError(MakeMessage(texts::kFmtCliKeyReadableByOthers, ShownText(strKey).c_str()));
    }
    std::string strText = ReadSmallTextFile(strKey);
    const CMinisignSecretKeyFile keyFile(strText, strKey);
    sodium_memzero(strText.data(), strText.size());
    std::string strPassword;
    if (keyFile.Encrypted()) {
        if (args.passwordFile) {
            strPassword = PasswordFromFile(*args.passwordFile);
        } else if (std::optional<std::string> typed = AskPassword(texts::kCliPasswordPrompt)) {
            strPassword = std::move(*typed);
        } else {
            throw CUsageError(MakeMessage(texts::kCliNoTerminalForPassword));
        }
    }
    MinisignSecretKey key = keyFile.Open(strPassword);
    sodium_memzero(strPassword.data(), strPassword.size());
    return key;
}

std::optional<Ed25519Signature> SignatureFromText(const std::string& strOutput)
{
    const std::size_t nStart = strOutput.find_first_not_of(" \t\r\n");
    const std::size_t nEnd = strOutput.find_last_not_of(" \t\r\n");
    if (nStart == std::string::npos) {
        return std::nullopt;
    }
    const std::string strText = strOutput.substr(nStart, nEnd - nStart + 1);
    Ed25519Signature signature{};
    std::size_t nLength = 0;
    const char* pEnd = nullptr;
    if (strText.size() == 2 * signature.size() &&
        sodium_hex2bin(signature.data(), signature.size(), strText.c_str(), strText.size(), nullptr, &nLength, &pEnd) == 0 &&
        nLength == signature.size()) {
        return signature;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = FromBase64(strText);
    if (!bytes || bytes->size() != signature.size()) {
        return std::nullopt;
    }
    std::copy(bytes->begin(), bytes->end(), signature.begin());
    return signature;
}

// The external signer's protocol: the bytes to sign in lower-case hex and a line end on standard
// input; the Ed25519 signature of those bytes (64 bytes) in hex or base64 on standard output, exit 0.
// It is run twice: for the file's BLAKE2b-512 hash, then for the global signature's bytes.
Ed25519Signature SignExternally(const std::vector<std::string>& words, const std::string& strCommand,
                                const MinisignPublicKey& key, const std::string& strBytes)
{
    std::string strHex(strBytes.size() * 2 + 1, '\0');
    sodium_bin2hex(strHex.data(), strHex.size(), reinterpret_cast<const unsigned char*>(strBytes.data()), strBytes.size());
    strHex.back() = '\n';
    const auto Fail = [&](const std::string& strWhy) {
        return CUsageError(MakeMessage(texts::kFmtCliSignerFailed, strCommand.c_str(), strWhy.c_str()));
    };
    const std::optional<ChildOutcome> outcome = RunChild(words, strHex);
    if (!outcome) {
        throw Fail(texts::kCliSignerNoStart);
    }
    if (outcome->nExitCode != 0) {
        throw Fail(FormatText(texts::kFmtCliSignerExit, outcome->nExitCode));
    }
    const std::optional<Ed25519Signature> signature = SignatureFromText(outcome->strOutput);
    if (!signature) {
        throw Fail(texts::kCliSignerNoSignature);
    }
    // A signature that does not hold is never written.
    if (!SignatureOfBytes(key, *signature, strBytes)) {
        throw Fail(texts::kCliSignerWrongKey);
    }
    return *signature;
}

MinisignSignature SignWithExternal(const SignArguments& args, const FileHash& hash, const std::string& strTrusted)
{
    const std::optional<std::vector<std::string>> words = CommandWords(*args.external);
    if (!words || words->empty()) {
        throw CUsageError(MakeMessage(texts::kFmtCliSignerEmpty, args.external->c_str()));
    }
    const MinisignPublicKey key = ParsePublicKey(ReadSmallTextFile(*args.publicKey), *args.publicKey);
    MinisignSignature signature;
    signature.strUntrustedComment = texts::kCliSignUntrustedComment;
    signature.keyId = key.keyId;
    signature.strTrustedComment = strTrusted;
    signature.signature =
        SignExternally(*words, *args.external, key, std::string(reinterpret_cast<const char*>(hash.data()), hash.size()));
    signature.globalSignature = SignExternally(*words, *args.external, key, GlobalSignedBytes(signature));
    return signature;
}

void WriteSignature(const std::string& strPath, const std::string& strText)
{
    CReplacingOutputFile output;
    if (!output.Create(strPath) || !output.Write(strText.data(), strText.size()) || !output.Commit()) {
        const std::string strReason = output.Failure().reason.strEnglish;
        throw CUsageError(MakeMessage(texts::kFmtCliSignatureNotWritten, ShownText(strPath).c_str(), strReason.c_str()));
    }
}

}  // namespace

CLI::App* AddSignCommand(CLI::App& app, SignArguments& args)
{
    CLI::App* pSign = app.add_subcommand("sign", texts::kCliHelpSign);
    pSign->add_option("file", args.strFile, texts::kCliHelpSignFile)->type_name("FILE")->required();
    AddPath(*pSign, "--key", args.key, texts::kCliHelpSignKey, "KEY");
    AddPath(*pSign, "--comment", args.comment, texts::kCliHelpSignComment, "TEXT");
    AddPath(*pSign, "--password-file", args.passwordFile, texts::kCliHelpSignPasswordFile, "FILE");
    AddPath(*pSign, "--external", args.external, texts::kCliHelpSignExternal, "COMMAND");
    AddPath(*pSign, "--public-key", args.publicKey, texts::kCliHelpSignPublicKey, "KEY.pub");
    pSign->footer(texts::kCliHelpFooterSign);
    return pSign;
}

int RunSignCommand(const SignArguments& args)
{
    if (args.key && args.external) {
        throw CUsageError(MakeMessage(texts::kCliSignKeyAndExternal));
    }
    if (!args.key && !(args.external && args.publicKey)) {
        throw CUsageError(MakeMessage(texts::kCliSignNeedsKey));
    }
    // No time stamp by default: the same file and key give the same signature on every system.
    const std::string strTrusted = args.comment ? *args.comment : "file:" + FileNameOf(args.strFile) + "\thashed";
    if (strTrusted.find_first_of("\r\n") != std::string::npos || strTrusted.size() > kTrustedCommentMost) {
        throw CUsageError(MakeMessage(texts::kCliCommentHasLineEnd));
    }
    MinisignSignature signature;
    if (args.key) {
        const MinisignSecretKey key = OpenSecretKey(args);
        signature = SignHash(key, HashFileForSignature(args.strFile), strTrusted, texts::kCliSignUntrustedComment);
    } else {
        signature = SignWithExternal(args, HashFileForSignature(args.strFile), strTrusted);
    }
    const std::string strSignaturePath = args.strFile + ".minisig";
    WriteSignature(strSignaturePath, SignatureText(signature));
    WriteText(stdout, FormatText(texts::kFmtCliSigned, ShownText(strSignaturePath).c_str(),
                                 KeyIdText(signature.keyId).c_str(), ShownText(signature.strTrustedComment).c_str()));
    return kExitSuccess;
}

}  // namespace corva::cli
