#include "core/image/MapScale.h"

#include <algorithm>
#include <cmath>

namespace corva {

namespace {

// Fit to rows: a gap's share, and a covered stretch's share before the log of its size in units
// of kFitBytes. A 4 KiB row gets about a quarter of a 1 GiB row's share, and six gaps' worth.
constexpr double kFitGapUnits = 1.0;
constexpr double kFitCoveredUnits = 2.0;
constexpr double kFitBytes = 256.0;
// How far the window zooms in: a byte at most this many pixels wide (linear), or a window of this
// part of the whole (fit to rows, where a unit is no byte).
constexpr double kMaxPixelsPerByte = 16.0;
constexpr double kMaxFitZoom = 64.0;

bool Covers(const MapBlock& block, std::uint64_t nStart, std::uint64_t nEnd)
{
    return block.kind != MapBlockKind::Fill && block.nStart < nEnd && nStart < block.nEnd;
}

}  // namespace

void CMapScale::SetLayout(const std::vector<MapBlock>& blocks, std::uint64_t nSpan)
{
    // A zoomed window stays on the same addresses while the rows change under it; a layout that
    // draws the same leaves it as it is, so that refreshing the map never moves its axis.
    const bool bZoomed = IsZoomed();
    const double dViewStart = AddressOfUnitExact(m_dViewFrom);
    const double dViewEnd = AddressOfUnitExact(m_dViewFrom + m_dViewUnits);
    const std::vector<Stretch> previous = m_stretches;
    const double dPreviousFrom = m_dViewFrom;
    const double dPreviousUnits = m_dViewUnits;
    m_blocks = blocks;
    m_nSpan = nSpan;
    Rebuild();
    if (bZoomed && m_stretches == previous) {
        m_dViewFrom = dPreviousFrom;
        m_dViewUnits = dPreviousUnits;
    } else if (bZoomed && dViewStart < std::min(dViewEnd, static_cast<double>(m_nSpan))) {
        m_dViewFrom = UnitOfAddress(dViewStart);
        m_dViewUnits = UnitOfAddress(dViewEnd) - m_dViewFrom;
    }
}

void CMapScale::SetMode(Mode mode)
{
    m_mode = mode;
    Rebuild();
}

void CMapScale::SetWidth(int nPixels)
{
    m_nWidth = std::max(1, nPixels);
}

void CMapScale::Rebuild()
{
    std::vector<std::uint64_t> edges = {0, m_nSpan};
    for (const MapBlock& block : m_blocks) {
        edges.push_back(std::min(block.nStart, m_nSpan));
        edges.push_back(std::min(block.nEnd, m_nSpan));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    m_stretches.clear();
    double dFrom = 0;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const std::uint64_t nStart = edges[i - 1];
        const std::uint64_t nEnd = edges[i];
        double dUnits = static_cast<double>(nEnd - nStart);
        if (m_mode == Mode::FitToRows) {
            const bool bCovered = std::any_of(m_blocks.begin(), m_blocks.end(),
                                              [&](const MapBlock& block) { return Covers(block, nStart, nEnd); });
            dUnits = bCovered ? kFitCoveredUnits + std::log2(1.0 + dUnits / kFitBytes) : kFitGapUnits;
        }
        m_stretches.push_back({nStart, nEnd, dFrom, dUnits});
        dFrom += dUnits;
    }
    ShowAll();
}

double CMapScale::Total() const
{
    return m_stretches.empty() ? 0.0 : m_stretches.back().dFrom + m_stretches.back().dUnits;
}

void CMapScale::ShowAll()
{
    m_dViewFrom = 0;
    m_dViewUnits = Total();
}

bool CMapScale::IsZoomed() const
{
    return m_dViewUnits < Total();
}

double CMapScale::UnitOfAddress(double dAddress) const
{
    dAddress = std::clamp(dAddress, 0.0, static_cast<double>(m_nSpan));
    const auto it = std::upper_bound(m_stretches.begin(), m_stretches.end(), dAddress,
                                     [](double d, const Stretch& stretch) { return d < static_cast<double>(stretch.nStart); });
    if (it == m_stretches.begin()) {
        return 0.0;
    }
    const Stretch& stretch = *std::prev(it);
    const double dPart = (dAddress - static_cast<double>(stretch.nStart)) / static_cast<double>(stretch.nEnd - stretch.nStart);
    return stretch.dFrom + std::min(dPart, 1.0) * stretch.dUnits;
}

double CMapScale::AddressOfUnitExact(double dUnit) const
{
    const auto it = std::upper_bound(m_stretches.begin(), m_stretches.end(), dUnit,
                                     [](double d, const Stretch& stretch) { return d < stretch.dFrom; });
    if (it == m_stretches.begin()) {
        return 0.0;
    }
    const Stretch& stretch = *std::prev(it);
    const double dPart = std::clamp((dUnit - stretch.dFrom) / stretch.dUnits, 0.0, 1.0);
    return static_cast<double>(stretch.nStart) + dPart * static_cast<double>(stretch.nEnd - stretch.nStart);
}

std::uint64_t CMapScale::AddressOfUnit(double dUnit) const
{
    // A window's edge a hair below a whole address is that address, not the one before it.
    constexpr double kWholeAddress = 1e-6;
    const double dAddress = AddressOfUnitExact(dUnit);
    return std::min(static_cast<std::uint64_t>(std::floor(dAddress + kWholeAddress)), m_nSpan);
}

std::uint64_t CMapScale::ViewStart() const
{
    return AddressOfUnit(m_dViewFrom);
}

std::uint64_t CMapScale::ViewEnd() const
{
    return AddressOfUnit(m_dViewFrom + m_dViewUnits);
}

double CMapScale::XOf(std::uint64_t nAddress) const
{
    if (m_dViewUnits <= 0) {
        return 0.0;
    }
    return (UnitOf(nAddress) - m_dViewFrom) / m_dViewUnits * m_nWidth;
}

std::uint64_t CMapScale::AddressAt(double x) const
{
    return AddressOfUnit(m_dViewFrom + x / m_nWidth * m_dViewUnits);
}

std::optional<MapPixels> CMapScale::Pixels(std::uint64_t nStart, std::uint64_t nEnd, int nMinWidth) const
{
    const double dLeft = XOf(nStart);
    const double dRight = XOf(nEnd);
    const double dWidth = m_nWidth;
    if (dRight < 0 || dLeft > dWidth || (nEnd > nStart && (dRight <= 0 || dLeft >= dWidth))) {
        return std::nullopt;
    }
    int nLeft = static_cast<int>(std::floor(std::max(dLeft, 0.0)));
    int nRight = static_cast<int>(std::floor(std::min(dRight, dWidth)));
    // A stretch cut by the window's edge shows what the window holds of it, a pixel at least: its
    // neighbour inside the window keeps its place.
    if (dLeft < 0 || dRight > dWidth) {
        nMinWidth = std::min(nMinWidth, 1);
    }
    if (nRight - nLeft < nMinWidth) {
        nRight = std::min(nLeft + nMinWidth, m_nWidth);
        nLeft = std::max(0, nRight - nMinWidth);
    }
    return MapPixels{nLeft, nRight};
}

void CMapScale::Pan(double dPixels)
{
    m_dViewFrom = std::clamp(m_dViewFrom + dPixels / m_nWidth * m_dViewUnits, 0.0, Total() - m_dViewUnits);
}

void CMapScale::ZoomAround(double x, double dFactor, std::optional<std::uint64_t> nAnchor)
{
    const double dTotal = Total();
    if (dTotal <= 0 || dFactor <= 0) {
        return;
    }
    const double dMinUnits = m_mode == Mode::Linear ? std::min(dTotal, m_nWidth / kMaxPixelsPerByte) : dTotal / kMaxFitZoom;
    const double dPart = std::clamp(x / m_nWidth, 0.0, 1.0);
    const double dAnchor = nAnchor ? UnitOf(*nAnchor) : m_dViewFrom + dPart * m_dViewUnits;
    m_dViewUnits = std::clamp(m_dViewUnits / dFactor, dMinUnits, dTotal);
    m_dViewFrom = std::clamp(dAnchor - dPart * m_dViewUnits, 0.0, dTotal - m_dViewUnits);
}

}  // namespace corva
