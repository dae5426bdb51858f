#include "core/image/ErasedBlocks.h"

#include <algorithm>
#include <cstring>

namespace corva {

namespace {

bool AllErased(const std::uint8_t* pData, std::size_t nCount)
{
    // Eight bytes a step, and out at the first word with a written bit: data blocks cost little.
    std::size_t i = 0;
    for (; i + 8 <= nCount; i += 8) {
        std::uint64_t qw;
        std::memcpy(&qw, pData + i, sizeof qw);
        if (qw != ~std::uint64_t{0}) {
            return false;
        }
    }
    for (; i < nCount; ++i) {
        if (pData[i] != 0xFF) {
            return false;
        }
    }
    return true;
}

void AddToRuns(std::vector<BlockRun>& runs, std::uint64_t nStart, std::uint64_t nEnd)
{
    if (!runs.empty() && runs.back().nEnd == nStart) {
        runs.back().nEnd = nEnd;
    } else {
        runs.push_back({nStart, nEnd});
    }
}

// Cuts the bytes into blocks and hands on only those with a written byte; the record encoder
// skips the others, so the records after a gap keep their addresses.
class CErasedBlockFilter final : public CImageEncoder {
public:
    CErasedBlockFilter(std::unique_ptr<CImageEncoder> records, std::uint32_t dwBase, std::uint32_t nBlockSize,
                       FileBlocks* pBlocks)
        : m_records(std::move(records)), m_nAddress(dwBase), m_nBlockSize(nBlockSize), m_block(nBlockSize), m_pBlocks(pBlocks)
    {
        if (m_pBlocks) {
            *m_pBlocks = {};
            m_pBlocks->nBlockSize = nBlockSize;
        }
    }

    bool Write(const std::uint8_t* pData, std::size_t nCount) override
    {
        while (nCount > 0) {
            const std::size_t nRoom = m_nBlockSize - static_cast<std::size_t>((m_nAddress + m_nPending) % m_nBlockSize);
            // A block that lies whole in the caller's bytes is judged where it is.
            if (m_nPending == 0 && nCount >= nRoom) {
                if (!EndBlock(pData, nRoom)) {
                    return false;
                }
                pData += nRoom;
                nCount -= nRoom;
                continue;
            }
            const std::size_t n = std::min(nRoom, nCount);
            std::memcpy(m_block.data() + m_nPending, pData, n);
            m_nPending += n;
            pData += n;
            nCount -= n;
            if (n == nRoom && !EndBlock(m_block.data(), m_nPending)) {
                return false;
            }
        }
        return true;
    }

    bool Finish() override { return (m_nPending == 0 || EndBlock(m_block.data(), m_nPending)) && m_records->Finish(); }

private:
    bool EndBlock(const std::uint8_t* pData, std::size_t nCount)
    {
        const bool bErased = AllErased(pData, nCount);
        const std::uint64_t nStart = m_nAddress;
        m_nAddress += nCount;
        m_nPending = 0;
        if (m_pBlocks) {
            m_pBlocks->nImageBytes += nCount;
            AddToRuns(bErased ? m_pBlocks->erased : m_pBlocks->programmed, nStart, m_nAddress);
            m_pBlocks->nCarriedBytes += bErased ? 0 : nCount;
        }
        return bErased ? m_records->Skip(nCount) : m_records->Write(pData, nCount);
    }

    std::unique_ptr<CImageEncoder> m_records;
    std::uint64_t m_nAddress;  // of the pending block's first byte
    std::uint32_t m_nBlockSize;
    std::vector<std::uint8_t> m_block;
    std::size_t m_nPending = 0;
    FileBlocks* m_pBlocks;
};

}  // namespace

bool IsEraseBlockSize(std::uint64_t nSize)
{
    return nSize >= kMinEraseBlock && nSize <= kMaxEraseBlock && (nSize & (nSize - 1)) == 0;
}

std::unique_ptr<CImageEncoder> MakeFormEncoder(const OutputForm& form, CImageEncoder::Sink sink, FileBlocks* pBlocks)
{
    std::unique_ptr<CImageEncoder> encoder = CImageEncoder::Make(form.format, form.dwBase, std::move(sink));
    if (form.nSkipErasedBlock == 0 || form.format == ImageFormat::Binary) {
        return encoder;
    }
    return std::make_unique<CErasedBlockFilter>(std::move(encoder), form.dwBase, form.nSkipErasedBlock, pBlocks);
}

}  // namespace corva
