// Every toolbar test: the mask component registered in the test's fresh machine, the shipped
// pictures in its program folder, the user's data folder made as the main program makes it, COM
// on the test thread (the user-interface thread), and the toolbar closed at the end. The sink
// plays the main program: its Hide handler reads the hand-over file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "aids/Toolbar/HandOver.h"
#include "aids/Toolbar/Toolbar.h"
#include "aids/Toolbar/clsToolbar.h"
#include "aids/Toolbar/modToolbar.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/com/object.h"
#include "platform/forms/form.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace toolbar_test {

namespace com = vl::com;
namespace tb = vl::toolbar;
namespace fs = std::filesystem;

// One event as the sink saw it: its name, HoverOn's state, and for Hide the hand-over text.
struct Heard {
    std::string name;
    bool state = false;
    std::u16string text;
    friend bool operator==(const Heard&, const Heard&) = default;
};
inline Heard Event(std::string name) {
    return Heard{std::move(name), false, {}};
}
inline Heard HoverOnEvent(bool state) {
    return Heard{"HoverOn", state, {}};
}
inline Heard HideEvent(std::u16string text) {
    return Heard{"Hide", false, std::move(text)};
}

class Sink final : public com::Object<com::Dispinterface<__clsToolbar, Sink>> {
public:
    static const com::DispatchTable& DispatchTable() {
        using M = com::DispatchMembers<Sink>;
        static const com::DispatchTable table{
            M::Method(u"ShowSettings", 1, &Sink::ShowSettings),
            M::Method(u"Translate", 2, &Sink::Translate),
            M::Method(u"DictionaryLookup", 3, &Sink::DictionaryLookup),
            M::Method(u"HoverOff", 4, &Sink::HoverOff),
            M::Method(u"HoverOn", 5, &Sink::HoverOn),
            M::Method(u"MP3", 6, &Sink::MP3),
            M::Method(u"Play", 7, &Sink::Play),
            M::Method(u"Hide", 8, &Sink::Hide),
            M::Method(u"ClosingPosition", 9, &Sink::ClosingPosition)};
        return table;
    }
    HRESULT ShowSettings() { return Add(Event("ShowSettings")); }
    HRESULT Translate() { return Add(Event("Translate")); }
    HRESULT DictionaryLookup() { return Add(Event("DictionaryLookup")); }
    HRESULT HoverOff() { return Add(Event("HoverOff")); }
    HRESULT HoverOn(VARIANT_BOOL* state) { return Add(HoverOnEvent(FromVariantBool(*state))); }
    HRESULT MP3() { return Add(Event("MP3")); }
    HRESULT Play() { return Add(Event("Play")); }
    // As the main program's handler: the text (250 characters at most), then the key emptied.
    HRESULT Hide() {
        const std::u16string file = tb::HandOverFile();
        Heard h = HideEvent(vl::win::profile::GetStringW(file, u"ScreenRead", u"Text", u"", 250));
        if (!h.text.empty()) vl::win::profile::WriteStringW(file, u"ScreenRead", u"Text", u"");
        return Add(std::move(h));
    }
    HRESULT ClosingPosition(LONG*, LONG*) { return Add(Event("ClosingPosition")); }

    std::vector<Heard> heard;

private:
    HRESULT Add(Heard h) {
        heard.push_back(std::move(h));
        return S_OK;
    }
};

class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(SHADEOVER_MODULE), S_OK);
        program = vl::win::Machine::InstalledProgramFolder();
        setenv("VOCALINE_PROGRAM_FOLDER", program.c_str(), 1);
        for (const auto& entry : fs::directory_iterator(VOCALINE_SOURCE_DATA_DIR))
            if (entry.path().extension() == ".gif")
                fs::copy_file(entry.path(), program / entry.path().filename());
        MakeDataFolder();
        vl::forms::SetEndAction([] {});
    }
    void TearDown() override {
        toolbar.reset();
        tb::CloseToolbar();
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
        unsetenv("VOCALINE_PROGRAM_FOLDER");
    }
    static void MakeDataFolder() {
        const fs::path data = vl::win::ToHostPath(vl::win::FolderPart(tb::HandOverFile()));
        fs::create_directories(data);
    }

    // A toolbar made by the component's own class code, so that the test sees its window.
    void Create() { ASSERT_EQ(tb::CreateClsToolbar(IID__clsToolbar, toolbar.put_void()), S_OK); }
    void Listen() {
        com::ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(toolbar->QueryInterface(IID_IConnectionPointContainer, container.put_void()),
                  S_OK);
        com::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(IID___clsToolbar, point.put()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
    }
    // The main program's start: the layout, the mask's settings (which connect), the bar shown.
    void ShowBar(bool dict = true, bool trans = true) {
        VARIANT_BOOL d = ToVariantBool(dict), t = ToVariantBool(trans);
        ASSERT_EQ(toolbar->SetShowDict(&d), S_OK);
        ASSERT_EQ(toolbar->SetShowTrans(&t), S_OK);
        SHORT opacity = 5, thickness = 3;
        LONG colour = RGB(128, 128, 128);
        VARIANT_BOOL mode = VARIANT_TRUE;
        ASSERT_EQ(toolbar->SetMaskProperties(&opacity, &colour, &thickness, &mode), S_OK);
        ASSERT_EQ(toolbar->showBar(), S_OK);
        vl::forms::DoEvents();
    }
    HRESULT Tooltips(std::vector<std::u16string> texts) {
        texts.resize(8);
        std::vector<com::Bstr> b;
        for (const auto& t : texts)
            b.emplace_back(t);
        std::vector<BSTR> raw;
        for (auto& s : b)
            raw.push_back(s.get());
        return toolbar->SetTooltipStrings(&raw[0], &raw[1], &raw[2], &raw[3], &raw[4], &raw[5],
                                          &raw[6], &raw[7]);
    }
    static tb::Toolbar& Bar() { return tb::BuiltToolbar(); }

    com::ScopedApartment apartment;
    fs::path program;
    com::ComPtr<_clsToolbar> toolbar;
    com::ComPtr<Sink> sink = com::Make<Sink>();
};

}  // namespace toolbar_test
