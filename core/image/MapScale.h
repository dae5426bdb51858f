#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/image/LayoutMap.h"

namespace corva {

// A block's place on the map: pixels from the band's left, nRight exclusive.
struct MapPixels {
    int nLeft = 0;
    int nRight = 0;
    bool operator==(const MapPixels&) const = default;
};

// Where the map draws each byte of the image. Linear: bytes to pixels in proportion, so a 1 GiB
// row squeezes 4 KiB rows into less than a pixel. Fit to rows: each stretch between block edges
// gets a share that grows with the log of its size and every gap the same small share, so every
// row and record can be seen, at the cost of scale. Either way a window of it can be zoomed
// around a pixel; the addresses the map reports stay those of the blocks.
class CMapScale {
public:
    enum class Mode { Linear, FitToRows };

    // The blocks of a layout map and the end of what the map shows (the image and its checksum).
    void SetLayout(const std::vector<MapBlock>& blocks, std::uint64_t nSpan);
    void SetMode(Mode mode);
    Mode GetMode() const { return m_mode; }
    void SetWidth(int nPixels);
    int Width() const { return m_nWidth; }

    // Pixels from the band's left; outside [0, Width()] where the window is zoomed past it.
    // Addresses past the span sit at its end.
    double XOf(std::uint64_t nAddress) const;
    // The address drawn at a pixel, within the span.
    std::uint64_t AddressAt(double x) const;
    // The pixels of the stretch from nStart to nEnd inside the band, at least nMinWidth wide (one
    // pixel where the window's edge cuts it); nothing when the zoomed window does not show it.
    std::optional<MapPixels> Pixels(std::uint64_t nStart, std::uint64_t nEnd, int nMinWidth) const;

    // Narrows (factor above 1) or widens the window so that the address under pixel x stays there,
    // or, given one, so that nAnchor comes to lie at x: a block drawn wider than it is gets zoomed
    // into where the cursor points at it.
    void ZoomAround(double x, double dFactor, std::optional<std::uint64_t> nAnchor = std::nullopt);
    // Moves the window by so many pixels: right (positive) shows later addresses.
    void Pan(double dPixels);
    // The whole image again.
    void ShowAll();
    bool IsZoomed() const;
    // The first and the end (exclusive) address of the window, the axis's labels at its edges:
    // they follow from the window alone, whatever the width it is drawn at.
    std::uint64_t ViewStart() const;
    std::uint64_t ViewEnd() const;

private:
    // One stretch between block edges: bytes [nStart, nEnd) at units [dFrom, dFrom + dUnits).
    struct Stretch {
        std::uint64_t nStart;
        std::uint64_t nEnd;
        double dFrom;
        double dUnits;
        bool operator==(const Stretch&) const = default;
    };

    void Rebuild();
    double UnitOf(std::uint64_t nAddress) const { return UnitOfAddress(static_cast<double>(nAddress)); }
    std::uint64_t AddressOfUnit(double dUnit) const;
    // Unrounded, so that a window carried over a new layout lands on the addresses it had.
    double UnitOfAddress(double dAddress) const;
    double AddressOfUnitExact(double dUnit) const;
    double Total() const;

    std::vector<MapBlock> m_blocks;
    std::uint64_t m_nSpan = 0;
    Mode m_mode = Mode::Linear;
    int m_nWidth = 1;
    std::vector<Stretch> m_stretches;
    double m_dViewFrom = 0;  // the window, in units
    double m_dViewUnits = 0;
};

}  // namespace corva
