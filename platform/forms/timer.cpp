/*
 * Drives the control's event from a timer on the form's window. Interval, a change of Enabled and
 * the form's load lead to Restart, which first stops the running timer and then sets a new one if
 * the conditions hold. The id is 0 while no timer is set.
 */
#include "platform/forms/timer.h"

#include "platform/forms/form.h"
#include "platform/forms/late_binding.h"
#include "platform/vb/error.h"
#include "platform/win/message_queue.h"

namespace vl::forms {

// Copying the model's id would make this control's Stop kill the model's timer.
TimerControl::TimerControl(const TimerControl& model)
    : Control(model), interval_(model.interval_), id_(0) {
    Timer = model.Timer;
}

TimerControl::~TimerControl() {
    // The callback holds a pointer to this control, so the timer must not outlive it.
    Stop();
}

std::unique_ptr<Control> TimerControl::MakeSibling() const {
    return std::unique_ptr<TimerControl>(new TimerControl(*this));
}

void TimerControl::Interval(int milliseconds) {
    if (milliseconds < 0 || milliseconds > 65535) vb::Raise(vb::kInvalidPropertyValue);
    interval_ = milliseconds;
    Restart();
}

void TimerControl::Stop() {
    if (id_ == 0) return;
    const win::HWND hwnd = form_.WindowOf(nullptr);
    if (hwnd) win::KillTimer(hwnd, id_);
    id_ = 0;
}

void TimerControl::Restart() {
    Stop();
    const win::HWND hwnd = form_.WindowOf(nullptr);
    // Setting Interval before the form has a window only stores it; AfterLoad starts the timer
    // later.
    if (!hwnd || !Enabled() || interval_ == 0 || form_.Designing() || !form_.UserMode()) return;
    // Window timers are told apart by id: the control's address is unique among the form's.
    const auto id = reinterpret_cast<win::UINT_PTR>(this);
    id_ = win::SetTimer(hwnd, id, static_cast<std::uint32_t>(interval_),
                        [this](win::HWND, win::UINT_PTR, std::uint32_t) {
                            Form::EventScope scope(form_);
                            RaiseFromLoop(u"Timer", Timer);
                        });
}

bool TimerControl::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (!IsMember(name, u"Interval")) return false;
    out = com::Variant(LONG(interval_));
    return true;
}

bool TimerControl::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (!IsMember(name, u"Interval")) return false;
    Interval(LongOf(value));
    return true;
}

}  // namespace vl::forms
