// qlChunkClass: chunked highlighting. A page marks a passage as chunks, sibling SPANs with a
// non-empty "chunk" attribute; while word n of a unit is spoken, the chunk holding it is
// coloured. The class finds the chunks of a unit (clipped to the unit's start), maps each word
// of the unit to its chunk (-1 for a word in none, so table positions stay word positions), and
// keeps the chunk SPANs' ranges of the last container for the next unit in it. No fixed limits.
#pragma once

#include <vector>

#include "htmlctrl/qlHtmlInfoClass.h"
#include "htmlctrl/qlHtmlOpsClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "htmlctrl/qlTagRulesClass.h"

namespace vl::htmlctrl {

class qlChunkClass {
public:
    bool setPrefs(const qlPrefsClass* prefs);
    bool processRange(const RangePtr& unit);
    bool getRangesForChunks(const RangePtr& unit);
    bool getRangesForChunksSameAsLast(const RangePtr& unit);
    bool isChunkModeActive() const;
    long chunkOfWord(long n) const;        // -1 beyond the table, or for a word in no chunk
    RangePtr getChunkRange(long i) const;  // a copy; null outside the chunks
    bool setCurrentChunk(long i);
    long getCurrentChunk() const { return m_currentChunk; }
    bool reset();
    long chunkCount() const { return long(m_chunks.size()); }
    long wordCount() const { return long(m_words.size()); }

private:
    // Stores the part of the element range that lies in the unit; false on a failed call.
    bool matchAndStore(const RangePtr& element, const RangePtr& unit, std::u16string_view name);

    const qlPrefsClass* m_prefs = nullptr;
    qlHtmlOpsClass m_ops;
    qlRangeHelperClass m_helper;
    qlTagRulesClass m_tagRules;
    std::vector<RangePtr> m_chunks;
    std::vector<long> m_words;
    bool m_chunksStored = false;
    long m_currentChunk = -1;
    qlHtmlInfoClass m_lastContainer;
    bool m_haveLast = false;
    std::vector<RangePtr> m_elements;
};

}  // namespace vl::htmlctrl
