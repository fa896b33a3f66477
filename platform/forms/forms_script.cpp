#include "platform/forms/forms_script.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/thread_turn.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/lists.h"
#include "platform/forms/text_box.h"
#include "platform/vb/strings.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::forms {
namespace {

namespace dm = desktop::model;
using dm::ScriptArguments;

// A step waits for a form to show, and for its thread to answer or take the input, for the
// script's patience (dm::ScriptPatience).
constexpr win::Millis kLookAgain{50};

struct KeyName {
    const char* name;
    win::UINT vk;
};
constexpr KeyName kKeys[] = {
    {"Enter", vbKeyReturn},  {"Escape", vbKeyEscape},
    {"Tab", vbKeyTab},       {"Delete", vbKeyDelete},
    {"Home", vbKeyHome},     {"End", vbKeyEnd},
    {"Up", vbKeyUp},         {"Down", vbKeyDown},
    {"PageUp", vbKeyPageUp}, {"PageDown", vbKeyPageDown},
};

// A control's name as a step writes it: "txtHotKeyAssign(0)" names element 0 of a control array,
// a name without an index a control of its own (-1).
std::pair<std::u16string, int> NameAndIndex(const std::string& written) {
    const std::size_t open = written.find('(');
    if (open != std::string::npos && written.back() == ')') {
        if (const auto index =
                dm::ScriptNumber(written.substr(open + 1, written.size() - open - 2)))
            return {text::FromUtf8(written.substr(0, open)), *index};
    }
    return {text::FromUtf8(written), -1};
}

// What a step needs to know of a control, read on its form's thread.
struct ControlSeen {
    win::HWND window = 0;
    win::ThreadId thread = 0;
    std::optional<std::u16string> text;  // a text or combo box's text
    std::u16string selected;             // a text box's selected text
    bool list = false;                   // a list or combo box, with:
    bool combo = false;
    int listCount = 0;
    int listIndex = -1;
    int rowHeight = 1;
    int topIndex = 0;        // the first row shown (of a combo box's open list)
    int shownRows = 0;       // a combo box's open list: the rows it shows
    win::HWND dropDown = 0;  // a combo box's open list, and its scroll bar when it scrolls:
    std::optional<ComboBox::ScrollBarParts> scrollBar;
    struct SliderSeen {
        int min = 0, max = 0, value = 0;
    };
    std::optional<SliderSeen> slider;
};

// One step on a form: the form's window, the control's name and the words for what fails.
struct FormStep {
    std::string control;
    std::string title;
    win::HWND form = 0;
    std::string& error;

    bool Fail(const std::string& why) {
        error = why;
        return false;
    }
    std::string Named() const { return control + " in \"" + title + "\""; }

    // Waits for the form's window to show.
    bool FindForm() {
        const std::u16string wanted = text::FromUtf8(title);
        const auto deadline = win::Now() + dm::ScriptPatience();
        while ((form = dm::VisibleWindowTitled(wanted)) == 0 && win::Now() < deadline)
            win::Sleep(kLookAgain);
        return form != 0 || Fail("no window \"" + title + "\" shows");
    }

    // The control as its form's thread sees it now; nullopt (the step failed) when the form has
    // none of that name with a window, or its thread does not answer.
    std::optional<ControlSeen> See() {
        const win::ThreadId thread = win::GetWindowThreadProcessId(form).thread;
        auto seen = std::make_shared<std::optional<ControlSeen>>();
        const auto [name, index] = NameAndIndex(control);
        const auto look = [seen, form = form, name = name, index = index, thread] {
            for (const auto& f : Forms()) {
                if (f->hWnd() != form) continue;
                Control* c = f->FindControl(name, index);
                if (!c || !c->hWnd()) return;
                ControlSeen s;
                s.window = c->hWnd();
                s.thread = thread;
                if (const auto* box = dynamic_cast<TextBox*>(c)) {
                    s.text = box->Text();
                    s.selected = box->SelText();
                }
                if (const auto* list = dynamic_cast<ListControl*>(c)) {
                    s.list = true;
                    s.listCount = list->ListCount();
                    s.listIndex = list->ListIndex();
                    s.rowHeight = std::max(1, list->RowHeight());
                }
                if (const auto* box = dynamic_cast<ListBox*>(c)) s.topIndex = box->TopIndex();
                if (const auto* slider = dynamic_cast<Slider*>(c))
                    s.slider = {slider->Min(), slider->Max(), slider->Value()};
                if (const auto* combo = dynamic_cast<ComboBox*>(c)) {
                    s.combo = true;
                    s.text = combo->Text();
                    s.dropDown = combo->DropDownWindow();
                    if (s.dropDown) {
                        s.topIndex = combo->DropDownTopIndex();
                        s.shownRows = combo->DropDownRows();
                        if (combo->DropDownScrolls())
                            s.scrollBar = combo->DropDownScrollBar(win::GetClientRect(s.dropDown));
                    }
                }
                *seen = s;
            }
        };
        const auto taken = dm::TakeTurnOn(thread, look, dm::ScriptPatience());
        if (taken != dm::TurnTaken::Taken) {
            Fail("\"" + title + "\" did not answer within " +
                 std::to_string(dm::ScriptPatience().count()) + " ms");
            return std::nullopt;
        }
        if (!*seen) {
            Fail("\"" + title + "\" has no control " + control);
            return std::nullopt;
        }
        return **seen;
    }

    // Whether the user's click at `at` reaches `window` (the control's, or its open list's).
    bool Reaches(win::HWND window, win::POINT at) {
        if (!win::IsWindowVisible(window)) return Fail("\"" + title + "\" shows no " + control);
        const win::HWND root = win::GetAncestor(window, win::Ancestor::Root);
        for (win::HWND w = window; w && w != root; w = win::GetParent(w))
            if (!win::IsWindowEnabled(w)) return Fail(Named() + " is disabled");
        // A modal window of its program disables the others, which then take no clicks.
        if (!win::IsWindowEnabled(root))
            return Fail("\"" + text::ToUtf8(win::GetWindowText(root)) +
                        "\" is disabled: a modal window of its program is up");
        const win::HWND hit = win::WindowFromPoint(at);
        if (hit == window || win::IsChild(window, hit)) return true;
        const win::HWND over = win::GetAncestor(hit, win::Ancestor::Root);
        const std::string what = over == form ? "another control of the form"
                                 : over && over != win::GetDesktopWindow()
                                     ? "\"" + text::ToUtf8(win::GetWindowText(over)) + "\""
                                     : "nothing";
        return Fail(Named() + " is under another window: a click there reaches " + what);
    }

    // The form's thread has taken the input posted to it.
    bool Taken(win::ThreadId thread) {
        if (dm::TakeTurnOn(thread, {}, dm::ScriptPatience()) == dm::TurnTaken::TimedOut)
            return Fail("\"" + title + "\" did not take the input within " +
                        std::to_string(dm::ScriptPatience().count()) + " ms");
        return true;
    }

    // The user clicks `window` at a screen point, once it is reached there.
    bool ClickAt(win::HWND window, win::POINT at, win::ThreadId thread) {
        if (!Reaches(window, at)) return false;
        dm::MovePointer(at);
        dm::Click();
        return Taken(thread);
    }
    bool ClickMiddle(const ControlSeen& c);

    // Keys go to the control: the keyboard's focus in the window in front is it or inside it.
    bool HasKeys(const ControlSeen& c) {
        const win::HWND target = desktop::detail::KeyboardTarget();
        return target && (target == c.window || win::IsChild(c.window, target));
    }
    bool KeysReach(const ControlSeen& c) {
        if (HasKeys(c)) return true;
        const win::HWND target = desktop::detail::KeyboardTarget();
        const win::HWND over = target ? win::GetAncestor(target, win::Ancestor::Root) : 0;
        return Fail("the keys go to " +
                    (over ? "\"" + text::ToUtf8(win::GetWindowText(over)) + "\"" : "no window") +
                    ", not to " + Named());
    }

    // The user presses and releases a key where the keys go (with Shift held around it), and
    // the form's thread takes it before the next: it reads Shift as the keyboard is when it
    // handles the key, as a person's keys come slower than a program takes them.
    bool Key(win::UINT vk, win::ThreadId thread, bool shift = false) {
        if (shift) dm::PressKey(desktop::VK_SHIFT);
        dm::TypeKey(vk);
        const bool taken = Taken(thread);
        if (shift) dm::ReleaseKey(desktop::VK_SHIFT);
        return taken;
    }
};

// The step's control and form from its arguments: the control's name first, `between` words
// after it, then the title.
using FormStepBody = bool (*)(FormStep& step, const ScriptArguments& a);
dm::ScriptVerb FormVerb(std::string verb, std::string usage, std::size_t between,
                        FormStepBody body) {
    return [verb = std::move(verb), usage = std::move(usage), between, body](
               const ScriptArguments& a, std::string& error) {
        if (a.size() < 2 + between) return error = verb + " takes " + usage, false;
        std::string title = a[1 + between];
        for (std::size_t i = 2 + between; i < a.size(); ++i)
            title += " " + a[i];
        FormStep step{.control = a[0], .title = title, .error = error};
        return step.FindForm() && body(step, a);
    };
}

// The middle of a control's window, in screen pixels.
win::POINT MiddleOf(const ControlSeen& c) {
    const win::RECT r = win::GetWindowRect(c.window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool FormStep::ClickMiddle(const ControlSeen& c) {
    return ClickAt(c.window, MiddleOf(c), c.thread);
}

bool Press(FormStep& step, const ScriptArguments&) {
    const auto c = step.See();
    return c && step.ClickMiddle(*c);
}

// The user clicks one control and then another (of the same form or of another) quicker than the
// first's thread takes the first click: both clicks are made from that thread, the second queued
// behind the first's messages, so the second is taken the first moment the thread takes its
// messages after the first (inside the first click's handling when that takes messages: a handler
// that pumps runs it, every time).
bool PressQuick(FormStep& first, FormStep& second) {
    const auto one = first.See();
    const auto two = one ? second.See() : std::nullopt;
    if (!two) return false;
    const win::POINT from = MiddleOf(*one);
    if (!first.Reaches(one->window, from)) return false;
    // Run on the form's thread, perhaps after this step has given up: they own what they use.
    auto failed = std::make_shared<std::string>();
    const auto secondClick = [failed, control = second.control, title = second.title,
                              form = second.form, window = two->window, to = MiddleOf(*two)] {
        FormStep quick{.control = control, .title = title, .form = form, .error = *failed};
        if (!quick.Reaches(window, to)) return;
        dm::MovePointer(to);
        dm::Click();
    };
    const win::ThreadId thread = one->thread;
    const auto clicks = [from, thread, secondClick] {
        dm::MovePointer(from);
        dm::Click();
        win::PostClosure(thread, secondClick);
    };
    if (dm::TakeTurnOn(thread, clicks, dm::ScriptPatience()) != dm::TurnTaken::Taken)
        return first.Fail("\"" + first.title + "\" did not take the input within " +
                          std::to_string(dm::ScriptPatience().count()) + " ms");
    if (!first.Taken(thread)) return false;
    return failed->empty() || first.Fail(*failed);
}

// press-quick FIRST TITLE SECOND TITLE: two controls, each with its form's title (in double
// quotes when it holds blanks).
bool PressQuickStep(const ScriptArguments& a, std::string& error) {
    if (a.size() != 4)
        return error = "press-quick takes a control's name and its form's title, twice", false;
    FormStep first{.control = a[0], .title = a[1], .error = error};
    FormStep second{.control = a[2], .title = a[3], .error = error};
    return first.FindForm() && second.FindForm() && PressQuick(first, second);
}

bool Type(FormStep& step, const ScriptArguments& a) {
    const std::u16string text = text::FromUtf8(a[1]);
    std::vector<KeyStroke> strokes;
    for (const char16_t ch : text) {
        const auto stroke = KeyStrokeOf(ch);
        if (!stroke) return step.Fail("no key types a character of \"" + a[1] + "\"");
        strokes.push_back(*stroke);
    }
    const auto c = step.See();
    if (!c) return false;
    if (!c->text) return step.Fail(step.Named() + " takes no text");
    if (!step.ClickMiddle(*c) || !step.KeysReach(*c)) return false;
    // The text the box holds after the click (a click may change it), taken away key by key.
    const auto clicked = step.See();
    if (!clicked) return false;
    if (!step.Key(vbKeyEnd, c->thread)) return false;
    for (std::size_t i = 0; i < clicked->text.value_or(u"").size(); ++i)
        if (!step.Key(vbKeyBack, c->thread)) return false;
    for (const KeyStroke& stroke : strokes)
        if (!step.Key(win::UINT(stroke.keyCode), c->thread, stroke.shift)) return false;
    return true;
}

bool Key(FormStep& step, const ScriptArguments& a) {
    const KeyName* key = nullptr;
    for (const KeyName& k : kKeys)
        if (a[1] == k.name) key = &k;
    if (!key)
        return step.Fail(
            "key takes Enter, Escape, Tab, Delete, Home, End, Up, Down, PageUp or "
            "PageDown, not \"" +
            a[1] + "\"");
    const auto c = step.See();
    if (!c) return false;
    if (!step.HasKeys(*c) && !step.ClickMiddle(*c)) return false;
    if (!step.KeysReach(*c)) return false;
    return step.Key(key->vk, c->thread);
}

bool Pick(FormStep& step, const ScriptArguments& a) {
    const auto index = dm::ScriptNumber(a[1]);
    if (!index) return step.Fail("pick takes an item's index from 0, not \"" + a[1] + "\"");
    const auto c = step.See();
    if (!c) return false;
    if (!c->list) return step.Fail(step.Named() + " is no list or combo box");
    if (*index >= c->listCount)
        return step.Fail(step.Named() + " holds " + std::to_string(c->listCount) +
                         " items: there is no item " + a[1]);
    win::HWND rows = c->window;
    int first = c->topIndex;
    int shown = win::GetClientRect(rows).height() / c->rowHeight;
    if (c->combo) {
        if (!c->dropDown && !step.ClickMiddle(*c)) return false;
        auto opened = step.See();
        if (!opened) return false;
        if (!opened->dropDown) return step.Fail(step.Named() + " did not open its list");
        // Scrolled as a user scrolls, by the scroll bar: a page at a time through its track, a
        // row at a time by its arrows once the thumb is in the way; a list scrolls no more
        // times than it has rows.
        const auto hidden = [&] {
            return *index < opened->topIndex                        ? -1
                   : *index >= opened->topIndex + opened->shownRows ? 1
                                                                    : 0;
        };
        // A click on the open list's scroll bar at `y`, then a look at the list again.
        const auto clickBar = [&](int x, int y) {
            if (!step.ClickAt(opened->dropDown, win::ClientToScreen(opened->dropDown, {x, y}),
                              c->thread) ||
                !(opened = step.See()))
                return false;
            return opened->dropDown != 0 ||
                   step.Fail(step.Named() + "'s list closed as it scrolled");
        };
        for (int turn = 0; turn <= opened->listCount && hidden() != 0; ++turn) {
            if (!opened->scrollBar) break;
            const auto bar = *opened->scrollBar;  // a copy: the next look replaces it
            const int before = opened->topIndex;
            const int x = bar.track.left + ComboBox::kScrollBarWidth / 2;
            if (!clickBar(x, hidden() < 0 ? bar.track.top : bar.track.bottom - 1)) return false;
            if (opened->topIndex == before &&
                !clickBar(x, hidden() < 0 ? bar.up.top : bar.down.bottom - 1))
                return false;
        }
        rows = opened->dropDown;
        first = opened->topIndex;
        shown = opened->shownRows;
    }
    if (*index < first || *index >= first + shown)
        return step.Fail("item " + a[1] + " of " + step.Named() + " is not in view (items " +
                         std::to_string(first) + " to " + std::to_string(first + shown - 1) +
                         " show)");
    const win::POINT at =
        win::ClientToScreen(rows, {4, (*index - first) * c->rowHeight + c->rowHeight / 2});
    if (!step.ClickAt(rows, at, c->thread)) return false;
    const auto picked = step.See();
    if (!picked) return false;
    if (picked->listIndex != *index)
        return step.Fail(step.Named() + " shows item " + std::to_string(picked->listIndex) +
                         " after the click, not " + a[1]);
    return true;
}

// The user takes a slider's thumb and drags it along the channel to where POSITION's thumb would
// stand; the step fails when the slider then shows another position.
bool DragThumb(FormStep& step, const ScriptArguments& a) {
    const auto position = dm::ScriptNumber(a[1]);
    if (!position) return step.Fail("drag-thumb takes a position, not \"" + a[1] + "\"");
    const auto c = step.See();
    if (!c) return false;
    if (!c->slider) return step.Fail(step.Named() + " is no slider");
    const auto [min, max, value] = *c->slider;
    if (*position < min || *position > max)
        return step.Fail(step.Named() + " goes from " + std::to_string(min) + " to " +
                         std::to_string(max) + ": there is no position " + a[1]);
    const win::RECT r = win::GetWindowRect(c->window);
    const int y = (r.top + r.bottom) / 2;
    const win::POINT from{r.left + SliderThumbX(r.width(), min, max, value), y};
    if (!step.Reaches(c->window, from)) return false;
    std::string error;
    if (!dm::ScriptDrag(from, {r.left + SliderThumbX(r.width(), min, max, *position), y}, error))
        return step.Fail(error);
    const auto dragged = step.See();
    if (!dragged) return false;
    if (dragged->slider->value != *position)
        return step.Fail(step.Named() + " shows " + std::to_string(dragged->slider->value) +
                         " after the drag, not " + a[1]);
    return true;
}

// The control is enabled or disabled, as the user sees it greyed or not, now: nothing waits for
// it to become so.
bool Expect(FormStep& step, const ScriptArguments& a) {
    if (a[1] != "enabled" && a[1] != "disabled")
        return step.Fail("expect takes enabled or disabled, not \"" + a[1] + "\"");
    const auto c = step.See();
    if (!c) return false;
    const char* state = win::IsWindowEnabled(c->window) ? "enabled" : "disabled";
    return a[1] == state || step.Fail(step.Named() + " is " + state + ", not " + a[1]);
}

// The text box shows TEXT selected (blanks marked beside it aside), as a user waits to see a
// word marked: looked at again until it does, for the script's patience. Its form may close and
// show again meanwhile (the text reader's bar between two texts), so the form is looked for again
// at each look.
bool WaitSelected(FormStep& step, const ScriptArguments& a) {
    const std::u16string wanted = text::FromUtf8(a[1]);
    const auto deadline = win::Now() + dm::ScriptPatience();
    std::u16string last;  // what it showed selected at the last look
    while (true) {
        if (!step.FindForm()) return false;
        if (const auto c = step.See()) {
            if (!c->text || c->combo) return step.Fail(step.Named() + " is no text box");
            if (vb::Trim(c->selected) == wanted) return true;
            last = c->selected;
        } else if (win::IsWindow(step.form)) {
            return false;
        }
        step.error.clear();
        if (win::Now() >= deadline)
            return step.Fail(step.Named() + " did not show \"" + a[1] + "\" selected within " +
                             std::to_string(dm::ScriptPatience().count()) + " ms (it showed \"" +
                             text::ToUtf8(last) + "\")");
        win::Sleep(kLookAgain);
    }
}

}  // namespace

void RegisterFormsScriptVerbs() {
    dm::RegisterScriptVerb("press",
                           FormVerb("press", "a control's name and a form's title", 0, Press));
    dm::RegisterScriptVerb("press-quick", PressQuickStep);
    dm::RegisterScriptVerb(
        "type", FormVerb("type", "a control's name, a text and a form's title", 1, Type));
    dm::RegisterScriptVerb(
        "key", FormVerb("key", "a control's name, a key's name and a form's title", 1, Key));
    dm::RegisterScriptVerb(
        "pick", FormVerb("pick", "a control's name, an item's index and a form's title", 1, Pick));
    dm::RegisterScriptVerb(
        "drag-thumb",
        FormVerb("drag-thumb", "a slider's name, a position and a form's title", 1, DragThumb));
    dm::RegisterScriptVerb("expect", FormVerb("expect",
                                              "a control's name, enabled or disabled and a "
                                              "form's title",
                                              1, Expect));
    dm::RegisterScriptVerb("wait-selected",
                           FormVerb("wait-selected",
                                    "a text box's name, the text it shows selected and a form's "
                                    "title",
                                    1, WaitSelected));
}

}  // namespace vl::forms
