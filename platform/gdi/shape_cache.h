// What a font keeps for the shaper (internal): each character's own glyph, and the text shaped in
// it, so that a line measured and then drawn, or a word that comes again, is shaped once.
#pragma once

#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gdi/glyphs_alone.h"
#include "platform/gdi/shaper.h"

namespace vl::gdi::detail {

// Shaped text by its text and direction, within a budget of bytes: two generations, the newer
// taking what is shaped or found in the older, the older dropped when the newer is full, so that
// what was not used for longest goes first. Lookups share a lock with each other (per font, held
// for the lookup alone); a thread that shapes holds none.
class ShapedTexts {
public:
    // A generation's budget: with both full, a font keeps at most twice this.
    static constexpr std::size_t kGenerationBytes = std::size_t(4) << 20;
    // Longer text is shaped each time it is asked for, never kept (a long line is seldom measured
    // twice, and would crowd out many words).
    static constexpr std::size_t kMaxUnits = 1024;

    std::shared_ptr<const ShapedText> Find(std::u16string_view text, Reading base);
    void Keep(std::u16string_view text, Reading base, std::shared_ptr<const ShapedText> shaped);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view s) const {
            return std::hash<std::u16string_view>()(s);
        }
    };
    using Map = std::unordered_map<std::u16string, std::shared_ptr<const ShapedText>, Hash,
                                   std::equal_to<>>;
    struct Generation {
        Map byReading[2];
        std::size_t bytes = 0;
    };

    void KeepLocked(std::u16string_view text, Reading base,
                    const std::shared_ptr<const ShapedText>& shaped);

    std::shared_mutex mutex_;
    Generation newer_, older_;
};

struct ShapeCache {
    AloneGlyphs alone;
    ShapedTexts shaped;
};

}  // namespace vl::gdi::detail
