/*
 * Finds and stores shaped text in two generations, moving a hit in the older one into the newer
 * through the same KeepLocked that stores new text.
 */
#include "platform/gdi/shape_cache.h"

#include <mutex>
#include <utility>

namespace vl::gdi::detail {

std::shared_ptr<ShapeCache> MakeShapeCache() {
    return std::make_shared<ShapeCache>();
}

std::shared_ptr<const ShapedText> ShapedTexts::Find(std::u16string_view text, Reading base) {
    const int reading = base == Reading::RightToLeft;
    {
        std::shared_lock lock(mutex_);
        const Map& newer = newer_.byReading[reading];
        if (const auto found = newer.find(text); found != newer.end()) return found->second;
    }
    std::unique_lock lock(mutex_);
    const Map& older = older_.byReading[reading];
    const auto found = older.find(text);
    if (found == older.end()) return nullptr;
    // Holds its own reference, since KeepLocked may replace older_ and destroy the entry that
    // found points to.
    const std::shared_ptr<const ShapedText> shaped = found->second;
    KeepLocked(text, base, shaped);
    return shaped;
}

void ShapedTexts::Keep(std::u16string_view text, Reading base,
                       std::shared_ptr<const ShapedText> shaped) {
    std::unique_lock lock(mutex_);
    KeepLocked(text, base, shaped);
}

void ShapedTexts::KeepLocked(std::u16string_view text, Reading base,
                             const std::shared_ptr<const ShapedText>& shaped) {
    const std::size_t bytes = shaped->memoryBytes() + text.size() * sizeof(char16_t) + 64;
    if (newer_.bytes + bytes > kGenerationBytes) {
        // Drops the previous older generation, which may destroy shaped texts and so take the text
        // libraries' lock: callers must not hold that lock.
        older_ = std::move(newer_);
        newer_ = {};
    }
    // If another thread kept this text first, its entry stays and the bytes are not counted twice.
    if (newer_.byReading[base == Reading::RightToLeft]
            .try_emplace(std::u16string(text), shaped)
            .second)
        newer_.bytes += bytes;
}

}  // namespace vl::gdi::detail
