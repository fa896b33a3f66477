// Every tray test: COM on the test thread (the host's user-interface thread), controls made by
// the component's own class code (so that the test reaches their windows), their events logged,
// and icon files written into the test's machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aids/vl4tray/TrayIconRecord.h"
#include "aids/vl4tray/Vl4trayCtrl.h"
#include "platform/com/apartment.h"
#include "platform/com/invoke.h"
#include "platform/gdi/tests/picture_fixtures.h"
#include "platform/testing/dispatch_event_log.h"
#include "platform/win/notify_icon.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace tray_test {

namespace com = vl::com;
namespace tray = vl::vl4tray;
namespace win = vl::win;

struct Control {
    com::ComPtr<tray::CVl4trayCtrl> object = com::Make<tray::CVl4trayCtrl>();
    com::ComPtr<IDispatch> dispatch = [this] {
        com::ComPtr<IDispatch> d;
        object->QueryInterface(IID_IDispatch, d.put_void());
        return d;
    }();
    std::unique_ptr<vl::testing::DispatchEventLog> log =
        std::make_unique<vl::testing::DispatchEventLog>(dispatch.get(), IID__DVl4trayEvents);

    // Members by DISPID, as the host calls them.
    com::Variant Call(DISPID id, std::vector<com::Variant> args = {}) {
        com::Variant result;
        EXPECT_EQ(com::Invoke(dispatch.get(), id, DISPATCH_METHOD, std::move(args), &result), S_OK)
            << "DISPID " << id;
        return result;
    }
    HRESULT SetIcon(const std::u16string& path) {
        return com::PutProperty(dispatch.get(), DISPID_Vl4tray_icon, com::Variant(path));
    }
    bool Show() { return Call(DISPID_Vl4tray_show).boolVal == VARIANT_TRUE; }
    // A notification from the notification area, straight into the control's window.
    void Notify(win::UINT code) {
        win::SendMessage(object->window(), tray::kCallbackMessage, tray::kIconId,
                         win::LPARAM(code));
    }
};

class TrayTest : public ::testing::Test {
protected:
    // A 2 x 2 icon file of one colour.
    static std::u16string IconFile(const char* name, vl::gdi::Rgba colour) {
        return vl::gdi::testing::WriteFixture(
            name, vl::gdi::testing::MakeIconFile(1, 2, 2, 0, 0, {colour, colour, colour, colour}));
    }
    static std::vector<win::model::NotifyIcon> Icons() { return win::model::NotifyIcons(); }

    com::ScopedApartment apartment{com::ApartmentKind::SingleThreaded};
};

}  // namespace tray_test
