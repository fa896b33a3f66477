#include "htmlctrl/desktop/qlNavigateClass.h"

#include <optional>

#include "htmlctrl/contained.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlMathPlayerClass.h"
#include "htmlctrl/string_functions.h"
#include "platform/html/element.h"

namespace vl::htmlctrl {
namespace {

constexpr std::u16string_view kNext = u"qlNavigateClass::getNext - ";
constexpr std::u16string_view kInput = u"qlNavigateClass::getInputElementFromRange - ";

std::u16string NavLine(std::u16string_view prefix, std::u16string_view text) {
    std::u16string line(prefix);
    line += text;
    return line;
}
void Next(std::u16string_view text) {
    trace(NavLine(kNext, text));
}
void Input(std::u16string_view text) {
    trace(NavLine(kInput, text));
}
bool InputFails(std::u16string_view exitLine) {
    traceExit(NavLine(kInput, exitLine));
    return false;
}
bool InputFailsWithError(std::u16string_view exitLine) {
    traceExitError(NavLine(kInput, exitLine));
    return false;
}

}  // namespace

bool qlNavigateClass::setPrefs(const qlPrefsClass* prefs) {
    m_prefs = prefs;
    m_htmlOps.setPrefs(prefs);
    m_adjust.setPrefs(prefs);
    m_formField.setPrefs(prefs);
    m_tagRules.setPrefs(prefs);
    return true;
}

std::u16string qlNavigateClass::htmlOf(const RangePtr& range) const {
    return m_helper.getHtml(range).value_or(u"");
}

bool qlNavigateClass::shift(const RangePtr& range, long n) const {
    return m_helper.moveRangeStartByWord(range, n) && m_helper.moveRangeEndByWord(range, n);
}

std::optional<long> qlNavigateClass::compare(const RangePtr& range, const RangePtr& other,
                                             std::u16string_view how) const {
    return m_helper.compareRangeEndPoints(range, other, how);
}

bool qlNavigateClass::getNext(qlHtmlInfoClass& unit, qlRangerClass& ranger) {
    Next(u"enter");
    RangePtr old, current, range;
    if (!unit.getRange(old) || !unit.getRange(current) || !unit.getRange(range) ||
        !m_helper.collapseRange(range, 0)) {
        traceExitError(NavLine(kNext, u"no range"));
        return false;
    }
    m_helper.moveRangeStartByWord(range, -1);
    Next(u"pre-main loop");
    long pass = 0;
    bool goOn = true, failed = false, form = false, equation = false;
    ElementPtr mathElement;
    while (goOn) {
        traceInt(NavLine(kNext, u"main loop repeat"), pass);
        // A comparison the page cannot make ends the walk: nothing raised leaves the navigator.
        if (!stepToNextWords(range, current, old)) {
            traceExitError(NavLine(kNext, u"compareEndPoints failed"));
            return false;
        }
        const WalkStop stop = stopAtFieldOrText(range, unit);
        if (stop != WalkStop::None) goOn = false;
        if (stop == WalkStop::FormField) form = true;

        // An equation around the words reached is the unit. A formula that only lies inside the
        // sentence taken (or one the installed plug-in does not read) is no equation to read: the
        // sentence is running text, its formula read as the page shows it, and reading goes on.
        if (htmlHasEquationTags(htmlOf(range))) {
            traceExit(NavLine(kNext, u"math html in range"));
            mathElement = getEquationElementFromRange(range);
            if (mathElement) {
                goOn = false;
                equation = true;
            }
        }
        Next(u"no math html in range");

        if (++pass > kMaxPasses) {
            goOn = false;
            failed = true;
            Next(u"TIMEOUT");
        }
    }

    Next(u"after main loop");
    if (failed) {
        traceExit(NavLine(kNext, u"timeout"));
        return false;
    }
    // Reading on at the page's end finds the unit just read again; taking it would read it
    // for ever.
    const auto after = compare(range, old, u"StartToEnd");
    if (!equation && !form && (!after || *after < 0)) {
        traceExit(NavLine(kNext, u"nothing after the unit"));
        return false;
    }
    if (equation) {
        if (!takeEquation(unit, mathElement)) return false;
    } else if (form) {
        Next(u"got form field");
        if (!takeFormField(unit, range, true)) {
            traceExit(NavLine(kNext, u"can't read this field"));
            return false;
        }
    } else if (!takeText(unit, range, ranger)) {
        return false;
    }
    unit.setFromPoint(false);
    traceExit(NavLine(kNext, u"exit"));
    return true;
}

bool qlNavigateClass::stepToNextWords(const RangePtr& range, const RangePtr& current,
                                      const RangePtr& old) const {
    m_helper.moveRangeStartByWord(range, 1);
    m_helper.moveRangeEndByWord(range, 1);
    traceText(u"HTML", htmlOf(range));

    Next(u"compareEndPoints");
    const auto sameStart = compare(range, current, u"StartToStart");
    if (!sameStart) return false;
    if (*sameStart == 0) {
        Next(u"end points haven't changed");
        if (!htmlOf(current).empty()) {
            Next(u"html is not blank, advance by 1 word");
            m_helper.moveRangeStartByWord(range, 1);
            m_helper.moveRangeEndByWord(range, 1);
        }
    }

    Next(u"whitespace check");
    if (isBlank(range)) {
        Next(u"range IS whitespace");
        if (m_tagRules.rangeHasFormInputs(range)) {
            Next(u"range contains form tags");
        } else {
            Next(u"no whitespace in range");
            moveToNextNonWhitespace(range);
        }
    }

    Next(u"overlap check");
    const auto overlap = compare(range, old, u"StartToEnd");
    if (!overlap) return false;
    if (*overlap == -1) {
        Next(u"range overlap detected");
        m_helper.moveRangeByWord(range, 1);
        if (isBlank(range)) {
            Next(u"moveToNextNonWhitespace");
            moveToNextNonWhitespace(range);
        }
    }
    return true;
}

qlNavigateClass::WalkStop qlNavigateClass::stopAtFieldOrText(const RangePtr& range,
                                                             qlHtmlInfoClass& unit) const {
    Next(u"parent element check");
    const ElementPtr parent = m_helper.getRangeParent(range);
    if (!parent) return WalkStop::None;
    Next(u"got parent element");
    Next(u"getting input element from range");
    ElementPtr input;
    if (getInputElementFromRange(range, parent, input)) {
        Next(u"got input element from range");
        std::u16string text;
        traceText(NavLine(kNext, u"got form element"), m_helper.getTag(input).value_or(u""));
        if (!isReadableFormElement(input)) {
            Next(u"NOT readable form element");
            return WalkStop::None;
        }
        Next(u"readable form element");
        if (!m_formField.getFormFieldText(input, text) || text.empty()) return WalkStop::None;
        unit.setElement(input);
        return WalkStop::FormField;
    }
    Next(u"not got input element from range");
    if (isBlank(range)) return WalkStop::None;
    Next(u"not whitespace");
    RangePtr before;
    before = m_helper.duplicateRange(range);
    Next(u"adjusting right");
    m_adjust.adjustRight(range);
    Next(u"adjusted right");
    const auto later = compare(before, range, u"StartToStart");
    if (later && *later > 0) m_helper.setRangeEndPoint(range, u"StartToStart", before);
    Next(u"compared end points");
    if (htmlOf(range).empty()) {
        m_helper.moveRangeStartByWord(range, 1);
        m_helper.moveRangeEndByWord(range, 1);
    }
    return WalkStop::Text;
}

bool qlNavigateClass::takeText(qlHtmlInfoClass& unit, const RangePtr& range,
                               qlRangerClass& ranger) const {
    Next(u"got normal text");
    std::u16string text = m_helper.getText(range).value_or(u"");
    if (!ranger.buildFromRange(range)) {
        traceExit(NavLine(kNext, u"buildFromRange failed"));
        return false;
    }
    m_adjust.extendToWordCount(range, ranger.getRawWordCount());
    unit.setRange(range);
    unit.setRangeOnly(true);
    unit.setTextCode(TextCode::Range);
    unit.setText(std::move(text));
    Next(u"got next element OK");
    return true;
}

bool qlNavigateClass::takeEquation(qlHtmlInfoClass& unit, const ElementPtr& equation) const {
    auto& maths = qlMathPlayer();
    maths.getFromElement(equation);
    std::u16string text;
    maths.getEquationText(text);
    unit.setTextCode(TextCode::Equation);
    unit.setText(std::move(text));
    unit.setElement(equation);
    const RangePtr range = m_helper.getElementRange(equation);
    if (!range) return false;
    m_htmlOps.scrollRangeIntoView(range, 1);
    unit.setRange(range);
    return true;
}

bool qlNavigateClass::takeFormField(qlHtmlInfoClass& unit, const RangePtr& range,
                                    bool atEnd) const {
    ElementPtr field;
    std::u16string text;
    if (!unit.getElement(field) || !m_formField.getFormFieldText(field, text)) return false;
    win::HWND window = 0;
    unit.getHwnd(window);
    unit.buildFromElement(field);
    unit.setHwnd(window);
    m_helper.collapseRange(range, atEnd ? 0 : 1);
    unit.setRange(range);
    unit.setTextCode(TextCode::FormField);
    unit.setText(text);
    unit.setElement(field);
    if (atEnd) traceText(NavLine(kNext, u"form field text"), text);
    return true;
}

bool qlNavigateClass::getPrev(qlHtmlInfoClass& unit, qlRangerClass& ranger) {
    RangePtr old, current, range;
    if (!unit.getRange(old) || !unit.getRange(current) || !unit.getRange(range) ||
        !m_helper.collapseRange(range, 1))
        return false;
    m_helper.moveRangeEndByWord(range, 1);
    long pass = 0;
    bool goOn = true, form = false;
    while (goOn) {
        traceInt(u"qlNavigateClass::getPrev - main loop repeat", pass);
        if (!shift(range, -1)) return false;

        const auto sameEnd = compare(range, current, u"EndToEnd");
        if (!sameEnd) return false;
        if (*sameEnd == 0 && !htmlOf(current).empty()) {
            m_helper.moveRangeStartByWord(range, -1);
            m_helper.moveRangeEndByWord(range, -1);
        }

        if (isBlank(range) && !moveToPrevNonWhitespace(range)) return false;

        const auto overlap = compare(range, old, u"EndToStart");
        if (!overlap) return false;
        if (*overlap == -1) {
            m_helper.moveRangeByWord(range, 1);
            if (isBlank(range) && !moveToPrevNonWhitespace(range)) return false;
        }

        const ElementPtr parent = m_helper.getRangeParent(range);
        if (parent) {
            ElementPtr input;
            std::u16string text;
            if (getInputElementFromRange(range, parent, input)) {
                if (isReadableFormElement(input) && m_formField.getFormFieldText(input, text) &&
                    !text.empty()) {
                    unit.setElement(input);
                    goOn = false;
                    form = true;
                }
            } else if (!isBlank(range)) {
                m_adjust.adjustLeft(range);
                if (htmlOf(range).empty()) {
                    m_helper.moveRangeStartByWord(range, -1);
                    m_helper.moveRangeEndByWord(range, -1);
                }
                goOn = false;
            }
        }
        if (++pass > kMaxPasses) return false;
    }
    if (form) {
        if (!takeFormField(unit, range, false)) return false;
    } else {
        std::u16string text = m_helper.getText(range).value_or(u"");
        if (!ranger.buildFromRange(range)) return false;
        m_adjust.snapStartToWord(range, ranger.getRawWordCount());
        unit.setRange(range);
        unit.setRangeOnly(true);
        unit.setTextCode(TextCode::Range);
        unit.setText(std::move(text));
    }
    unit.setFromPoint(false);
    return true;
}

bool qlNavigateClass::moveToNextNonWhitespace(const RangePtr& range) const {
    bool result = true;
    long steps = kMaxBlankSteps;
    while (steps > 0) {
        if (!m_helper.collapseRange(range, 0) || !m_helper.expandRange(range, u"word")) {
            result = false;
            break;
        }
        --steps;
        if (!isBlank(range) || m_tagRules.rangeHasFormInputs(range)) break;
    }
    if (steps > 0) return result;
    result = true;
    steps = kMaxBlankSteps;
    while (steps > 0) {
        if (!shift(range, 1)) {
            result = false;
            break;
        }
        --steps;
        if (m_tagRules.rangeHasFormInputs(range) || !isBlank(range)) break;
    }
    return steps == 0 ? false : result;
}

bool qlNavigateClass::moveToPrevNonWhitespace(const RangePtr& range) const {
    bool result = true;
    long steps = kMaxBlankSteps;
    while (steps > 0) {
        if (!m_helper.collapseRange(range, 1) || !m_helper.expandRange(range, u"word")) {
            result = false;
            break;
        }
        --steps;
        if ((!isBlank(range) || m_tagRules.rangeHasFormInputs(range)) && notInputStart(range))
            break;
    }
    if (steps > 0) return result;
    result = true;
    steps = kMaxBlankSteps;
    while (steps > 0) {
        if (!shift(range, -1)) {
            result = false;
            break;
        }
        --steps;
        if ((m_tagRules.rangeHasFormInputs(range) && notInputStart(range)) || !isBlank(range))
            break;
    }
    return steps == 0 ? false : result;
}

bool qlNavigateClass::getInputElementFromRange(const RangePtr& range, const ElementPtr& parent,
                                               ElementPtr& out) const {
    out.reset();
    Input(u"enter");
    if (!formsOn()) {
        Input(u"disabled by ini file");
        return false;
    }
    traceText(NavLine(kInput, u"checking range for form tags"), htmlOf(range));
    if (!m_tagRules.rangeHasFormInputs(range)) return InputFails(u"no form tags in range");
    std::u16string tag = m_helper.getTag(parent).value_or(u"");
    traceText(NavLine(kInput, u"doesFormElementMatchRange"), tag);
    if (doesFormElementMatchRange(parent, range)) {
        Input(u"simple element return");
        if (!parent) return InputFails(u"simple element return FALSE");
        out = parent;
        traceExit(NavLine(kInput, u"simple element return TRUE"));
        return true;
    }
    Input(u"getClientRectInfo");
    if (!m_helper.getRangeMetrics(range, false)) return false;
    if (!parent) {
        Input(u"error getting Element2");
        return InputFails(u"FALSE");
    }
    Input(u"gotElement2");
    Input(u"getting child collection");
    const auto children = Contained(CollectionPtr(), [&] { return parent->children(); });
    if (!children) return InputFailsWithError(u"get_children failed");
    const auto count = Contained(std::optional<long>(), [&] { return children->length(); });
    if (!count) return InputFailsWithError(u"QI:elementcollection failed");
    Input(u"get child collection OK");
    traceInt(NavLine(kInput, u"child count"), *count);
    if (*count > 1 && m_tagRules.rangeContains(range, u"notinputs"))
        return InputFails(u"found ignorable tags");
    for (long i = 0; i < *count; ++i) {
        traceInt(NavLine(kInput, u"loop"), i);
        const auto child = Contained(ElementPtr(), [&] { return children->item(i); });
        if (!child) return false;
        if (auto read = m_helper.getTag(child)) tag = std::move(*read);  // else the last one
        traceText(NavLine(kInput, u"doesFormElementMatchRange"), tag);
        if (!doesFormElementMatchRange(child, range)) continue;
        Input(u"form element DOES match range");
        traceExit(NavLine(kInput, u"Got Element OK"));
        std::u16string mark = m_helper.getAttributeText(child, u"vocaline").value_or(u"");
        toLowerText(mark);
        if (mark == u"ignore") return InputFails(u"vl ignore tag");
        out = child;
        return true;
    }
    return InputFails(u"FALSE");
}

bool qlNavigateClass::doesFormElementMatchRange(const ElementPtr& element,
                                                const RangePtr& range) const {
    const RangePtr copy = m_helper.duplicateRange(range);
    const auto metrics = copy ? m_helper.getRangeMetrics(copy, false) : std::nullopt;
    if (!metrics) return false;
    const auto tag = m_helper.getTag(element);
    if (!tag || !prefs().isListed(*tag, u"inputs")) return false;
    // An element whose rectangle cannot be read does not match.
    qlRect box;
    if (!m_htmlOps.getElementRect(element, box)) return false;
    const RangePtr fieldRange = m_htmlOps.getElementTextRange(element);
    if (!fieldRange) return false;
    const long x = metrics->offsetLeft, y = metrics->offsetTop;
    if (x < box.left - 1 || x > box.right + 1 || y < box.top - 1 || y > box.bottom + 1)
        return false;
    const auto order = compare(fieldRange, copy, u"EndToStart");
    return order && *order == 1;
}

bool qlNavigateClass::isReadableFormElement(const ElementPtr& element) const {
    const auto read = m_helper.getTag(element);
    if (!read) return false;
    const std::u16string& tag = *read;
    return Contained(false, [&] {
        if (prefs().isListed(tag, u"speakableinputs")) return element->asInput() != nullptr;
        if (prefs().isListed(tag, u"speakablelists")) return element->asSelect() != nullptr;
        if (prefs().isListed(tag, u"speakabletextareas")) return element->asTextArea() != nullptr;
        return false;
    });
}

bool qlNavigateClass::htmlHasEquationTags(std::u16string_view html) const {
    return m_tagRules.htmlContains(html, u"mathtags");
}

ElementPtr qlNavigateClass::getEquationElementFromRange(const RangePtr& range) const {
    if (!htmlHasEquationTags(htmlOf(range))) return nullptr;
    ElementPtr element = m_helper.getRangeParent(range);
    // The text's own parent first: an equation that holds the text directly is its parent.
    for (long depth = 0; depth <= kMaxMathAncestors && element; ++depth) {
        if (qlMathPlayer().isMathElement(element)) return element;
        element = m_helper.getElementParent(element);
    }
    return nullptr;
}

}  // namespace vl::htmlctrl
