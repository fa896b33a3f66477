// A value and the mutex that guards it, held as one: the value is reachable only through Lock(),
// whose result keeps the mutex locked for as long as it lives, so no caller can reach the value
// without the lock or keep using it after letting the lock go.
//
//   Guarded<std::map<int, Entry>> table;
//   {
//       const auto locked = table.Lock();
//       locked->emplace(1, entry);
//   }  // unlocked here
#pragma once

#include <mutex>
#include <utility>

namespace vl {

template <typename T>
class Guarded {
public:
    template <typename... Args>
    explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    class [[nodiscard]] Locked {
    public:
        T& operator*() const { return *value_; }
        T* operator->() const { return value_; }

    private:
        friend class Guarded;
        Locked(std::mutex& mutex, T& value) : lock_(mutex), value_(&value) {}

        std::unique_lock<std::mutex> lock_;
        T* value_;
    };

    // Waits for the lock; the value is the caller's until the result goes.
    Locked Lock() { return Locked(mutex_, value_); }

private:
    std::mutex mutex_;
    T value_;
};

}  // namespace vl
