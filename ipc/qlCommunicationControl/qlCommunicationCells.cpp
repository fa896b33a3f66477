/*
 * Maps bus event numbers to shared-memory cells and moves values in and out of them. Writers store
 * first and broadcast second, so a receiver that wakes finds the new value already in place.
 * Readers take what the cell holds at that moment, so two quick writes may both be read as the
 * later value. OpenCells has to succeed before the other members are used, since they check
 * neither the cells nor the signals pointer.
 */
#include "ipc/qlCommunicationControl/qlCommunicationCells.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/base/text.h"

namespace vl::ipc {

bool qlCommunicationCells::OpenCells() {
    // A failure does not stop the loop: the remaining cells are still opened, and those that
    // opened stay so until CloseCells or destruction.
    bool all = true;
    for (std::size_t i = 0; i < kCells.size(); ++i) {
        const std::u16string name = std::u16string(kCellPrefix) + std::u16string(kCells[i].key);
        if (!cells_[i].Open(name, kCells[i].size)) all = false;
    }
    signals_ = BusSignals::ForThisMachine();
    return all && signals_ != nullptr;
}

void qlCommunicationCells::CloseCells() {
    for (auto& cell : cells_)
        cell.Close();
}

const qlSharedCell& qlCommunicationCells::CellOf(int event) const {
    // Only for events that carry a value. CellOfEvent answers -1 for a command such as 6 or 16,
    // which the cast would turn into a huge index.
    return cells_[std::size_t(CellOfEvent(event))];
}

void qlCommunicationCells::Broadcast(int event) const {
    const auto counter = cells_[kClientCounterCell].View();
    signals_->Broadcast(event, std::atomic_ref(*reinterpret_cast<std::int32_t*>(counter.data())));
}

bool qlCommunicationCells::WriteVoice(std::u16string_view voice) const {
    if (voice.empty()) return false;
    const std::string ansi = text::ToAnsi(voice);
    const auto cell = CellOf(kVoiceEvent).View();
    // One byte is kept back for the NUL: in the 1024-byte cell a 1500-character name is cut to
    // 1023 bytes.
    const std::size_t length = std::min(ansi.size(), cell.size() - 1);
    std::memset(cell.data(), 0, cell.size());
    std::memcpy(cell.data(), ansi.data(), length);
    Broadcast(kVoiceEvent);
    return true;
}

void qlCommunicationCells::WriteLong(int event, std::int32_t value) const {
    CellOf(event).StoreInt32(value);
    Broadcast(event);
}

void qlCommunicationCells::WriteBoolean(int event, VARIANT_BOOL value) const {
    CellOf(event).StoreInt16(value);
    Broadcast(event);
}

bool qlCommunicationCells::WriteColour(int event, OLE_COLOR colour) const {
    const auto plain = colour::TranslateColor(colour);
    if (plain) CellOf(event).StoreInt32(std::int32_t(*plain));
    Broadcast(event);
    return plain.has_value();
}

void qlCommunicationCells::SendCommand(int event) const {
    Broadcast(event);
}

std::u16string qlCommunicationCells::ReadVoice() const {
    const auto cell = CellOf(kVoiceEvent).View();
    const char* bytes = reinterpret_cast<const char*>(cell.data());
    return text::FromAnsi(std::string_view(bytes, strnlen(bytes, cell.size())));
}

std::int32_t qlCommunicationCells::ReadLong(int event) const {
    return CellOf(event).LoadInt32();
}

VARIANT_BOOL qlCommunicationCells::ReadBoolean(int event) const {
    return CellOf(event).LoadInt16();
}

std::int32_t qlCommunicationCells::ClientCount() const {
    return cells_[kClientCounterCell].LoadInt32();
}

void qlCommunicationCells::CountCallback(std::int32_t delta) const {
    // Both counts move by the same delta, so their difference is left to callbacks counted
    // elsewhere: with 5 counted and 2 watching, a broadcast sets its event 3 times.
    cells_[kClientCounterCell].AddInt32(delta);
    signals_->AddWatchingCallback(delta);
}

}  // namespace vl::ipc
