#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corva {

// The lines of minisign's files (keys and signatures): text lines without their line ends.
std::vector<std::string> MinisignLines(const std::string& strText);
// Standard base64, as minisign writes it; nothing when the text is not base64.
std::optional<std::vector<std::uint8_t>> FromBase64(const std::string& strText);
std::string ToBase64(const std::uint8_t* pBytes, std::size_t nCount);

// libsodium set up once, before its first use.
void StartSodium();

// The texts that start lines of minisign's files.
inline constexpr char kUntrustedCommentPrefix[] = "untrusted comment: ";
inline constexpr char kTrustedCommentPrefix[] = "trusted comment: ";

}  // namespace corva
