/*
 * Reads an equation element into words, marks and speech text, and highlights the part that
 * belongs to a word. getFromElement drives the read: the accessible object gives the English text,
 * the equation object taken from it gives the bookmarked spoken text, parseContents splits that
 * into m_words and m_marks, and buildSapiString numbers the words for speech. The two lists run in
 * parallel, so one index serves both getWord and highlightEquationWord. Highlighting needs the
 * m_equation that a successful getFromElement leaves behind, and releaseEquation gives it up.
 * Whether an element counts as an equation is settled separately, from the settings, its tag and,
 * for highlighting, the plug-in's version.
 */
#include "htmlctrl/qlMathPlayerClass.h"

#include <charconv>

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/speech_markup.h"
#include "htmlctrl/string_functions.h"
#include "platform/base/text.h"
#include "platform/html/accessible.h"

namespace vl::htmlctrl {
namespace {

constexpr std::u16string_view kBookmarkOpen = u"<bookmark mark='";
constexpr std::u16string_view kBookmarkClose = u"'/>";
constexpr std::u16string_view kNoPart = u"p0";
constexpr std::u16string_view kWholeEquation = u"15";
constexpr const char16_t* kQueryAccessibleFailed =
    u"qlMathPlayerClass::getFromElement - QI:iaccMath failed";
constexpr const char16_t* kQueryEquationFailed =
    u"qlMathPlayerClass::getFromElement - QI:iMath failed";

using AccessiblePtr = std::shared_ptr<html::Accessible>;
using EquationPtr = std::shared_ptr<html::Equation>;

AccessiblePtr AccessibleOf(const ElementPtr& element) {
    return Contained(AccessiblePtr(), [&] { return element ? element->asAccessible() : nullptr; });
}

EquationPtr EquationOf(const AccessiblePtr& accessible) {
    // Dereferences the accessible object without a test, so callers check it for null first.
    return Contained(EquationPtr(), [&] { return accessible->asEquation(); });
}

// An empty optional means the value could not be read; an empty string is a valid value and counts
// as success in readEnglish.
std::optional<std::u16string> EnglishOf(const AccessiblePtr& accessible) {
    return Contained(std::optional<std::u16string>(), [&] { return accessible->accValue(); });
}

std::u16string Trimmed(std::u16string_view text) {
    return std::u16string(trimBlanks(text));
}

// A decimal number ("2.0"); nullopt when the text does not start with one.
std::optional<double> DecimalOf(std::u16string_view text) {
    // std::from_chars works on char, hence the conversion. It ignores the locale and stops at the
    // first character that does not fit, so "2.5 beta" gives 2.5.
    const std::string ascii = text::ToUtf8(trimBlanks(text));
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end == ascii.data()) return std::nullopt;
    return value;
}

}  // namespace

const qlPrefsClass& qlMathPlayerClass::prefs() const {
    return qlPrefsClass::orNone(m_prefs);
}

bool qlMathPlayerClass::enabled() const {
    std::u16string enable;
    // Without a settings store, or without the enable key, equations are off; the value is
    // compared without regard to case.
    return m_prefs && prefs().getString(u"mathplayer", u"enable", enable) &&
           text::Lower(enable) == u"yes";
}

bool qlMathPlayerClass::isMathElementNoHighlight(const ElementPtr& element) const {
    if (!enabled()) return false;
    const auto tag = m_helper.getTag(element);
    if (!tag) {
        traceError(u"qlMathPlayerClass::isMathElementNoHighlight - getTag failed");
        return false;
    }
    return prefs().isListed(*tag, u"mathplayertags");
}

bool qlMathPlayerClass::isMathElement(const ElementPtr& element) {
    std::u16string highlight;
    if (!enabled() || !prefs().getString(u"mathplayer", u"highlight", highlight) ||
        text::Lower(highlight) != u"yes")
        return false;
    const auto tag = m_helper.getTag(element);
    if (!tag) {
        traceError(u"::isMathElement - getTag failed");
        return false;
    }
    // The tag test comes first so that the version is asked only of a listed element:
    // isHighlightVersion needs one that yields an equation object.
    return prefs().isListed(*tag, u"mathplayertags") && isHighlightVersion(element);
}

bool qlMathPlayerClass::isHighlightVersion(const ElementPtr& element) {
    // The two failures below return before m_versionChecked is set, so an element without an
    // equation object does not settle the answer and a later one can still do so.
    if (m_versionChecked) return m_versionGood;
    const auto accessible = AccessibleOf(element);
    if (!accessible) {
        traceError(kQueryAccessibleFailed);
        return false;
    }
    const auto equation = EquationOf(accessible);
    if (!equation) {
        traceError(kQueryEquationFailed);
        return false;
    }
    // From here the answer is kept for the rest of the process.
    m_versionChecked = true;
    m_versionGood = false;
    const auto installed = Contained(std::optional<double>(), [&]() -> std::optional<double> {
        const auto version = equation->asVersion();
        return version ? version->version() : std::nullopt;
    });
    if (!installed) return false;
    std::u16string wanted;
    prefs().getString(u"mathplayer", u"highlightversion", wanted);
    // With highlightversion=2.0, an installed 2.5 passes and 1.9 does not. A missing or
    // non-numeric setting leaves the answer false.
    if (const auto lowest = DecimalOf(wanted); !wanted.empty() && lowest)
        m_versionGood = *installed >= *lowest;
    return m_versionGood;
}

// The element's accessible object with its English text read into the English text; null
// (traced) when either cannot be had.
std::shared_ptr<html::Accessible> qlMathPlayerClass::readEnglish(const ElementPtr& element) {
    const auto accessible = AccessibleOf(element);
    if (!accessible) {
        traceError(kQueryAccessibleFailed);
        return nullptr;
    }
    const auto english = EnglishOf(accessible);
    if (!english) {
        traceError(u"qlMathPlayerClass::getFromElement - get_accValue failed");
        return nullptr;
    }
    // Replaced only on success, so a failed read keeps the earlier text. getEnglishText also
    // passes through here and so changes what getEquationText returns, while words and marks stay
    // those of the last getFromElement.
    m_englishText = *english;
    return accessible;
}

bool qlMathPlayerClass::getEnglishText(const ElementPtr& element, std::u16string& out) {
    if (!readEnglish(element)) return false;
    out = m_englishText;
    return true;
}

bool qlMathPlayerClass::getFromElement(const ElementPtr& element) {
    trace(u"<mathplayer - fromelement>");
    // Dropped before anything can fail, so after an unsuccessful read no highlight call can reach
    // the previous equation.
    m_equation.reset();
    m_partHighlighted = false;
    const auto accessible = readEnglish(element);
    if (!accessible) return false;
    trace(u"Get English Text");
    traceText(u"English text is", m_englishText);
    m_equation = EquationOf(accessible);
    if (!m_equation) {
        traceError(kQueryEquationFailed);
        return false;
    }
    trace(u"Calling parseContents");
    parseContents();
    trace(u"Calling buildSapiString");
    buildSapiString();
    trace(u"Called buildSapiString");
    trace(u"Setting math color");
    // The result is ignored: an equation whose colours cannot be set still counts as read.
    Contained(false, [&] {
        m_equation->setColour(3, m_colour3.red, m_colour3.green, m_colour3.blue);
        m_equation->setColour(2, m_colour2.red, m_colour2.green, m_colour2.blue);
        m_equation->setColour(1, 0, 0, 255);
        m_equation->setColour(0, 255, 255, 255);
        return true;
    });
    trace(u"</mathplayer - fromelement>");
    return true;
}

void qlMathPlayerClass::parseContents() {
    trace(u"Pre-GetSpokenText");
    m_spokenText = Contained(std::u16string(), [&] {
        m_equation->begin(0);
        m_equation->setOption(0, 63);
        m_equation->setOption(1, 63);
        m_equation->setOption(2, 0);
        m_equation->setOption(3, 64);
        return m_equation->spokenText().value_or(u"");
    });
    m_words.clear();
    m_marks.clear();
    const std::u16string_view spoken = m_spokenText;
    std::size_t last = spoken.find(kBookmarkOpen);
    // Each pass stores one bookmark that has another after it, and `last` follows along to leave
    // the final one for the code below. For "<bookmark mark='a'/>x<bookmark mark='b'/>y" the loop
    // stores mark "a" with word "x", then finds no further bookmark and stops with `last` at the
    // second. Text before the first bookmark is not kept.
    for (std::size_t at = last; at != std::u16string_view::npos;) {
        last = at;
        const std::size_t mark = at + kBookmarkOpen.size();
        const std::size_t close = spoken.find(kBookmarkClose, mark);
        if (close == std::u16string_view::npos) break;
        const std::size_t word = close + kBookmarkClose.size();
        const std::size_t next = spoken.find(kBookmarkOpen, word);
        if (next == std::u16string_view::npos) break;
        m_marks.push_back(Trimmed(spoken.substr(mark, close - mark)));
        const auto text = Trimmed(spoken.substr(word, next - word));
        // A bookmark without text still gets a word, since skipping it would shift every later
        // word against its mark.
        m_words.push_back(text.empty() ? u"," : text);
        at = next;
    }
    // The last bookmark: its name lies between the first two apostrophes, and its word is what
    // follows it (a pause when nothing does).
    if (last != std::u16string_view::npos) {
        const auto rest = spoken.substr(last);
        const std::size_t open = rest.find(u'\'');
        const std::size_t close =
            open == std::u16string_view::npos ? open : rest.find(u'\'', open + 1);
        if (close != std::u16string_view::npos) {
            m_marks.push_back(Trimmed(rest.substr(open + 1, close - open - 1)));
            std::u16string text;
            // `close` is at the second apostrophe, which is also the first character of
            // kBookmarkClose. If the tag ends in any other way, the mark is kept and its word
            // becomes the pause.
            if (rest.substr(close).starts_with(kBookmarkClose))
                text = Trimmed(rest.substr(close + kBookmarkClose.size()));
            m_words.push_back(text.empty() ? u", " : text);
        }
    }
    m_wordCount = long(m_words.size());
    trace(u"Mathplayer inited");
}

void qlMathPlayerClass::buildSapiString() {
    m_sapiString.clear();
    const auto format = std::u16string_view(m_bookmarkFormat);
    // The format must contain "%d": the text before it and the text from two characters after it
    // are joined around the number.
    const std::size_t number = format.find(u"%d");
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        // Numbers start at 1 while the lists start at 0, so bookmark 3 belongs to word index 2. A
        // first word "x" gives "<bookmark mark='1'/> x ".
        const std::u16string bookmark = std::u16string(format.substr(0, number)) +
                                        text::FromUtf8(std::to_string(i + 1)) +
                                        std::u16string(format.substr(number + 2));
        // The equation's words are the page's text as the plug-in reads it: written as the
        // page's words are, so that no equation adds markup to the speech request.
        m_sapiString += bookmark + u" " + escapeSpeechText(m_words[i]) + u" ";
    }
}

bool qlMathPlayerClass::getEquationText(std::u16string& out) const {
    out = m_englishText;
    return true;
}

bool qlMathPlayerClass::getSapiString(std::u16string& out) const {
    out = m_sapiString;
    return true;
}

bool qlMathPlayerClass::getWord(long n, std::u16string& out) const {
    if (n < 0 || n >= m_wordCount) return false;
    out = m_words[std::size_t(n)];
    return true;
}

bool qlMathPlayerClass::highlightEquationWord(long n) {
    trace(u"<highlight>");
    // Only the upper bound is refused here; a negative n selects kNoPart instead of an entry of
    // m_marks.
    if (n >= long(m_marks.size())) return false;
    const std::u16string mark = n < 0 ? std::u16string(kNoPart) : m_marks[std::size_t(n)];
    trace(u"<mp:highlight 1>");
    traceText(u"<mp:highlight 2>", mark);
    if (!m_equation) return false;
    bool done = false;
    // An exception leaves `done` false, so it ends like a refused highlight and m_partHighlighted
    // keeps its value.
    try {
        done = m_equation->highlightPart(mark);
    } catch (...) {
        traceError(u"TRAPPED");
    }
    trace(u"<mp:highlight 3>");
    if (!done) {
        traceError(u"</highlight err -1>");
        return false;
    }
    m_partHighlighted = mark != kNoPart;
    trace(u"</highlight>");
    return true;
}

// Works on the equation object of the unit's own element, not on m_equation, which must
// nevertheless be held for the call to go ahead. m_partHighlighted is left as it was.
bool qlMathPlayerClass::restoreEquation(const qlHtmlInfoClass& unit) const {
    if (unit.getTextCode() != TextCode::Equation) return false;
    ElementPtr element;
    unit.getElement(element);
    const auto accessible = AccessibleOf(element);
    if (!accessible) {
        traceError(u"qlMathPlayerClass::restoreEquation - QI:iaccMath failed");
        return false;
    }
    const auto equation = EquationOf(accessible);
    if (!equation) {
        traceError(u"qlMathPlayerClass::restoreEquation - QI:iMath failed");
        return false;
    }
    if (!m_equation) return false;
    if (!Contained(false, [&] { return equation->highlightPart(kWholeEquation); })) return false;
    trace(u"</qlMathPlayerClass::restoreEquation>");
    return true;
}

bool qlMathPlayerClass::releaseEquation() {
    if (m_equation) {
        // Must come before the reset, because highlightEquationWord does nothing without
        // m_equation. Its result is ignored, so the equation is released even when the highlight
        // cannot be removed.
        highlightEquationWord(-1);
        m_equation.reset();
    }
    return true;
}

qlMathPlayerClass& qlMathPlayer() {
    // Created at the first call and shared by all callers, so each getFromElement replaces the
    // equation that the others see.
    static qlMathPlayerClass reader;
    return reader;
}

}  // namespace vl::htmlctrl
