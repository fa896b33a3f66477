// The main form's design: the options dialog at its small size (the large dialog is this design
// scaled by the layout code), and the hidden parts (background image, image list, timers).
//
// Every place and size is in twips, in the control's container. Given by the dialog's own
// description: the client area (5712 × 5580), the two tab strips (120, 120, 5415 × 4575), the
// six caption boxes over the tabs, the frames' places on their tabs (Left 240; fraRead and the
// Mask and About frames at Top 600, fraInteraction at 3060; txtVisitCredits at 3000 in the About
// frame), the captions, texts, slider ranges, the picker colours and the link colours. Everything
// else here (the other places and sizes, the frames' heights, the About description, the caption
// of cmdReset, the title font) is ours, chosen to fit those, and this is the one place that holds
// it.
#include "app/mainform/frmMainAct.h"

#include "app/shell/ErrorHandling.h"
#include "platform/base/colour.h"

namespace vl::app {
namespace {

constexpr OLE_COLOR kDialogFace = colour::kSystemColourFlag | colour::COLOR_BTNFACE;
// The links' designed text colour: red 0, green 0, blue 192.
constexpr OLE_COLOR kLinkColour = 12582912;

constexpr int kFrameLeft = 240;
constexpr int kTabTop = 600;
constexpr int kFrameWidth = 5175;
// Inside a frame: the left margin and the width of a full row.
constexpr int kInset = 180;
constexpr int kRowWidth = 4815;
constexpr int kRowHeight = 255;

// A text box that reads as a label: no border, the dialog's face.
forms::TextBox& AsCaption(forms::TextBox& box, std::u16string_view text, bool locked = true) {
    box.BorderStyle(0);
    box.BackColor(kDialogFace);
    box.Locked(locked);
    box.Text(text);
    return box;
}

forms::TextBox& AsLink(forms::TextBox& box, std::u16string_view text, bool underlined) {
    AsCaption(box, text);
    box.ForeColor(kLinkColour);
    forms::Font font = box.GetFont();
    font.Underline = underlined;
    box.SetFont(font);
    return box;
}

}  // namespace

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

void frmMainAct::Design() {
    Caption(u"Vocaline");
    BorderStyle(forms::kBorderFixedSingle);
    ControlBox(true);
    KeyPreview(true);

    // The caption boxes come first: the first control made lies on top, over the tab strip.
    struct TabCaption {
        std::u16string_view text;
        forms::Placement place;
    };
    const std::array<TabCaption, 6> captions{{{u"Speech", {240, 180, 615, 210}},
                                              {u"Customise Speech", {960, 180, 1335, 210}},
                                              {u"Appearance", {2475, 180, 930, 210}},
                                              {u"Program", {3520, 180, 630, 210}},
                                              {u"Mask", {4280, 180, 390, 195}},
                                              {u"About", {4850, 180, 450, 195}}}};
    for (std::size_t i = 0; i < kTabCaptionBoxes.size(); ++i) {
        // "Appearance" passes the focus on at once and is the one not locked.
        AsCaption(Add<forms::TextBox>(std::u16string(kTabCaptionBoxes[i]), captions[i].place),
                  captions[i].text, i != 2);
    }

    DesignSpeechTabs();
    DesignAppearanceTabs();
    DesignProgramTabs();

    // Below the tab strip.
    Add<forms::CheckBox>(u"chkAdvanced", {120, 4800, 2775, kRowHeight})
        .Caption(u"S&how me more options");
    auto& smaller = Add<forms::CheckBox>(u"chkSmaller", {120, 5160, 2775, kRowHeight});
    smaller.Caption(u"S&maller Dialog");
    smaller.Value(forms::CheckBox::kChecked);
    AsLink(Add<forms::TextBox>(u"txtOnlineHelp", {3120, 4800, 2415, 225}), u"Vocaline Online Help",
           true);
    auto& ok = Add<forms::CommandButton>(u"cmdOK", {3120, 5100, 1215, 375});
    ok.Caption(u"OK");
    ok.Default(true);
    ok.Click = [this] { Contained(program(), u"cmdOK_Click", [&] { cmdOK_Click(); }); };
    auto& cancel = Add<forms::CommandButton>(u"cmdCancel", {4380, 5100, 1215, 375});
    cancel.Caption(u"Cancel");
    cancel.Cancel(true);
    cancel.Click = [this] { Contained(program(), u"cmdCancel_Click", [&] { cmdCancel_Click(); }); };

    DesignHiddenParts();
    DesignHostedControls();

    // The tab strips lie under the frames and caption boxes, so they are made last; the one-tab
    // strip of the simple view lies on the six-tab one, hidden while the full view shows.
    auto& tabs = Add<forms::TabStrip>(u"tbtab", {120, 120, 5415, 4575});
    for (const std::u16string_view key :
         {u"Speech", u"Customise Speech", u"Appearance", u"Program", u"Mask", u"About"})
        tabs.Add(0, key, key);
    tabs.Click = [this] { tbtab_Click(); };
    auto& one = Add<forms::TabStrip>(u"tbTabSpeech", {120, 120, 5415, 4575});
    one.Add(0, u"Speech", u"Speech");
    one.Visible(false);
    one.Enabled(false);

    WireOptionsDialog();
}

void frmMainAct::DesignSpeechTabs() {
    // Tab 1: the voice, its speed and what is spoken.
    auto& voices = Add<forms::Frame>(u"fraVoices", {kFrameLeft, kTabTop, kFrameWidth, 1815});
    voices.Caption(u"How I want speech to sound");
    AsCaption(AddTo<forms::TextBox>(&voices, u"txtCurrent", {kInset, 330, 1575, 225}),
              u"My current voice:");
    AddTo<forms::ComboBox>(&voices, u"cmbVoices", {1800, 285, 3195, 315})
        .Style(forms::ComboBox::kDropdownList);
    AddTo<forms::CheckBox>(&voices, u"chkSpeed", {kInset, 840, 1095, kRowHeight})
        .Caption(u"&Speed");
    auto& speed = AddTo<forms::Slider>(&voices, u"sldSpeed", {1320, 780, 3675, 450});
    speed.Min(1);
    speed.Max(10);
    speed.SmallChange(1);
    speed.LargeChange(1);
    speed.Click = [this] { sldSpeed_Click(); };
    auto& testSpeech =
        AddTo<forms::CommandButton>(&voices, u"cmdTestSpeech", {3600, 1320, 1395, 375});
    testSpeech.Caption(u"&Test Voice");
    testSpeech.Click = [this] {
        Contained(program(), u"cmdTestSpeech_Click", [&] { cmdTestSpeech_Click(); });
    };

    auto& settings = Add<forms::Frame>(u"fraSettings", {kFrameLeft, 2520, kFrameWidth, 1215});
    settings.Caption(u"What I want Vocaline to read");
    auto& speech = AddTo<forms::CheckBox>(&settings, u"chkSpeech", {10000, 300, kRowWidth, 255});
    speech.Caption(u"&Enable Vocaline Speech");
    speech.Visible(false);
    AddTo<forms::CheckBox>(&settings, u"chkSelection", {10000, 300, 75, kRowHeight})
        .Caption(u"S&peak text selections");
    AddTo<forms::CheckBox>(&settings, u"chkReadBrowse", {kInset, 300, kRowWidth, kRowHeight})
        .Caption(u"Speak &Vocaline options and menus");
    AddTo<forms::CheckBox>(&settings, u"chkUse", {kInset, 660, kRowWidth, kRowHeight})
        .Caption(u"I wa&nt to allow websites to choose custom voices");

    // Tab 2: how pages are read, and the keys that stop and start speech.
    auto& read = Add<forms::Frame>(u"fraRead", {kFrameLeft, kTabTop, kFrameWidth, 1800});
    read.Caption(u"How I want to read webpages");
    AddTo<forms::CheckBox>(&read, u"chkContRead", {kInset, 300, kRowWidth, kRowHeight})
        .Caption(u"&Automatically read next sentence");
    AddTo<forms::CheckBox>(&read, u"chkIdentify", {kInset, 630, kRowWidth, kRowHeight})
        .Caption(u"&I want links to be identified");
    AddTo<forms::CheckBox>(&read, u"chkHyperlink", {kInset, 990, 1815, kRowHeight})
        .Caption(u"H&yperlink text:");
    auto& hyper = AddTo<forms::TextBox>(&read, u"txtHyper", {2100, 960, 2895, 315});
    hyper.Text(u"Hyperlink");
    hyper.MaxLength(30);
    AddTo<forms::CheckBox>(&read, u"chkMP3", {kInset, 1380, kRowWidth, kRowHeight})
        .Caption(u"&Mp3 Whole Web Page if no selection");
    auto& prons = Add<forms::CommandButton>(u"cmdProns", {kFrameLeft, 2490, 2655, 375});
    prons.Caption(u"Change Word &Pronunciations");
    prons.Click = [this] { Contained(program(), u"cmdProns_Click", [&] { cmdProns_Click(); }); };

    auto& keys = Add<forms::Frame>(u"fraInteraction", {kFrameLeft, 3060, kFrameWidth, 1500});
    keys.Caption(u"My keyboard settings");
    AddTo<forms::CheckBox>(&keys, u"chkUseCtl", {kInset, 300, kRowWidth, kRowHeight})
        .Caption(u"I want the &CTRL key to stop and start speech");
    AddTo<forms::CheckBox>(&keys, u"chkHotkey", {kInset, 660, kRowWidth, kRowHeight})
        .Caption(u"I &want an alternative keypress to stop and start speech");
    AddTo<forms::CheckBox>(&keys, u"chkAlt", {kInset, 1065, 1935, kRowHeight})
        .Caption(u"A&lternative keypress:");
    AddElement<forms::TextBox>(&keys, u"txtHotKeyAssign", 0, {2220, 1035, 2775, 315}).Text(u"None");
}

void frmMainAct::DesignAppearanceTabs() {
    // Tab 3: colours, pointers and the text reader window.
    auto& colours = Add<forms::Frame>(u"fraColours", {kFrameLeft, kTabTop, kFrameWidth, 1575});
    colours.Caption(u"My Text Colours");
    AddTo<forms::CheckBox>(&colours, u"chkHighlight", {kInset, 300, kRowWidth, kRowHeight})
        .Caption(u"I &want text to be coloured as it is spoken");
    AddTo<forms::CheckBox>(&colours, u"chkFore", {kInset, 690, 1695, kRowHeight})
        .Caption(u"&Foreground colour");
    AddTo<ColourPicker>(&colours, u"cpFore", {1920, 645, 735, 345}).Value(0x000000);
    AddTo<forms::CheckBox>(&colours, u"chkBack", {kInset, 1110, 1695, kRowHeight})
        .Caption(u"Bac&kground colour");
    AddTo<ColourPicker>(&colours, u"cpBack", {1920, 1065, 735, 345}).Value(0x00FFFF);
    auto& sample = AddTo<forms::TextBox>(&colours, u"chktrfont", {2880, 645, 2115, 765});
    sample.Text(u"Sample");
    sample.BorderStyle(0);
    sample.Locked(true);
    sample.Alignment(2);
    sample.SetFont({.Name = u"MS Sans Serif", .Size = 24, .Bold = true});

    auto& mouse = Add<forms::Frame>(u"fraMouse", {kFrameLeft, 2280, kFrameWidth, 675});
    mouse.Caption(u"Vocaline Mouse Pointers");
    AddTo<forms::CheckBox>(&mouse, u"chkShowIcon", {kInset, 300, kRowWidth, kRowHeight})
        .Caption(u"Sh&ow coloured mouse pointers on enabled web pages");

    auto& reader = Add<forms::Frame>(u"fraTR", {kFrameLeft, 3060, kFrameWidth, 1500});
    reader.Caption(u"Text Reader Window");
    AddTo<forms::CheckBox>(&reader, u"chkTextRead", {kInset, 300, kRowWidth, kRowHeight})
        .Caption(u"Use the &Text Reader Window");
    AddTo<forms::CheckBox>(&reader, u"chkWindow", {kInset, 690, 1455, kRowHeight})
        .Caption(u"W&indow Type:");
    AddTo<forms::ComboBox>(&reader, u"cmbReaderWin", {1680, 645, 3315, 315})
        .Style(forms::ComboBox::kDropdownList);
    AddTo<forms::CommandButton>(&reader, u"cmdTRFont", {kInset, 1035, 2175, 375})
        .Caption(u"Text &Size and Style");

    // Tab 5: the screen mask and the mouse underline.
    auto& mask = Add<forms::Frame>(u"fraMask", {kFrameLeft, kTabTop, kFrameWidth, 3855});
    mask.Caption(u"Screen Mask Options");
    auto& mode = AddTo<forms::Frame>(&mask, u"fraMouseUnder", {kInset, 300, kRowWidth, 735});
    mode.Caption(u"Mask or Mouse Underline");
    AddTo<forms::OptionButton>(&mode, u"rdShadeover", {kInset, 330, 2055, kRowHeight})
        .Caption(u"Screen Mask");
    AddTo<forms::OptionButton>(&mode, u"rdMouseUnderline", {2520, 330, 2055, kRowHeight})
        .Caption(u"Mouse Underline");
    // The two sliders, each in its frame between the captions of its ends.
    struct SliderFrame {
        std::u16string_view frame, caption, slider, low, lowText, high, highText;
        int top;
    };
    const SliderFrame sliders[] = {
        {u"fraOpacity", u"Opacity", u"sdrOpacity", u"lblClear", u"Clear", u"lblOpaque", u"Opaque",
         1140},
        {u"fraUnderThick", u"Underline Thickness", u"sdrUnderline", u"lblThin", u"Thin",
         u"lblThick", u"Thick", 2010},
    };
    for (const SliderFrame& s : sliders) {
        auto& frame =
            AddTo<forms::Frame>(&mask, std::u16string(s.frame), {kInset, s.top, kRowWidth, 795});
        frame.Caption(s.caption);
        AsCaption(AddTo<forms::TextBox>(&frame, std::u16string(s.low), {120, 360, 615, 225}),
                  s.lowText);
        auto& slider =
            AddTo<forms::Slider>(&frame, std::u16string(s.slider), {780, 270, 3255, 450});
        slider.Min(1);
        slider.Max(10);
        slider.SmallChange(1);
        slider.LargeChange(5);
        AsCaption(AddTo<forms::TextBox>(&frame, std::u16string(s.high), {4080, 360, 615, 225}),
                  s.highText);
    }
    auto& maskColour = AddTo<forms::Frame>(&mask, u"fraMaskColor", {kInset, 2880, kRowWidth, 735});
    maskColour.Caption(u"Screen Mask Color");
    AddTo<ColourPicker>(&maskColour, u"clrShadeover", {kInset, 270, 735, 345}).Value(255);
}

void frmMainAct::DesignProgramTabs() {
    // Tab 4: start-up and updates.
    auto& startup = Add<forms::Frame>(u"fraStartup", {kFrameLeft, kTabTop, kFrameWidth, 735});
    startup.Caption(u"Startup");
    AddTo<forms::CheckBox>(&startup, u"chkAlwaysStart", {kInset, 300, kRowWidth, kRowHeight})
        .Caption(u"A&lways start Vocaline when my computer starts");

    auto& updates = Add<forms::Frame>(u"fraUpdates", {kFrameLeft, 1440, kFrameWidth, 1335});
    updates.Caption(u"Updating Vocaline");
    AddTo<forms::CheckBox>(&updates, u"chkUpdateSite", {kInset, 330, 3135, kRowHeight})
        .Caption(u"&Check for updates every day");
    AddTo<forms::CommandButton>(&updates, u"cmdUpdate", {3480, 270, 1515, 375})
        .Caption(u"Update &now");
    AsCaption(AddTo<forms::TextBox>(&updates, u"txtLastUpdate", {kInset, 840, kRowWidth, 255}), u"",
              false);
    auto& reset = Add<forms::CommandButton>(u"cmdReset", {kFrameLeft, 2940, 1935, 375});
    reset.Caption(u"&Reset to defaults");
    reset.Click = [this] { Contained(program(), u"cmdReset_Click", [&] { cmdReset_Click(); }); };

    // Tab 6: about the program.
    auto& about = Add<forms::Frame>(u"fraAbout", {kFrameLeft, kTabTop, kFrameWidth, 3855});
    about.Caption(u"About Vocaline");
    auto& title = AsCaption(
        AddTo<forms::TextBox>(&about, u"txtTitle", {kInset, 330, kRowWidth, 375}), u"Vocaline");
    title.SetFont({.Name = u"MS Sans Serif", .Size = 12, .Bold = true});
    AsCaption(AddTo<forms::TextBox>(&about, u"txtVersion", {kInset, 780, kRowWidth, 255}),
              u"Version ");
    auto& description =
        AsCaption(AddTo<forms::TextBox>(&about, u"txtDesc", {kInset, 1140, kRowWidth, 1215}),
                  u"Vocaline reads the text on your screen aloud and colours each word as it is "
                  u"spoken.");
    description.MultiLine(true);
    AsLink(AddTo<forms::TextBox>(&about, u"txtVisitVL", {kInset, 2580, 2415, 225}),
           u"Open the Vocaline website", true);
    AsLink(AddTo<forms::TextBox>(&about, u"txtVisitCredits", {kInset, 3000, 1215, 225}),
           u"View Credits", false);
}

void frmMainAct::DesignHiddenParts() {
    // A background picture kept on the form for the pop-up notices.
    AddElement<forms::Image>(nullptr, u"imgBack", 0, {0, 0, 375, 375}).Visible(false);
    // The pictures of the notification-area menu's items.
    Add<forms::ImageList>(u"ImageList1", {0, 0, 480, 480});

    auto timer = [this](std::u16string name, int interval, bool enabled) -> forms::TimerControl& {
        auto& t = Add<forms::TimerControl>(std::move(name), {0, 0, 420, 420});
        t.Interval(interval);
        t.Enabled(enabled);
        return t;
    };
    timer(u"tmrMouse", kHousekeepingMs, true).Timer = [this] { tmrMouse_Timer(); };
    // The focus tracker is started by the form's load once the dialog is set up.
    timer(u"tmrFocus", 0, false).Timer = [this] { tmrFocus_Timer(); };
    timer(u"timerCtrlKey", kCtrlKeyMs, true).Timer = [this] {
        Contained(program(), u"timerCtrlKey_Timer", [&] { timerCtrlKey_Timer(); });
    };
    timer(u"tmrWorking", kWorkingMs, true).Timer = [this] { tmrWorking_Timer(); };
    // A press of "Update now" keeps its errors: the load's own call has the load's trap.
    cmdUpdate->Click = [this] {
        Contained(program(), u"cmdUpdate_Click", [&] { cmdUpdate_Click(); });
    };
    timer(u"tmrTestSpeech", kTestSpeechMs, false).Timer = [this] {
        Contained(program(), u"tmrTestSpeech_Timer", [&] { tmrTestSpeech_Timer(); });
    };
    DesignHotKey();
}

}  // namespace vl::app
