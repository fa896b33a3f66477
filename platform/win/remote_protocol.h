// The wire format of messages between processes (docs/window-messages.md, section 3): one
// request and one reply per connection, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vl::win::remote {

constexpr std::uint32_t kMagic = 0x4D574C56;  // the bytes "VLWM"
constexpr std::size_t kRequestHeaderSize = 56;
constexpr std::size_t kReplySize = 16;
// The largest WM_COPYDATA record that may cross.
constexpr std::uint32_t kMaxRecordBytes = 1 << 20;

enum class RequestKind : std::uint32_t { Send = 1, Post = 2 };
enum class ReplyStatus : std::uint32_t {
    Delivered = 0,
    NoWindow = 1,
    Hung = 2,
    TimedOut = 3,
    Refused = 4,
};

struct RequestHeader {
    RequestKind kind = RequestKind::Send;
    std::uint32_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint32_t flags = 0;
    std::uint32_t timeoutMs = 0xFFFFFFFF;  // 0xFFFFFFFF: no time-out
    std::uint64_t dwData = 0;
    std::uint32_t cbData = 0;  // the record's bytes follow the header
};

struct Reply {
    ReplyStatus status = ReplyStatus::NoWindow;
    std::int64_t result = 0;
};

std::array<std::byte, kRequestHeaderSize> Encode(const RequestHeader& header);
// nullopt when the magic or the kind is wrong.
std::optional<RequestHeader> DecodeRequest(std::span<const std::byte, kRequestHeaderSize> bytes);
std::array<std::byte, kReplySize> Encode(const Reply& reply);
std::optional<Reply> DecodeReply(std::span<const std::byte, kReplySize> bytes);

}  // namespace vl::win::remote
