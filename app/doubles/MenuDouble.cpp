/*
 * Plays a popup menu without a user. Act gathers captions from AddItem calls, and a ShowTray or
 * ShowAt call then opens a bare window, raises highlights along the scripted Path, pumps messages
 * for OpenMs and ends with the scripted choice. That choice is the Show member's own script
 * answer, while Path and OpenMs are read through Answer as settings.
 */
#include <charconv>

#include "app/doubles/DoubleBehaviours.h"
#include "interfaces/VLMenu.h"
#include "platform/base/text.h"
#include "platform/win/message_queue.h"

namespace vl::doubles {
namespace {

// A piece that does not start with a number is skipped, so "1,x,3" gives 1 and 3.
std::vector<LONG> Numbers(std::u16string_view list) {
    std::vector<LONG> numbers;
    const std::string narrow = text::ToUtf8(list);
    for (std::size_t start = 0; start < narrow.size();) {
        const auto comma = std::min(narrow.find(',', start), narrow.size());
        LONG n = 0;
        if (std::from_chars(narrow.data() + start, narrow.data() + comma, n).ec == std::errc())
            numbers.push_back(n);
        start = comma + 1;
    }
    return numbers;
}

}  // namespace

void MenuDouble::Act(std::u16string_view member, std::vector<com::Variant>& args,
                     std::optional<std::u16string>& answer) {
    const auto is = [&](std::u16string_view name) { return text::EqualsNoCase(member, name); };
    if (is(u"AddItem")) {
        captions_.push_back(args.empty() ? u"" : args[0].ToString());
        return;
    }
    if (is(u"Clear")) captions_.clear();
    if (is(u"ItemCaption") && !answer && !args.empty()) {
        const LONG item = args[0].ToLong();
        // Items count from 1: item 2 reads captions_[1].
        if (item >= 1 && item <= static_cast<LONG>(captions_.size())) answer = captions_[item - 1];
    }
    if (!is(u"ShowTray") && !is(u"ShowAt")) return;

    const LONG x = args.size() > 0 ? args[0].ToLong() : 0;
    const LONG y = args.size() > 1 ? args[1].ToLong() : 0;
    // An empty menu still gets the height of one row.
    const int height = 20 * static_cast<int>(std::max<std::size_t>(captions_.size(), 1));
    TitledWindow menu(u"", /*visible=*/true);
    win::MoveWindow(menu.get(), x, y, 160, height);
    const auto inMenu = [&](LONG item) {
        return item >= 1 && item <= static_cast<LONG>(captions_.size());
    };
    for (const LONG item : Numbers(Answer(u"Path").value_or(u"")))
        if (inMenu(item)) Raise(VLMenu::ItemHighlight, {com::Variant(item), true, false});
    const LONG openMs = ScriptValue(Answer(u"OpenMs").value_or(u"0")).ToLong();
    if (openMs > 0)
        win::PumpMessagesFor(win::Millis(openMs));
    else
        win::DoEvents();
    // With two captions, the answer "2" raises Click with 2 and returns "2"; the answer "5" raises
    // nothing and returns "0".
    const LONG chosen = answer ? ScriptValue(*answer).ToLong() : 0;
    if (inMenu(chosen)) {
        Raise(VLMenu::Click, {com::Variant(chosen)});
        answer = text::FromUtf8(std::to_string(chosen));
    } else {
        answer = u"0";
    }
}

}  // namespace vl::doubles
