/*
 * Turns a page element into the text to be spoken for it. getFormFieldText tries the element's tag
 * against the settings lists in turn; the first list naming it decides how the value is read, and
 * later lists are not consulted. Answer is the one place that fills the output.
 */
#include "htmlctrl/qlFormFieldClass.h"

#include "htmlctrl/contained.h"

namespace vl::htmlctrl {
namespace {

using OptionalText = std::optional<std::u16string>;

// An empty text still answers true; only a missing one gives false.
bool Answer(const OptionalText& text, std::u16string& out) {
    if (!text) return false;
    out = *text;
    return true;
}

}  // namespace

bool qlFormFieldClass::getFormFieldText(const ElementPtr& element, std::u16string& out) const {
    out.clear();
    const auto read = m_helper.getTag(element);
    if (!read) return false;
    const std::u16string& tag = *read;
    return Contained(false, [&] {
        if (prefs().isListed(tag, u"speakableinputs")) {
            const auto input = element->asInput();
            if (!input) return false;
            // The type first: a protected field's value is never read.
            const auto type = input->type();
            // A type that cannot be read is refused just like a protected one.
            if (!type || m_ops.isProtectedInput(*type) ||
                !prefs().isListed(*type, u"speakableinputtypes"))
                return false;
            return Answer(input->value(), out);
        }
        if (prefs().isListed(tag, u"speakablelists")) {
            const auto select = element->asSelect();
            if (!select) return false;
            // An unreadable index becomes -1, a list's own mark for no selection.
            const long index = select->selectedIndex().value_or(-1);
            const auto item = select->item(index);
            const auto option = item ? item->asOption() : nullptr;
            return option && Answer(option->text(), out);
        }
        if (prefs().isListed(tag, u"speakabletextareas")) {
            const auto area = element->asTextArea();
            return area && Answer(area->value(), out);
        }
        return false;
    });
}

}  // namespace vl::htmlctrl
