// qlHtmlOpsClass: the control's operations on a page's document, embedded by value in the
// engine and most other classes. It reads html.ini through the control's settings store and
// makes every document call through the range helpers, so no document error leaves it.
//
// Sentence cleaning (qlHtmlOpsClass_sentence.cpp): a range placed at a point grows to the page's
// sentence, which is then joined over abbreviations ([exceptions]), cut at paragraph marks found
// in its markup ([paragraphs], and [preparagraphs] in preformatted text) and stripped of blank
// words at both ends.
//
// Element tests (qlHtmlOpsClass_elements.cpp): the author's "pron" attribute, [dontspeak] markup
// and the "vocaline" ignore attribute, word positions of a range and the range of an element.
//
// Document access (desktop/qlHtmlOpsClass_documents.cpp): the document of a browser's document
// window (asked with the document message, waiting at most a second), whether its browser is busy,
// and which document of a window, the top one or one in a frame at most three deep, holds the
// user's selection.
//
// Element text readers (desktop/qlHtmlOpsClass_readers.cpp) and accessibility readers
// (desktop/qlHtmlOpsClass_accessibility.cpp): the readable text of single elements, and of what the
// browser draws outside the page (combo boxes, list boxes, Flash) read through accessibility at
// a screen point. A password input is never read.
//
// The sentence at a point (desktop/qlHtmlOpsClass_point.cpp), range geometry and the hover
// outline (desktop/qlHtmlOpsClass_geometry.cpp), hover painting and unit identity
// (desktop/qlHtmlOpsClass_painting.cpp). Coordinates follow the page model: a range's rectangles
// and moveToPoint are window pixels of its document's client area (a frame's page: the frame's),
// elements' rectangles layout pixels, which painting multiplies by the zoom; a unit's offset is
// where its frame's client area lies in the top document window, in window pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlHtmlInfoClass.h"
#include "htmlctrl/qlPrefsClass.h"
#include "htmlctrl/qlRangeHelperClass.h"

namespace vl::htmlctrl {

class qlHtmlOpsClass {
public:
    // Also hands the store to the library's equation reader.
    bool setPrefs(const qlPrefsClass* prefs);

    // Sentence cleaning. The range is changed in place; `preFormatted` makes line ends count as
    // paragraph marks.
    bool getCleanSentenceRange(const RangePtr& range, bool preFormatted) const;
    bool getCleanSentencePreTag(const RangePtr& range) const {
        return getCleanSentenceRange(range, true);
    }
    bool getCleanSentence(const RangePtr& range) const {
        return getCleanSentenceRange(range, false);
    }
    bool fixSentenceEnds(const RangePtr& range) const;
    bool hasParagraphMarks(std::u16string_view html, bool preFormatted) const;
    bool rangeHasParagraphMarks(const RangePtr& range, bool preFormatted) const;
    // Whether a walk's range holds a paragraph mark after one step that moved its start or end
    // on from where `before` has it, `before` holding none. The step is read with the character
    // of `before` beside it, not the whole range: a range's markup is the tags of the elements it
    // cuts, its own tags and its text, each written whole, so a mark that can only lie within
    // one of them (a tag's beginning, a single character or a line end: all html.ini ships) is
    // in it exactly when it is in `before`'s markup or the step's, and a walk costs what it adds.
    // Any other mark could lie across two of them: then the whole range's markup is read.
    enum class Grows { AtStart, AtEnd };
    bool stepHasParagraphMarks(const RangePtr& range, const RangePtr& before, Grows grows,
                               bool preFormatted) const;
    bool cutSentenceEnd(const RangePtr& range, const RangePtr& cursor, bool preFormatted) const;
    bool cutSentenceStart(const RangePtr& range, const RangePtr& cursor, bool preFormatted) const;
    bool chunkMarkAtEnd(const RangePtr& range) const;
    bool chunkMarkAtStart(const RangePtr& range) const;
    bool removeRangeWhitespace(const RangePtr& range) const;
    bool removeRangeWhitespaceLeft(const RangePtr& range) const;
    bool removeRangeWhitespaceRight(const RangePtr& range) const;

    // Element tests and range positions.
    // The "pron" attribute of the element at the range's start, followed by one blank.
    bool getPronAttribute(const RangePtr& range, std::u16string& out) const;
    // The same for a range already collapsed to that start.
    bool getPronAttributeAt(const RangePtr& start, std::u16string& out) const;
    // The element around the range's first character has [dontspeak] markup.
    bool isDontSpeak(const RangePtr& range) const;
    // The element's "vocaline" attribute is "ignore" (any case, blanks around it).
    bool isIgnoredElement(const ElementPtr& element) const;
    // Minus the words between the document's start and the range's start (end), counting back
    // at most [limits] maxwords; -1 when the range cannot be copied, 0 on other failures.
    long getStartWordOffset(const RangePtr& range) const;
    long getEndWordOffset(const RangePtr& range) const;
    // A range over the element's text; null when the page cannot make one.
    RangePtr getElementTextRange(const ElementPtr& element) const;

    // Any browser document window of the desktop whose browser is busy.
    bool isAnyBrowserBusy() const;

    // Document access.
    bool ihtmlDocFromHwnd(win::HWND window, DocumentPtr& out) const;
    // True when busy, or when the window is no browser document window.
    bool ihtmlIsWindowBusy(win::HWND window) const;
    bool findDocWithSelection(const DocumentPtr& document, DocumentPtr& out) const;
    bool doesDocHaveSelection(const DocumentPtr& document) const;
    bool isDocReadable(const DocumentPtr& document) const;

    // Element text readers.
    bool isValidElement(const ElementPtr& element) const;
    bool getChildText(const CollectionPtr& children, std::u16string& out) const;
    // mode 1: the children's inner html; any other: their outer html.
    bool getChildHtml(const CollectionPtr& children, std::u16string& out, long mode) const;
    bool getImgAltText(const ElementPtr& element, std::u16string& out) const;
    bool getElementTitle(const ElementPtr& element, std::u16string& out) const;
    bool getTitledThingText(const ElementPtr& element, std::u16string& out, long depth) const;
    bool getAreaAltText(const ElementPtr& element, std::u16string& out) const;
    // (window, x, y): the unit's screen point, for the accessible text of other inputs.
    bool getInputText(const ElementPtr& element, std::u16string& out, win::HWND window, long x,
                      long y) const;
    bool getElementRect(const ElementPtr& element, qlRect& out) const;
    // A text input whose type is not to be read: password, or listed in [protected].
    bool isProtectedInput(std::u16string_view type) const;

    // Accessibility readers, at a screen point; the window is the one under it.
    bool getComboText(win::HWND window, long x, long y, qlHtmlInfoClass& unit) const;
    bool getComboDDText(win::HWND window, long x, long y, qlHtmlInfoClass& unit) const;
    bool getListboxText(win::HWND window, long x, long y, qlHtmlInfoClass& unit) const;
    bool getFlashText(win::HWND window, long x, long y, qlHtmlInfoClass& unit) const;
    // checkRole 1: only text (role 42) is read.
    bool accTextFromPoint(win::HWND window, long x, long y, std::u16string& out,
                          long checkRole) const;
    long accRoleFromPoint(win::HWND window, long x, long y) const;  // 0 on failure
    // The row of the list box at screen height y; false when its item height is not positive.
    bool getListboxItemRect(win::HWND listBox, qlRect& out, long x, long y) const;
    bool getWindowBounds(win::HWND window, qlRect& out) const;

    // The sentence at a screen point of a document window, or the element's text there.
    bool buildRangeFromPoint(win::HWND window, long x, long y, RangePtr& out) const;
    void skipIndentation(const RangePtr& place) const;
    // (x, y): client coordinates of the unit's document window.
    bool isPointInInfoArea(long x, long y, const qlHtmlInfoClass& unit) const;
    // The range's client rectangles, widened 4 pixels left and 2 up and down; at most 256.
    bool getRangeRects(const RangePtr& range, std::vector<qlRect>& out) const;

    // Range geometry and the hover outline.
    bool getRangeCoords(const RangePtr& range, qlRect& out) const;  // the first rectangle
    bool scrollRangeIntoView(const RangePtr& range, long alignToTop) const;
    // Shades each rectangle and outlines them all (top to bottom) in the hover colour; any
    // number of rectangles, none drawing nothing.
    bool paintHoverOutline(win::HWND window, std::span<const qlRect> rects) const;
    // Layout pixels of the image that uses the area's map.
    bool getImageMapOrigin(const ElementPtr& area, long& x, long& y) const;

    // Hover painting. Colour values have red in the low byte; texts are six hexadecimal digits.
    bool setDoHoverPaint(bool on);
    bool setBgColor(std::u16string text, std::uint32_t value);
    bool setFgColor(std::u16string text, std::uint32_t value);
    bool setHoverColor(std::u16string text, std::uint32_t value);
    bool setHoverShade(bool on);
    bool setHoverShadeImg(bool on);
    std::uint32_t shadeColor() const { return m_shadeColor; }
    bool paint(qlHtmlInfoClass& unit) { return paintOperation(1, unit); }
    bool unpaint(qlHtmlInfoClass& unit) { return paintOperation(0, unit); }
    bool paintOperation(long mode, qlHtmlInfoClass& unit);
    bool paintOperationRangeOnly(long mode, qlHtmlInfoClass& unit);
    bool paintOperationNoRange(long mode, qlHtmlInfoClass& unit);
    bool drawHoverFrame(win::HWND window, long x, long y, long width, long height,
                        bool shade) const;
    bool shadeRect(win::HWND window, long x, long y, long width, long height) const;
    bool eraseRect(win::HWND window, long x, long y, long width, long height) const;
    bool repaintLastWindow() const;  // false when nothing was ever painted
    bool equalInfo(const qlHtmlInfoClass& unit1, const qlHtmlInfoClass& unit2) const;
    bool equalRangeInfo(const qlHtmlInfoClass& unit1, const qlHtmlInfoClass& unit2) const;

    // Colour highlighting (desktop/qlHtmlOpsClass_colouring.cpp): colours the unit's range in
    // its own document (a frame's page for a unit in a frame) with the text and background
    // colours, through the page's script or, without an inline style, the editing commands.
    // Saves the element's inline colours and sets the selection activity button off while
    // coloured (qlColourSavings); qlStoreClass undoes both.
    bool hiliteRange(qlHtmlInfoClass& unit);
    // A range whose markup holds a [preventrangehighlight] fragment (traced with `name`).
    bool isRangeHighlightPrevented(const RangePtr& range, std::u16string_view name) const;
    const std::u16string& fgColorText() const { return m_fgColorText; }

protected:
    const qlPrefsClass& prefs() const { return qlPrefsClass::orNone(m_prefs); }

    const qlPrefsClass* m_prefs = nullptr;
    qlRangeHelperClass m_helper;

    bool m_doHoverPaint = true;
    std::uint32_t m_hoverColor = 0x0000FF;  // red
    std::uint32_t m_shadeColor = 0xCCCCFF;  // red 255, green 204, blue 204
    std::u16string m_hoverColorText = u"ff0000";
    std::uint32_t m_bgColor = 0x00FFFF;  // yellow
    std::u16string m_bgColorText = u"ffff00";
    std::uint32_t m_fgColor = 0x000000;  // black
    std::u16string m_fgColorText = u"000000";
    bool m_hoverShade = true;
    bool m_hoverShadeImg = true;
    win::HWND m_lastPaintedWindow = 0;
    bool m_painted = false;

private:
    // Every paragraph mark in use lies within one piece of a range's markup.
    bool paragraphMarksLieInOnePiece(bool preFormatted) const;
    // The part of `range` a step added to `before`, with the character of `before` beside it
    // (whose tags join the range's markup together with the step's); null when the page refuses.
    RangePtr stepWithNeighbour(const RangePtr& range, const RangePtr& before, Grows grows) const;
    // A cutting walk's turn: the probe's whole markup at the first (none when it cannot be
    // read), then the step from the turn before.
    std::optional<bool> turnHasParagraphMarks(const RangePtr& probe, const RangePtr& lastTurn,
                                              Grows grows, bool preFormatted) const;
    // The first `limit` client rectangles of the metrics; false (tracing `failure` unless null)
    // when one cannot be read.
    static bool readLineRects(const qlRangeHelperClass::RangeMetrics& metrics, long limit,
                              std::vector<qlRect>& out, const char16_t* failure);
    // The unit's window, range and the range's metrics; false (traced) when they cannot be read.
    bool paintedRange(const qlHtmlInfoClass& unit, win::HWND& window, RangePtr& range,
                      qlRangeHelperClass::RangeMetrics& metrics) const;
    void rememberPainted(win::HWND window) {
        m_lastPaintedWindow = window;
        m_painted = true;
    }
    long wordOffset(const RangePtr& range, long toStart) const;
    bool findDocWithSelectionAt(const DocumentPtr& document, DocumentPtr& out, long depth) const;
    // The steps of buildRangeFromPoint, in order: the unit the point builder finds at the screen
    // point (its range, and a copy kept as the element's), the point in the client area of the
    // unit's document, the range moved there, and, when the point lies off the cleaned
    // sentence, the element's text instead where accessibility agrees it is what lies there.
    struct ClientPoint {
        long x = 0, y = 0;
    };
    bool unitAtPoint(win::HWND window, long x, long y, qlHtmlInfoClass& unit, RangePtr& range,
                     RangePtr& elementRange) const;
    ClientPoint clientPointOf(win::HWND window, long x, long y, const qlHtmlInfoClass& unit) const;
    bool moveRangeToPoint(const RangePtr& range, ClientPoint client) const;
    bool takeElementOffSentence(win::HWND window, long x, long y, const ElementPtr& element,
                                const RangePtr& elementRange, RangePtr& out) const;
    // Texts normalised (lower case, no blanks): equal, or one within the other with the element
    // small (fewer than two children or eight lines).
    bool accessibleTextAgrees(std::u16string_view accessible, std::u16string_view original,
                              const ElementPtr& element, const RangePtr& elementRange) const;
    // Looks the object up and reads its name into the unit after a role check, as the
    // drop-down, list-box and Flash readers do (Flash: with its bounds, and traces of its own).
    bool readAccessibleName(std::u16string_view reader, long x, long y, qlHtmlInfoClass& unit,
                            long textCode, bool flash) const;
    bool readChildren(const CollectionPtr& children, std::u16string& out,
                      const char16_t* lengthFailure, const char16_t* itemFailure,
                      const char16_t* readFailure, long mode) const;
};

}  // namespace vl::htmlctrl
