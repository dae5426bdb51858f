// A stand-in for a hardware module's signing command, for corva-cli sign --external:
//   corva_test_signer KEY hex|base64|fail
// signs the hex bytes on standard input with the unencrypted minisign key KEY and prints the
// signature in the form asked for; "fail" reads the input and exits 3.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sodium.h>
#include <string>

#include "core/base/MinisignKey.h"
#include "core/base/MinisignSignature.h"
#include "core/base/MinisignText.h"
#include "core/files/SignedFile.h"

int main(int argc, char** argv)
{
    using namespace corva;
    if (argc != 3) {
        return 2;
    }
    std::string strHex;
    std::getline(std::cin, strHex);
    const std::string strMode = argv[2];
    if (strMode == "fail") {
        return 3;
    }
    std::string strBytes(strHex.size() / 2, '\0');
    std::size_t nLength = 0;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(strBytes.data()), strBytes.size(), strHex.c_str(), strHex.size(),
                       nullptr, &nLength, nullptr) != 0) {
        return 2;
    }
    strBytes.resize(nLength);
    const MinisignSecretKey key = CMinisignSecretKeyFile(ReadSmallTextFile(argv[1]), argv[1]).Open("");
    const Ed25519Signature signature = SignBytes(key, strBytes);
    if (strMode == "base64") {
        std::cout << ToBase64(signature.data(), signature.size()) << "\n";
    } else {
        char szHex[2 * 64 + 1];
        sodium_bin2hex(szHex, sizeof szHex, signature.data(), signature.size());
        std::cout << szHex << "\n";
    }
    return 0;
}
