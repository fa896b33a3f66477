// clsHotkey: one system-wide hot key registration, identified by a global atom whose name spells
// the combination ("CONTROL+ALT+120").
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/atoms.h"
#include "platform/win/message_types.h"

namespace vl::app {

class Program;

class clsHotkey {
public:
    // `program`: whose started hot-key controls hear of a failed registration (none: nobody).
    explicit clsHotkey(Program* program = nullptr) : program_(program) {}
    ~clsHotkey() = default;
    clsHotkey(const clsHotkey&) = delete;
    clsHotkey& operator=(const clsHotkey&) = delete;

    // Each sets or clears one bit of Modifier and leaves the others.
    bool AltKey() const { return Has(kAlt); }
    void AltKey(bool on) { Set(kAlt, on); }
    bool ControlKey() const { return Has(kControl); }
    void ControlKey(bool on) { Set(kControl, on); }
    bool ShiftKey() const { return Has(kShift); }
    void ShiftKey(bool on) { Set(kShift, on); }
    bool WinKey() const { return Has(kWin); }
    void WinKey(bool on) { Set(kWin, on); }

    // The atom of the last Register; kept after Unregister.
    std::int32_t hAtom() const { return hAtom_; }
    // Non-zero while the combination is registered.
    std::int32_t hKey() const { return hKey_; }
    win::HWND hWnd() const { return hWnd_; }
    void hWnd(win::HWND window) { hWnd_ = window; }
    // RegisterHotKey's modifier flags: 1 Alt, 2 Control, 4 Shift, 8 Windows.
    std::int32_t Modifier() const { return modifier_; }
    void Modifier(std::int32_t flags) { modifier_ = flags; }
    // "hwnd:" and the window in decimal.
    std::u16string UniqueKey() const;
    std::int32_t VKey() const { return vKey_; }
    void VKey(std::int32_t key) { vKey_ = key; }

    // The same keys: the four modifiers and the key code (other modifier bits are not compared).
    bool MatchedKey(const clsHotkey& testKey) const;
    // Sets the modifiers an atom's name holds (never clears one) and, when its last three
    // characters are digits, the key code.
    void ReadFromAtom(win::ATOM atom);
    // Registers the combination for hWnd under a new atom, after giving up what it held. A
    // failure leaves hKey 0 and is reported by the started control bound to the same window.
    void Register();
    // Gives up the registration and the atom reference (each once); hAtom keeps its number.
    void Unregister();
    // "WIN+", "SHIFT+", "CONTROL+", "ALT+" as set, then the key code as at least three digits.
    std::u16string UniqueAtomName() const;

    static constexpr std::int32_t kAlt = 1, kControl = 2, kShift = 4, kWin = 8;

private:
    bool Has(std::int32_t bit) const { return (modifier_ & bit) != 0; }
    void Set(std::int32_t bit, bool on) { modifier_ = on ? (modifier_ | bit) : (modifier_ & ~bit); }

    Program* program_;
    std::int32_t modifier_ = 0;
    std::int32_t vKey_ = 0;
    win::HWND hWnd_ = 0;
    std::int32_t hAtom_ = 0;
    bool atomHeld_ = false;  // this registration holds one reference to hAtom
    std::int32_t hKey_ = 0;
};

}  // namespace vl::app
