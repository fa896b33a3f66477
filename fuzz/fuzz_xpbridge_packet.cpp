// Packets as a peer may send them, read as the connection library reads them: the whole input as
// one packet's bytes, and the input as a stream of pipe messages (each a 2-byte little-endian
// length and its bytes; the first is the packet's first read). Every packet that is accepted is
// walked to the end of its texts, so that a read past what arrived shows.
// clang-format off
// sources: ipc/XpBridge/DataPacket.cpp ipc/XpBridge/PacketMemory.cpp ipc/XpBridge/PacketBuffer.cpp ipc/XpBridge/PacketPipe.cpp platform/win/virtual_memory.cpp platform/win/last_error.cpp platform/com/bstr.cpp platform/base/check.cpp
// clang-format on
#include <cstdint>
#include <cstring>
#include <span>

#include "ipc/XpBridge/DataPacket.h"
#include "ipc/XpBridge/PacketPipe.h"

namespace {

using vl::xp::PacketPtr;

void Walk(const _dataPacket& packet) {
    const auto* begin = reinterpret_cast<const std::byte*>(&packet);
    const XPArgument* args = XPArguments(&packet);
    for (USHORT i = 0; i < packet.argc; ++i) {
        if (args[i].vt != VT_BSTR) continue;
        const auto* text = reinterpret_cast<const std::byte*>(args[i].bstrVal);
        if (text < begin || text >= begin + packet.size) __builtin_trap();
        std::size_t length = 0;
        while (args[i].bstrVal[length] != 0)
            ++length;
        if (text + (length + 1) * sizeof(char16_t) > begin + packet.size) __builtin_trap();
    }
}

// The input cut into messages.
class Messages {
public:
    explicit Messages(std::span<const std::byte> input) : rest_(input) {}

    std::optional<std::span<const std::byte>> Next() {
        if (rest_.size() < 2) return std::nullopt;
        std::uint16_t length;
        std::memcpy(&length, rest_.data(), sizeof length);
        rest_ = rest_.subspan(2);
        length = std::uint16_t(std::min<std::size_t>(length, rest_.size()));
        const auto message = rest_.first(length);
        rest_ = rest_.subspan(length);
        return message;
    }

    std::optional<std::size_t> Read(std::span<std::byte> buffer, LSTATUS* error) {
        const auto message = Next();
        if (!message || message->empty()) {
            *error = 109;  // broken pipe
            return std::nullopt;
        }
        if (message->size() > buffer.size()) {
            *error = ERROR_MORE_DATA;
            return std::nullopt;
        }
        std::memcpy(buffer.data(), message->data(), message->size());
        return message->size();
    }

private:
    std::span<const std::byte> rest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = std::as_bytes(std::span(data, size));

    PacketPtr whole;
    if (SUCCEEDED(vl::xp::CopyPacket(input, whole))) Walk(*whole);

    Messages messages(input);
    std::byte first[vl::xp::kPipeBufferSize];
    std::size_t received = 0;
    const vl::xp::MessageReader read = [&](std::span<std::byte> buffer, LSTATUS* error) {
        return messages.Read(buffer, error);
    };
    if (FAILED(vl::xp::ReadFirstMessage(read, first, received))) return 0;
    PacketPtr streamed;
    if (SUCCEEDED(vl::xp::ReadPacket({first, received}, read, streamed))) Walk(*streamed);
    return 0;
}
