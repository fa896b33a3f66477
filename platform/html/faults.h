// Failure model of the document model, fault injection and the count of live objects.
//
// Every operation of the model reports a failure the way the browser's would: an empty optional,
// false or a null pointer (the failed HRESULT of a raw call). Tests can make any operation fail
// that way, or throw `Error` (what a call wrapper raises), on its k-th call, so that every
// "failure becomes FALSE" path of a caller can be reached. Every object the model hands out
// (documents, elements, ranges, collections, styles, selections) counts as one live object
// until it is destroyed, so a caller that keeps or leaks references shows in `LiveObjects`.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/base/hresult.h"

namespace vl::html {

// Every operation, by the name of the member it stands for.
#define VL_HTML_OPERATIONS(X)                                        \
    X(DocumentUrl, "Document.URL")                                   \
    X(DocumentTitle, "Document.title")                               \
    X(DocumentBody, "Document.body")                                 \
    X(DocumentElement, "Document.documentElement")                   \
    X(DocumentAll, "Document.all")                                   \
    X(DocumentSelection, "Document.selection")                       \
    X(ElementTagName, "Element.tagName")                             \
    X(ElementTitle, "Element.title")                                 \
    X(ElementGetAttribute, "Element.getAttribute")                   \
    X(ElementParent, "Element.parentElement")                        \
    X(ElementChildren, "Element.children")                           \
    X(ElementAll, "Element.all")                                     \
    X(ElementSourceIndex, "Element.sourceIndex")                     \
    X(ElementInnerText, "Element.innerText")                         \
    X(ElementOuterText, "Element.outerText")                         \
    X(ElementInnerHtml, "Element.innerHTML")                         \
    X(ElementOuterHtml, "Element.outerHTML")                         \
    X(ElementStyle, "Element.style")                                 \
    X(ElementDocument, "Element.document")                           \
    X(ElementAsBody, "Element.asBody")                               \
    X(ElementAsInput, "Element.asInput")                             \
    X(ElementAsInputButton, "Element.asInputButton")                 \
    X(ElementAsInputText, "Element.asInputText")                     \
    X(ElementAsInputImage, "Element.asInputImage")                   \
    X(ElementAsTextArea, "Element.asTextArea")                       \
    X(ElementAsSelect, "Element.asSelect")                           \
    X(ElementAsOption, "Element.asOption")                           \
    X(ElementAsImage, "Element.asImage")                             \
    X(ElementAsArea, "Element.asArea")                               \
    X(ElementAsMap, "Element.asMap")                                 \
    X(ElementAsFont, "Element.asFont")                               \
    X(ElementAsFrame, "Element.asFrame")                             \
    X(CollectionLength, "ElementCollection.length")                  \
    X(CollectionItem, "ElementCollection.item")                      \
    X(CollectionTags, "ElementCollection.tags")                      \
    X(StyleBackgroundColor, "Style.backgroundColor")                 \
    X(StyleColor, "Style.color")                                     \
    X(StyleFontSize, "Style.fontSize")                               \
    X(StyleSetBackgroundColor, "Style.setBackgroundColor")           \
    X(StyleSetColor, "Style.setColor")                               \
    X(StyleSetFontSize, "Style.setFontSize")                         \
    X(BodyCreateTextRange, "BodyElement.createTextRange")            \
    X(BodyCreateControlRange, "BodyElement.createControlRange")      \
    X(InputType, "InputElement.type")                                \
    X(InputValue, "InputElement.value")                              \
    X(InputAlt, "InputElement.alt")                                  \
    X(TextAreaValue, "TextAreaElement.value")                        \
    X(SelectSelectedIndex, "SelectElement.selectedIndex")            \
    X(SelectLength, "SelectElement.length")                          \
    X(SelectItem, "SelectElement.item")                              \
    X(OptionText, "OptionElement.text")                              \
    X(OptionValue, "OptionElement.value")                            \
    X(OptionSelected, "OptionElement.selected")                      \
    X(ImageAlt, "ImageElement.alt")                                  \
    X(ImageSrc, "ImageElement.src")                                  \
    X(AreaAlt, "AreaElement.alt")                                    \
    X(AreaHref, "AreaElement.href")                                  \
    X(MapName, "MapElement.name")                                    \
    X(MapAreas, "MapElement.areas")                                  \
    X(FontColor, "FontElement.color")                                \
    X(FontSetColor, "FontElement.setColor")                          \
    X(FrameSrc, "FrameElement.src")                                  \
    X(FrameName, "FrameElement.name")                                \
    X(FrameBrowser, "FrameElement.browser")                          \
    X(SelectionType, "Selection.type")                               \
    X(SelectionCreateRange, "Selection.createRange")                 \
    X(SelectionEmpty, "Selection.empty")                             \
    X(SelectionRangeAsTextRange, "SelectionRange.asTextRange")       \
    X(SelectionRangeAsControlRange, "SelectionRange.asControlRange") \
    X(RangeHtmlText, "TextRange.htmlText")                           \
    X(RangeText, "TextRange.text")                                   \
    X(RangeParentElement, "TextRange.parentElement")                 \
    X(RangeDuplicate, "TextRange.duplicate")                         \
    X(RangeInRange, "TextRange.inRange")                             \
    X(RangeCollapse, "TextRange.collapse")                           \
    X(RangeExpand, "TextRange.expand")                               \
    X(RangeMove, "TextRange.move")                                   \
    X(RangeMoveStart, "TextRange.moveStart")                         \
    X(RangeMoveEnd, "TextRange.moveEnd")                             \
    X(RangeSelect, "TextRange.select")                               \
    X(RangeMoveToElementText, "TextRange.moveToElementText")         \
    X(RangeSetEndPoint, "TextRange.setEndPoint")                     \
    X(RangeCompareEndPoints, "TextRange.compareEndPoints")           \
    X(RangeGetBookmark, "TextRange.getBookmark")                     \
    X(RangeMoveToBookmark, "TextRange.moveToBookmark")               \
    X(RangeExecCommand, "TextRange.execCommand")                     \
    X(RangeQueryCommandValue, "TextRange.queryCommandValue")         \
    X(RangeScrollIntoView, "TextRange.scrollIntoView")               \
    X(ControlRangeAdd, "ControlRange.add")                           \
    X(ControlRangeLength, "ControlRange.length")                     \
    X(ControlRangeItem, "ControlRange.item")                         \
    X(ControlRangeSelect, "ControlRange.select")                     \
    X(RangeGetClientRects, "TextRange.getClientRects")               \
    X(RangeBoundingLeft, "TextRange.boundingLeft")                   \
    X(RangeBoundingTop, "TextRange.boundingTop")                     \
    X(RangeBoundingWidth, "TextRange.boundingWidth")                 \
    X(RangeBoundingHeight, "TextRange.boundingHeight")               \
    X(RangeOffsetLeft, "TextRange.offsetLeft")                       \
    X(RangeOffsetTop, "TextRange.offsetTop")                         \
    X(RangeMoveToPoint, "TextRange.moveToPoint")                     \
    X(RectCollectionLength, "RectCollection.length")                 \
    X(RectCollectionItem, "RectCollection.item")                     \
    X(RectLeft, "Rect.left")                                         \
    X(RectTop, "Rect.top")                                           \
    X(RectRight, "Rect.right")                                       \
    X(RectBottom, "Rect.bottom")                                     \
    X(ElementGetBoundingClientRect, "Element.getBoundingClientRect") \
    X(ElementOffsetLeft, "Element.offsetLeft")                       \
    X(ElementOffsetTop, "Element.offsetTop")                         \
    X(ElementOffsetWidth, "Element.offsetWidth")                     \
    X(ElementOffsetHeight, "Element.offsetHeight")                   \
    X(DocumentElementFromPoint, "Document.elementFromPoint")         \
    X(DocumentScrollLeft, "Document.scrollLeft")                     \
    X(DocumentScrollTop, "Document.scrollTop")                       \
    X(DocumentBrowser, "Document.browser")                           \
    X(DocumentEmbeddedObjects, "Document.embeddedObjects")           \
    X(EmbeddedObjectsNext, "EmbeddedObjects.next")                   \
    X(EmbeddedObjectAsWebBrowser, "EmbeddedObject.asWebBrowser")     \
    X(WebBrowserBusy, "WebBrowser.Busy")                             \
    X(WebBrowserTop, "WebBrowser.Top")                               \
    X(WebBrowserDocument, "WebBrowser.Document")                     \
    X(WebBrowserLocationUrl, "WebBrowser.LocationURL")               \
    X(ObjectFromLresult, "ObjectFromLresult")                        \
    X(DocumentParentWindow, "Document.parentWindow")                 \
    X(DocumentScript, "Document.Script")                             \
    X(HtmlWindowExecScript, "HtmlWindow.execScript")                 \
    X(ScriptObjectGetIDsOfNames, "ScriptObject.GetIDsOfNames")       \
    X(ScriptObjectInvoke, "ScriptObject.Invoke")                     \
    X(AccessibleAtPoint, "AccessibleAtPoint")                        \
    X(ElementAsAccessible, "Element.asAccessible")                   \
    X(AccessibleRole, "Accessible.accRole")                          \
    X(AccessibleName, "Accessible.accName")                          \
    X(AccessibleValue, "Accessible.accValue")                        \
    X(AccessibleLocation, "Accessible.accLocation")                  \
    X(AccessibleAsEquation, "Accessible.asEquation")                 \
    X(EquationBegin, "Equation.begin")                               \
    X(EquationSpokenText, "Equation.spokenText")                     \
    X(EquationSetOption, "Equation.setOption")                       \
    X(EquationSetColour, "Equation.setColour")                       \
    X(EquationHighlightPart, "Equation.highlightPart")               \
    X(EquationAsVersion, "Equation.asVersion")                       \
    X(EquationVersionVersion, "EquationVersion.version")

enum class Op : int {
#define VL_HTML_OP_ENUM(name, text) name,
    VL_HTML_OPERATIONS(VL_HTML_OP_ENUM)
#undef VL_HTML_OP_ENUM
        Any,  // with Arm: the k-th call of any operation, counted together
};

std::string_view OpName(Op op);
std::optional<Op> OpFromName(std::string_view name);

// What a call wrapper raises when an operation fails (only fault injection throws it).
class Error : public std::runtime_error {
public:
    Error(Op op, HRESULT code);
    Op operation() const { return op_; }
    HRESULT code() const { return code_; }

private:
    Op op_;
    HRESULT code_;
};

enum class FaultMode { Fail, Throw };

// Process-wide fault plan. Counting starts at Arm (or ResetCounts): the k-th call (1-based) of
// `op`, or of all operations together for Op::Any, fails once in the given mode.
class Faults {
public:
    static void Arm(Op op, long k, FaultMode mode);
    static void Disarm();
    static void ResetCounts();
    // Calls since the last Arm or ResetCounts; Op::Any counts every operation.
    static long Calls(Op op);
    static bool Fired();  // the armed fault has happened
};

// Arms a fault for the lifetime of the object.
class ScopedFault {
public:
    ScopedFault(Op op, long k, FaultMode mode) { Faults::Arm(op, k, mode); }
    ~ScopedFault() { Faults::Disarm(); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
};

// Objects handed out by the model and not yet destroyed.
long LiveObjects();

namespace detail {

// Called first by every operation: counts the call; true when it is to fail (Fail mode);
// throws Error when it is to throw.
bool Faulted(Op op);

// A member of every object the model hands out; copies count too.
class LiveObject {
public:
    LiveObject();
    LiveObject(const LiveObject&);
    LiveObject& operator=(const LiveObject&) = default;
    ~LiveObject();
};

}  // namespace detail
}  // namespace vl::html
