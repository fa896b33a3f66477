/*
 * Turns request headers and replies into fixed-size byte arrays and back, field by field, so
 * struct padding and host byte order never reach the socket; an offset changed in an encoder must
 * change in its decoder too.
 */
#include "platform/win/remote_protocol.h"

#include <cstring>

namespace vl::win::remote {
namespace {

// Shifting the value instead of copying its memory puts the lowest byte first on any host: kMagic,
// 0x4D574C56, goes out as 56 4C 57 4D.
template <class T>
void Put(std::byte* at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        at[i] = std::byte((std::uint64_t(value) >> (8 * i)) & 0xFF);
}

template <class T>
T Get(const std::byte* at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= std::uint64_t(at[i]) << (8 * i);
    return T(value);
}

}  // namespace

std::array<std::byte, kRequestHeaderSize> Encode(const RequestHeader& h) {
    std::array<std::byte, kRequestHeaderSize> out{};
    Put<std::uint32_t>(&out[0], kMagic);
    Put<std::uint32_t>(&out[4], std::uint32_t(h.kind));
    Put<std::uint32_t>(&out[8], h.hwnd);
    Put<std::uint32_t>(&out[12], h.message);
    Put<std::uint64_t>(&out[16], h.wParam);
    // A negative lParam travels as its two's complement: -1 becomes eight FF bytes, which
    // DecodeRequest casts back to -1.
    Put<std::uint64_t>(&out[24], std::uint64_t(h.lParam));
    Put<std::uint32_t>(&out[32], h.flags);
    Put<std::uint32_t>(&out[36], h.timeoutMs);
    Put<std::uint64_t>(&out[40], h.dwData);
    Put<std::uint32_t>(&out[48], h.cbData);
    return out;  // bytes 52 to 55 stay 0
}

std::optional<RequestHeader> DecodeRequest(std::span<const std::byte, kRequestHeaderSize> in) {
    if (Get<std::uint32_t>(&in[0]) != kMagic) return std::nullopt;
    RequestHeader h;
    h.kind = RequestKind(Get<std::uint32_t>(&in[4]));
    if (h.kind != RequestKind::Send && h.kind != RequestKind::Post) return std::nullopt;
    h.hwnd = Get<std::uint32_t>(&in[8]);
    h.message = Get<std::uint32_t>(&in[12]);
    h.wParam = Get<std::uint64_t>(&in[16]);
    h.lParam = std::int64_t(Get<std::uint64_t>(&in[24]));
    h.flags = Get<std::uint32_t>(&in[32]);
    h.timeoutMs = Get<std::uint32_t>(&in[36]);
    h.dwData = Get<std::uint64_t>(&in[40]);
    // Not bounded here: Serve compares it with kMaxRecordBytes before allocating the record.
    h.cbData = Get<std::uint32_t>(&in[48]);
    return h;
}

std::array<std::byte, kReplySize> Encode(const Reply& r) {
    std::array<std::byte, kReplySize> out{};
    Put<std::uint32_t>(&out[0], std::uint32_t(r.status));
    Put<std::uint64_t>(&out[8], std::uint64_t(r.result));
    return out;
}

std::optional<Reply> DecodeReply(std::span<const std::byte, kReplySize> in) {
    const auto status = Get<std::uint32_t>(&in[0]);
    // Relies on the statuses running from 0 without gaps up to Refused: 4 passes, 5 gives nullopt,
    // which Send reports as NoWindow.
    if (status > std::uint32_t(ReplyStatus::Refused)) return std::nullopt;
    return Reply{ReplyStatus(status), std::int64_t(Get<std::uint64_t>(&in[8]))};
}

}  // namespace vl::win::remote
