/*
 * Tells where the characters of a line are drawn, from one layout of the whole line. LineClusters
 * has the layout code fill the list; LineWidth and StretchesOf work on that list alone and rely on
 * its left-to-right order.
 */
#include "platform/gdi/line_clusters.h"

#include "platform/gdi/font_cache.h"

namespace vl::gdi {

std::vector<LineCluster> LineClusters(const Font& font, std::u16string_view text, Reading base) {
    std::vector<LineCluster> clusters;
    detail::LayOut(*detail::Realize(font), text, base, 0, 0, nullptr, nullptr, &clusters);
    return clusters;
}

int LineWidth(std::span<const LineCluster> clusters) {
    return clusters.empty() ? 0 : clusters.back().left + clusters.back().width;
}

std::vector<Stretch> StretchesOf(std::span<const LineCluster> clusters, int from, int to) {
    std::vector<Stretch> stretches;
    if (to <= from) return stretches;
    for (const LineCluster& c : clusters) {
        // The list follows the screen, not the text, so in mixed directions a later cluster may
        // still be in range: the loop skips and cannot stop early.
        if (c.width <= 0 || c.end <= from || c.first >= to) continue;
        // Clusters at [0, 5) and [5, 9) become one stretch [0, 9); a skipped cluster with width
        // between two chosen ones starts a new stretch.
        if (!stretches.empty() && stretches.back().right == c.left)
            stretches.back().right += c.width;
        else
            stretches.push_back({c.left, c.left + c.width});
    }
    return stretches;
}

}  // namespace vl::gdi
