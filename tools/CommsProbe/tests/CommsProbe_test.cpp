// CommsProbe as a real process beside this one, which broadcasts through the registered
// controller as the options dialog does.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/gdi/picture.h"
#include "platform/testing/program_process.h"
#include "platform/win/file_mapping.h"
#include "platform/win/machine.h"

namespace {

namespace fs = std::filesystem;
using vl::com::ComPtr;
using vl::testing::ProgramProcess;

std::int32_t ClientCount() {
    const auto counter = vl::win::FileMapping::Open(u"qlcomevtnumofclients");
    if (!counter) return 0;
    return std::atomic_ref(*reinterpret_cast<std::int32_t*>(counter->Data())).load();
}

// How many pixels of the picture have exactly this colour.
int PixelsOf(const fs::path& png, vl::gdi::Rgba colour) {
    const auto picture = vl::gdi::LoadPicture(png.u16string());
    if (!picture) return -1;
    const auto& image = picture->first();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.At(x, y) == colour;
    return count;
}

constexpr vl::gdi::Rgba kRed{255, 0, 0, 255};
constexpr vl::gdi::Rgba kBlue{0, 0, 255, 255};
// A colour label is 97 x 33 pixels; its caption covers a little of it.
constexpr int kMostOfALabel = 2500;

class CommsProbe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(apartment_.result(), S_OK);
        ASSERT_EQ(vl::com::RegisterServer(BUS_COMPONENT), S_OK);
    }

    // One controller per broadcast, as the options dialog makes them.
    static ComPtr<IqlCommunicationController> Controller() {
        ComPtr<IqlCommunicationController> controller;
        EXPECT_EQ(vl::com::CoCreate(CLSID_qlCommunicationController, controller), S_OK);
        return controller;
    }
    static ComPtr<IqlCommunicationController2> Controller2() {
        return Controller().As<IqlCommunicationController2>();
    }

    // Saves the probe's form and waits until it is written.
    static fs::path SaveForm(ProgramProcess& probe, const std::string& name) {
        const fs::path review = COMMS_PROBE_REVIEW_DIR;
        fs::create_directories(review);
        const fs::path png = review / name;
        probe.Send("png " + png.string());
        EXPECT_TRUE(probe.WaitForLine("Saved " + png.string()));
        return png;
    }

    vl::com::ScopedApartment apartment_;
};

TEST_F(CommsProbe, ShowsEveryBroadcastInOrderAndLeavesTheBusAsItFoundIt) {
    ProgramProcess probe(COMMS_PROBE_PROGRAM, {});
    ASSERT_TRUE(probe.WaitForLine("Listening to the settings bus"));
    EXPECT_EQ(ClientCount(), 1);
    const fs::path before = SaveForm(probe, "CommsProbe-start.png");
    EXPECT_EQ(PixelsOf(before, kRed), 0);
    probe.ClearLines();

    const VARIANT_BOOL on = VARIANT_TRUE, off = VARIANT_FALSE;
    struct Step {
        std::function<HRESULT()> broadcast;
        std::string line;
    };
    const std::vector<Step> steps{
        {[] { return Controller()->put_Voice(vl::com::Bstr(u"Adult Male").get()); },
         "Voice: Adult Male"},
        {[] { return Controller()->put_Speed(50); }, "Speed: 50"},
        {[&] { return Controller()->put_SpeechEnabled(on); }, "Speech Enabled: 1"},
        {[&] { return Controller()->put_CustomPointersEnabled(on); }, "Enable custom pointers: 1"},
        {[&] { return Controller()->put_ColouringEnabled(on); }, "Enable colouring: 1"},
        {[] { return Controller()->PronunciationsChanged(); }, "Pronunciations have changed"},
        {[&] { return Controller()->put_TextReaderEnabled(on); }, "Enable the text reader: 1"},
        {[&] { return Controller()->put_TranslucentTextReaderEnabled(on); },
         "Enabled translucent colouring in the  text reader: 1"},
        {[] { return Controller()->put_FGColour(255); }, "FG Color: 255"},
        {[] { return Controller()->put_BGColour(16711680); }, "BG Color: 16711680"},
        {[] { return Controller()->put_TextReaderMode(trmFloating); },
         "Text Reader mode =  Floating window"},
        {[&] { return Controller()->put_ContinuousReading(on); }, "Enabled continuous reading: 1"},
        {[&] { return Controller()->put_WatchSelections(on); }, "Enabled watch for selections: 1"},
        {[&] { return Controller()->put_IdentifyHyperlinks(on); },
         "Enabled identify hyperlinks: 1"},
        {[&] { return Controller()->put_SpeakingState(on); }, "Speaking state: 1"},
        {[] { return Controller()->SpeechShortcutStateChanged(); }, "Stop shortcut pressed"},
        {[] { return Controller2()->SaveToMp3(); }, "Save to MP3"},
        // A speed the scroll bar cannot take leaves the display as it was.
        {[] { return Controller()->put_Speed(150); }, "Speed: 50"},
        {[] { return Controller()->put_TextReaderMode(trmTicker); }, "Text Reader mode =  Ticker"},
        {[] { return Controller()->put_TextReaderMode(trmWord); }, "Text Reader mode =  Word"},
        {[] { return Controller()->put_TextReaderMode(static_cast<qlTextReaderMode>(7)); },
         "Text Reader mode =  Word"},
        {[&] { return Controller()->put_WatchSelections(off); }, "Enabled watch for selections: 0"},
        {[] { return Controller2()->DoDictionaryLookup(); }, "Lookup dictionary"},
        {[] { return Controller2()->DoTranslate(); }, "Translate"},
        {[] { return Controller2()->SpeakSelection(4660); }, "Speak selection: 4660"},
        {[&] { return Controller2()->put_Speaking(on); }, "Speaking: -1"},
        {[] { return Controller2()->StopSpeech(); }, "Stop speech"},
    };
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        // Each waits for its line: a value broadcast twice before the probe reads it is seen once.
        const std::size_t before = probe.lines().size();
        ASSERT_EQ(step.broadcast(), S_OK) << step.line;
        ASSERT_TRUE(probe.ReadUntil([&](const auto& lines) { return lines.size() > before; }))
            << step.line;
        expected.push_back(step.line);
    }
    EXPECT_EQ(probe.lines(), expected);

    const fs::path after = SaveForm(probe, "CommsProbe.png");
    EXPECT_GE(PixelsOf(after, kRed), kMostOfALabel);
    EXPECT_GE(PixelsOf(after, kBlue), kMostOfALabel);

    EXPECT_EQ(probe.Quit(), 0);
    EXPECT_EQ(ClientCount(), 0);
}

TEST_F(CommsProbe, WithoutTheBusRegisteredItEndsWithAnError) {
    vl::win::ScopedMachineRoot bare;  // nothing registered
    ProgramProcess probe(COMMS_PROBE_PROGRAM, {});
    EXPECT_EQ(probe.Quit(), 1);
    EXPECT_TRUE(probe.lines().empty());
}

TEST_F(CommsProbe, AnArgumentIsRefusedBeforeItListens) {
    ProgramProcess probe(COMMS_PROBE_PROGRAM, {"--verbose"});
    EXPECT_EQ(probe.Wait(), 2);
    EXPECT_EQ(ClientCount(), 0) << "it never joined the bus";
}

}  // namespace
