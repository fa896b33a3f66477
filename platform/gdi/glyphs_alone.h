// Text that needs no shaping (internal): the glyph each character is drawn with on its own in a
// font, asked of the shaper once, and text laid out from those glyphs alone (shaper.h).
#pragma once

#include <cairo.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gdi/shaper.h"

namespace vl::gdi::detail {

// The glyphs of the characters of one font, each found when first asked for: the glyph Pango
// draws the character with on its own (from the face, or from the font fontconfig's fallback
// finds), a box where no font has it, or word that it does not shape alone (ShapesAlone), or is
// not one glyph standing alone (a letter the font draws as a base and a mark, say), which sends
// text with it to the shaper; and with it what the bidirectional algorithm does with it. Reads
// take no lock; a block of 256 characters takes 2 KB when its first character is asked for.
class AloneGlyphs {
public:
    struct Glyph {
        enum class Kind : std::uint8_t { Glyph, MissingBox, NotAlone };
        Kind kind = Kind::NotAlone;
        // Where the bidirectional algorithm leaves it in its place: in a left-to-right line of
        // such characters, in a right-to-left one; whether it has a mirror image (a bracket).
        bool keepsPlaceLeftToRight = false, keepsPlaceRightToLeft = false, mirrored = false;
        std::uint8_t font = 0;  // Glyph: which of font()
        std::uint16_t advance = 0;
        std::uint32_t index = 0;  // Glyph: the glyph's index in its font
    };

    AloneGlyphs() = default;
    AloneGlyphs(const AloneGlyphs&) = delete;
    AloneGlyphs& operator=(const AloneGlyphs&) = delete;
    ~AloneGlyphs();

    // The glyph of c in `font`, whose cache this is.
    Glyph Find(const RealizedFont& font, char32_t c);
    cairo_scaled_font_t* font(std::uint8_t index) const {
        return fonts_[index].load(std::memory_order_acquire);
    }

private:
    // Characters past the second supplementary plane (CJK's extensions) never shape alone.
    static constexpr char32_t kEnd = 0x40000;
    static constexpr std::size_t kBlock = 256;
    static constexpr std::size_t kMaxFonts = 250;

    Glyph Ask(const RealizedFont& font, char32_t c);
    std::optional<std::uint8_t> FontIndex(cairo_scaled_font_t* font);

    // Entries: bit 63 set once known, the flags (60-62), the kind (56-57), the font (48-55), the
    // advance (32-47) and the glyph's index (0-31).
    std::array<std::atomic<std::atomic<std::uint64_t>*>, kEnd / kBlock> blocks_{};
    std::array<std::atomic<cairo_scaled_font_t*>, kMaxFonts> fonts_{};  // references of their own
    std::mutex mutex_;                                                  // a new block or font
    std::size_t fontCount_ = 0;
};

// The text laid out from its characters' own glyphs, or null where it needs the shaper: a
// character that does not shape alone, or an order that the bidirectional algorithm would change
// (a right-to-left letter in a left-to-right line; in a right-to-left line, a letter or digit
// that reads left to right). In a right-to-left line each character stands right of the next and
// a bracket is drawn mirrored, as Pango draws them.
std::shared_ptr<const ShapedText> LayOutAlone(const RealizedFont& font, AloneGlyphs& glyphs,
                                              std::u16string_view text, Reading base);
// The same text's width, and the width of each of its UTF-16 units, without its glyphs.
std::optional<int> MeasureAlone(const RealizedFont& font, AloneGlyphs& glyphs,
                                std::u16string_view text, Reading base);
// (one per unit into `advances`; false where it needs the shaper, `advances` then undefined).
bool AdvancesAlone(const RealizedFont& font, AloneGlyphs& glyphs, std::u16string_view text,
                   Reading base, std::span<int> advances);

}  // namespace vl::gdi::detail
