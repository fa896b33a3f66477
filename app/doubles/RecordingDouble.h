// A recording double: a stand-in for a component that the main program calls late-bound, made
// by its real class identity and ProgID. It records every call and answers from a script.
//
// One way for every double, in the process that runs the program and in a test alike: both go
// through files in the machine root, in the folder "doubles" (DoublesFolder):
//   - <ProgID>.script gives the answers, one line per answer, "member=text". A member's lines are
//     its answers in turn; the last one repeats; a member without a line answers empty. The
//     caller coerces the text as it reads it ("True", "7", a path).
//   - <ProgID>.calls receives one line per call, "member(arg1,arg2)", each argument as text, in
//     the order of the calls of every object of the double.
// Files cross into the program's own process when a test starts the real executable, which an
// in-process script object could not.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/object.h"

namespace vl::doubles {

struct Member {
    std::u16string_view name;
    DISPID id;
};

struct DoubleDefinition {
    std::u16string_view progId;
    std::vector<Member> members;
};

// The machine root's folder of the doubles' scripts and records.
std::filesystem::path DoublesFolder();
std::filesystem::path ScriptFile(std::u16string_view progId);
std::filesystem::path CallsFile(std::u16string_view progId);

class RecordingDouble : public com::Object<IDispatch> {
public:
    explicit RecordingDouble(const DoubleDefinition& definition) : definition_(definition) {}

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override;

private:
    const Member* Find(DISPID id) const;
    std::u16string Answer(std::u16string_view member);
    const DoubleDefinition& definition_;
    std::map<std::u16string, std::size_t> answered_;  // answers used so far, by member
};

// The class factory's creator of a double.
template <const DoubleDefinition& definition>
HRESULT CreateDouble(REFIID iid, void** object) {
    auto made = com::Make<RecordingDouble>(definition);
    return made->QueryInterface(iid, object);
}

}  // namespace vl::doubles
