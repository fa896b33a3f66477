/*
 * Shows the update notifier's dialog, but only after a check made while it loads. Form_Load reads
 * the settings, fetches the server's version and either unloads the form or fills in the texts and
 * shows it. From then on the link's mouse and timer handlers keep its underline, and a click on
 * the link or OK unloads the form, which ends the program.
 */
#include "setup/UpdateFetch/Form1.h"

#include "platform/desktop/pointer.h"
#include "platform/forms/twips.h"
#include "platform/http/url.h"
#include "platform/vb/trap.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/shell_execute.h"
#include "platform/win/system_info.h"
#include "platform/win/window.h"
#include "setup/UpdateFetch/Download_INI.h"
#include "setup/UpdateFetch/VersionCompare.h"

namespace vl::updatefetch {
namespace {

constexpr std::uint32_t kLinkBlue = 0x00FF0000;
constexpr int kLinkWatchMs = 100;
constexpr int kShowNormal = 1;
constexpr int kClientWidth = 6585, kClientHeight = 1425;

}  // namespace

void Form1::Design() {
    Caption(u"Form1");
    BorderStyle(forms::kBorderFixedDialog);
    ShowInTaskbar(false);
    Move(0, 0, 6585, 1425);

    Add<forms::PictureBox>(u"Picture2", {240, 120, 495, 615}).BorderStyle(0);
    auto& message = Add<forms::Label>(u"Label1", {960, 120, 5415, 255});
    message.Caption(u"Label1");
    auto& box = Add<forms::PictureBox>(u"Picture1", {960, 480, 5175, 255});
    box.BorderStyle(0);
    // A child of Picture1, so its position counts from that box's corner and it moves along with
    // it.
    auto& link = AddTo<forms::Label>(&box, u"Label2", {0, 0, 5175, 255});
    link.ForeColor(kLinkBlue);
    // The label takes the size of its caption, and FitLinkBox passes that size on to the box.
    link.AutoSize(true);
    link.Caption(kDefaultWebSite);
    link.MouseMove = [this](int, int, double, double) { Label2_MouseMove(); };
    link.Click = [this] { Label2_Click(); };
    auto& ok = Add<forms::CommandButton>(u"Command1", {2520, 960, 1455, 375});
    ok.Caption(u"&OK");
    ok.Click = [this] { Command1_Click(); };
    auto& timer = Add<forms::TimerControl>(u"Timer1", {0, 0, 420, 420});
    timer.Timer = [this] { Timer1_Timer(); };
    // Below the client area: never seen, it only holds the reference file's address.
    Add<forms::TextBox>(u"Text1", {120, 2400, 1215, 285});
}

std::u16string Form1::GetTempPath() {
    std::u16string folder = win::GetTempPath();
    if (!folder.ends_with(u'\\')) folder += u'\\';
    return folder;
}

// Has to run again after Label2's caption changes: the label then has a new size, and Timer1_Timer
// would measure the pointer against the old box.
void Form1::FitLinkBox() {
    Label2->Move(0, 0, Label2->Width(), Label2->Height());
    Picture1->Move(Picture1->Left(), Picture1->Top(), Label2->Width(), Label2->Height());
}

// Steps wrapped in `next` follow Visual Basic's On Error Resume Next, so that trouble with the
// layout does not stop the check.
void Form1::Form_Load() {
    vb::ResumeNext next;
    // The designed size is the client area's; the border and caption bar come on top of it.
    next([&] {
        // Outer size less client size is the frame. With a Width of 6675 and a ScaleWidth of 6585
        // the frame is 90, and the form becomes 6585 + 90 wide.
        Move(0, 0, kClientWidth + Width() - ScaleWidth(), kClientHeight + Height() - ScaleHeight());
    });
    next([&] { CenterOnScreen(); });
    next([&] { FitLinkBox(); });
    // Comes before the download, which holds this thread until it ends.
    next([&] { Hide(); });
    const std::u16string folder = GetTempPath();
    const UpdateSettings settings =
        ReadUpdateSettings(win::JoinPath(win::Machine::ProgramFolder(), u"Update.ini"));
    // No server named (as Update.ini ships): nothing to ask, nothing to say.
    if (settings.updateServer.empty()) {
        Unload();
        return;
    }
    next([&] { Text1->Text(ReferenceAddress(settings.updateServer)); });
    const std::u16string newest = FetchNewestVersion(Text1->Text(), folder);
    // A failed download gives an empty text, which is no version, so it leaves by this way too.
    if (!IsNewerVersion(settings.installed, newest)) {
        Unload();
        return;
    }
    next([&] { Label1->Caption(settings.message); });
    next([&] { Caption(settings.title); });
    next([&] { Label2->Caption(settings.webSite); });
    next([&] { FitLinkBox(); });
    next([&] { Show(); });
}

void Form1::Form_Unload(int& /*cancel*/) {
    forms::End();
}

// Each move over the link starts the watch again; the timer runs until it finds the pointer
// outside.
void Form1::Label2_MouseMove() {
    forms::Font font = Label2->GetFont();
    font.Underline = true;
    Label2->SetFont(font);
    Timer1->Interval(kLinkWatchMs);
    Timer1->Enabled(true);
}

void Form1::Timer1_Timer() {
    // The pointer comes in screen pixels, while the box's size is in twips, so both coordinates
    // are converted before they are compared.
    const win::POINT client = win::ScreenToClient(Picture1->hWnd(), desktop::GetCursorPos());
    const int x = forms::PixelsToTwipsX(client.x);
    const int y = forms::PixelsToTwipsY(client.y);
    // The box's right and bottom edges belong to it.
    if (x < 0 || y < 0 || x > Picture1->Width() || y > Picture1->Height()) {
        forms::Font font = Label2->GetFont();
        font.Underline = false;
        Label2->SetFont(font);
        Timer1->Enabled(false);
    }
}

void Form1::Label2_Click() {
    const std::u16string address = Label2->Caption();
    // Only a web address goes to the shell: it must open the browser, never start a program.
    if (http::IsWebAddress(address))
        win::ShellExecute(win::GetDesktopWindow(), u"open", address, u"", u"", kShowNormal);
    // Reached whether or not the address was opened.
    Unload();
}

void Form1::Command1_Click() {
    Unload();
}

}  // namespace vl::updatefetch
