// What the control's tests share: they play the host, which reaches the control only through
// IDispatch by DISPID and hears it through an event sink.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "htmlctrl/control/CHtmlctrlCtrl.h"
#include "htmlctrl/tests/engine_kit.h"
#include "platform/com/apartment.h"
#include "platform/com/invoke.h"
#include "platform/com/variant.h"

namespace vl::htmlctrl::testing {

// Each call expects S_OK: no member raises an error to the host.
class Host {
public:
    explicit Host(com::ComPtr<IDispatch> control) : control_(std::move(control)) {}

    com::Variant get(DISPID id) const {
        com::Variant value;
        EXPECT_EQ(com::GetProperty(control_.get(), id, value), S_OK) << "get " << id;
        return value;
    }
    void put(DISPID id, com::Variant value) const {
        EXPECT_EQ(com::PutProperty(control_.get(), id, std::move(value)), S_OK) << "put " << id;
    }
    com::Variant call(DISPID id, std::vector<com::Variant> args = {}) const {
        com::Variant result;
        EXPECT_EQ(com::CallMethod(control_.get(), id, std::move(args), &result), S_OK)
            << "call " << id;
        return result;
    }
    bool yes(DISPID id, std::vector<com::Variant> args = {}) const {
        return call(id, std::move(args)).ToBool();
    }
    std::string text(DISPID id, std::vector<com::Variant> args = {}) const {
        return U8(call(id, std::move(args)).ToString());
    }
    IDispatch* control() const { return control_.get(); }

private:
    com::ComPtr<IDispatch> control_;
};

// The control made in this process (its trace lines reach `traced`) on a model browser.
class ControlHostTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        iniPath = WriteIni(Settings());
    }
    Host MakeControl() {
        com::ComPtr<IDispatch> control;
        EXPECT_EQ(CreateHtmlctrlCtrl(IID_IDispatch, control.put_void()), S_OK);
        return Host(std::move(control));
    }
    // The host's set-up: html.ini, then init.
    Host StartControl() {
        Host host = MakeControl();
        host.put(HtmlctrlIE::iniFile, com::Variant(iniPath));
        EXPECT_TRUE(host.yes(HtmlctrlIE::init));
        return host;
    }
    // The screen point just right of the start of `text`, half-way down its line.
    win::POINT OnText(const Page& page, std::string_view text) const {
        const auto line = html::testing::Rects(*page.find(text)).at(0);
        const auto origin = win::GetWindowRect(window());
        return {int(origin.left + line[0] + 2), int(origin.top + (line[1] + line[3]) / 2)};
    }
    static std::vector<com::Variant> At(win::POINT point) {
        return {com::Variant(LONG(point.x)), com::Variant(LONG(point.y))};
    }

    com::ScopedApartment apartment{com::ApartmentKind::SingleThreaded};
    std::u16string iniPath;
};

}  // namespace vl::htmlctrl::testing
