#include "setup/FirstRun/Setup.h"

#include <fstream>

#include "platform/base/text.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "setup/FirstRun/CheckIfWizardHasRan.h"
#include "setup/FirstRun/Navigate.h"

namespace vl::firstrun {

namespace {

constexpr std::u16string_view kProductSite = u"http://www.vocaline.example";
constexpr OLE_COLOR kWhite = 0xFFFFFF;

// A text file as the wizard shows it: every line after a CR LF, so the text begins with a break.
std::u16string PageText(const std::u16string& path) {
    std::ifstream in(win::ToHostPath(path));
    std::u16string text;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += u"\r\n" + text::FromUtf8(line);
    }
    return text;
}

}  // namespace

void Setup::Design() {
    Caption(u"First Run Wizard");
    BorderStyle(forms::kBorderFixedSingle);
    StartUpPosition(forms::kStartCenterScreen);
    Width(7500);
    Height(6468);
    const forms::Font title{u"Arial", 9, true};
    const forms::Font subtitle{u"Arial", 8.4};
    const forms::Font speak{u"MS Sans Serif", 9.6, true};
    const auto label = [&](forms::Control* in, const char16_t* name, forms::Placement at,
                           const forms::Font& font, std::u16string_view caption) -> forms::Label& {
        auto& made = AddTo<forms::Label>(in, name, at);
        made.SetFont(font);
        made.Caption(caption);
        return made;
    };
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
    const auto speakButton = [&](forms::Control& in, const char16_t* name) {
        auto& made = AddTo<forms::CommandButton>(&in, name, {360, 4490, 1215, 615});
        made.SetFont(speak);
        made.Caption(u"&Speak");
    };

    auto& page1 = frame(u"Frame1", true);
    AddTo<forms::RichTextBox>(&page1, u"Text1", {120, 120, 7215, 3495}).Locked(true);
    auto& accept = AddTo<forms::OptionButton>(&page1, u"Option1", {360, 3720, 6000, 255});
    accept.Caption(u"&I Accept the licence agreement");
    accept.Click = [this] { Next->Enabled(true); };
    auto& refuse = AddTo<forms::OptionButton>(&page1, u"Option2", {360, 4020, 6000, 255});
    refuse.Caption(u"I &do not accept the licence agreemenrt");
    refuse.Value(true);
    refuse.Click = [this] { Next->Enabled(false); };
    button(page1, u"Reset", 2520, u"&Reset").Click = [this] { Option2->Value(true); };
    auto& next = button(page1, u"Next", 4080, u"&Next");
    next.Enabled(false);
    next.Click = [this] { ShowPage(2); };
    button(page1, u"Cancel", 5640, u"&Cancel").Click = [this] { CancelWizard(); };
    speakButton(page1, u"Speak1");

    auto& page2 = frame(u"Frame2", false);
    AddTo<forms::RichTextBox>(&page2, u"Readme", {120, 120, 7215, 3735}).Locked(true);
    button(page2, u"Back", 2520, u"&Back").Click = [this] { ShowPage(1); };
    button(page2, u"Next2", 4080, u"&Next").Click = [this] { ShowPage(3); };
    button(page2, u"Cancel2", 5640, u"&Cancel").Click = [this] { CancelWizard(); };
    speakButton(page2, u"Speak2");
    label(&page2, u"Label8", {120, 3960, 1400, 255}, {u"Arial", 8.4, false, true}, u"Quillon Ltd");

    auto& page3 = frame(u"Frame3", false);
    const auto white = [&](const char16_t* name, int top, std::u16string_view caption,
                           const forms::Font& font) {
        auto& made = label(&page3, name, {1080, top, 5400, 375}, font, caption);
        made.BackStyle(1);
        made.BackColor(kWhite);
        made.WordWrap(true);
    };
    white(u"Label7", 240,
          u"Vocaline icons will appear at the bottom of your screen in the system tray.",
          {u"MS Sans Serif", 8});
    white(u"Label9", 840,
          u"Double Click icon for Vocaline Options, Right Click icon to show or hide the toolbar",
          speak);
    white(u"Label12", 1560, u"This website is Speech Enabled with Vocaline", speak);
    white(u"Label11", 2160, u"For a full guide to using Vocaline go to: ", speak);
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
    speakButton(page3, u"Speak3");
}

void Setup::Prepare(const std::u16string& programFolder) {
    wizardDone_ = false;
    LocaliseWizard(programFolder + u"\\LauncherLocale.ini");
    Text1->Text(PageText(programFolder + u"\\Licence.txt"));
    Readme->Text(PageText(programFolder + u"\\Readme.txt"));
}

void Setup::LocaliseWizard(const std::u16string& localeFile) {
    const auto read = [&](std::string_view section, std::string_view key,
                          std::string_view fallback) {
        return text::FromUtf8(win::profile::GetString(localeFile, section, key, fallback, 1024));
    };
    const auto caption = [&](std::string_view key) { return read("FrmSetup", key, "X"); };
    for (forms::CommandButton* b : {&*Back, &*Back2})
        b->Caption(caption("1"));
    for (forms::CommandButton* b : {&*Cancel, &*Cancel2, &*Cancel3})
        b->Caption(caption("2"));
    for (forms::CommandButton* b : {&*Next, &*Next2})
        b->Caption(caption("3"));
    Finish->Caption(caption("4"));
    speakCaption_ = caption("5");
    stopCaption_ = caption("6");
    for (forms::CommandButton* b : {&*Speak1, &*Speak2, &*Speak3})
        b->Caption(speakCaption_);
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

void Setup::ShowPage(int page) {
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
    if (focus.Enabled()) focus.SetFocus();
}

void Setup::CancelWizard() {
    wizardCancelled_ = true;
    forms::DoEvents();
    wizardDone_ = true;
    forms::DoEvents();
}

void Setup::FinishWizard() {
    Finish->Enabled(false);
    CreateWizardMarker();
    Hide();
    wizardDone_ = true;
}

}  // namespace vl::firstrun
