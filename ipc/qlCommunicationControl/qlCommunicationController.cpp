/*
 * Implements the controller's members, one per row of VL_BUS_EVENTS, by handing each to the Send
 * function for its kind of value. That function writes the cell, broadcasts and ends in Finish.
 * The results of the cell writes are dropped, so a caller cannot tell from S_OK that a value was
 * stored.
 */
#include "ipc/qlCommunicationControl/qlCommunicationController.h"

#include "platform/com/bstr.h"
#include "platform/win/message_queue.h"

namespace vl::ipc {

HRESULT qlCommunicationController::FinalConstruct() {
    return cells_.OpenCells() ? S_OK : E_FAIL;
}

HRESULT qlCommunicationController::Finish() {
    win::PumpMessagesFor(kPumpTime);
    return S_OK;
}

// The event goes unused because WriteVoice knows its own; the parameter lets the macro below call
// each Send function alike.
HRESULT qlCommunicationController::SendVoice(int, BSTR voice) {
    cells_.WriteVoice(com::View(voice));
    return Finish();
}

HRESULT qlCommunicationController::SendLong(int event, LONG number) {
    cells_.WriteLong(event, number);
    return Finish();
}

HRESULT qlCommunicationController::SendBoolean(int event, VARIANT_BOOL yes) {
    cells_.WriteBoolean(event, yes);
    return Finish();
}

HRESULT qlCommunicationController::SendColour(int event, OLE_COLOR colour) {
    cells_.WriteColour(event, colour);
    return Finish();
}

HRESULT qlCommunicationController::SendMode(int event, qlTextReaderMode mode) {
    return SendLong(event, mode);
}

HRESULT qlCommunicationController::SendHandle(int event, OLE_HANDLE window) {
    return SendLong(event, std::int32_t(window));
}

HRESULT qlCommunicationController::SendCommand(int event) {
    cells_.SendCommand(event);
    return Finish();
}

// A new kind of value needs its Send function and both VL_BUS_ macros, whose names are pasted
// together here.
#define VL_DEFINE_MEMBER(number, event, controllerMember, value, ...)                \
    HRESULT qlCommunicationController::controllerMember(VL_BUS_PARAMETERS_##value) { \
        return Send##value(event VL_BUS_ARGUMENTS_##value);                          \
    }
VL_BUS_EVENTS(VL_DEFINE_MEMBER)
#undef VL_DEFINE_MEMBER

}  // namespace vl::ipc
