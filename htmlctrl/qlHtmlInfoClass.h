// qlHtmlInfoClass: the record of one unit the control can read (a sentence or selection of a
// page, an element's text, an image's alternative text, a form field, a list entry, accessible
// text or an equation). Builders fill one, the engine keeps four, the painters and highlighters
// read them.
//
// Each "get" that answers true or false answers false, leaving its output as it was, while the
// matching flag is off. The record holds counted references to the page's objects; they are
// kept until replaced or the record is destroyed, and the flags decide whether they count.
//
// Colouring a unit changes the page, so the record can keep its range as word positions
// (`preserveRange`) and rebuild it from them (`reconstructRange`), anywhere on the page.
//
// The record belongs to the control's user-interface thread; no operation raises an error.
#pragma once

#include <string>

#include "htmlctrl/document_types.h"
#include "htmlctrl/qlRangeHelperClass.h"
#include "interfaces/ReadingCodes.h"
#include "platform/win/message_queue.h"

namespace vl::htmlctrl {

// The kinds of unit are the text codes of interfaces/ReadingCodes.h; these are their names in the
// control's traces.
inline constexpr long TXTCODE_IGNORE = TextCode::Ignore;
inline constexpr long TXTCODE_POINT = TextCode::Point;
inline constexpr long TXTCODE_RANGE = TextCode::Range;
inline constexpr long TXTCODE_ALTTEXT = TextCode::AltText;
inline constexpr long TXTCODE_FORMFIELD = TextCode::FormField;
inline constexpr long TXTCODE_LISTTEXT = TextCode::ListText;
inline constexpr long TXTCODE_DROPDOWNTEXT = TextCode::DropDownText;
inline constexpr long TXTCODE_SPEAKONLY = TextCode::SpeakOnly;
inline constexpr long TXTCODE_EQUATION = TextCode::Equation;

struct qlRect {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// The element's bounding client rectangle; false when it, or any of its sides, cannot be read.
bool ElementBounds(const qlRangeHelperClass& helper, const ElementPtr& element, qlRect& out);

class qlHtmlInfoClass {
public:
    qlHtmlInfoClass() { clear(); }

    // Every flag off but doHilite; texts empty; numbers 0; preserved positions -1. References
    // are kept until replaced.
    void clear();
    // Makes this record a copy of the source, reading the element's markup, position and
    // address from the page again. Always true.
    bool clone(const qlHtmlInfoClass& source);
    // The element, its inner markup, source index and its document's address; false when one
    // of them cannot be read, and the record then has no element.
    bool setElement(const ElementPtr& element);
    // A text-range unit over the element's text, with the element's rectangle as its bounds
    // and the rectangle's top-left corner as its offset.
    bool buildFromElement(const ElementPtr& element);
    bool preserveRange();
    bool reconstructRange();

    void setDocument(const DocumentPtr& document);
    bool getDocument(DocumentPtr& out) const;
    bool getElement(ElementPtr& out) const;
    // The record's range becomes a copy of the given range.
    bool setRange(const RangePtr& range);
    // A copy of the record's range.
    bool getRange(RangePtr& out) const;
    void setHwnd(win::HWND hwnd);
    bool getHwnd(win::HWND& out) const;
    void setPoint(long x, long y);
    bool getPoint(long& x, long& y) const;
    void setBounds(long left, long top, long right, long bottom);
    void setBounds(const qlRect& bounds) {
        setBounds(bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    bool getBounds(qlRect& out) const;
    void setOffsetX(long x);
    void setOffsetY(long y);
    bool getOffset(long& x, long& y) const;
    long getSourceIndex() const { return m_sourceIndex; }
    void setTextCode(long code) { m_textCode = code; }
    long getTextCode() const { return m_textCode; }
    void setText(std::u16string text) { m_text = std::move(text); }
    const std::u16string& gettextonlytext() const { return m_text; }
    void setFramed(bool framed) { m_isFramed = framed; }
    bool isFramed() const { return m_isFramed; }
    void setMetricInfo(long left, long top, long width, long height);
    bool getMetricInfo(long& left, long& top, long& width, long& height) const;
    void setRangeOnly(bool on) { m_rangeOnly = on; }
    bool getRangeOnly() const { return m_rangeOnly; }
    void setDoHilite(bool on) { m_doHilite = on; }
    bool getDoHilite() const { return m_doHilite; }
    void setLive() { m_isLive = true; }
    void clearLive() { m_isLive = false; }
    bool isLive() const { return m_isLive; }
    void setFromPoint(bool on) { m_fromPoint = on; }
    bool getFromPoint() const { return m_fromPoint; }
    // Empty first; the address when it was read.
    bool getURL(std::u16string& out) const;
    // Empty first; the element's tag name when the record has an element.
    bool getTagName(std::u16string& out) const;

    bool hasDoc() const { return m_hasDoc; }
    bool hasElem() const { return m_hasElem; }
    bool hasRange() const { return m_hasRange; }
    bool hasHwnd() const { return m_hasHwnd; }
    bool hasCoords() const { return m_hasCoords; }
    bool hasBounds() const { return m_hasBounds; }
    bool hasHtml() const { return m_hasHtml; }
    bool hasOffset() const { return m_hasOffset; }
    bool hasSourceIndex() const { return m_hasSourceIndex; }
    bool hasMetricInfo() const { return m_hasMetricInfo; }
    const std::u16string& html() const { return m_html; }
    long preservedStart() const { return m_preservedStart; }
    long preservedLength() const { return m_preservedLength; }

private:
    std::u16string m_html;
    DocumentPtr m_document;
    ElementPtr m_element;
    RangePtr m_range;
    qlRangeHelperClass m_helper;
    bool m_hasDoc = false, m_hasElem = false, m_hasRange = false, m_hasHwnd = false;
    bool m_hasCoords = false, m_hasBounds = false, m_hasHtml = false, m_hasOffset = false;
    bool m_hasSourceIndex = false, m_isFramed = false, m_hasMetricInfo = false;
    bool m_rangeOnly = false;
    long m_sourceIndex = 0;
    bool m_hasUrl = false;
    std::u16string m_url;
    win::HWND m_hwnd = 0;
    std::u16string m_text;
    long m_textCode = 0;
    long m_x = 0, m_y = 0;
    qlRect m_bounds;
    long m_offsetX = 0, m_offsetY = 0;
    long m_metricLeft = 0, m_metricTop = 0, m_metricWidth = 0, m_metricHeight = 0;
    bool m_doHilite = true;
    bool m_isLive = false;
    long m_preservedStart = -1, m_preservedLength = -1;
    bool m_fromPoint = false;
};

}  // namespace vl::htmlctrl
