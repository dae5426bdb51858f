#include "cli/SbomOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "cli/CliTexts.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/files/FileIo.h"

namespace corva::cli {

namespace {

// 9999-12-31T23:59:59Z, the last time the four-digit years of both formats can say.
constexpr std::int64_t kLastSeconds = 253402300799;

SbomFormat ParseSbomFormat(const std::optional<std::string>& format)
{
    if (!format) {
        return SbomFormat::CycloneDx;
    }
    const auto it = std::find(kSbomFormatNames.begin(), kSbomFormatNames.end(), *format);
    if (it == kSbomFormatNames.end()) {
        throw CUsageError(MakeMessage(texts::kFmtCliUnknownSbomFormat, kOptSbomFormat, ShownText(*format).c_str()));
    }
    return static_cast<SbomFormat>(it - kSbomFormatNames.begin());
}

// Reproducible builds set it to the time their sources were last changed.
std::optional<std::int64_t> SourceDateEpoch()
{
    const char* pszValue = std::getenv("SOURCE_DATE_EPOCH");
    if (pszValue == nullptr || *pszValue == '\0') {
        return std::nullopt;
    }
    const std::string strValue = pszValue;
    std::int64_t nSeconds = 0;
    for (const char ch : strValue) {
        if (ch < '0' || ch > '9' || nSeconds > (kLastSeconds - (ch - '0')) / 10) {
            throw CUsageError(MakeMessage(texts::kFmtCliBadSourceDateEpoch, ShownText(strValue).c_str()));
        }
        nSeconds = nSeconds * 10 + (ch - '0');
    }
    return nSeconds;
}

std::int64_t SecondsNow()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

SbomOptions SbomOptionsOf(const SbomRequest& request, const std::string& strImageName)
{
    SbomOptions options;
    options.format = ParseSbomFormat(request.format);
    options.strImageName = strImageName;
    options.sourceDateEpoch = SourceDateEpoch();
    if (request.bTimestamp) {
        options.timestamp = options.sourceDateEpoch.value_or(SecondsNow());
    }
    return options;
}

std::string SbomImageName(const std::string& strPath) { return Utf8FromPath(PathFromUtf8(strPath).filename()); }

const BesideFileTexts kSbomFileTexts = {texts::kFmtCliSbomTargetUnusable, texts::kFmtCliSbomReadOnly,
                                        texts::kFmtCliSbomNotWritten};

}  // namespace corva::cli
