/*
 * Works out which chunk, a span with a non-empty chunk attribute, each word of a reading unit
 * belongs to. processRange drives it: it gathers the spans near the unit, keeps those
 * matchAndStore finds in it, then walks the unit word by word. The word table holds indexes into
 * the chunk list, so the two are valid only together, for one unit. The last container's record
 * and its whole span ranges are kept between calls, so the next unit in the same container needs
 * no new search of the page.
 */
#include "htmlctrl/desktop/qlChunkClass.h"

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "platform/html/collection.h"
#include "platform/html/element.h"

namespace vl::htmlctrl {
namespace {

constexpr std::u16string_view kProcess = u"qlChunkClass::processRange - ";
constexpr std::u16string_view kRanges = u"qlChunkClass::getRangesForChunks - ";
constexpr std::u16string_view kSame = u"qlChunkClass::getRangesForChunksSameAsLast - ";

std::u16string Line(std::u16string_view prefix, std::u16string_view what) {
    return std::u16string(prefix) + std::u16string(what);
}

// Returns false so that a caller can trace the reason and fail in one statement.
bool FailChunks(std::u16string_view prefix, std::u16string_view what) {
    traceExitError(Line(prefix, what));
    return false;
}

}  // namespace

bool qlChunkClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_ops.setPrefs(prefs);
    m_tagRules.setPrefs(prefs);
    return true;
}

// The stored flag is set only at the end of a processRange that found chunks, so a unit without
// chunks or a failed run leaves chunk mode inactive.
bool qlChunkClass::isChunkModeActive() const {
    return qlSwitches().doChunk() && m_chunksStored;
}

// -1 stands both for a word outside every chunk and for an index outside the table.
long qlChunkClass::chunkOfWord(long n) const {
    return n >= 0 && n < wordCount() ? m_words[std::size_t(n)] : -1;
}

// The caller gets a duplicate, so moving it does not disturb the stored chunk.
RangePtr qlChunkClass::getChunkRange(long i) const {
    if (i < 0 || i >= chunkCount()) return nullptr;
    return m_helper.duplicateRange(m_chunks[std::size_t(i)]);
}

// A refused index leaves the current chunk as it was. -1 is refused too; going back to no chunk is
// done by reset or processRange.
bool qlChunkClass::setCurrentChunk(long i) {
    if (i < 0 || i >= chunkCount()) return false;
    m_currentChunk = i;
    return true;
}

bool qlChunkClass::reset() {
    m_currentChunk = -1;
    m_words.clear();
    // Makes the next unit read its container's spans again instead of using the ranges kept from
    // before.
    m_haveLast = false;
    return true;
}

// A unit without chunk tags is a success that stores nothing; false means that chunking is
// switched off or a step failed.
bool qlChunkClass::processRange(const RangePtr& unit) {
    trace(Line(kProcess, u"enter"));
    if (!qlSwitches().doChunk()) return FailChunks(kProcess, u"chunking disabled");
    m_words.clear();
    m_currentChunk = -1;
    m_chunksStored = false;
    if (!m_tagRules.rangeHasChunkTags(unit)) {
        traceExit(Line(kProcess, u"no chunk tags"));
        return true;
    }
    if (!getRangesForChunks(unit)) {
        trace(Line(kProcess, u"getRangesForChunks failed"));
        return false;
    }
    // The walk begins with an empty range at the unit's start, whose end is then moved on to take
    // in the first word.
    const RangePtr word = m_helper.duplicateRange(unit);
    if (!word || !m_helper.collapseRange(word, 1)) return false;
    m_helper.moveRangeEndByWord(word, 1, true);
    for (;;) {
        // Only the word's start is tested, so a word that runs over a chunk's end belongs to the
        // chunk it begins in.
        const RangePtr point = m_helper.duplicateRange(word);
        if (!point || !m_helper.collapseRange(point, 1)) return false;
        // One entry per word, the first chunk holding it or -1: the table stays indexed by
        // the word's position in the unit.
        long chunk = -1;
        for (long i = 0; i < chunkCount() && chunk < 0; ++i)
            if (m_helper.isInRange(m_chunks[std::size_t(i)], point)) chunk = i;
        m_words.push_back(chunk);
        traceInt(Line(kProcess, u"wordcount updated"), wordCount());
        const RangePtr before = m_helper.duplicateRange(word);
        if (!before) return false;
        // The end moves first and the start follows. From word 1 the range grows to words 1 and 2,
        // then shrinks to word 2; the other way round it would be empty in between.
        m_helper.moveRangeEndByWord(word, 1, true);
        m_helper.moveRangeStartByWord(word, 1, true);
        const auto atEnd = m_helper.compareRangeEndPoints(word, unit, u"StartToEnd");
        if (!atEnd) return false;
        // The next word starts at or after the unit's end, so it is not part of the unit.
        if (*atEnd >= 0) break;
        // A start that no longer moves would repeat the same word for ever.
        const auto advanced = m_helper.compareRangeEndPoints(word, before, u"StartToStart");
        if (!advanced) return false;
        if (*advanced <= 0) break;
    }
    // Chunk tags may be present without any span matching the unit; the table then holds only -1
    // and chunk mode stays off.
    if (!m_chunks.empty()) {
        m_chunksStored = true;
        trace(Line(kProcess, u"chunks have been stored"));
    }
    traceExit(Line(kProcess, u"exit"));
    return true;
}

bool qlChunkClass::getRangesForChunks(const RangePtr& unit) {
    m_chunks.clear();
    const RangePtr first = m_helper.duplicateRange(unit);
    if (!first || !m_helper.collapseRange(first, 1))
        return FailChunks(kRanges, u"failed getting parentElement");
    m_helper.moveRangeEndByWord(first, 1, true);
    const ElementPtr parent = m_helper.getRangeParent(first);
    // The spans are looked for among the direct children of the element above the first word's
    // parent. When the unit begins inside a chunk span, that is the element holding the span and
    // its siblings.
    const ElementPtr container = parent ? m_helper.getElementParent(parent) : nullptr;
    if (!container) return FailChunks(kRanges, u"failed getting parentElement");
    qlHtmlInfoClass record;
    record.buildFromElement(container);
    // The containers are compared by their recorded details, not as element pointers.
    if (m_haveLast && m_ops.equalInfo(record, m_lastContainer)) {
        trace(Line(kRanges, u"same as last - work with old ranges"));
        return getRangesForChunksSameAsLast(unit);
    }
    m_elements.clear();
    m_lastContainer.clone(record);
    m_haveLast = true;
    const auto children = Contained(CollectionPtr(), [&] { return container->children(); });
    if (!children) return false;
    const auto spans = Contained(CollectionPtr(), [&] { return children->tags(u"SPAN"); });
    if (!spans) return FailChunks(kRanges, u"qi for elem collection failed");
    // A length that cannot be read counts as 0, which gives no chunks rather than a failure.
    const long length =
        Contained(std::optional<long>(), [&] { return spans->length(); }).value_or(0);
    for (long i = 0; i < length; ++i) {
        const auto span = Contained(ElementPtr(), [&] { return spans->item(i); });
        if (!span) return FailChunks(kRanges, u"get item dispatch interface failed");
        // A span with no chunk attribute, or an empty one, is ordinary markup and is passed over.
        if (m_helper.getAttributeText(span, u"chunk").value_or(u"").empty()) continue;
        const RangePtr element = m_helper.getElementRange(span);
        if (!element) {
            trace(Line(kRanges, u"getElementRange failed"));
            continue;
        }
        // matchAndStore may move the start of `element`, so an untouched copy is kept first; a
        // later unit in the same container must be matched against the whole span.
        const RangePtr kept = m_helper.duplicateRange(element);
        if (!kept) return false;
        m_elements.push_back(std::move(kept));
        traceInt(Line(kRanges, u"element count"), long(m_elements.size()));
        if (!matchAndStore(element, unit, kRanges)) return false;
    }
    traceExit(Line(kRanges, u"exit"));
    return true;
}

bool qlChunkClass::getRangesForChunksSameAsLast(const RangePtr& unit) {
    m_chunks.clear();
    for (const auto& kept : m_elements) {
        // Works on a copy for the same reason: trimming to this unit must not shorten the range
        // kept for the next one.
        const RangePtr element = m_helper.duplicateRange(kept);
        if (!element) return FailChunks(kSame, u"duplicate #1 failed");
        if (!matchAndStore(element, unit, kSame)) return false;
    }
    traceExit(Line(kSame, u"exit"));
    return true;
}

// Stores the span if it lies in the unit or if a probe just inside either of its ends does. With a
// unit at 10 to 20, a span at 5 to 12 has its end probe at 11 and matches, while one at 5 to 10
// has it at 9 and only touches the unit. Returning true without storing means no match, not an
// error.
bool qlChunkClass::matchAndStore(const RangePtr& element, const RangePtr& unit,
                                 std::u16string_view name) {
    const RangePtr endProbe = m_helper.duplicateRange(element);
    if (!endProbe) return FailChunks(kSame, u"duplicate #2 failed");
    m_helper.collapseRange(endProbe, 0);
    m_helper.moveRangeStartByChar(endProbe, -1);
    m_helper.moveRangeEndByChar(endProbe, -1);
    const RangePtr startProbe = m_helper.duplicateRange(element);
    if (!startProbe) return FailChunks(kSame, u"duplicate #3 failed");
    m_helper.collapseRange(startProbe, 1);
    m_helper.moveRangeStartByChar(startProbe, 1);
    m_helper.moveRangeEndByChar(startProbe, 1);
    if (!m_helper.isInRange(unit, element) && !m_helper.isInRange(unit, endProbe) &&
        !m_helper.isInRange(unit, startProbe))
        return true;
    const auto order = m_helper.compareRangeEndPoints(element, unit, u"StartToStart");
    if (!order) return false;
    // A span that begins before the unit is trimmed to the unit's start, so 5 to 12 becomes 10 to
    // 12. The end is left where it is, even beyond the unit.
    if (*order < 0) {
        trace(Line(name, u"adjusting end points"));
        if (!m_helper.setRangeEndPoint(element, u"StartToStart", unit)) return false;
    }
    const RangePtr stored = m_helper.duplicateRange(element);
    if (!stored) return false;
    m_chunks.push_back(std::move(stored));
    traceInt(Line(name, u"chunk count updated"), chunkCount());
    return true;
}

}  // namespace vl::htmlctrl
