/*
 * Registers a key combination as a system hot key for a window, using a global atom named after
 * the combination as the hot key's id. UniqueAtomName writes that name and ReadFromAtom turns it
 * back into modifiers and a key code, so the two must keep the same format. Register and
 * Unregister share the atom, the flag that it is held and the result of the registration.
 */
#include "app/shell/clsHotkey.h"

#include "app/shell/Program.h"
#include "app/shell/VBHotKey.h"
#include "app/shell/modHotkey.h"
#include "platform/win/hot_keys.h"

namespace vl::app {

std::u16string clsHotkey::UniqueKey() const {
    return modHotkey::KeyOf(hWnd_);
}

// Only the combination counts: hot keys of different windows can match.
bool clsHotkey::MatchedKey(const clsHotkey& testKey) const {
    return AltKey() == testKey.AltKey() && ControlKey() == testKey.ControlKey() &&
           ShiftKey() == testKey.ShiftKey() && VKey() == testKey.VKey() &&
           WinKey() == testKey.WinKey();
}

void clsHotkey::ReadFromAtom(win::ATOM atom) {
    // An atom without a name gives an empty text and changes nothing. The modifiers found are only
    // switched on, so one set earlier stays set.
    const std::u16string name = win::GlobalGetAtomName(atom).value_or(u"");
    if (name.find(u"WIN+") != std::u16string::npos) WinKey(true);
    if (name.find(u"SHIFT+") != std::u16string::npos) ShiftKey(true);
    if (name.find(u"CONTROL+") != std::u16string::npos) ControlKey(true);
    if (name.find(u"ALT+") != std::u16string::npos) AltKey(true);
    if (name.size() < 3) return;
    std::int32_t key = 0;
    // "CONTROL+ALT+065" ends in "065", which gives 65. If one of the three is not a digit, the key
    // code stays as it was.
    for (const char16_t c : std::u16string_view(name).substr(name.size() - 3)) {
        if (c < u'0' || c > u'9') return;
        key = key * 10 + (c - u'0');
    }
    VKey(key);
}

void clsHotkey::Register() {
    // What it holds goes first, so that no earlier combination stays live beside the new one.
    Unregister();
    hAtom_ = win::GlobalAddAtom(UniqueAtomName());
    atomHeld_ = hAtom_ != 0;
    hKey_ = win::RegisterHotKey(hWnd_, hAtom_, static_cast<win::UINT>(modifier_),
                                static_cast<win::UINT>(vKey_))
                ? 1
                : 0;
    // A refused registration still holds its atom until the next Unregister. Without a program or
    // a started control the failure shows only in hKey_ being 0.
    if (hKey_ != 0 || !program_) return;
    if (VBHotKey* control = modHotkey::StartedControl(*program_, UniqueKey()))
        control->RaiseError(modHotkey::LastDllErrorText(*program_), u"ApiHotkey:Register");
}

// The hot key and the atom have separate flags because the atom can be held without a
// registration; a second call does nothing.
void clsHotkey::Unregister() {
    if (hKey_ != 0) win::UnregisterHotKey(hWnd_, hAtom_);
    hKey_ = 0;
    if (atomHeld_) win::GlobalDeleteAtom(static_cast<win::ATOM>(hAtom_));
    atomHeld_ = false;
}

std::u16string clsHotkey::UniqueAtomName() const {
    std::u16string name;
    if (WinKey()) name += u"WIN+";
    if (ShiftKey()) name += u"SHIFT+";
    if (ControlKey()) name += u"CONTROL+";
    if (AltKey()) name += u"ALT+";
    std::u16string digits;
    // Widened before the sign is changed, since the lowest 32-bit number has no positive
    // counterpart.
    for (const char c : std::to_string(vKey_ < 0 ? -static_cast<std::int64_t>(vKey_) : vKey_))
        digits += static_cast<char16_t>(c);
    // ReadFromAtom takes exactly three characters, so 9 is written as "009".
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), u'0');
    return name + (vKey_ < 0 ? u"-" : u"") + digits;
}

}  // namespace vl::app
