/*
 * Keeps the process's one set of settings, text and windows, and carries out showing a text,
 * marking a word and closing. The windows are made on demand through Docked, SingleWord and
 * ReaderWin, and settings.single decides in both ShowMode and MarkWord which of them is used.
 * Marking goes to Highlight for the ticker bar or to ShowWord for the single word, and both call
 * ShrinkToFit for a word wider than the screen. ReloadSettings has to come before ShowMode for a
 * changed mode to count. CloseWindows drops the windows but leaves the settings and the text.
 */
#include "aids/ReaderWin/modReader.h"

#include <algorithm>

#include "aids/ReaderWin/MakeDataFolder.h"
#include "aids/ReaderWin/frmDocked.h"
#include "aids/ReaderWin/frmReaderWin.h"
#include "aids/ReaderWin/frmSingleWord.h"
#include "platform/forms/screen_object.h"
#include "platform/vb/strings.h"
#include "platform/vb/trap.h"
#include "platform/win/window.h"

namespace vl::readerwin {

ReaderModule& Module() {
    // Never destroyed: windows still open when the process ends go with its threads.
    static ReaderModule& module = *new ReaderModule;
    return module;
}

namespace {
template <class T>
T& Instance(std::shared_ptr<T>& form) {
    // A form that was unloaded keeps its pointer, so the same object is used again; only
    // CloseWindows makes room for a new one.
    if (!form) form = forms::New<T>();
    return *form;
}
}  // namespace

frmDocked& Docked() {
    return Instance(Module().docked);
}
frmSingleWord& SingleWord() {
    return Instance(Module().singleWord);
}
frmReaderWin& ReaderWin() {
    return Instance(Module().readerWin);
}

void ReloadSettings() {
    // If loading raises, the assignment never happens and the earlier settings stay in force.
    Module().settings = LoadSettings(MakeDataFolder());
}

void ShowOnTop(forms::Form& form) {
    win::ShowWindow(form.hWnd(), win::SW_SHOWNA);
    form.Topmost(true);  // without activation
}

void ShowMode() {
    vb::ResumeNext next;
    if (Module().settings.single) {
        next([] { ShowOnTop(SingleWord()); });
        next([] { ReaderWin().Hide(); });
        next([] { Docked().Hide(); });
    } else {
        // The text goes in before the bar is shown, so the bar does not appear with the words of
        // the text before.
        next([] { Docked().txtFull->Text(Module().text.FullText()); });
        next([] { SingleWord().Hide(); });
        next([] { ReaderWin().Hide(); });
        next([] { ShowOnTop(Docked()); });
    }
}

void ApplyTickerLook(frmDocked& bar) {
    const ReaderSettings& s = Module().settings;
    const int screen = forms::Screen().Width();
    // The font must be set before TextHeight, which measures in the form's font; the bar and its
    // box then share that height.
    bar.SetFont(s.font);
    const int height = bar.TextHeight(u"Gy") + kLineExtra;
    bar.Move(0, 0, screen, height);
    forms::TextBox& box = *bar.txtFull;
    box.SetFont(s.font);
    box.Move(0, 0, screen, height);
    box.ForeColor(s.textColour);
    box.BackColor(s.backgroundColour);
}

int ShrinkToFit(forms::Form& form, forms::Control& box, std::u16string_view word, int limit) {
    forms::Font font = form.GetFont();
    int width = form.TextWidth(word);
    while (width >= limit && font.Size > kMinimumFontSize) {
        // From 24 points the sizes run 22, 20 and so on down to 6; from 7 the step would give 5
        // and is held at 6. A font already at 6 or below is left alone.
        font.Size = std::max(font.Size - kShrinkStep, kMinimumFontSize);
        form.SetFont(font);
        // Only the size is copied, so the box keeps the rest of its own font.
        forms::Font boxFont = box.GetFont();
        boxFont.Size = font.Size;
        box.SetFont(boxFont);
        width = form.TextWidth(word);
    }
    return width;
}

namespace {

[[noreturn]] void NoSuchWord() {
    vb::Raise(vb::kSubscriptOutOfRange);
}

// The ticker bar with the full text and word n selected; a word wider than the screen is shown
// alone, selected, in a smaller font. Each step's error is skipped.
void Highlight(long n) {
    const ReaderText& text = Module().text;
    frmDocked& bar = Docked();
    vb::ResumeNext next;
    // The full text is put back each time, because an overlong word before this one may have
    // replaced it. The look is applied again for the same reason: it undoes the shrunken font.
    next([&] { bar.txtFull->Text(text.FullText()); });
    next([&] { ApplyTickerLook(bar); });
    next([&] {
        const auto span = text.Span(n);
        if (!span) NoSuchWord();
        bar.txtFull->SelStart(span->start);
        bar.txtFull->SelLength(span->length);
    });
    next([&] {
        const auto word = text.Word(n);
        if (!word) NoSuchWord();
        const int screen = forms::Screen().Width();
        // The usual case ends here, with the full text and the selection of the step before; only
        // this step is left, and the height is still set below.
        if (bar.TextWidth(*word) <= screen) return;
        ShrinkToFit(bar, *bar.txtFull, *word, screen);
        bar.txtFull->Text(*word);
        bar.txtFull->SelStart(0);
        bar.txtFull->SelLength(static_cast<int>(word->size()));
    });
    next([&] {
        // Measured again, since ShrinkToFit may have left a smaller font and with it a lower line.
        const int height = bar.TextHeight(u"Gy") + kLineExtra;
        bar.Move(0, 0, forms::Screen().Width(), height);
        bar.txtFull->Height(height);
        bar.Refresh();
    });
}

// The single-word window sized to word n and centred on the screen; stops at the first error.
void ShowWord(long n) {
    const ReaderSettings& s = Module().settings;
    frmSingleWord& window = SingleWord();
    const int screenWidth = forms::Screen().Width();
    const int screenHeight = forms::Screen().Height();
    window.SetFont(s.font);
    int height = window.TextHeight(u"Gy") + kLineExtra;
    window.Move(screenWidth / 2, screenHeight / 2 - height / 2, 0, height);
    forms::TextBox& box = *window.txtSingle;
    box.SetFont(s.font);
    box.Height(height);
    box.BackColor(s.backgroundColour);
    box.ForeColor(s.textColour);
    const auto word = Module().text.Word(n);
    // MarkWord has already hidden the window, so a number without a word leaves nothing on the
    // screen.
    if (!word) NoSuchWord();
    const std::u16string trimmed = vb::Trim(*word);
    int width = 0;
    // A word of blanks keeps width 0, so its window is shown zero wide.
    if (!trimmed.empty()) {
        width = window.TextWidth(*word);
        if (width > screenWidth) {
            width = ShrinkToFit(window, box, *word, screenWidth);
            height = window.TextHeight(u"Gy") + kLineExtra;
        }
    }
    // A word still too wide at the smallest size: the window spans the screen and shows the
    // word's beginning.
    const int shown = std::min(width, screenWidth);
    // On a screen 15360 twips wide, a word of 1000 starts at 7680 - 500 = 7180. A word wider than
    // the screen starts at 0.
    window.Move(screenWidth / 2 - shown / 2, screenHeight / 2 - height / 2, shown, height);
    box.Width(width);
    box.Text(trimmed);
    ShowOnTop(window);
}

bool EndsDisplay(long n) {
    // Other negative numbers are not an end: -3 is treated as a word that does not exist, which
    // leaves the ticker bar with its full text and no selection.
    return n == -1 || n == -2;
}

}  // namespace

void MarkWord(long n) {
    vb::ResumeNext next;
    if (Module().settings.single) {
        next([] { SingleWord().Hide(); });
        if (!EndsDisplay(n)) next([&] { ShowWord(n); });
        return;
    }
    if (!EndsDisplay(n)) {
        Highlight(n);
        return;
    }
    next([] { Docked().txtFull->Text(u""); });
    next([] { Docked().Refresh(); });
}

void CloseWindows() {
    ReaderModule& m = Module();
    vb::ResumeNext next;
    next([&] {
        // The pointers are tested directly, because Docked() and the others would make a window
        // just to close it.
        if (m.docked) m.docked->Unload();
    });
    next([&] {
        if (m.singleWord) m.singleWord->Unload();
    });
    next([&] {
        if (m.readerWin) m.readerWin->Unload();
    });
    m.docked.reset();
    m.singleWord.reset();
    m.readerWin.reset();
}

}  // namespace vl::readerwin
