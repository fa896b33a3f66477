// Every pop-up test: COM on the test thread (the user-interface thread), a virtual clock that
// the test moves tick by tick, the sound device replaced by a virtual one that counts the sounds
// begun, and the notices' windows closed at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "aids/VLPopup/clsPUM.h"
#include "aids/VLPopup/clsPUMS.h"
#include "aids/VLPopup/frmPopUpMessage.h"
#include "platform/audio/devices.h"
#include "platform/audio/play_sound.h"
#include "platform/audio/virtual_sink.h"
#include "platform/com/apartment.h"
#include "platform/forms/form.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace popup_test {

namespace com = vl::com;
namespace pu = vl::vlpopup;

// The virtual device, counting what is played on it.
class CountingSink final : public vl::audio::VirtualSink {
public:
    CountingSink(int rate, int& opened) : VirtualSink(rate) { ++opened; }
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        vl::audio::SetDefaultDeviceMaker(
            [this](int rate) -> vl::Result<std::unique_ptr<vl::audio::Sink>, std::string> {
                return std::unique_ptr<vl::audio::Sink>(new CountingSink(rate, soundsBegun));
            });
        manager = com::Make<pu::clsPUMS>();
        ASSERT_TRUE(manager);
    }
    void TearDown() override {
        manager.reset();
        vl::audio::StopSound();
        vl::audio::SetDefaultDeviceMaker(nullptr);
        vl::forms::SetEndAction([] {});
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
    }

    com::ComPtr<pu::clsPUM> NewMessage() { return com::Make<pu::clsPUM>(); }
    HRESULT Show(const com::ComPtr<pu::clsPUM>& message) {
        _clsPUM* p = message.get();
        com::Variant result;
        return manager->Show(&p, &result);
    }
    // One tick: the clock moves by ScrollDelay and the thread pumps.
    void Tick() {
        LONG delay = 0;
        manager->get_ScrollDelay(&delay);
        clock->Advance(std::chrono::milliseconds(delay));
        vl::win::DoEvents();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            Tick();
    }
    // The window a message shows in.
    static pu::frmPopUpMessage& WindowOf(const com::ComPtr<pu::clsPUM>& m) {
        for (const auto& f : vl::forms::Forms())
            if (f->hWnd() == m->PopupHwnd()) return dynamic_cast<pu::frmPopUpMessage&>(*f);
        throw std::runtime_error("the message has no window");
    }
    LONG Count() {
        LONG n = -1;
        manager->get_Count(&n);
        return n;
    }

    com::ScopedApartment apartment;
    vl::win::ScopedVirtualClock clock;
    int soundsBegun = 0;
    com::ComPtr<pu::clsPUMS> manager;
};

}  // namespace popup_test
