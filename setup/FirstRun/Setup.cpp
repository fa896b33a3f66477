/*
 * Builds the wizard window, fills it from the program folder and runs it until it is finished,
 * cancelled or unloaded. RunFirstRun picks the voice, prepares captions and texts, then pumps
 * messages; the button handlers change pages, start or stop speech and set the flags that end the
 * loop and decide its answer. Speech goes out through Say, and the voice's bookmarks come back as
 * posted closures to VoiceBookmark, which counts words and moves the mark. Stream numbers join the
 * two sides: StopReading notes the last one queued, and marks up to it are ignored. The window
 * must be loaded before RunFirstRun, or the run ends as a cancel.
 */
#include "setup/FirstRun/Setup.h"

#include <algorithm>
#include <string_view>

#include "platform/base/text.h"
#include "platform/sapi/tokens.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "setup/FirstRun/CheckIfWizardHasRan.h"
#include "setup/FirstRun/InsertBookMarks.h"
#include "setup/FirstRun/Navigate.h"
#include "setup/FirstRun/RichTXHighlight.h"
#include "setup/FirstRun/WizardPictures.h"
#include "setup/FirstRun/WizardVoice.h"

namespace vl::firstrun {

namespace {

// Used for both the help address and the help text when the locale file names none.
constexpr std::u16string_view kProductSite = u"http://www.vocaline.example";
constexpr OLE_COLOR kWhite = 0xFFFFFF;
// An OLE_COLOR holds blue, green and red from the high byte down, so 0xFFFF is full green and red
// without blue.
constexpr OLE_COLOR kYellow = 0xFFFF;
constexpr OLE_COLOR kGrey = 0x808080;
// The pages are read slowly; page 3 keeps whatever rate the last page was read at.
constexpr int kReadingRate = -5;
// Stands in spokenWordIndex_ once an end mark has come; StopReading puts the count back to 0.
constexpr int kEndReached = 999999999;
// Values of readingPage_: ReadingBox maps the first two to their boxes, and the third stands for
// the labels of page 3.
constexpr std::u16string_view kLicence = u"licence", kReadme = u"Readme",
                              kPictureText = u"PictureText";

// A text file (ANSI, as the platform's line reads take it) as the wizard shows it: every line
// after a CR LF, so the text begins with a break.
std::u16string PageText(const std::u16string& path) {
    const auto bytes = win::files::ReadAll(path);
    std::u16string text;
    if (!bytes) return text;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        // A last line without a line feed runs to the end of the text, and a final line feed adds
        // no empty line: "a\r\nb" and "a\r\nb\r\n" both come out as a break, "a", a break and "b".
        const auto end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text += u"\r\n" + text::FromAnsi(line);
    }
    return text;
}

}  // namespace

// Creates every control once, with English captions that LocaliseWizard mostly replaces later. The
// three frames cover the same rectangle and the three pairs of titles share one place, so just one
// page's set may be visible at a time; ShowPage keeps that rule. The names given here must match
// those of the Ref members in the header, through which the handlers reach the controls.
void Setup::Design() {
    Caption(u"First Run Wizard");
    BorderStyle(forms::kBorderFixedSingle);
    ControlBox(false);
    StartUpPosition(forms::kStartCenterScreen);
    Width(kSetupWidth);
    Height(kSetupHeight);
    const forms::Font title{u"Arial", 9, true};
    const forms::Font subtitle{u"Arial", 8.4};
    const forms::Font speak{u"MS Sans Serif", 9.6, true};
    // A null parent puts the label on the window itself, outside the frames, so ShowPage has to
    // switch it separately.
    const auto label = [&](forms::Control* in, const char16_t* name, forms::Placement at,
                           const forms::Font& font, std::u16string_view caption) -> forms::Label& {
        auto& made = AddTo<forms::Label>(in, name, at);
        made.BackStyle(0);  // the head's labels stand on the banner
        made.SetFont(font);
        made.Caption(caption);
        return made;
    };
    // The head: the banner behind the titles, then an etched line.
    Add<forms::Image>(u"Image1", {1356, 60, 6024, 792}).SetPicture(BannerPicture());
    const auto line = [&](forms::Control* in, const char16_t* name, forms::Placement at,
                          OLE_COLOR colour) {
        auto& made = AddTo<forms::Shape>(in, name, at);
        made.BorderColor(colour);
    };
    // The grey line ends at 975, where the white one begins, so the two touch and look like one
    // groove.
    line(nullptr, u"Line1", {0, 960, kSetupWidth, 15}, kGrey);
    line(nullptr, u"Line2", {0, 975, kSetupWidth, 15}, kWhite);
    label(nullptr, u"Label1", {240, 120, 6000, 300}, title, u"Licence Agreement");
    label(nullptr, u"Label2", {240, 480, 6800, 400}, subtitle,
          u"You must agree with the license agreement below to proceed. ");
    label(nullptr, u"Label3", {240, 120, 6000, 300}, title, u"Read Me").Visible(false);
    label(nullptr, u"Label5", {240, 480, 6800, 400}, subtitle,
          u"Please read the following important Information about Vocaline")
        .Visible(false);
    label(nullptr, u"Label4", {240, 120, 6000, 300}, title, u"First Run Wizard Complete")
        .Visible(false);
    label(nullptr, u"Label6", {240, 480, 6800, 400}, subtitle,
          u"Congratulations on choosing Vocaline.")
        .Visible(false);

    const auto frame = [&](const char16_t* name, bool visible) -> forms::Frame& {
        auto& made = Add<forms::Frame>(name, {0, 1080, 7455, 5295});
        made.Visible(visible);
        return made;
    };
    const auto button = [&](forms::Control& in, const char16_t* name, int left,
                            std::u16string_view caption) -> forms::CommandButton& {
        auto& made = AddTo<forms::CommandButton>(&in, name, {left, 4680, 1215, 375});
        made.Caption(caption);
        return made;
    };
    const auto speakButton = [&](forms::Control& in,
                                 const char16_t* name) -> forms::CommandButton& {
        auto& made = AddTo<forms::CommandButton>(&in, name, {360, 4490, 1215, 615});
        made.SetFont(speak);
        made.Caption(u"&Speak");
        return made;
    };

    auto& page1 = frame(u"Frame1", true);
    AddTo<forms::RichTextBox>(&page1, u"Text1", {120, 120, 7215, 3495}).Locked(true);
    auto& accept = AddTo<forms::OptionButton>(&page1, u"Option1", {360, 3720, 6000, 255});
    accept.Caption(u"&I Accept the licence agreement");
    accept.Click = [this] { Next->Enabled(true); };
    auto& refuse = AddTo<forms::OptionButton>(&page1, u"Option2", {360, 4020, 6000, 255});
    refuse.Caption(u"I &do not accept the licence agreemenrt");
    // Refusal is the starting choice, in step with Next, which starts disabled below and is
    // enabled by a click on the accepting option.
    refuse.Value(true);
    refuse.Click = [this] { Next->Enabled(false); };
    button(page1, u"Reset", 2520, u"&Reset").Click = [this] {
        StopReading();
        Option2->Value(true);
    };
    auto& next = button(page1, u"Next", 4080, u"&Next");
    next.Enabled(false);
    next.Click = [this] { ShowPage(2); };
    button(page1, u"Cancel", 5640, u"&Cancel").Click = [this] { CancelWizard(); };
    speakButton(page1, u"Speak1").Click = [this] { SpeakClicked(*Speak1, kLicence, *Text1); };

    auto& page2 = frame(u"Frame2", false);
    AddTo<forms::RichTextBox>(&page2, u"Readme", {120, 120, 7215, 3735}).Locked(true);
    button(page2, u"Back", 2520, u"&Back").Click = [this] { ShowPage(1); };
    button(page2, u"Next2", 4080, u"&Next").Click = [this] { ShowPage(3); };
    button(page2, u"Cancel2", 5640, u"&Cancel").Click = [this] { CancelWizard(); };
    speakButton(page2, u"Speak2").Click = [this] { SpeakClicked(*Speak2, kReadme, *Readme); };
    label(&page2, u"Label8", {120, 3960, 1400, 255}, {u"Arial", 8.4, false, true}, u"Quillon Ltd");
    // The two lines leave a gap from 100 to 1440 twips, in which the label above stands.
    line(&page2, u"Line3", {0, 4080, 100, 15}, kGrey);
    line(&page2, u"Line4", {1440, 4080, 5895, 15}, kGrey);

    auto& page3 = frame(u"Frame3", false);
    // The closing picture, with the page's notes standing on it.
    AddTo<forms::Image>(&page3, u"Image2", {870, 120, 5712, 3336}).SetPicture(ClosingPicture());
    // Opaque, unlike what the label helper makes, because a reading shows the current note by its
    // back colour, and a transparent label would not paint it.
    const auto white = [&](const char16_t* name, int top, std::u16string_view caption,
                           const forms::Font& font, int height = 375) {
        auto& made = label(&page3, name, {1080, top, 5400, height}, font, caption);
        made.BackStyle(1);
        made.BackColor(kWhite);
        made.WordWrap(true);
    };
    white(u"Label7", 240,
          u"Vocaline icons will appear at the bottom of your screen in the system tray.",
          {u"MS Sans Serif", 8});
    white(u"Label9", 840,
          u"Double Click icon for Vocaline Options, Right Click icon to show or hide the toolbar",
          speak, 600);
    white(u"Label12", 1560, u"This website is Speech Enabled with Vocaline", speak);
    white(u"Label11", 2160, u"For a full guide to using Vocaline go to: ", speak);
    // A text box dressed as a link: locked, without a border, white like the notes and dark blue
    // (blue is the high byte of 0x00C00000). The click reads helpAddress_ at that moment, so it
    // opens whatever Prepare loaded last.
    auto& help = AddTo<forms::TextBox>(&page3, u"txtOnlineHelp", {1080, 2640, 3000, 255});
    help.Locked(true);
    help.BorderStyle(0);
    help.BackColor(kWhite);
    help.ForeColor(0x00C00000);
    help.SetFont({u"MS Sans Serif", 7.8, false, false, true});
    help.Text(u"Vocaline Online Help");
    help.Click = [this] { Navigate(hWnd(), helpAddress_); };
    button(page3, u"Back2", 2520, u"&Back").Click = [this] { ShowPage(2); };
    auto& finish = button(page3, u"Finish", 4080, u"&Finish");
    finish.Click = [this] { FinishWizard(); };
    button(page3, u"Cancel3", 5640, u"&Cancel").Click = [this] { CancelWizard(); };
    speakButton(page3, u"Speak3").Click = [this] { Speak3Clicked(); };
}

void Setup::Form_Load() {
    // Sized before it is centred, since the centre depends on the outer size.
    SizeClientArea();
    CenterOnScreen();
}

// Adds what the frame and caption bar take to the designed size. If Width is 7500 and ScaleWidth
// 7410, the borders take 90, and the window becomes 7590 wide with a client area of 7500. Calling
// it again changes nothing until the borders change.
void Setup::SizeClientArea() {
    Move(Left(), Top(), kSetupWidth + Width() - ScaleWidth(),
         kSetupHeight + Height() - ScaleHeight());
}

void Setup::Prepare(const std::u16string& programFolder) {
    wizardDone_ = false;
    LocaliseWizard(programFolder + u"\\LauncherLocale.ini");
    Text1->Text(PageText(programFolder + u"\\Licence.txt"));
    Readme->Text(PageText(programFolder + u"\\Readme.txt"));
}

void Setup::LocaliseWizard(const std::u16string& localeFile) {
    // The file is ANSI text, as every INI file: a translation's accented letters are
    // Windows-1252 bytes.
    const auto read = [&](std::string_view section, std::string_view key,
                          std::string_view fallback) {
        return win::profile::GetStringW(localeFile, text::FromAnsi(section), text::FromAnsi(key),
                                        text::FromAnsi(fallback), 1024);
    };
    // A key missing from the file gives the caption "X", not the English text set in Design.
    const auto caption = [&](std::string_view key) { return read("FrmSetup", key, "X"); };
    for (forms::CommandButton* b : {&*Back, &*Back2})
        b->Caption(caption("1"));
    for (forms::CommandButton* b : {&*Cancel, &*Cancel2, &*Cancel3})
        b->Caption(caption("2"));
    for (forms::CommandButton* b : {&*Next, &*Next2})
        b->Caption(caption("3"));
    Finish->Caption(caption("4"));
    // Both captions are kept because the Speak buttons switch between them as readings start and
    // end.
    speakCaption_ = caption("5");
    stopCaption_ = caption("6");
    for (forms::CommandButton* b : {&*Speak1, &*Speak2, &*Speak3})
        b->Caption(speakCaption_);
    // The keys do not follow the label numbers (Label5 has key 11, Label7 key 15), so a new label
    // needs its key looked up in the locale file.
    const std::pair<forms::Label*, const char*> labels[] = {
        {&*Label1, "7"},  {&*Label2, "8"},  {&*Label3, "9"},  {&*Label4, "10"},  {&*Label5, "11"},
        {&*Label6, "12"}, {&*Label7, "15"}, {&*Label9, "16"}, {&*Label11, "18"}, {&*Label12, "22"},
    };
    for (const auto& [label, key] : labels)
        label->Caption(caption(key));
    Option1->Caption(caption("13"));
    Option2->Caption(caption("14"));
    Reset->Caption(caption("19"));
    Caption(caption("20"));
    Caption(caption("21"));
    SizeClientArea();  // an empty caption takes the caption bar away
    // Heights are in twips. stoi throws on text that does not start with a number and on one too
    // large for an int, and both give 375; "450" gives 450.
    const auto height = [&](std::string_view key) {
        try {
            return std::stoi(text::ToUtf8(read("LabelHeights", key, "375")));
        } catch (const std::exception&) {
            return 375;
        }
    };
    Label12->Height(height("label12"));
    Label11->Height(height("label11"));
    const std::string site = text::ToUtf8(kProductSite);
    helpAddress_ = read("FRm1Msg", "OnlineHelp", site);
    helpText_ = read("FRm1Msg", "txtOnlineHelp", site);
    txtOnlineHelp->Text(helpText_);
}

// Reading stops first, so that no mark is set in a page that is being hidden and every Speak
// button shows its starting caption again.
void Setup::ShowPage(int page) {
    StopReading();
    page_ = page;
    Frame1->Visible(page == 1);
    Label1->Visible(page == 1);
    Label2->Visible(page == 1);
    Frame2->Visible(page == 2);
    Label3->Visible(page == 2);
    Label5->Visible(page == 2);
    Frame3->Visible(page == 3);
    Label4->Visible(page == 3);
    Label6->Visible(page == 3);
    forms::CommandButton& focus = page == 1 ? *Next : page == 2 ? *Next2 : *Finish;
    // A disabled button cannot take the focus: Next on page 1 stays disabled until the licence is
    // accepted.
    if (focus.Enabled()) focus.SetFocus();
}

// wizardDone_ is what ends the loop in RunFirstRun, and wizardCancelled_ makes its answer false,
// so both have to be set.
void Setup::CancelWizard() {
    StopReading();
    wizardCancelled_ = true;
    forms::DoEvents();
    wizardDone_ = true;
    forms::DoEvents();
}

// The marker is written before wizardDone_ lets RunFirstRun return, so a caller told of a finished
// wizard comes after that step. wizardCancelled_ stays false, which makes the answer true.
void Setup::FinishWizard() {
    Finish->Enabled(false);
    StopReading();
    CreateWizardMarker();
    Hide();
    wizardDone_ = true;
}

Setup::~Setup() = default;

bool Setup::RunFirstRun(const std::u16string& programFolder) {
    wizardDone_ = false;
    // A run after a cancel in the same process can still be finished.
    wizardCancelled_ = false;
    ChooseVoice(programFolder);
    Prepare(programFolder);
    // The handlers run inside this loop. The second condition ends it when the window is unloaded,
    // since no button could then set wizardDone_.
    win::PumpUntil([this] { return wizardDone_ || !IsLoaded(); }, std::nullopt);
    if (!wizardDone_) {
        // The window went or the program is quitting: nobody can finish the wizard any more.
        wizardCancelled_ = true;
        wizardDone_ = true;
    }
    if (IsLoaded()) Hide();
    return !wizardCancelled_;
}

// The voice is made once and kept for later runs, while the choice of voice token is made afresh
// each time. Without a voice the wizard still works, silently: each use of voice_ checks for null
// first.
void Setup::ChooseVoice(const std::u16string& programFolder) {
    thread_ = win::CurrentThreadId();
    if (!voice_) {
        voice_ = sapi::Voice::Create();
        if (!voice_) return;
        // The same mask is passed twice: the first says which events notify, the second which are
        // queued for GetEvents.
        const std::uint64_t bookmarks =
            sapi::SPFEI(sapi::SPEI_TTS_BOOKMARK) | sapi::SPFEI_FLAGCHECK;
        voice_->SetInterest(bookmarks, bookmarks);
        // Each bookmark goes to the window's thread in a message of its own; the window may be
        // gone by the time it arrives.
        voice_->SetNotifyCallback([voice = voice_.get(), thread = thread_,
                                   self = std::weak_ptr<Form>(weak_from_this())] {
            // One notification can stand for several events, so the queue is read until it is
            // empty.
            for (auto events = voice->GetEvents(1); !events.empty(); events = voice->GetEvents(1))
                win::PostClosure(
                    thread, [self, stream = events[0].streamNumber, mark = events[0].bookmark] {
                        if (const auto form = self.lock())
                            static_cast<Setup&>(*form).VoiceBookmark(stream, mark);
                    });
        });
    }
    const auto tokens = sapi::EnumerateTokens();
    const auto chosen = ChooseVoiceToken(
        tokens, WantedVoiceDescription(programFolder, DefaultVoiceName(programFolder)));
    // With no matching token the voice keeps the one it has.
    if (chosen) voice_->SetVoice(tokens[*chosen]);
}

// Silences the voice and outdates its pending bookmarks as StopReading does, but leaves the
// controls alone.
void Setup::Form_Unload(int& /*cancel*/) {
    if (voice_) voice_->Speak(std::nullopt, sapi::SPF_PURGEBEFORESPEAK);
    stoppedThrough_ = lastStream_;
    reading_ = false;
}

void Setup::SpeakClicked(forms::CommandButton& button, std::u16string_view page,
                         forms::RichTextBox& box) {
    if (reading_) {
        StopReading();
        return;
    }
    // Needed even when nothing is being read: a reading that ran to its end left the word count at
    // kEndReached. It comes before the lines below because it resets all Speak captions and clears
    // the page that readingPage_ still names.
    StopReading();
    button.Caption(stopCaption_);
    reading_ = true;
    readingPage_ = page;
    // Spoken from the box and not from the file, because HighlightSpokenWord counts blanks in the
    // box's text; the bookmark numbers match only if both use the same string.
    ReadPageAloud(box.Text());
}

// Queues the four notes as four streams, each with its own end mark, by which VoiceBookmark moves
// the yellow on. The order here must be the same as in the list there.
void Setup::Speak3Clicked() {
    if (reading_) {
        StopReading();
        return;
    }
    Speak3->Caption(stopCaption_);
    reading_ = true;
    readingPage_ = kPictureText;
    labelStep_ = 0;
    Label7->BackColor(kYellow);
    for (forms::Label* label : {&*Label7, &*Label9, &*Label12, &*Label11})
        Say(InsertBookmarkTags(label->Caption(), u" "));
}

void Setup::ReadPageAloud(std::u16string_view text) {
    speechText_ = InsertBookmarkTags(text, u" ");
    rate_ = kReadingRate;
    Say(speechText_);
}

// Puts the rate, if one is set, in front of the markup and queues it without waiting. A stream
// number is kept only when the call succeeded, so lastStream_ is always one the voice gave out.
void Setup::Say(const std::u16string& markup) {
    if (!voice_) return;
    std::u16string rate;
    if (rate_) rate = u"<rate absspeed=\"" + text::FromUtf8(std::to_string(*rate_)) + u"\"/>";
    std::uint64_t stream = 0;
    if (SUCCEEDED(voice_->Speak(rate + markup, sapi::SPF_ASYNC | sapi::SPF_IS_XML, &stream)))
        lastStream_ = stream;
}

// Runs on the window's thread. The count, not the mark's own number, picks the word; the mark is
// compared only with the end mark. At the end of a page the colour and caption are reset, while on
// page 3 each end mark moves on one label: the first turns Label7 white and Label9 yellow, the
// fourth turns Label11 white and ends the reading.
void Setup::VoiceBookmark(std::uint64_t stream, const std::u16string& mark) {
    // Marks of a reading that was stopped meanwhile mark nothing.
    if (stream <= stoppedThrough_ || !IsLoaded()) return;
    HighlightSpokenWord(++spokenWordIndex_);
    if (mark != kEndMark) return;
    spokenWordIndex_ = kEndReached;
    if (readingPage_ == kPictureText) {
        forms::Label* const labels[] = {&*Label7, &*Label9, &*Label12, &*Label11};
        ++labelStep_;
        if (labelStep_ < 1 || labelStep_ > 4) return;
        labels[labelStep_ - 1]->BackColor(kWhite);
        if (labelStep_ < 4) {
            labels[labelStep_]->BackColor(kYellow);
        } else {
            Speak3->Caption(speakCaption_);
            reading_ = false;
        }
        return;
    }
    if (forms::RichTextBox* box = ReadingBox()) {
        ClearHighlight(*box);
        (box == &*Readme ? Speak2 : Speak1)->Caption(speakCaption_);
        reading_ = false;
    }
}

// Word number index is what follows the index-th blank, counted from the start each time. In
// "\r\nThe cat sat", index 1 finds the blank at 5 and marks "cat" from 6. The first word has no
// bookmark before it and so is not marked.
void Setup::HighlightSpokenWord(int index) {
    forms::RichTextBox* box = ReadingBox();
    if (!box || index < 0) return;
    const std::u16string text = box->Text();
    std::size_t from = 0;
    for (int part = 0; part < index; ++part) {
        from = text.find(u' ', from);
        if (from == std::u16string::npos) return;  // the end mark: the marking stays
        ++from;
    }
    // For the last word the inner find gives npos; the length is then far too large, and substr
    // cuts it at the end of the text.
    const std::u16string word = text.substr(from, text.find(u' ', from) - from);
    ClearHighlight(*box);
    // The last word of a paragraph and the first of the next, joined by the line break between
    // them, are spoken with nothing marked (the box never finds them): the paragraph read is no
    // longer marked once the next begins, and the next word is looked for after them, not back
    // at the start of the text, where it would mark a word of a paragraph already read.
    if (word.find_first_of(u"\r\n") != std::u16string::npos) {
        // In "\r\nOne two\r\nThree four" the second part is "two\r\nThree", from 6 and 10 long, so
        // the search goes on at 16, just before "four".
        SearchFrom(static_cast<int>(from + word.size()));
        return;
    }
    // Whole words in either case, searched from the last hit, so a short word is not found inside
    // a longer one.
    HighlightText(*box, word, kYellow, false, true, false, false);
}

void Setup::StopReading() {
    // A purge rather than speaking a blank: nothing queued is heard, and the marks of what was
    // queued are dropped as they arrive.
    if (voice_) voice_->Speak(std::nullopt, sapi::SPF_PURGEBEFORESPEAK);
    // Covers everything queued so far: with the four notes of page 3 as streams 5 to 8, this
    // becomes 8, and late marks of all four are dropped.
    stoppedThrough_ = lastStream_;
    spokenWordIndex_ = 0;
    reading_ = false;
    if (forms::RichTextBox* box = ReadingBox()) {
        box->SelStart(0);
        // The empty word marks nothing; the call is made for its reset, which puts the shared
        // search start back to 0 for the next reading.
        HighlightText(*box, u"", kYellow, false, true, true, true);
        ClearHighlight(*box);
    } else if (readingPage_ == kPictureText) {
        for (forms::Label* label : {&*Label7, &*Label9, &*Label12, &*Label11})
            label->BackColor(kWhite);
    }
    for (forms::CommandButton* b : {&*Speak1, &*Speak2, &*Speak3})
        b->Caption(speakCaption_);
}

// Null for page 3 and before the first reading; callers take that as no words to mark.
forms::RichTextBox* Setup::ReadingBox() {
    if (readingPage_ == kLicence) return &*Text1;
    if (readingPage_ == kReadme) return &*Readme;
    return nullptr;
}

}  // namespace vl::firstrun
