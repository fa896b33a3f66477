// The thread that watches the socket controls' descriptors (epoll, one-shot): when one is ready it
// posts a message to the thread that owns it, which runs the control's Ready there. A descriptor
// is watched again only when its owner arms it, so one readiness gives one message.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/message_types.h"

namespace vl::forms::socket_watcher {

// What runs on the owner's thread: the registration and the epoll event bits.
using ReadyProc = std::function<void(std::uint64_t registration, std::uint32_t events)>;

// Watches `fd` for `events` (EPOLLIN ...) on behalf of the calling thread; answers the
// registration, never 0.
std::uint64_t Watch(int fd, std::uint32_t events, ReadyProc ready);
// Watches the registration's descriptor again, for `events`.
void Arm(std::uint64_t registration, int fd, std::uint32_t events);
// Stops watching, before the descriptor is closed; a message already posted finds the
// registration gone and does nothing.
void Forget(std::uint64_t registration, int fd);

}  // namespace vl::forms::socket_watcher
