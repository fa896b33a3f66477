/*
 * Keeps the string atoms in two maps guarded by one mutex: by number, with the name and its
 * reference count, and by lower-case name. An add or a last delete changes both maps under the
 * same lock, so they stay in step. Integer atoms are worked out from the name or number alone and
 * touch neither map.
 */
#include "platform/win/atoms.h"

#include <map>
#include <mutex>

#include "platform/base/text.h"
#include "platform/win/last_error.h"

namespace vl::win {
namespace {

struct AtomEntry {
    std::u16string name;
    int references = 0;
};

struct AtomTable {
    std::mutex mutex;
    std::map<ATOM, AtomEntry> atoms;
    std::map<std::u16string, ATOM> byName;  // lower-case name
    ATOM next = kFirstStringAtom;
};

AtomTable& Atoms() {
    // Never deleted, so the mutex and maps stay valid for threads still running at exit.
    static AtomTable* table = new AtomTable;  // threads may outlive static destruction
    return *table;
}

// The number of an integer atom ("#123"): nullopt when the name is not one; 0 when out of range.
std::optional<ATOM> IntegerAtom(std::u16string_view name) {
    if (name.size() < 2 || name[0] != u'#') return std::nullopt;
    std::uint32_t value = 0;
    for (const char16_t c : name.substr(1)) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        // Stopping here also keeps the sum from overflowing, however many digits follow. "#49151"
        // gives 0xBFFF, and "#49152" gives 0.
        if (value >= kFirstStringAtom) return ATOM(0);
    }
    return ATOM(value);
}

// The caller holds the mutex. Tries each of the 0x4000 numbers at most once, starting where the
// last search ended, and answers 0 when all are taken.
ATOM FreeNumberLocked(AtomTable& table) {
    constexpr std::uint32_t kCount = 0x10000 - kFirstStringAtom;
    for (std::uint32_t tried = 0; tried < kCount; ++tried) {
        const ATOM candidate = table.next;
        // Moves on even when the candidate is in use. Without the wrap, 0xFFFF + 1 would become 0
        // in 16 bits.
        table.next = candidate == 0xFFFF ? kFirstStringAtom : ATOM(candidate + 1);
        if (!table.atoms.contains(candidate)) return candidate;
    }
    return 0;
}

ATOM FailAtom(LSTATUS error) {
    SetLastError(error);
    return 0;
}

}  // namespace

ATOM GlobalAddAtom(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxAtomName) return FailAtom(ERROR_INVALID_PARAMETER);
    // Three outcomes: no value goes on to the table, 0 is a number out of range, and anything else
    // is the atom.
    if (const auto integer = IntegerAtom(name))
        return *integer ? *integer : FailAtom(ERROR_INVALID_PARAMETER);
    auto& table = Atoms();
    std::lock_guard lock(table.mutex);
    const auto key = text::Lower(name);
    if (const auto it = table.byName.find(key); it != table.byName.end()) {
        // Adding "Save" and then "SAVE" gives one number with two references, still named "Save".
        ++table.atoms[it->second].references;
        return it->second;
    }
    const ATOM atom = FreeNumberLocked(table);
    if (!atom) return FailAtom(ERROR_NOT_ENOUGH_MEMORY);
    table.atoms[atom] = {std::u16string(name), 1};
    table.byName[key] = atom;
    return atom;
}

ATOM GlobalFindAtom(std::u16string_view name) {
    if (const auto integer = IntegerAtom(name))
        return *integer ? *integer : FailAtom(ERROR_INVALID_PARAMETER);
    auto& table = Atoms();
    std::lock_guard lock(table.mutex);
    const auto it = table.byName.find(text::Lower(name));
    return it != table.byName.end() ? it->second : FailAtom(ERROR_FILE_NOT_FOUND);
}

ATOM GlobalDeleteAtom(ATOM atom) {
    // Zero goes on to the lookup, which cannot find it and sets the error.
    if (atom != 0 && atom < kFirstStringAtom) return 0;
    auto& table = Atoms();
    std::lock_guard lock(table.mutex);
    const auto it = table.atoms.find(atom);
    if (it == table.atoms.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return atom;
    }
    if (--it->second.references == 0) {
        // Must come before the erase below, which destroys the entry holding the name.
        table.byName.erase(text::Lower(it->second.name));
        table.atoms.erase(it);
    }
    return 0;
}

std::optional<std::u16string> GlobalGetAtomName(ATOM atom) {
    if (atom != 0 && atom < kFirstStringAtom) return u"#" + text::FromUtf8(std::to_string(atom));
    auto& table = Atoms();
    std::lock_guard lock(table.mutex);
    const auto it = table.atoms.find(atom);
    if (it == table.atoms.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    return it->second.name;
}

}  // namespace vl::win
