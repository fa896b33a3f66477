/*
 * Stands in for a script engine with two native functions. HtmlWindow::execScript compares the
 * code with the known texts and records a match in the page's installed list; ScriptObject turns a
 * name into a number from that list, and Invoke runs the function behind the number. Both classes
 * share that list through the tree, so execScript must succeed before a name can be found.
 */
#include "platform/html/script_host.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/html/range_commands.h"
#include "platform/html/tree.h"

namespace vl::html {
namespace {

using detail::ColourCommand;
using detail::Faulted;
using detail::ScriptFunction;

struct Helper {
    ScriptFunction function;
    std::u16string_view name;
    std::u16string_view text;
    std::size_t arguments;
};

// Entries must stand in the order of ScriptFunction's values, because lookups index this table by
// the enum.
constexpr Helper kHelpers[] = {
    {ScriptFunction::HiliteRange, u"_qlHiliteRange", kHiliteRangeScript, 3},
    {ScriptFunction::UnhiliteRange, u"_qlUnhiliteRange", kUnhiliteRangeScript, 1},
};

// The body's range moved to the bookmark, as the helpers' "createTextRange" and
// "moveToBookmark" lines make it.
detail::Span HelperRange(const detail::Tree& tree, std::u16string_view bookmark) {
    const auto span = detail::SpanOfBookmark(tree, bookmark);
    return span ? *span : detail::Span{0, tree.stream().size()};
}

}  // namespace

HtmlWindow::HtmlWindow(std::shared_ptr<detail::Tree> tree) : tree_(std::move(tree)) {}

bool HtmlWindow::execScript(std::u16string_view code, std::u16string_view language) {
    if (Faulted(Op::HtmlWindowExecScript)) return false;
    auto& scripts = tree_->scripts;
    if (scripts.support != ScriptSupport::Normal || !text::EqualsNoCase(language, u"javascript"))
        return false;
    const auto helper = std::find_if(std::begin(kHelpers), std::end(kHelpers),
                                     [&](const Helper& h) { return h.text == code; });
    if (helper == std::end(kHelpers)) return false;
    // Installing a function again adds no second entry, so numbers already handed out stay valid.
    if (std::find(scripts.installed.begin(), scripts.installed.end(), helper->function) ==
        scripts.installed.end())
        scripts.installed.push_back(helper->function);
    return true;
}

ScriptObject::ScriptObject(std::shared_ptr<detail::Tree> tree) : tree_(std::move(tree)) {}

std::optional<long> ScriptObject::getIDsOfNames(std::u16string_view name) const {
    if (Faulted(Op::ScriptObjectGetIDsOfNames)) return std::nullopt;
    const auto& installed = tree_->scripts.installed;
    // Numbers follow the order of installation, from 1: if _qlUnhiliteRange was installed first,
    // it is 1 and _qlHiliteRange 2.
    for (std::size_t i = 0; i < installed.size(); ++i)
        if (kHelpers[std::size_t(installed[i])].name == name) return long(i) + 1;
    return std::nullopt;
}

bool ScriptObject::Invoke(long id, const std::vector<std::u16string>& argumentsLastFirst) {
    if (Faulted(Op::ScriptObjectInvoke)) return false;
    const auto& installed = tree_->scripts.installed;
    if (id < 1 || std::size_t(id) > installed.size()) return false;
    const Helper& helper = kHelpers[std::size_t(installed[std::size_t(id - 1)])];
    if (argumentsLastFirst.size() != helper.arguments) return false;
    // The bookmark is the first parameter of both functions, hence last here; the count check
    // above ensures there is one.
    const auto& bookmark = argumentsLastFirst.back();
    const auto range = HelperRange(*tree_, bookmark);
    const auto colour = [&](ColourCommand command, std::u16string_view value) {
        return detail::ApplyColour(*tree_, command, range.start, range.end, value);
    };
    if (helper.function == ScriptFunction::HiliteRange) {
        // A call (bookmark, fgColor, bgColor) arrives as {bgColor, fgColor, bookmark}.
        const auto& bgColor = argumentsLastFirst[0];
        const auto& fgColor = argumentsLastFirst[1];
        // If the back colour fails, the fore colour is not tried; if only the fore colour fails,
        // the back colour already set remains.
        return colour(ColourCommand::BackColor, bgColor) &&
               colour(ColourCommand::ForeColor, fgColor);
    }
    return colour(ColourCommand::ForeColor, u"") && colour(ColourCommand::BackColor, u"");
}

}  // namespace vl::html
