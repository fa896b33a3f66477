/*
 * Wraps a picture in a COM object for late-bound callers and unwraps it again for code in this
 * process. Picture and handle are fixed at construction, so the getters only convert and copy out.
 */
#include "platform/forms/picture_object.h"

#include <atomic>

#include "platform/com/object.h"
#include "platform/desktop/screen.h"

namespace vl::forms {
namespace {

// Handles only tell pictures apart and say that there is one: a number per object.
std::atomic<LONG> gNextHandle{1};

LONG Himetric(int pixels) {
    // Adding half the divisor rounds to the nearest unit: at 96 pixels per inch, 10 pixels give
    // (25400 + 48) / 96 = 265.
    return static_cast<LONG>((pixels * 2540LL + desktop::PixelsPerInch() / 2) /
                             desktop::PixelsPerInch());
}

class PictureObject final : public com::Object<com::Dual<IPictureDisp>> {
public:
    // The member picture_ is declared before handle_, so it is already filled when the handle's
    // test reads it.
    explicit PictureObject(Picture picture)
        : picture_(std::move(picture)), handle_(picture_.empty() ? 0 : gNextHandle++) {}

    HRESULT get_Handle(LONG* handle) override { return Out(handle, handle_); }
    HRESULT get_Width(LONG* himetric) override { return Out(himetric, Himetric(picture_.width())); }
    HRESULT get_Height(LONG* himetric) override {
        return Out(himetric, Himetric(picture_.height()));
    }
    const Picture& picture() const override { return picture_; }

private:
    static HRESULT Out(LONG* out, LONG value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    const Picture picture_;
    const LONG handle_;
};

}  // namespace

com::ComPtr<IPictureDisp> MakePictureObject(Picture picture) {
    return com::Make<PictureObject>(std::move(picture));
}

Picture PictureOf(IPictureDisp* object) {
    return object ? object->picture() : Picture();
}

}  // namespace vl::forms
