// VBHotKey: the user control that offers one system-wide shortcut. It shows nothing; its
// properties name the key and its modifiers and switch the shortcut on or off; pressing the
// combination, whichever program is in front, raises HotkeyPressed on the program's
// user-interface thread.
//
// Saved properties (a value at its default is not written): "AltKey", "ShiftKey", "CtrlKey"
// (False), "VKey" (65), "WinKey" (True), "Enabled" (True). While Enabled is False nothing is
// registered: key changes are only stored, and Enabled True registers the stored combination.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/clsHotkey.h"
#include "platform/forms/user_control.h"

namespace vl::app {

class Program;

class VBHotKey : public forms::UserControl {
public:
    explicit VBHotKey(const forms::ControlSite& site) : UserControl(site, u"VBHotKey") {}
    ~VBHotKey() override;

    // The program whose collections the control joins; given before the form loads it.
    void SetProgram(Program& program) { program_ = &program; }

    bool Enabled() const { return enabled_; }
    void Enabled(bool enabled);
    // The registration's; error 91 once StopHotkey has released it.
    std::int32_t hAtom() const;
    std::int32_t hKey() const;
    // Raises HotkeyPressed when the key code and modifier flags are the control's combination.
    void RaiseKeyPressEvent(std::int32_t vKey, std::int32_t modifier);
    // Ends the subclassing and gives up the registration; a second call does nothing.
    void StopHotkey();
    // The registration's UniqueKey; empty without a registration.
    std::u16string UniqueKey() const;
    bool AltKey() const { return alt_; }
    void AltKey(bool on);
    bool ShiftKey() const { return shift_; }
    void ShiftKey(bool on);
    bool CtrlKey() const { return ctrl_; }
    void CtrlKey(bool on);
    bool WinKey() const { return win_; }
    void WinKey(bool on);
    std::int32_t VKey() const { return vKey_; }
    void VKey(std::int32_t key);

    // Inside the program.
    win::HWND hWnd() const;
    void RaiseError(const std::u16string& message, const std::u16string& source);

    // Events.
    std::function<void()> HotkeyPressed;
    std::function<void(const std::u16string& message, const std::u16string& source)> ErrorOccured;

    static constexpr int kSizeTwips = 450;

protected:
    void UserControl_Initialize() override;
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const forms::PropertyBag& bag) override;
    void UserControl_WriteProperties(forms::PropertyBag& bag) override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;

private:
    clsHotkey& Registration() const;
    // A key property's let: stored; re-registered at once only while the shortcut is on.
    template <class Value>
    void LetKey(Value& field, Value value, std::u16string_view name,
                const std::function<void(clsHotkey&)>& apply);

    Program* program_ = nullptr;
    bool alt_ = false, shift_ = false, ctrl_ = false, win_ = true;
    std::int32_t vKey_ = 65;
    bool enabled_ = true;
    win::HWND window_ = 0;  // remembered at the start
    std::unique_ptr<clsHotkey> registration_;
};

}  // namespace vl::app
