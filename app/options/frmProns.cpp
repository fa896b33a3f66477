// The pronunciation editor: its design, load, list and handlers.
#include "app/options/frmProns.h"

#include "app/mainform/frmMainAct.h"
#include "app/options/SettingsAccess.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modMain.h"
#include "app/shell/modSpeech.h"
#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/base/colour.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/forms/caption_box.h"
#include "platform/forms/screen_object.h"
#include "platform/forms/static_controls.h"
#include "platform/vb/strings.h"

namespace vl::app {
namespace {

// The dialog edits the personal pronunciation list through two parallel list boxes: a row of
// lstPron holds a word, and the same row of the hidden lstNewPron holds its replacement.
// FetchPronFile puts the list object into the main form's oCurrentPronFile, LoadPronList fills
// both boxes from it, and a selection runs from lstPron to lstNewPron and on into the two entry
// boxes. Save and Delete work on the texts in the entry boxes, not on the selected row; both fetch
// the list again first, since other code shares that member, and reload afterwards. They change
// the list at once, so Cancel only closes the form.
constexpr int kTypedBlank = 32;
constexpr OLE_COLOR kCaptionFace = colour::kSystemColourFlag | colour::COLOR_BTNFACE;

}  // namespace

void frmProns::Design() {
    Caption(u"Vocaline Pronunciations");
    BorderStyle(forms::kBorderFixedSingle);
    ControlBox(true);
    ShowInTaskbar(false);

    auto& frame = Add<forms::Frame>(u"fraPron", {120, 0, 4095, 5055});
    DesignCaptions(frame);
    DesignLists(frame);
    DesignEntries(frame);
    DesignButtons(frame);
}

// Each caption is a locked, borderless text box painted in the button face colour, so it looks
// like plain text on the frame.
void frmProns::DesignCaptions(forms::Frame& frame) {
    auto caption = [&](std::u16string name, std::u16string_view text, forms::Placement at) {
        auto& box = AddTo<forms::TextBox>(&frame, std::move(name), at);
        box.Text(text);
        box.Locked(true);
        box.BorderStyle(0);
        box.BackColor(kCaptionFace);
        forms::MakeCaptionBox(box, {});
        return &box;
    };
    AddTo<forms::Label>(&frame, u"lblPronTHis", {120, 270, 2415, 255}).Caption(u"P&ronounce This:");
    auto& lblLike = AddTo<forms::Label>(&frame, u"lblLike", {2520, 270, 2415, 255});
    lblLike.Caption(u"L&ike This");
    lblLike.Visible(false);
    // The caption boxes lie over their labels.
    caption(u"txtPtitle", u"Pronounce This:", {120, 240, 2295, 195});
    // Hidden together with lblLike, because the list it heads, lstNewPron, is never shown here.
    caption(u"txtLike", u"Like This:", {2520, 240, 2295, 195})->Visible(false);
}

// Row n of both lists must belong to the same entry, so each handler copies the row number from
// the shown list to the hidden one. They share top and height (480 and 2736), which lets a top row
// number from one serve the other.
void frmProns::DesignLists(forms::Frame& frame) {
    auto& shown = AddTo<forms::ListBox>(&frame, u"lstPron", {120, 480, 3855, 2736});
    auto& hidden = AddTo<forms::ListBox>(&frame, u"lstNewPron", {2520, 480, 2595, 2736});
    hidden.Visible(false);
    // Only the left button selects on the press; the release below synchronises for any button.
    shown.MouseDown = [this](int button, int, double, double) {
        if (button == forms::kLeftButton) SyncSelection();
    };
    shown.MouseUp = [this](int, int, double, double) { SyncSelection(); };
    // The only key handler that fills the entry boxes. The hidden list takes the row first, and
    // then the shown list takes over its scroll position.
    shown.KeyUp = [this](int&, int) {
        vb::ResumeNext next;
        next([&] { lstNewPron->ListIndex(lstPron->ListIndex()); });
        next([&] { lstPron->TopIndex(lstNewPron->TopIndex()); });
        FillBoxesFromLists();
    };
    // Captured by value in the two handlers below, since this local is gone once DesignLists
    // returns. It moves only the hidden row; the entry boxes wait for KeyUp.
    auto follow = [this] {
        vb::ResumeNext next;
        next([&] { lstNewPron->ListIndex(lstPron->ListIndex()); });
    };
    shown.KeyDown = [follow](int&, int) { follow(); };
    shown.KeyPress = [follow](int&) { follow(); };
}

void frmProns::DesignEntries(forms::Frame& frame) {
    auto& entries = AddTo<forms::Frame>(&frame, u"Frame1", {120, 3360, 3855, 1095});
    struct EntryRow {
        std::u16string check;
        std::u16string_view label;
        int checkTop;
        std::u16string box;
        int boxTop;
        std::u16string button;
        std::u16string_view test;
        int buttonTop;
        void (frmProns::*click)();
    };
    auto entryRow = [&](EntryRow row) -> forms::TextBox& {
        // The check box spans 120 to 1815 and the entry box starts at 1440, so the last 375 units,
        // where right justification puts the square, lie under the entry box.
        auto& chk = AddTo<forms::CheckBox>(&entries, row.check, {120, row.checkTop, 1695, 255});
        chk.Caption(row.label);
        chk.Alignment(forms::CheckBox::kRightJustify);
        auto& text = AddTo<forms::TextBox>(&entries, row.box, {1440, row.boxTop, 1575, 315});
        text.MaxLength(kMaxEntryLength);
        // The check box only captions the entry box: reaching it moves on to the box.
        chk.GotFocus = [&text] {
            if (text.CanTakeFocus()) text.SetFocus();
        };
        auto& speak =
            AddTo<forms::CommandButton>(&entries, row.button, {3120, row.buttonTop, 615, 315});
        speak.Caption(row.test);
        // The member pointer is copied into the handler because row lives only until entryRow
        // returns.
        speak.Click = [this, click = row.click] { (this->*click)(); };
        return text;
    };
    auto& original = entryRow({u"chkPron", u"&Pronounce This:", 240, u"txtOriginal", 180,
                               u"cmdSpeakL", u"&Test", 190, &frmProns::cmdSpeakL_Click});
    entryRow({u"chkLike", u"&Like This:", 630, u"txtReplace", 600, u"cmdSpeakO", u"T&est", 600,
              &frmProns::cmdSpeakO_Click});
    // The recognised text is one word when typed; a pasted text may still hold blanks.
    original.KeyPress = [](int& keyAscii) {
        // The key code comes by reference, and setting it to 0 drops the key. The replacement box
        // has no such handler, so it accepts blanks.
        if (keyAscii == kTypedBlank) keyAscii = 0;
    };
}

void frmProns::DesignButtons(forms::Frame& frame) {
    auto button = [&](std::u16string name, std::u16string_view text, forms::Placement at,
                      void (frmProns::*click)()) -> forms::CommandButton& {
        auto& b = AddTo<forms::CommandButton>(&frame, std::move(name), at);
        b.Caption(text);
        b.Click = [this, click] { (this->*click)(); };
        return b;
    };
    button(u"cmdNew", u"&New Entry", {840, 4560, 975, 375}, &frmProns::cmdNew_Click);
    button(u"cmdAdd", u"&Save", {1920, 4560, 975, 375}, &frmProns::cmdAdd_Click);
    button(u"cmdDel", u"&Delete", {3000, 4560, 975, 375}, &frmProns::cmdDel_Click);
    // These two stand on the form itself at 5160, just below the frame, which ends at 5055.
    auto onForm = [&](std::u16string name, std::u16string_view text, int left,
                      void (frmProns::*click)()) -> forms::CommandButton& {
        auto& b = Add<forms::CommandButton>(std::move(name), {left, 5160, 1215, 375});
        b.Caption(text);
        b.Click = [this, click] { (this->*click)(); };
        return b;
    };
    onForm(u"cmdOK", u"OK", 1680, &frmProns::cmdOK_Click).Default(true);
    onForm(u"cmdCancel", u"Cancel", 3000, &frmProns::cmdCancel_Click).Cancel(true);
}

void frmProns::Form_Load() {
    // The check boxes beside the entry boxes stand only for their captions: each entry box lies
    // over its check box's right end, the square, and the caption on the left stays in view.
    txtOriginal->ZOrder(0);
    txtReplace->ZOrder(0);
    vb::ResumeNext next;
    next([&] { FetchPronFile(); });
    next([&] { LoadPronList(); });
    // The designed size is the client area's, so that OK and Cancel below the frame are whole
    // under any title bar.
    next([&] { SizeClientArea(kDesignedWidth, kDesignedHeight); });
    // Centres the form, and must follow the sizing step because it reads the final width and
    // height. With a screen 15360 wide and a form 4400 wide, the left edge is 7680 - 2200 = 5480.
    next([&] {
        Move((forms::Screen().Width() / 2) - (Width() / 2),
             (forms::Screen().Height() / 2) - (Height() / 2));
    });
    next([&] { Topmost(true); });
    next([&] { modMain::ForceForeground(hWnd()); });
}

// Runs however the form is closed, so the open flag is cleared and open message windows go away
// after OK and Cancel alike.
void frmProns::Form_Unload(int& /*cancel*/) {
    program().state.modMain.gblnPronsOpen = false;
    modMain::HasMessage(program());
}

// Replaces whatever list oCurrentPronFile held with the one for userprons.ini. The separator is
// added here, so the data folder is expected without a trailing one. A failed call leaves through
// Check, and the callers decide whether to report or skip it.
void frmProns::FetchPronFile() {
    auto& f = program().state.frmMainAct;
    com::ComPtr<IqlPronunciationManager> prons;
    Check(modSpeech::Required(f.m_oSpeechMan)->get_Pronunciations(prons.put()));
    Check(prons->PronunciationsForFile(
        com::Bstr(program().state.modMain.gstrDataFolder + u"\\userprons.ini").get(),
        f.oCurrentPronFile.put()));
}

// Both lists are emptied before anything is read, so a reload never appends to old rows. Each step
// is guarded separately: a failure ends that step and the next one still runs.
void frmProns::LoadPronList() {
    vb::ResumeNext next;
    next([&] { lstPron->Clear(); });
    next([&] { lstNewPron->Clear(); });
    next([&] { FetchPronFile(); });
    next([&] {
        com::Variant entries;
        Check(modSpeech::Required(program().state.frmMainAct.oCurrentPronFile)
                  ->get_Pronunciations(&entries));
        // Leaves only this step; without an array of entries both lists stay empty.
        if (!(entries.vt & VT_ARRAY)) return;
        const auto array = com::SafeArray::CopyOf(entries.parray);
        // Both bounds are inclusive: 0 to 4 gives five entries, and an upper bound below the lower
        // one gives none.
        for (LONG i = array.LowerBound(); i <= array.UpperBound(); ++i) {
            com::Variant element;
            Check(array.Get(i, element));
            // An element that is no object is skipped before either AddItem, so neither list gains
            // a row and the pairing holds.
            if (element.vt != VT_DISPATCH || !element.pdispVal) continue;
            com::ComPtr<IqlPronunciation> entry;
            Check(
                element.pdispVal->QueryInterface(com::IidOf<IqlPronunciation>(), entry.put_void()));
            lstPron->AddItem(
                vb::Trim(settings::ReadText(entry.get(), &IqlPronunciation::get_Word)));
            lstNewPron->AddItem(
                vb::Trim(settings::ReadText(entry.get(), &IqlPronunciation::get_Pronunciation)));
        }
    });
}

void frmProns::cmdAdd_Click() {
    auto& m = program().state.modMain;
    vb::OnErrorGoTo(
        [&] {
            modMain::HasMessage(program());  // closes every open message window
            const auto words = vb::Split(txtOriginal->Text(), u" ");
            // For example, three words with a four-word replacement are refused, while two words
            // may have a replacement of five.
            const auto replacement = vb::Split(txtReplace->Text(), u" ");
            // A text of three or more words takes no longer replacement. The user is told, as
            // for a missing text, instead of the Save passing in silence.
            const bool refused = words.size() >= 3 && replacement.size() > words.size();
            if (!refused) {
                FetchPronFile();
                if (!txtOriginal->Text().empty() && !txtReplace->Text().empty()) {
                    // If the list rejects the entry, control goes to the error handler below
                    // before the boxes are cleared, so the typed texts remain for another try.
                    Check(program().state.frmMainAct.oCurrentPronFile->AddPronunciation(
                        com::Bstr(txtOriginal->Text()).get(), com::Bstr(txtReplace->Text()).get()));
                    LoadPronList();
                    txtOriginal->Text(u"");
                    txtReplace->Text(u"");
                    // Skips the message below, which is meant for a refused or missing text only.
                    return;
                }
            }
            ShowMessage(program(), m.gstrLocPronMessage.empty() ? std::u16string(kEnterTextMessage)
                                                                : m.gstrLocPronMessage);
        },
        [&](const vb::ErrorInfo& e) {
            ShowMessage(program(), u"Add Pronunciation " + e.description);
        });
}

// Removes the entry named in the word box, whether it was selected or typed. A blank box ends the
// call before the list is touched. Should the removal fail, nothing is shown, and the lists are
// still reloaded and the boxes cleared.
void frmProns::cmdDel_Click() {
    if (vb::Trim(txtOriginal->Text()).empty()) return;
    vb::ResumeNext next;
    next([&] {
        // The member may hold another list since the editor fetched it (reading one of the
        // program's own controls aloud leaves the shipped list there): the entry is the personal
        // list's, and no other list loses a word in its place.
        FetchPronFile();
        Check(modSpeech::Required(program().state.frmMainAct.oCurrentPronFile)
                  ->RemovePronunciation(com::Bstr(txtOriginal->Text()).get()));
    });
    next([&] { LoadPronList(); });
    next([&] { txtOriginal->Text(u""); });
    next([&] { txtReplace->Text(u""); });
}

// Only clears the boxes for typing; nothing reaches the list until Save.
void frmProns::cmdNew_Click() {
    vb::OnErrorGoTo(
        [&] {
            txtOriginal->Text(u"");
            txtReplace->Text(u"");
            if (txtOriginal->CanTakeFocus()) txtOriginal->SetFocus();
        },
        [&](const vb::ErrorInfo& e) { ShowMessage(program(), e.description); });
}

// Speaks the trimmed text through the main form, and does nothing for a blank one. Errors are left
// to the callers: cmdSpeakL_Click swallows them, cmdSpeakO_Click shows them.
void frmProns::SpeakBox(std::u16string_view text) {
    const std::u16string trimmed = vb::Trim(text);
    if (trimmed.empty()) return;
    program().state.modMain.gblnTestSpeech = true;
    // As the voice test: the words go into the program's word arrays and are spoken as its own
    // text, whose session never matches a page request, so the page's highlight stays put.
    if (!main_) vb::Raise(vb::kObjectVariableNotSet);
    main_->SpeakOwnText(trimmed, false);
}

void frmProns::cmdSpeakL_Click() {
    vb::ResumeNext next;
    next([&] { SpeakBox(txtOriginal->Text()); });
}

void frmProns::cmdSpeakO_Click() {
    vb::OnErrorGoTo(
        [&] { SpeakBox(txtReplace->Text()); },
        [&](const vb::ErrorInfo& e) { ShowMessage(program(), u"Test Speech " + e.description); });
}

void frmProns::cmdOK_Click() {
    Contained(program(), u"frmProns cmdOK_Click", [&] {
        // Fetches the personal list once more, so that oCurrentPronFile refers to it when the
        // editor closes. Cancel leaves the member as it is.
        LoadPronList();
        Unload();
        if (main_ && main_->Visible()) modMain::ForceForeground(main_->hWnd());
    });
}

void frmProns::cmdCancel_Click() {
    Contained(program(), u"frmProns cmdCancel_Click", [&] { Unload(); });
}

// The hidden list must move first, because FillBoxesFromLists reads each list at its own current
// row. Clicking row 3 sets the hidden list to row 3, and then both boxes show that entry.
void frmProns::SyncSelection() {
    vb::ResumeNext next;
    next([&] { lstNewPron->ListIndex(lstPron->ListIndex()); });
    FillBoxesFromLists();
}

// The two boxes are filled in separate steps, so a failed read of one list does not stop the other
// box from being filled.
void frmProns::FillBoxesFromLists() {
    vb::ResumeNext next;
    next([&] { txtOriginal->Text(lstPron->List(lstPron->ListIndex())); });
    next([&] { txtReplace->Text(lstNewPron->List(lstNewPron->ListIndex())); });
}

}  // namespace vl::app
