// Raster operations: how a pattern (the brush), a source and the destination combine, bit by bit,
// in PatBlt and BitBlt. Any of the 256 ternary operations works; these are the named ones.
#pragma once

#include <cstdint>

namespace vl::gdi {

using RasterOp = std::uint32_t;

constexpr RasterOp SRCCOPY = 0x00CC0020;
constexpr RasterOp SRCPAINT = 0x00EE0086;    // source OR destination
constexpr RasterOp SRCAND = 0x008800C6;      // source AND destination
constexpr RasterOp SRCINVERT = 0x00660046;   // source XOR destination
constexpr RasterOp NOTSRCCOPY = 0x00330008;  // NOT source
constexpr RasterOp PATCOPY = 0x00F00021;
constexpr RasterOp PATINVERT = 0x005A0049;  // pattern XOR destination
constexpr RasterOp DSTINVERT = 0x00550009;  // NOT destination
constexpr RasterOp PATAND = 0x00A000C9;     // pattern AND destination (shading)
constexpr RasterOp BLACKNESS = 0x00000042;
constexpr RasterOp WHITENESS = 0x00FF0062;

// The operation's truth table: bit (P * 4 + S * 2 + D) is the result for pattern bit P, source
// bit S and destination bit D.
constexpr std::uint8_t TruthTable(RasterOp op) {
    return std::uint8_t(op >> 16);
}
// Whether the result depends on the source or on the pattern at all.
constexpr bool UsesSource(RasterOp op) {
    const std::uint8_t t = TruthTable(op);
    return ((t >> 2) & 0x33) != (t & 0x33);
}
constexpr bool UsesPattern(RasterOp op) {
    const std::uint8_t t = TruthTable(op);
    return (t >> 4) != (t & 0x0F);
}

// Applies the operation to every bit of three pixel words.
constexpr std::uint32_t ApplyRasterOp(std::uint8_t table, std::uint32_t p, std::uint32_t s,
                                      std::uint32_t d) {
    std::uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(table >> i & 1)) continue;
        result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return result;
}

}  // namespace vl::gdi
