// Helpers for the document model's tests: small pages, ranges over their text, unit walks.
#pragma once

#include <gtest/gtest.h>

#include <time.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/html/collection.h"
#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/faults.h"
#include "platform/html/font_metrics.h"
#include "platform/html/rect.h"
#include "platform/html/text_range.h"

namespace vl::html::testing {

// UTF-8 for readable expectations; "<failed>" for a failed call.
inline std::string U8(const std::optional<std::u16string>& s) {
    return s ? text::ToUtf8(*s) : "<failed>";
}
inline std::u16string U16(std::string_view s) {
    return text::FromUtf8(s);
}

// The processor time this thread takes to build a page, in seconds: the machine's other work
// hardly moves it, so two pages' times can be compared.
inline double BuildSeconds(std::string_view html) {
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    const auto document = Document::Parse(html);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
}

// Lays pages out in FixedFontMetrics while it lives, so that a test can reckon geometry by hand.
struct FixedMetrics {
    FixedMetrics() { SetFontMetrics(std::make_shared<FixedFontMetrics>()); }
    ~FixedMetrics() { SetFontMetrics(nullptr); }
    FixedMetrics(const FixedMetrics&) = delete;
    FixedMetrics& operator=(const FixedMetrics&) = delete;
};

// A rectangle's sides: left, top, right, bottom.
using Sides = std::array<long, 4>;

inline Sides SidesOf(const Rect& r) {
    return {*r.left(), *r.top(), *r.right(), *r.bottom()};
}

// A range's client rectangles.
inline std::vector<Sides> Rects(const TextRange& range) {
    std::vector<Sides> out;
    auto rects = range.getClientRects();
    for (long i = 0; i < *rects->length(); ++i)
        out.push_back(SidesOf(*rects->item(i)));
    return out;
}

// Runs `reader` (a caller's steps, answering empty when one fails) once to count its calls, which
// must be `expectedSteps`; then makes each call fail and throw in turn: the reader must fail and
// keep no reference.
template <class Reader>
void ExpectEveryStepCanFail(const Reader& reader, long expectedSteps) {
    Faults::ResetCounts();
    ASSERT_TRUE(reader());
    const long steps = Faults::Calls(Op::Any);
    EXPECT_EQ(steps, expectedSteps);
    const long baseline = LiveObjects();
    for (auto mode : {FaultMode::Fail, FaultMode::Throw}) {
        for (long k = 1; k <= steps; ++k) {
            ScopedFault fault(Op::Any, k, mode);
            EXPECT_FALSE(reader()) << "step " << k;
            EXPECT_TRUE(Faults::Fired()) << "step " << k;
            EXPECT_EQ(LiveObjects(), baseline) << "step " << k;
        }
    }
}

struct Page {
    explicit Page(std::string_view html)
        : doc(Document::Parse(html, u"http://example.test/page")) {}
    explicit Page(std::shared_ptr<Document> document) : doc(std::move(document)) {}

    std::shared_ptr<TextRange> all() const { return doc->body()->asBody()->createTextRange(); }

    // A range over the n-th (0-based) occurrence of `what` in the body's text.
    std::shared_ptr<TextRange> find(std::string_view what, int occurrence = 0) const {
        const auto positions = charPositions();
        const auto text = U16(U8(all()->text()));
        const auto needle = U16(what);
        std::size_t at = text.find(needle);
        for (int i = 0; i < occurrence && at != std::u16string::npos; ++i)
            at = text.find(needle, at + 1);
        EXPECT_NE(at, std::u16string::npos) << what;
        if (at == std::u16string::npos) return all();
        return range(positions.at(at), positions.at(at + needle.size()));
    }

    // A range between two stream positions.
    std::shared_ptr<TextRange> range(long start, long end) const {
        auto r = all();
        r->collapse(true);
        r->moveEnd(u"character", end);
        r->moveStart(u"character", start);
        return r;
    }

    // The element with the given id attribute.
    std::shared_ptr<Element> byId(std::string_view id) const {
        auto all = doc->all();
        for (long i = 0; i < *all->length(); ++i) {
            auto e = all->item(i);
            auto v = e->getAttribute(u"id");
            if (v && std::holds_alternative<std::u16string>(*v) &&
                std::get<std::u16string>(*v) == U16(id))
                return e;
        }
        ADD_FAILURE() << "no element " << id;
        return nullptr;
    }

    // Stream position of each UTF-16 offset of the body's text (breaks read as two characters).
    std::vector<long> charPositions() const {
        std::vector<long> at;
        const long n = all()->span().end;
        for (long p = 0; p < n; ++p) {
            const auto cell = range(p, p + 1)->text()->size();
            for (std::size_t k = 0; k < cell; ++k)
                at.push_back(p);
        }
        at.push_back(n);
        return at;
    }

    // The texts of the units from the start forward (moveEnd, then collapse to the end).
    std::vector<std::string> forward(const char16_t* unit) const {
        std::vector<std::string> out;
        auto r = all();
        r->collapse(true);
        while (r->moveEnd(unit, 1) == 1) {
            out.push_back(U8(r->text()));
            r->collapse(false);
        }
        return out;
    }

    // The same walk from the end backward, given back in document order.
    std::vector<std::string> backward(const char16_t* unit) const {
        std::vector<std::string> out;
        auto r = all();
        r->collapse(false);
        while (r->moveStart(unit, -1) == -1) {
            out.insert(out.begin(), U8(r->text()));
            r->collapse(true);
        }
        return out;
    }

    std::shared_ptr<Document> doc;
};

}  // namespace vl::html::testing
