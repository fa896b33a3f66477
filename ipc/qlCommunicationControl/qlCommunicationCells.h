// The settings bus as one controller or receiver sees it: the 17 cells, opened per object, and
// the process's bus signals. Writers store a value in its cell and broadcast its event; readers
// take a cell's current value. Called on the owning object's thread; nothing here blocks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ipc/qlCommunicationControl/BusLayout.h"
#include "ipc/qlCommunicationControl/BusSignals.h"
#include "ipc/qlCommunicationControl/qlSharedCell.h"
#include "platform/base/bool16.h"
#include "platform/base/colour.h"

namespace vl::ipc {

class qlCommunicationCells {
public:
    // Opens or creates every cell, then the process's events: false when any of them fails.
    bool OpenCells();
    // Unmaps and closes every cell that was opened (also at destruction). The events stay open
    // for the process.
    void CloseCells();

    // ---- writers (the cell must be open) ----
    // A null or empty name sends nothing (false). A name whose ANSI form is longer than the cell
    // holds is cut to fit, with its terminating NUL as the cell's last byte.
    bool WriteVoice(std::u16string_view voice) const;
    void WriteLong(int event, std::int32_t value) const;
    void WriteBoolean(int event, VARIANT_BOOL value) const;
    // The OLE colour is stored as the plain colour it stands for (a system colour as its current
    // value). One that cannot be translated leaves the cell as it was and is still announced
    // (false).
    bool WriteColour(int event, OLE_COLOR colour) const;
    // A command without a value.
    void SendCommand(int event) const;

    // ---- readers ----
    std::u16string ReadVoice() const;
    std::int32_t ReadLong(int event) const;
    VARIANT_BOOL ReadBoolean(int event) const;

    // ---- the client counter ----
    std::int32_t ClientCount() const;
    // A callback registered with (+1) or removed from (-1) a receiver of this code base.
    void CountCallback(std::int32_t delta) const;

    const BusSignals& signals() const { return *signals_; }

private:
    const qlSharedCell& CellOf(int event) const;
    void Broadcast(int event) const;

    std::array<qlSharedCell, kCells.size()> cells_;
    std::shared_ptr<const BusSignals> signals_;
};

}  // namespace vl::ipc
