/*
 * Turns each late-bound call into a line in one file and an answer out of another. GetIDsOfNames
 * maps a name to its identifier, and Invoke then records the call, picks the scripted answer,
 * moves the unit on, lets the Act of a derived double adjust the answer, raises the scripted
 * events and hands back the result. The script is read from disk at each lookup, so it can change
 * while an object lives; the unit and the counts of answers used stay in the object.
 */
#include "app/doubles/RecordingDouble.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "platform/base/text.h"
#include "platform/com/safearray.h"
#include "platform/win/machine.h"

namespace vl::doubles {
namespace {

std::filesystem::path FileOf(std::u16string_view progId, std::string_view extension) {
    return DoublesFolder() / (text::ToUtf8(progId) + std::string(extension));
}

// The script's lines as key and value, the key being everything before the first "=".
std::vector<std::pair<std::u16string, std::u16string>> ScriptLines(std::u16string_view progId) {
    std::vector<std::pair<std::u16string, std::u16string>> lines;
    std::ifstream script(ScriptFile(progId));
    for (std::string line; std::getline(script, line);) {
        // A script with CRLF line ends would otherwise leave a carriage return at the end of each
        // value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        lines.emplace_back(text::FromUtf8(line.substr(0, equals)),
                           text::FromUtf8(line.substr(equals + 1)));
    }
    return lines;
}

// A missing answer does not count as False, so a unit-starting member without a script line still
// moves the unit on.
bool IsFalse(const std::optional<std::u16string>& answer) {
    return answer && (text::EqualsNoCase(*answer, u"False") || *answer == u"0");
}

// "5(a,b)" as the DISPID and its arguments; nullopt when it is not that shape.
std::optional<std::pair<DISPID, std::vector<com::Variant>>> EventOf(std::u16string_view line) {
    const auto open = line.find(u'(');
    if (open == std::u16string_view::npos || line.empty() || line.back() != u')') return {};
    const std::string id = text::ToUtf8(line.substr(0, open));
    DISPID dispid = 0;
    if (std::from_chars(id.data(), id.data() + id.size(), dispid).ec != std::errc()) return {};
    std::vector<com::Variant> args;
    // "6(halt)" gives "halt" here, and "5()" gives an empty text and so no arguments. In "5(a,)"
    // the loop runs once more at the end and adds an empty last argument.
    const std::u16string_view inside = line.substr(open + 1, line.size() - open - 2);
    for (std::size_t start = 0; !inside.empty() && start <= inside.size();) {
        const auto comma = std::min(inside.find(u',', start), inside.size());
        args.push_back(ScriptValue(inside.substr(start, comma - start)));
        start = comma + 1;
    }
    return std::make_pair(dispid, std::move(args));
}

}  // namespace

std::filesystem::path DoublesFolder() {
    return win::Machine::Root() / "doubles";
}

std::filesystem::path ScriptFile(std::u16string_view progId) {
    return FileOf(progId, ".script");
}

std::filesystem::path CallsFile(std::u16string_view progId) {
    return FileOf(progId, ".calls");
}

std::u16string ArgumentText(const VARIANT& argument) {
    com::Variant value;
    // Follows a by-reference argument to its value, so the record shows the value instead of a
    // pointer.
    if (FAILED(VariantCopyInd(&value, &argument))) return u"?";
    if (value.vt & VT_ARRAY) {
        const auto elements = com::SafeArray::CopyOf(value.parray).ToStrings();
        if (!elements) return u"{?}";
        std::u16string shown = u"{";
        for (std::size_t i = 0; i < elements->size(); ++i)
            shown += (i ? u"|" : u"") + (*elements)[i];
        return shown + u"}";
    }
    return value.ToString();
}

com::Variant ScriptValue(std::u16string_view text) {
    if (text::EqualsNoCase(text, u"True")) return com::Variant(true);
    if (text::EqualsNoCase(text, u"False")) return com::Variant(false);
    const std::string narrow = text::ToUtf8(text);
    LONG number = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), number);
    // The whole text must be a number: "7" becomes 7, while "7a", or a number too large for a
    // LONG, stays text.
    if (!narrow.empty() && error == std::errc() && end == narrow.data() + narrow.size())
        return com::Variant(number);
    return com::Variant(text);
}

RecordingDouble::RecordingDouble(const DoubleDefinition& definition) : definition_(definition) {
    if (definition_.events != IID{}) events_.emplace(*this, definition_.events);
}

RecordingDouble::~RecordingDouble() = default;

HRESULT RecordingDouble::QueryInterface(REFIID iid, void** out) {
    // A caller that asks for the real class's own interface gets the IDispatch pointer, and has to
    // call its members through Invoke.
    if (out && definition_.dispatchIid != IID{} && iid == definition_.dispatchIid)
        return Object::QueryInterface(IID_IDispatch, out);
    return Object::QueryInterface(iid, out);
}

HRESULT RecordingDouble::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT RecordingDouble::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        // Each name gets an identifier or DISPID_UNKNOWN, and one unknown name fails the call
        // without cutting the loop short. RaiseEvent is matched only as the first name, since
        // further names stand for parameters.
        ids[i] = DISPID_UNKNOWN;
        for (const Member& member : definition_.members)
            if (text::EqualsNoCase(member.name, names[i])) ids[i] = member.id;
        if (i == 0 && text::EqualsNoCase(u"RaiseEvent", names[i])) ids[i] = kRaiseEvent;
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

const Member* RecordingDouble::Find(DISPID id) const {
    for (const Member& member : definition_.members)
        if (member.id == id) return &member;
    return nullptr;
}

HRESULT RecordingDouble::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO*, UINT*) {
    const UINT count = params ? params->cArgs : 0;
    std::vector<com::Variant> args;
    // rgvarg holds the arguments last first, so counting down puts the first argument at args[0].
    for (UINT i = count; i-- > 0;) {
        com::Variant value;
        VariantCopyInd(&value, &params->rgvarg[i]);
        args.push_back(std::move(value));
    }
    // Leaves before the record, the answer counts and the unit are touched.
    if (id == kRaiseEvent) {
        if (args.empty()) return DISP_E_BADPARAMCOUNT;
        const DISPID event = args.front().ToLong();
        Raise(event, std::vector<com::Variant>(args.begin() + 1, args.end()));
        return S_OK;
    }
    const Member* member = Find(id);
    if (!member) return DISP_E_MEMBERNOTFOUND;

    std::u16string line(member->name);
    line += u'(';
    for (UINT i = count; i-- > 0;) {
        line += ArgumentText(params->rgvarg[i]);
        if (i > 0) line += u',';
    }
    line += u')';
    std::filesystem::create_directories(DoublesFolder());
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // Act or a scripted event runs.
    std::ofstream(CallsFile(definition_.progId), std::ios::app) << text::ToUtf8(line) << '\n';

    // Taken before the unit moves, so a call that starts unit 2 is still answered by the lines of
    // unit 1.
    auto answer = Answer(member->name, args.empty() ? u"" : args.front().ToString());
    const bool startsUnit = std::ranges::any_of(
        definition_.unitStarts,
        [&](std::u16string_view start) { return text::EqualsNoCase(start, member->name); });
    if (startsUnit && !IsFalse(answer)) ++unit_;
    Act(member->name, args, answer);
    RaiseScriptedEvents(member->name);
    if (result) return com::Variant(answer.value_or(u"")).Detach(result);
    return S_OK;
}

void RecordingDouble::Raise(DISPID id, const std::vector<com::Variant>& args) {
    if (events_) events_->FireDispatch(id, args);
}

void RecordingDouble::RaiseScriptedEvents(std::u16string_view member) {
    const std::u16string key = std::u16string(member) + u"!";
    for (const auto& [name, value] : ScriptLines(definition_.progId)) {
        // "highlight!=6(halt)" splits at the "=" into the key "highlight!" and an event text;
        // lines that EventOf cannot read raise nothing.
        if (!text::EqualsNoCase(name, key)) continue;
        if (auto event = EventOf(value)) Raise(event->first, event->second);
    }
}

std::optional<std::u16string> RecordingDouble::Answer(std::u16string_view member,
                                                      std::u16string_view firstArgument) {
    const std::u16string unit = u"unit" + text::FromUtf8(std::to_string(unit_)) + u".";
    const std::u16string byArgument =
        std::u16string(member) + u"[" + std::u16string(firstArgument) + u"]";
    // The most particular lines first: for this unit and argument, this unit, this argument.
    const std::u16string keys[] = {unit + byArgument, unit + std::u16string(member), byArgument,
                                   std::u16string(member)};
    const auto lines = ScriptLines(definition_.progId);
    for (const std::u16string& key : keys) {
        std::vector<std::u16string> answers;
        for (const auto& [name, value] : lines)
            if (text::EqualsNoCase(name, key)) answers.push_back(value);
        if (answers.empty()) continue;
        // The count belongs to the whole key, unit and argument included, so each key runs through
        // its answers on its own. With two answers the index is 0, then 1, and min holds it at 1
        // from there on.
        std::size_t& used = answered_[text::Lower(key)];
        const std::u16string answer = answers[std::min(used, answers.size() - 1)];
        ++used;
        return answer;
    }
    return std::nullopt;
}

}  // namespace vl::doubles
