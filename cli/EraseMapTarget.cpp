#include "cli/EraseMapTarget.h"

#include "cli/Arguments.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/UsageError.h"
#include "core/base/NumberText.h"
#include "core/base/ShownText.h"
#include "core/project/EraseMapJson.h"

namespace corva::cli {

CEraseMapTarget::CEraseMapTarget(const std::string& strPath) : m_strPath(strPath)
{
    if (!m_file.Create(strPath)) {
        throw CUsageError(MakeMessage(texts::kFmtCliEraseMapTargetUnusable, kOptEraseMap, ShownText(strPath).c_str(),
                                      m_file.Failure().reason));
    }
}

std::optional<Message> CEraseMapTarget::Commit(const BuildManifest& manifest)
{
    const std::string strText = EraseMapText(manifest);
    if (m_file.Write(strText.data(), strText.size()) && m_file.Commit()) {
        return std::nullopt;
    }
    return MakeMessage(texts::kFmtCliEraseMapNotWritten, ShownText(m_strPath).c_str(), m_file.Failure().reason);
}

void PrintCarriedBytes(std::FILE* pStream, const FileBlocks& blocks)
{
    using ULL = unsigned long long;
    WriteText(pStream, FormatText(texts::kFmtCliFileCarries, static_cast<ULL>(blocks.nCarriedBytes),
                                  static_cast<ULL>(blocks.nImageBytes),
                                  static_cast<ULL>(blocks.nImageBytes - blocks.nCarriedBytes), blocks.nBlockSize));
}

}  // namespace corva::cli
