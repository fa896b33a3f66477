// A recording double: a stand-in for a component that the main program calls late-bound, made
// by its real class identity and ProgID and answering the real dispatch identifiers. It records
// every call, answers from a script and raises its events by DISPID.
//
// One way for every double, in the process that runs the program and in a test alike: both go
// through files in the machine root, in the folder "doubles" (DoublesFolder):
//   - <ProgID>.script gives the answers, one line each:
//       member=text          an answer of the member; a member's lines are its answers in turn,
//                            the last one repeats; a member without a line answers empty. The
//                            caller coerces the text as it reads it ("True", "7", a path).
//       member[arg]=text     an answer only for calls whose first argument reads "arg" (a window
//                            handle, a word index); it comes before the member's plain lines.
//       unitN.member=...     an answer only while unit N is current (the HTML control's units:
//                            each call of a member that starts a unit, unless it answers False,
//                            moves to the next unit, from 1); it comes before the lines without.
//       member!=ID(a,b)      after each call of the member, raises the event with DISPID ID and
//                            those arguments (numbers as 32-bit, True and False as Booleans,
//                            anything else as text).
//     A few doubles read settings of their own the same way (the menu's path, say).
//   - <ProgID>.calls receives one line per call, "member(arg1,arg2)", each argument as text (an
//     array as "{a|b|c}", element by element), in the order of the calls of every object of the
//     double.
// Files cross into the program's own process when a test starts the real executable, which an
// in-process script object could not.
//
// The member "RaiseEvent" (DISPID kRaiseEvent, not recorded) lets a test raise any event:
// RaiseEvent(ID, args...).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace vl::doubles {

struct Member {
    std::u16string_view name;
    DISPID id;
};

struct DoubleDefinition {
    std::u16string_view progId;
    CLSID clsid{};
    IID dispatchIid{};  // the interface the real class answers for its members; may be zero
    IID events{};       // the event interface; zero when the class raises none
    std::vector<Member> members;
    // Members whose call starts a new unit (the HTML control's units).
    std::vector<std::u16string_view> unitStarts{};
};

inline constexpr DISPID kRaiseEvent = 0x7FFF0001;

// The machine root's folder of the doubles' scripts and records.
std::filesystem::path DoublesFolder();
std::filesystem::path ScriptFile(std::u16string_view progId);
std::filesystem::path CallsFile(std::u16string_view progId);

class RecordingDouble : public com::Object<IDispatch, com::ConnectionPointContainer> {
public:
    explicit RecordingDouble(const DoubleDefinition& definition);
    ~RecordingDouble() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override;

    // Raises an event on every advised sink.
    void Raise(DISPID id, const std::vector<com::Variant>& args);

protected:
    // What a double with behaviour of its own does after a call is recorded: it sees the
    // arguments (first first) and the scripted answer, which it may replace.
    virtual void Act(std::u16string_view /*member*/, std::vector<com::Variant>& /*args*/,
                     std::optional<std::u16string>& /*answer*/) {}
    // The scripted answer of a member for a first argument (empty: no argument), in turn.
    std::optional<std::u16string> Answer(std::u16string_view member,
                                         std::u16string_view firstArgument = {});
    const DoubleDefinition& definition() const { return definition_; }

private:
    const Member* Find(DISPID id) const;
    void RaiseScriptedEvents(std::u16string_view member);
    const DoubleDefinition& definition_;
    std::optional<com::ConnectionPoint> events_;
    int unit_ = 0;                                    // the current unit, from 1
    std::map<std::u16string, std::size_t> answered_;  // answers used so far, by script key
};

// An argument as a record shows it: its text, an array element by element.
std::u16string ArgumentText(const VARIANT& argument);
// A script's argument text as a value: a 32-bit number, True or False, else the text.
com::Variant ScriptValue(std::u16string_view text);

// The class factory's creator of a double.
template <class Double, const DoubleDefinition& definition>
HRESULT CreateDouble(REFIID iid, void** object) {
    auto made = com::Make<Double>(definition);
    if (!made) return E_OUTOFMEMORY;
    return made->QueryInterface(iid, object);
}

}  // namespace vl::doubles
