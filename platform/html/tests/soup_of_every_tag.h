// Tag soup drawn from every tag the parser knows, for the check of the nesting limit against the
// parser's own nesting (nesting_invariants.h): the tests' sweep, the fuzz target and the
// benchmark build their pages from it.
//
// A soup is a context the page starts in (a table, a cell, a select, a template, SVG, MathML, a
// page with or without quirks, ...) and a unit of a few tokens repeated until the page is long
// enough to go far deeper than the limit, should the model of the parser and the parser disagree
// on what the unit does. The tokens are the start and end tags of every tag gumbo knows by name,
// tags it does not know, the attributes that change what the parser does with a tag (a hidden
// input, a FONT with looks, an ANNOTATION-XML of HTML, self-closing foreign elements, a
// formatting element's identity), text and blanks.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl::html::testing {

// Every token of the soups, in a fixed order.
inline const std::vector<std::string>& SoupTokens() {
    static const std::vector<std::string> tokens = [] {
        std::vector<std::string> out;
        for (int t = 0; t < int(GUMBO_TAG_UNKNOWN); ++t) {
            const std::string name = gumbo_normalized_tagname(GumboTag(t));
            out.push_back("<" + name + ">");
            out.push_back("</" + name + ">");
        }
        // Tags the parser does not know: it tells them by no name. DIALOG it does not know, though
        // newer rules name it.
        for (const char* name : {"x-a", "dialog"}) {
            out.push_back(std::string("<") + name + ">");
            out.push_back(std::string("</") + name + ">");
        }
        for (const char* variant :
             {"<input type=hidden>", "<font color=red>", "<annotation-xml encoding=text/html>",
              "<b class=c>", "<svg/>", "<math/>", "<x-a/>", "<mi/>"})
            out.emplace_back(variant);
        out.emplace_back("w");
        out.emplace_back(" ");
        return out;
    }();
    return tokens;
}

// Where a soup's page starts: what comes before its repeated unit.
inline constexpr std::string_view kSoupContexts[] = {
    "",
    "<!doctype html>",
    "<html><head>",
    "<table>",
    "<table><tr><td>",
    "<table><caption>",
    "<table><colgroup>",
    "<select>",
    "<table><tr><td><select>",
    "<template>",
    "<template><tr>",
    "<svg>",
    "<math>",
    "<svg><foreignObject>",
    "<math><mi>",
};

// How often a soup's unit repeats, and the limit its page is checked at: a unit whose nesting the
// model misjudges by one element goes that many deeper than the limit allows.
inline constexpr std::size_t kSoupRepeats = 24;
inline constexpr std::size_t kSoupLimit = 4;

// The page of a context and a unit of tokens (indexes into SoupTokens()), repeated.
inline std::string SoupPage(std::string_view context, const std::vector<std::size_t>& unit,
                            std::size_t repeats = kSoupRepeats) {
    const auto& tokens = SoupTokens();
    std::string once;
    for (std::size_t k : unit)
        once += tokens[k % tokens.size()];
    std::string page(context);
    page.reserve(context.size() + once.size() * repeats);
    for (std::size_t n = 0; n < repeats; ++n)
        page += once;
    return page;
}

// The unit written out, for a failure's message.
inline std::string SoupUnit(const std::vector<std::size_t>& unit) {
    const auto& tokens = SoupTokens();
    std::string out;
    for (std::size_t k : unit)
        out += tokens[k % tokens.size()];
    return out;
}

// A fixed sequence of numbers for samples that repeat from run to run (xorshift, its seed mixed
// first so that near seeds give unrelated sequences).
class SoupRandom {
public:
    explicit SoupRandom(std::uint64_t seed) {
        seed += 0x9E3779B97F4A7C15ull;
        seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
        seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
        state_ = (seed ^ (seed >> 31)) | 1;
    }
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t Below(std::size_t n) { return std::size_t(Next() % n); }

private:
    std::uint64_t state_;
};

}  // namespace vl::html::testing
