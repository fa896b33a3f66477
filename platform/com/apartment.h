// Apartments: each thread that uses COM initialises it as single-threaded (an STA: the thread and
// its message queue) or multi-threaded (the one MTA of the process). An object belongs to the
// apartment it was created in; a call into an STA from another thread is posted to the owner
// thread's queue and runs only when the owner pumps messages (or waits in a cross-apartment call
// of its own), while the caller waits. Objects of the MTA are called directly from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/com/unknown.h"
#include "platform/win/message_queue.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// S_OK the first time on a thread, S_FALSE again (each success needs its CoUninitialize),
// RPC_E_CHANGED_MODE when the thread is already in the other kind of apartment.
HRESULT CoInitializeEx(void* reserved, DWORD flags);
inline HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}
// The last call of a thread leaves its apartment: objects of an STA registered in the Global
// Interface Table are released there, and calls into it fail with RPC_E_DISCONNECTED from then on.
void CoUninitialize();

namespace vl::com {

enum class ApartmentKind { None, SingleThreaded, MultiThreaded };

class Apartment {
public:
    ApartmentKind kind() const { return kind_; }
    win::ThreadId thread() const { return thread_; }  // the owner of an STA
    bool alive() const { return alive_; }
    // Whether the calling thread is in this apartment.
    bool IsCurrent() const;

    // Runs `call` in this apartment and answers its HRESULT: directly when the caller is in it or
    // it is the MTA, else on the owner thread while the caller waits. An error object the call
    // raised comes back to the caller's thread. RPC_E_DISCONNECTED once the apartment has ended.
    HRESULT Run(const std::function<HRESULT()>& call) const;
    // Releases a reference in this apartment without waiting (at once when the caller is in it).
    void Release(IUnknown* object) const;

    Apartment(ApartmentKind kind, win::ThreadId thread) : kind_(kind), thread_(thread) {}
    void End() { alive_ = false; }

private:
    const ApartmentKind kind_;
    const win::ThreadId thread_;
    std::atomic<bool> alive_{true};
};
using ApartmentRef = std::shared_ptr<const Apartment>;

// The calling thread's apartment; null when it has not initialised COM.
ApartmentRef CurrentApartment();
ApartmentKind CurrentApartmentKind();

// Initialises COM on the calling thread for the lifetime of the object.
class ScopedApartment {
public:
    explicit ScopedApartment(ApartmentKind kind = ApartmentKind::SingleThreaded);
    ~ScopedApartment();
    ScopedApartment(const ScopedApartment&) = delete;
    ScopedApartment& operator=(const ScopedApartment&) = delete;
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace vl::com
