// The timer control: raises Timer every Interval milliseconds on the layer's clock while it is
// Enabled, its Interval is not 0 and its form is loaded. Setting Interval or Enabled starts the
// count afresh. Ticks arrive through the form's thread's messages (win::SetTimer), so they run
// only while that thread pumps, at most one waiting at a time; a handler that pumps may see the
// next tick of the same timer inside it, as the language's timers do. An error the handler lets
// out ends at its tick and is reported (event_errors.h); the timer goes on ticking.
#pragma once

#include <functional>
#include <memory>

#include "platform/forms/control.h"

namespace vl::forms {

// (The class is TimerControl because its event keeps the language's name, Timer.)
class TimerControl : public Control {
public:
    explicit TimerControl(const ControlSite& site) : Control(site, ControlKind::Timer) {}
    TimerControl(const TimerControl& model);  // a timer of its own, not yet started
    std::unique_ptr<Control> MakeSibling() const override;
    ~TimerControl() override;

    int Interval() const { return interval_; }
    void Interval(int milliseconds);  // 0..65535, error 380 otherwise

    std::function<void()> Timer;

    void AfterLoad() override { Restart(); }
    void Restart();

protected:
    void EnabledChanged() override { Restart(); }
    bool GetOwn(std::u16string_view name, com::Variant& out) const override;
    bool LetOwn(std::u16string_view name, const com::Variant& value) override;

private:
    void Stop();
    int interval_ = 0;
    win::UINT_PTR id_ = 0;
};

}  // namespace vl::forms
