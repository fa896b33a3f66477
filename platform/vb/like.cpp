/*
 * Matches text against a Like pattern in two stages. Parse first turns the whole pattern into
 * tokens, with ParseSet handling bracket lists, and raises error 93 on a malformed one. Like then
 * walks text and tokens together, letting each token but a star take exactly one character and
 * returning to the latest star on a mismatch. Because parsing is finished before matching starts,
 * the matching loop never meets an invalid pattern.
 */
#include "platform/vb/like.h"

#include <utility>
#include <vector>

#include "platform/vb/error.h"

namespace vl::vb {
namespace {

// One pattern element that matches a single character, or a star.
struct Token {
    enum Kind { Literal, AnyChar, Digit, Set, Star } kind;
    char16_t literal = 0;
    bool negated = false;
    std::vector<std::pair<char16_t, char16_t>> ranges;

    bool Matches(char16_t c) const {
        switch (kind) {
            case Literal:
                return c == literal;
            case AnyChar:
                return true;
            case Digit:
                return c >= u'0' && c <= u'9';
            case Set: {
                bool in = false;
                for (const auto& [lo, hi] : ranges)
                    in = in || (c >= lo && c <= hi);
                // With no ranges, in stays false, so a negated empty list "[!]" matches any
                // character.
                return in != negated;
            }
            case Star:
                // A star has no single-character meaning; Like deals with it before it calls
                // Matches.
                return false;
        }
        return false;
    }
};

// Parses "[...]" starting after the "["; returns the position after the "]". An empty list is
// no token at all (it stands for the empty text).
std::size_t ParseSet(std::u16string_view p, std::size_t i, std::vector<Token>& out) {
    Token t{Token::Set, 0, false, {}};
    if (i < p.size() && p[i] == u'!') {
        t.negated = true;
        ++i;
    }
    while (i < p.size() && p[i] != u']') {
        char16_t lo = p[i];
        // A "-" between two characters makes a range; first or last it is itself.
        if (i + 2 < p.size() && p[i + 1] == u'-' && p[i + 2] != u']') {
            const char16_t hi = p[i + 2];
            // Ends are compared as code units, so "[z-a]" is refused, while "[a-a]" is a valid
            // range of one character.
            if (hi < lo) Raise(kInvalidPatternString);
            t.ranges.emplace_back(lo, hi);
            i += 3;
            continue;
        }
        t.ranges.emplace_back(lo, lo);
        ++i;
    }
    // Reaching the end here means that no "]" was found. The check also guarantees that the
    // returned position is at most the pattern's length.
    if (i >= p.size()) Raise(kInvalidPatternString);
    if (!t.ranges.empty() || t.negated) out.push_back(std::move(t));
    return i + 1;
}

std::vector<Token> Parse(std::u16string_view p) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < p.size();) {
        switch (p[i]) {
            case u'?':
                tokens.push_back(Token{Token::AnyChar, 0, false, {}});
                ++i;
                break;
            case u'#':
                tokens.push_back(Token{Token::Digit, 0, false, {}});
                ++i;
                break;
            case u'*':
                // Neighbouring stars collapse into one, as a second would add nothing. "*[]*" also
                // yields a single star, because "[]" leaves no token between them.
                if (tokens.empty() || tokens.back().kind != Token::Star)
                    tokens.push_back(Token{Token::Star, 0, false, {}});
                ++i;
                break;
            case u'[':
                i = ParseSet(p, i + 1, tokens);
                break;
            default:
                tokens.push_back(Token{Token::Literal, p[i], false, {}});
                ++i;
                break;
        }
    }
    return tokens;
}

}  // namespace

bool Like(std::u16string_view text, std::u16string_view pattern) {
    const auto tokens = Parse(pattern);
    // Greedy match with backtracking to the last star: every other token takes one character.
    std::size_t t = 0, k = 0;
    std::size_t starToken = std::u16string_view::npos, starText = 0;
    while (t < text.size()) {
        if (k < tokens.size() && tokens[k].kind == Token::Star) {
            // The star starts out matching nothing. Its token and text position are remembered so
            // that the match can resume from there.
            starToken = k++;
            starText = t;
        } else if (k < tokens.size() && tokens[k].Matches(text[t])) {
            ++k;
            ++t;
        } else if (starToken != std::u16string_view::npos) {
            // Lets the latest star take one more character and retries the tokens after it. For
            // "aab" against "*ab", the second "a" fails against "b", so the star takes the first
            // "a" and "ab" then matches. Earlier stars need no retry, since the latest one can
            // absorb whatever they would have taken.
            k = starToken + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // The text is used up, so the remaining tokens must be stars, which can match nothing. An
    // empty pattern therefore matches the empty text alone.
    while (k < tokens.size() && tokens[k].kind == Token::Star)
        ++k;
    return k == tokens.size();
}

}  // namespace vl::vb
