// The page's script host, as far as the highlight control uses it: it places two helper
// functions into a page with execScript and calls them through the page's script object.
//
// There is no script engine here. execScript knows the exact texts of those two functions
// (kHiliteRangeScript, kUnhiliteRangeScript, in the language "javascript") and installs native
// functions that do what their text says; any other text fails. The script object answers a
// name only once its function is installed, and Invoke takes the arguments last first, as the
// platform passes them. What the functions do, line by line as their text:
//   _qlHiliteRange(bookmark, fgColor, bgColor): a range over the body, moved to the bookmark,
//     "BackColor" bgColor, then "ForeColor" fgColor;
//   _qlUnhiliteRange(bookmark): the same range, "ForeColor" "", then "BackColor" "".
// As in the script, a bookmark that does not move the range leaves it over the whole body.
// A call with another number of arguments than the function takes fails and does nothing.
//
// A page can be set to have no script engine (execScript fails and there is no script object)
// or to fail every execScript (Document::setScriptSupport).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/faults.h"

namespace vl::html {

namespace detail {
class Tree;
}

inline constexpr std::u16string_view kHiliteRangeScript =
    u"function _qlHiliteRange(bookmark, fgColor, bgColor) {  var range = "
    u"document.body.createTextRange();  range.moveToBookmark(bookmark);  "
    u"range.execCommand('BackColor', 'false', bgColor);  range.execCommand('ForeColor', "
    u"'false', fgColor);}";
inline constexpr std::u16string_view kUnhiliteRangeScript =
    u"function _qlUnhiliteRange(bookmark) {  var range = document.body.createTextRange();  "
    u"range.moveToBookmark(bookmark);  range.execCommand('ForeColor', 'false', '');  "
    u"range.execCommand('BackColor', 'false', '');}";

enum class ScriptSupport {
    Normal,
    NoScriptEngine,   // execScript fails; the page has no script object
    ExecScriptFails,  // execScript fails; functions installed before still answer
};

// The page's window (execScript).
class HtmlWindow {
public:
    explicit HtmlWindow(std::shared_ptr<detail::Tree> tree);
    bool execScript(std::u16string_view code, std::u16string_view language);

private:
    std::shared_ptr<detail::Tree> tree_;
    detail::LiveObject live_;
};

// The page's script object: its installed functions by name.
class ScriptObject {
public:
    explicit ScriptObject(std::shared_ptr<detail::Tree> tree);
    // The function's number; nothing for a name that is not installed (names match exactly).
    std::optional<long> getIDsOfNames(std::u16string_view name) const;
    // Calls function `id`; `argumentsLastFirst` holds the arguments in reverse order.
    bool Invoke(long id, const std::vector<std::u16string>& argumentsLastFirst);

private:
    std::shared_ptr<detail::Tree> tree_;
    detail::LiveObject live_;
};

}  // namespace vl::html
