#include "core/project/EraseMapJson.h"

namespace corva {

namespace {

using Json = nlohmann::ordered_json;

Json RunsJson(const std::vector<BlockRun>& runs, std::uint32_t nBlockSize)
{
    Json json = Json::array();
    for (const BlockRun& run : runs) {
        // A run that starts or ends off a block's edge counts the partial block it touches.
        const std::uint64_t nFirst = run.nStart / nBlockSize;
        const std::uint64_t nLast = (run.nEnd + nBlockSize - 1) / nBlockSize;
        json.push_back({{"start", run.nStart}, {"end", run.nEnd}, {"blocks", nLast - nFirst}});
    }
    return json;
}

}  // namespace

Json SkipErasedJson(const FileBlocks& blocks)
{
    return {{"block_size", blocks.nBlockSize}, {"length", blocks.nImageBytes}, {"carried_bytes", blocks.nCarriedBytes}};
}

std::string EraseMapText(const BuildManifest& manifest)
{
    const FileBlocks& blocks = manifest.blocks;
    const Json json = {{"format", kImageFormatNames[static_cast<std::size_t>(manifest.form.format)]},
                       {"base", manifest.form.dwBase},
                       {"block_size", blocks.nBlockSize},
                       {"image_length", manifest.image.nLengthWithChecksum},
                       {"image_sha256", manifest.image.strSha256},
                       {"length", blocks.nImageBytes},
                       {"carried_bytes", blocks.nCarriedBytes},
                       {"erase", RunsJson(blocks.erased, blocks.nBlockSize)},
                       {"program", RunsJson(blocks.programmed, blocks.nBlockSize)}};
    return json.dump(2) + '\n';
}

}  // namespace corva
