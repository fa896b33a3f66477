#include "platform/base/thread_name.h"

#include <pthread.h>

#include <string>

namespace vl {

void NameThisThread(std::string_view name) {
    constexpr std::size_t kMostBytes = 15;
    const std::string kept(name.substr(0, kMostBytes));
    // A name the system refuses leaves the thread as it was: the name only helps a reader.
    [[maybe_unused]] const int refused = ::pthread_setname_np(::pthread_self(), kept.c_str());
}

}  // namespace vl
