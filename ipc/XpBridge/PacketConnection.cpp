// The packet pipe functions over a platform pipe connection: the same reading and writing as
// PacketPipe.cpp, with a connection's messages.
#include <thread>

#include "ipc/XpBridge/PacketPipe.h"
#include "platform/win/last_error.h"

namespace vl::xp {

bool WritePacket(const _dataPacket& packet, const win::PipeConnection& pipe) {
    return WritePacket(packet,
                       [&pipe](std::span<const std::byte> message) { return pipe.Write(message); });
}

HRESULT ReadFirstMessage(const win::PipeConnection& pipe, std::span<std::byte> buffer,
                         std::size_t& received) {
    return ReadFirstMessage(ReaderOf(pipe), buffer, received);
}

HRESULT ReadPacket(std::span<const std::byte> first, const win::PipeConnection& pipe,
                   PacketPtr& packet) {
    return ReadPacket(first, PieceReaderOf(pipe), packet);
}

HRESULT ReadNextPacket(const win::PipeConnection& pipe, PacketBuffer& buffer, _dataPacket*& packet,
                       bool* inStep) {
    packet = nullptr;
    // A message too large for the buffer was dropped whole: the next one is in step.
    if (inStep) *inStep = true;
    const MessageReader read = ReaderOf(pipe);
    std::size_t received = 0;
    if (const HRESULT hr = ReadFirstMessage(read, buffer, received); FAILED(hr))
        return hr == E_UNEXPECTED && win::GetLastError() == win::ERROR_BROKEN_PIPE ? S_FALSE : hr;
    if (inStep) *inStep = !IsChunkHeader(buffer.bytes().first(received));
    return ReadPacket(received, PieceReaderOf(pipe), buffer, packet);
}

MessageReader ReaderOf(const win::PipeConnection& pipe, win::Deadline deadline) {
    return [&pipe, deadline](std::span<std::byte> buffer, LSTATUS* error) {
        return pipe.Read(buffer, deadline, error);
    };
}

MessageReader PieceReaderOf(const win::PipeConnection& pipe, win::Deadline deadline) {
    return [&pipe, deadline](std::span<std::byte> buffer, LSTATUS* error) {
        // Bounded: a writer that is not sending (or a peer that announced pieces it never sends)
        // costs a few microseconds of looking, then the read sleeps as any other.
        constexpr int kLooks = 64;
        for (int look = 0; look < kLooks; ++look) {
            const auto waiting = pipe.Peek();
            if (!waiting || *waiting > 0) break;  // a failure is the read's to report
            std::this_thread::yield();
        }
        return pipe.Read(buffer, deadline, error);
    };
}

}  // namespace vl::xp
