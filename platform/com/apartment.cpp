#include "platform/com/apartment.h"

#include <mutex>

#include "platform/com/com_ptr.h"
#include "platform/com/error_info.h"
#include "platform/com/global_interface_table.h"

namespace vl::com {
namespace {

// The process's MTA, shared by its threads while at least one is in it.
std::mutex gMtaMutex;
std::shared_ptr<Apartment> gMta;
int gMtaThreads = 0;

void Leave(const std::shared_ptr<Apartment>& apartment) {
    std::shared_ptr<Apartment> ended = apartment;
    // An STA serves the calls and releases already sent to it before it ends, as the platform's
    // uninitialisation pumps what is pending.
    if (apartment->kind() == ApartmentKind::SingleThreaded) win::WaitMessage(win::Now());
    if (apartment->kind() == ApartmentKind::MultiThreaded) {
        std::lock_guard lock(gMtaMutex);
        if (--gMtaThreads > 0) return;
        gMta.reset();
    }
    // Objects the apartment registered in the table are released in it, while it still works.
    detail::ReleaseGlobalEntriesOf(*ended);
    ended->End();
}

struct ThreadApartment {
    int count = 0;
    std::shared_ptr<Apartment> apartment;
    // The thread stays in the apartment while it ends, so that what is released then still
    // runs in it.
    void LeaveNow() {
        Leave(apartment);
        count = 0;
        apartment.reset();
    }
    ~ThreadApartment() {
        // A thread that ends without uninitialising leaves its apartment all the same.
        if (count > 0) LeaveNow();
    }
};
thread_local ThreadApartment tApartment;

}  // namespace

bool Apartment::IsCurrent() const {
    return tApartment.count > 0 && tApartment.apartment.get() == this;
}

HRESULT Apartment::Run(const std::function<HRESULT()>& call) const {
    if (!alive_) return RPC_E_DISCONNECTED;
    if (kind_ == ApartmentKind::MultiThreaded || IsCurrent()) return call();
    HRESULT hr = RPC_E_DISCONNECTED;
    ComPtr<IErrorInfo> error;
    const bool ran = win::InvokeOnThread(thread_, [&] {
        if (!alive_) return;
        try {
            hr = call();
        } catch (...) {
            hr = RPC_E_SERVERFAULT;
        }
        if (FAILED(hr)) GetErrorInfo(0, error.put());
    });
    if (!ran) return RPC_E_DISCONNECTED;
    if (error) SetErrorInfo(0, error.get());
    return hr;
}

void Apartment::Release(IUnknown* object) const {
    if (!object) return;
    if (!alive_ || kind_ == ApartmentKind::MultiThreaded || IsCurrent()) {
        object->Release();
        return;
    }
    // The reference ends with the closure: on the owner thread when it runs the closure or drops
    // it at its end, on this thread if the owner has no queue any more.
    win::SendToThread(thread_, [held = Adopt(object)] {});
}

ApartmentRef CurrentApartment() {
    return tApartment.count > 0 ? tApartment.apartment : nullptr;
}

ApartmentKind CurrentApartmentKind() {
    return tApartment.count > 0 ? tApartment.apartment->kind() : ApartmentKind::None;
}

ScopedApartment::ScopedApartment(ApartmentKind kind)
    : result_(CoInitializeEx(nullptr, kind == ApartmentKind::MultiThreaded
                                          ? COINIT_MULTITHREADED
                                          : COINIT_APARTMENTTHREADED)) {}

ScopedApartment::~ScopedApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
}

}  // namespace vl::com

using namespace vl::com;

HRESULT CoInitializeEx(void*, DWORD flags) {
    // The queue first: an STA is its thread's queue, and the queue must outlive the apartment
    // when the thread ends (thread-local objects end in reverse order).
    vl::win::EnsureMessageQueue();
    const ApartmentKind kind = (flags & COINIT_APARTMENTTHREADED) ? ApartmentKind::SingleThreaded
                                                                  : ApartmentKind::MultiThreaded;
    ThreadApartment& self = tApartment;
    if (self.count > 0) {
        if (self.apartment->kind() != kind) return RPC_E_CHANGED_MODE;
        ++self.count;
        return S_FALSE;
    }
    if (kind == ApartmentKind::SingleThreaded) {
        self.apartment = std::make_shared<Apartment>(kind, vl::win::CurrentThreadId());
    } else {
        std::lock_guard lock(gMtaMutex);
        if (!gMta) gMta = std::make_shared<Apartment>(kind, 0);
        ++gMtaThreads;
        self.apartment = gMta;
    }
    self.count = 1;
    return S_OK;
}

void CoUninitialize() {
    ThreadApartment& self = tApartment;
    if (self.count == 0) return;
    if (self.count > 1) {
        --self.count;
        return;
    }
    self.LeaveNow();
}
