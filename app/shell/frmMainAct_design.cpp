// The main form's design: the options dialog's tab strip, its frames and their controls, the
// hidden parts (background image, image list, timers). Frames are placed for the large layout;
// tbtab_Click shows those of the selected tab.
#include "app/shell/frmMainAct.h"

#include "app/shell/ErrorHandling.h"
#include "platform/base/colour.h"

namespace vl::app {
namespace {

constexpr OLE_COLOR kDialogFace = colour::kSystemColourFlag | colour::COLOR_BTNFACE;
// The frames share this left edge and width: 390 + 6300 = 6690, inside the tab strip's right edge
// at 120 + 6840 = 6960. The first frame of each tab starts at kFrameTop, so frames of different
// tabs overlap and only their visibility keeps them apart.
constexpr int kFrameLeft = 390;
constexpr int kFrameTop = 900;
constexpr int kFrameWidth = 6300;

// A text box that reads as a label: no border, the dialog's face, not editable.
forms::TextBox& AsCaption(forms::TextBox& box, std::u16string_view text) {
    box.BorderStyle(0);
    box.BackColor(kDialogFace);
    // Locked stops the user's typing, not the program's, so code can still set Text afterwards.
    box.Locked(true);
    box.Text(text);
    return box;
}

}  // namespace

// The index is the tab's position in the strip, from 0 for Speech to 5 for About. cmdProns and
// cmdReset are listed beside the frames because they sit directly on the form, and no frame hides
// them along with itself. A control added to the form for one tab needs its name here too, while
// one inside a listed frame does not.
const std::array<std::vector<std::u16string_view>, 6>& frmMainAct::TabFrames() {
    static const std::array<std::vector<std::u16string_view>, 6> frames{{
        {u"fraVoices", u"fraSettings"},
        {u"fraRead", u"cmdProns", u"fraInteraction"},
        {u"fraColours", u"fraMouse", u"fraTR"},
        {u"fraStartup", u"fraUpdates", u"cmdReset"},
        {u"fraMask"},
        {u"fraAbout"},
    }};
    return frames;
}

// Creation order is stacking order: caption boxes, then frames and buttons, then the hidden parts,
// and the tab strips at the bottom. A strip made earlier would lie over whatever is made after it.
void frmMainAct::Design() {
    Caption(u"Vocaline");
    BorderStyle(forms::kBorderFixedSingle);
    ControlBox(true);

    // The caption boxes come first: the first control made lies on top, and they cover the
    // tabs' own captions (PlaceTabCaptions puts each on its tab), each a little narrower.
    struct TabCaption {
        std::u16string_view text;
        int width;
    };
    // Entry i belongs to kTabCaptionBoxes[i], so the two lists must keep the same order and
    // length; the loop below runs over the names and indexes this array without a check.
    const std::array<TabCaption, 6> captions{{{u"Speech", 600},
                                              {u"Customise Speech", 1440},
                                              {u"Appearance", 940},
                                              {u"Program", 690},
                                              {u"Mask", 460},
                                              {u"About", 480}}};
    // These positions hold until PlaceTabCaptions moves the boxes. Each box starts 120 after the
    // one before ends: 210, then 210 + 600 + 120 = 930, then 930 + 1440 + 120 = 2490.
    int left = 210;
    for (std::size_t i = 0; i < kTabCaptionBoxes.size(); ++i) {
        AsCaption(Add<forms::TextBox>(std::u16string(kTabCaptionBoxes[i]),
                                      {left, 195, captions[i].width, 225}),
                  captions[i].text);
        left += captions[i].width + 120;
    }

    DesignSpeechTabs();
    DesignAppearanceTabs();
    DesignProgramTabs();

    auto& ok = Add<forms::CommandButton>(u"cmdOK", {4440, 6420, 1215, 375});
    ok.Caption(u"OK");
    ok.Default(true);
    ok.Click = [this] { Contained(program(), u"cmdOK_Click", [&] { cmdOK_Click(); }); };
    auto& cancel = Add<forms::CommandButton>(u"cmdCancel", {5760, 6420, 1215, 375});
    cancel.Caption(u"Cancel");
    cancel.Cancel(true);

    DesignHiddenParts();
    DesignHostedControls();

    // The tab strips lie under the frames and caption boxes, so they are made last.
    auto& tabs = Add<forms::TabStrip>(u"tbtab", {120, 120, 6840, 6120});
    // The order must match TabFrames and the captions above: Appearance is the third tab and goes
    // with index 2, the entry that begins with fraColours.
    tabs.Add(0, u"Speech", u"Speech");
    tabs.Add(0, u"Customise Speech", u"Customise Speech");
    tabs.Add(0, u"Appearance", u"Appearance");
    tabs.Add(0, u"Program", u"Program");
    tabs.Add(0, u"Mask", u"Mask");
    tabs.Add(0, u"About", u"About");
    tabs.Click = [this] { tbtab_Click(); };
    // The one-tab strip of the small dialog, hidden while the full dialog shows.
    auto& one = Add<forms::TabStrip>(u"tbTabSpeech", {120, 120, 6840, 6120});
    one.Add(0, u"Speech", u"Speech");
    // This strip has the same rectangle as tbtab, so only one of the two may show at a time.
    one.Visible(false);
    one.Enabled(false);
}

void frmMainAct::DesignSpeechTabs() {
    // Tab 1: the voice, its speed and what is spoken.
    auto& voices = Add<forms::Frame>(u"fraVoices", {kFrameLeft, kFrameTop, kFrameWidth, 1935});
    // Positions given to AddTo count from the frame's corner, not the form's: cmbVoices at 240,
    // 360 lies near 390 + 240 = 630, 900 + 360 = 1260 on the form. Moving a frame therefore moves
    // its controls with it.
    voices.Caption(u"How I want speech to sound");
    auto& list = AddTo<forms::ComboBox>(&voices, u"cmbVoices", {240, 360, 3855, 315});
    // A drop-down list accepts only its own entries, so the user cannot type a voice name. None
    // are added here; the list has to be filled before a voice can be chosen.
    list.Style(forms::ComboBox::kDropdownList);
    auto& test = AddTo<forms::CommandButton>(&voices, u"cmdTestSpeech", {4320, 330, 1695, 375});
    test.Caption(u"&Test Voice");
    // The letter after & is the access key. This tab uses T, S, E, P, V and N once each, and a new
    // caption here needs a free letter. Letters may repeat on another tab, as P does for
    // Pronunciations.
    AddTo<forms::CheckBox>(&voices, u"chkSpeed", {240, 960, 1215, 315}).Caption(u"&Speed");
    auto& speed = AddTo<forms::Slider>(&voices, u"sldSpeed", {1560, 900, 4455, 630});
    // The slider has ten stops, and a page step of 1 passes over none of them.
    speed.Min(1);
    speed.Max(10);
    speed.LargeChange(1);
    speed.Click = [this] { sldSpeed_Click(); };

    // fraVoices ends at 900 + 1935 = 2835 and this frame starts at 900 + 2100 = 3000, which leaves
    // a gap of 165. A taller fraVoices means a larger offset here.
    auto& settings =
        Add<forms::Frame>(u"fraSettings", {kFrameLeft, kFrameTop + 2100, kFrameWidth, 1800});
    settings.Caption(u"What I want to hear");
    auto& speech = AddTo<forms::CheckBox>(&settings, u"chkSpeech", {240, 300, 5775, 315});
    speech.Caption(u"&Enable Vocaline Speech");
    // The check box is made but not shown, so code can still reach it by name.
    speech.Visible(false);
    AddTo<forms::CheckBox>(&settings, u"chkSelection", {240, 660, 5775, 315})
        .Caption(u"S&peak text selections");
    AddTo<forms::CheckBox>(&settings, u"chkReadBrowse", {240, 1020, 5775, 315})
        .Caption(u"Speak &Vocaline options and menus");
    AddTo<forms::CheckBox>(&settings, u"chkUse", {240, 1380, 5775, 315})
        .Caption(u"I wa&nt to allow websites to choose custom voices");

    // Tab 2: how pages are read.
    auto& read = Add<forms::Frame>(u"fraRead", {kFrameLeft, kFrameTop, kFrameWidth, 1920});
    read.Caption(u"Reading");
    AddTo<forms::CheckBox>(&read, u"chkContRead", {240, 300, 5775, 315})
        .Caption(u"&Automatically read next sentence");
    AddTo<forms::CheckBox>(&read, u"chkIdentify", {240, 660, 3855, 315})
        .Caption(u"&I want links to be identified");
    auto& hyper = AddTo<forms::TextBox>(&read, u"txtHyper", {4200, 630, 1815, 315});
    hyper.Text(u"Hyperlink");
    hyper.MaxLength(30);
    AddTo<forms::CheckBox>(&read, u"chkMP3", {240, 1020, 5775, 315})
        .Caption(u"&Mp3 Whole Web Page if no selection");
    // This button is a child of the form, so its position is in form coordinates: 2940 clears the
    // bottom of fraRead at 900 + 1920 = 2820, and its own bottom at 3315 clears fraInteraction at
    // 3480.
    auto& prons = Add<forms::CommandButton>(u"cmdProns", {kFrameLeft, 2940, 2415, 375});
    prons.Caption(u"&Pronunciations...");
    prons.Click = [this] { Contained(program(), u"cmdProns_Click", [&] { cmdProns_Click(); }); };

    auto& interaction = Add<forms::Frame>(u"fraInteraction", {kFrameLeft, 3480, kFrameWidth, 1440});
    interaction.Caption(u"Starting and stopping speech");
    AddTo<forms::CheckBox>(&interaction, u"chkUseCtl", {240, 300, 5775, 315})
        .Caption(u"I want the &CTRL key to stop and start speech");
    AddTo<forms::CheckBox>(&interaction, u"chkHotkey", {240, 660, 3375, 315})
        .Caption(u"I want this &key to stop and start speech");
    // Made with AddElement as index 0 of its name, so code that looks it up has an index to give
    // as well as the name.
    AddElement<forms::TextBox>(&interaction, u"txtHotKeyAssign", 0, {3720, 630, 2295, 315})
        .Text(u"None");
}

void frmMainAct::DesignAppearanceTabs() {
    // Tab 3: colours, pointers and the text reader window.
    auto& colours = Add<forms::Frame>(u"fraColours", {kFrameLeft, kFrameTop, kFrameWidth, 1440});
    colours.Caption(u"Colours");
    AddTo<forms::CheckBox>(&colours, u"chkHighlight", {240, 300, 5775, 315})
        .Caption(u"I &want text to be coloured as it is spoken");
    AddTo<forms::Label>(&colours, u"lblFore", {240, 780, 1095, 255}).Caption(u"Text:");
    AddTo<ColourPicker>(&colours, u"cpFore", {1440, 720, 855, 375}).Value(0x000000);
    AddTo<forms::Label>(&colours, u"lblBack", {2640, 780, 1095, 255}).Caption(u"Highlight:");
    // The bytes of the colour run blue, green, red from the high end, so 0x00FFFF is blue 0, green
    // 255, red 255, which is yellow. Value also paints the picker, so it shows this colour at
    // once.
    AddTo<ColourPicker>(&colours, u"cpBack", {3840, 720, 855, 375}).Value(0x00FFFF);

    // The frames of this tab are stacked by hand: fraColours ends at 900 + 1440 = 2340, this one
    // runs from 2460 to 3195, and fraTR follows at 3300. A change of one height means moving the
    // frames below it.
    auto& mouse = Add<forms::Frame>(u"fraMouse", {kFrameLeft, 2460, kFrameWidth, 735});
    mouse.Caption(u"Mouse pointers");
    AddTo<forms::CheckBox>(&mouse, u"chkShowIcon", {240, 300, 5775, 315})
        .Caption(u"Sh&ow coloured mouse pointers on enabled web pages");

    auto& reader = Add<forms::Frame>(u"fraTR", {kFrameLeft, 3300, kFrameWidth, 1215});
    reader.Caption(u"Text Reader Window");
    AddTo<forms::CheckBox>(&reader, u"chkTextRead", {240, 300, 5775, 315})
        .Caption(u"Use the &Text Reader Window");
    AddTo<forms::ComboBox>(&reader, u"cmbReaderWin", {240, 720, 3855, 315})
        .Style(forms::ComboBox::kDropdownList);

    // Tab 5: the screen mask.
    auto& mask = Add<forms::Frame>(u"fraMask", {kFrameLeft, kFrameTop, kFrameWidth, 1215});
    mask.Caption(u"Screen mask");
}

void frmMainAct::DesignProgramTabs() {
    // Tab 4: start-up and updates.
    auto& startup = Add<forms::Frame>(u"fraStartup", {kFrameLeft, kFrameTop, kFrameWidth, 735});
    startup.Caption(u"Starting Vocaline");
    AddTo<forms::CheckBox>(&startup, u"chkAlwaysStart", {240, 300, 5775, 315})
        .Caption(u"Start Vocaline when &Windows starts");

    auto& updates = Add<forms::Frame>(u"fraUpdates", {kFrameLeft, 1740, kFrameWidth, 1335});
    updates.Caption(u"Updates");
    AddTo<forms::CheckBox>(&updates, u"chkUpdateSite", {240, 300, 3735, 315})
        .Caption(u"&Check for updates every day");
    AddTo<forms::CommandButton>(&updates, u"cmdUpdate", {4200, 270, 1815, 375})
        .Caption(u"Update &now");
    // The box starts empty and is locked to the user, so its text can only come from code.
    AsCaption(AddTo<forms::TextBox>(&updates, u"txtLastUpdate", {240, 780, 5775, 315}), u"");
    // Placed on the form below fraUpdates, which ends at 1740 + 1335 = 3075.
    auto& reset = Add<forms::CommandButton>(u"cmdReset", {kFrameLeft, 3240, 2415, 375});
    reset.Caption(u"&Reset to defaults");

    // Tab 6: about the program.
    auto& about = Add<forms::Frame>(u"fraAbout", {kFrameLeft, kFrameTop, kFrameWidth, 3375});
    about.Caption(u"About Vocaline");
    const std::array<std::u16string_view, 5> texts{u"txtTitle", u"txtVersion", u"txtDesc",
                                                   u"txtOnlineHelp", u"txtVisitVL"};
    // Rows are 540 apart: the tops are 300, 840, 1380, 1920 and 2460, and the last row ends at
    // 2895 inside the frame's 3375. A sixth row would end at 3000 + 435 = 3435, so the frame would
    // have to grow.
    for (std::size_t i = 0; i < texts.size(); ++i)
        AsCaption(AddTo<forms::TextBox>(&about, std::u16string(texts[i]),
                                        {240, 300 + static_cast<int>(i) * 540, 5775, 435}),
                  u"");
    // The lookup result is used without a null check, which holds because the loop above has just
    // made txtTitle. The other four boxes stay empty here.
    FindControl(u"txtTitle")->Let(u"Text", com::Variant(u"Vocaline"));
}

void frmMainAct::DesignHiddenParts() {
    // A background picture kept on the form for the pop-up notices.
    AddElement<forms::Image>(nullptr, u"imgBack", 0, {0, 0, 375, 375}).Visible(false);
    // The pictures of the notification-area menu's items.
    Add<forms::ImageList>(u"ImageList1", {0, 0, 480, 480});

    // Sets the interval before enabling, so a timer never starts on an interval other than its
    // own. It returns the control so that a handler can be attached in the same statement.
    auto timer = [this](std::u16string name, int interval, bool enabled) -> forms::TimerControl& {
        auto& t = Add<forms::TimerControl>(std::move(name), {0, 0, 420, 420});
        t.Interval(interval);
        t.Enabled(enabled);
        return t;
    };
    // Enabled from the start, because this tick acts on blnUnload: a request to close made by
    // another window takes effect at the next tick, about 200 ms later at most when the thread is
    // idle.
    timer(u"tmrMouse", kHousekeepingMs, true).Timer = [this] { tmrMouse_Timer(); };
    // The focus tracker is started by the form's load once the dialog is set up.
    timer(u"tmrFocus", 0, false);
    timer(u"timerCtrlKey", kCtrlKeyMs, true);
    timer(u"tmrWorking", kWorkingMs, true);
    // Starts disabled, so it does not tick until code enables it.
    timer(u"tmrTestSpeech", kTestSpeechMs, false);
}

}  // namespace vl::app
