// What the readers of a process share, and what they do with it: one set of settings, one text,
// one of each window (the ticker bar frmDocked, the single-word window frmSingleWord and the
// floating window frmReaderWin). Every clsShowForm of the process works on them; everything runs
// on the user-interface thread that created the object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "aids/ReaderWin/ReaderSettings.h"
#include "aids/ReaderWin/ReaderText.h"

namespace vl::forms {
class Control;
class Form;
}  // namespace vl::forms

namespace vl::readerwin {

class frmDocked;
class frmSingleWord;
class frmReaderWin;

// Every window has this title; the main program knows its own reader windows by it.
inline constexpr std::u16string_view kReaderTitle = u"Vocaline Text Reader";
// Twips added to the height of "Gy" for a line of the reader.
inline constexpr int kLineExtra = 100;
// How the font shrinks for a word wider than the screen: 2 points a step, never below 6 points
// (a word too wide even then is shown cut at the screen's edge).
inline constexpr double kShrinkStep = 2;
inline constexpr double kMinimumFontSize = 6;

struct ReaderModule {
    ReaderSettings settings;
    ReaderText text;
    // Made at first use; using one loads it (hidden).
    std::shared_ptr<frmDocked> docked;
    std::shared_ptr<frmSingleWord> singleWord;
    std::shared_ptr<frmReaderWin> readerWin;
};
ReaderModule& Module();

frmDocked& Docked();
frmSingleWord& SingleWord();
frmReaderWin& ReaderWin();

// Reads the settings from the data folder again; raises the settings objects' errors.
void ReloadSettings();
// The mode's window shown with the text, the other two hidden (TickerText's last step).
void ShowMode();
// Word n marked in the current mode; -1 and -2 end the display (the single-word window hides,
// the ticker bar empties). Errors are skipped.
void MarkWord(long n);
// The three windows closed; an error closing one does not stop the others.
void CloseWindows();

// The ticker bar's font, place and colours from the settings.
void ApplyTickerLook(frmDocked& bar);
// Shrinks the form's font by steps while `word` is at least `limit` twips wide in it, no further
// than the minimum size; `box` takes each size. Answers the word's last width.
int ShrinkToFit(forms::Form& form, forms::Control& box, std::u16string_view word, int limit);
// Shows the window above every window that is not topmost, without taking the activation or
// the keyboard focus from the window being read.
void ShowOnTop(forms::Form& form);

}  // namespace vl::readerwin
