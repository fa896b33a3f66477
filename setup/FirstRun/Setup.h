// The first-run wizard's window: a licence to accept, a read-me and a closing page, one frame
// each, with localised captions. The designed size (kSetupWidth by kSetupHeight) is the client
// area's, where the pages and their button rows lie, whatever frame and caption bar the window has.
// Finish records the marker; Cancel records nothing. Each page can be read aloud: the voice's
// bookmarks come to the window's thread one per message, and each marks the word about to be
// spoken.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/rich_text_box.h"
#include "platform/forms/shape.h"
#include "platform/forms/static_controls.h"
#include "platform/sapi/voice.h"
#include "platform/win/message_types.h"

namespace vl::firstrun {

inline constexpr int kSetupWidth = 7500, kSetupHeight = 6468;  // twips

class Setup : public forms::Form {
public:
    Setup() : Form(u"Setup") {}
    ~Setup() override;

    forms::Ref<forms::Frame> Frame1{*this, u"Frame1"}, Frame2{*this, u"Frame2"},
        Frame3{*this, u"Frame3"};
    forms::Ref<forms::Label> Label1{*this, u"Label1"}, Label2{*this, u"Label2"},
        Label3{*this, u"Label3"}, Label4{*this, u"Label4"}, Label5{*this, u"Label5"},
        Label6{*this, u"Label6"}, Label7{*this, u"Label7"}, Label8{*this, u"Label8"},
        Label9{*this, u"Label9"}, Label11{*this, u"Label11"}, Label12{*this, u"Label12"};
    forms::Ref<forms::RichTextBox> Text1{*this, u"Text1"}, Readme{*this, u"Readme"};
    forms::Ref<forms::TextBox> txtOnlineHelp{*this, u"txtOnlineHelp"};
    forms::Ref<forms::OptionButton> Option1{*this, u"Option1"}, Option2{*this, u"Option2"};
    forms::Ref<forms::CommandButton> Reset{*this, u"Reset"}, Next{*this, u"Next"},
        Cancel{*this, u"Cancel"}, Speak1{*this, u"Speak1"}, Back{*this, u"Back"},
        Next2{*this, u"Next2"}, Cancel2{*this, u"Cancel2"}, Speak2{*this, u"Speak2"},
        Back2{*this, u"Back2"}, Finish{*this, u"Finish"}, Cancel3{*this, u"Cancel3"},
        Speak3{*this, u"Speak3"};

    // Captions from "\LauncherLocale.ini" of the program folder, and the two pages' texts.
    void Prepare(const std::u16string& programFolder);
    // Prepares the wizard with the voice that settings.ini and voicemap.ini choose, runs the
    // thread's messages until Finish or Cancel, hides the window and answers whether the user
    // finished. The window unloaded or the program quitting ends the run as a cancel.
    bool RunFirstRun(const std::u16string& programFolder);
    bool WizardDone() const { return wizardDone_; }
    bool WizardCancelled() const { return wizardCancelled_; }
    int Page() const { return page_; }
    const std::u16string& HelpAddress() const { return helpAddress_; }
    // Whether a page is being read aloud, and which ("licence", "Readme", "PictureText").
    bool Reading() const { return reading_; }
    const std::u16string& ReadingPage() const { return readingPage_; }
    int SpokenWordIndex() const { return spokenWordIndex_; }
    // The voice reading the pages; null when no voice could be made.
    sapi::Voice* Voice() const { return voice_.get(); }

protected:
    void Design() override;
    void Form_Load() override;

private:
    void SizeClientArea();
    void LocaliseWizard(const std::u16string& localeFile);
    void ShowPage(int page);
    void CancelWizard();
    void FinishWizard();
    void Form_Unload(int& cancel) override;
    void ChooseVoice(const std::u16string& programFolder);
    void SpeakClicked(forms::CommandButton& button, std::u16string_view page,
                      forms::RichTextBox& box);
    void Speak3Clicked();
    void ReadPageAloud(std::u16string_view text);
    void Say(const std::u16string& markup);
    void VoiceBookmark(std::uint64_t stream, const std::u16string& mark);
    void HighlightSpokenWord(int index);
    void StopReading();
    forms::RichTextBox* ReadingBox();

    int page_ = 1;
    bool wizardDone_ = false;
    bool wizardCancelled_ = false;
    std::u16string speakCaption_, stopCaption_;
    std::u16string helpAddress_, helpText_;

    bool reading_ = false;
    std::u16string readingPage_;
    int spokenWordIndex_ = 0;
    int labelStep_ = 0;
    std::u16string speechText_;
    // Set once a page has been read: page 3 is then read at that rate too.
    std::optional<int> rate_;
    // Bookmarks of speech up to this stream were stopped: they are dropped when they arrive.
    std::uint64_t lastStream_ = 0, stoppedThrough_ = 0;
    win::ThreadId thread_{};
    // Last, so that its events stop before the members above go.
    std::unique_ptr<sapi::Voice> voice_;
};

}  // namespace vl::firstrun
