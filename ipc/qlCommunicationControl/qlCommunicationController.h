// The writing end of the settings bus: each member stores one value (or none, for a command),
// broadcasts its bus event to every receiver of the user, and then pumps the calling thread's
// messages for 50 ms, so a caller sees re-entrant calls (its own receiver's callbacks among them)
// during every member. A new controller is made for each broadcast and released after it.
#pragma once

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "ipc/qlCommunicationControl/BusEvents.h"
#include "ipc/qlCommunicationControl/qlCommunicationCells.h"
#include "platform/com/object.h"

namespace vl::ipc {

class qlCommunicationController : public com::Object<com::Dual<IqlCommunicationController>,
                                                     com::Dual<IqlCommunicationController2>> {
public:
    // The pump after every member.
    static constexpr win::Millis kPumpTime{50};

    HRESULT FinalConstruct();

    // One member per bus event (BusEvents.h): each stores its value, broadcasts its event, pumps
    // and answers S_OK, as callers in the forms language have no error trap around them.
#define VL_DECLARE_MEMBER(number, event, controllerMember, value, ...) \
    HRESULT controllerMember(VL_BUS_PARAMETERS_##value) override;
    VL_BUS_EVENTS(VL_DECLARE_MEMBER)
#undef VL_DECLARE_MEMBER

private:
    // One per kind of value (BusEvents.h): stores it, broadcasts the event, pumps, answers S_OK. A
    // null or empty voice name is not sent at all; a colour that stands for no colour leaves its
    // cell as it was, and its event is still announced.
    HRESULT SendVoice(int event, BSTR voice);
    HRESULT SendLong(int event, LONG number);
    HRESULT SendBoolean(int event, VARIANT_BOOL yes);
    HRESULT SendColour(int event, OLE_COLOR colour);
    HRESULT SendMode(int event, qlTextReaderMode mode);
    HRESULT SendHandle(int event, OLE_HANDLE window);
    HRESULT SendCommand(int event);
    // Pumps, then answers S_OK.
    HRESULT Finish();

    qlCommunicationCells cells_;
};

}  // namespace vl::ipc
