#include "app/doubles/RecordingDouble.h"

#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "platform/com/variant.h"
#include "platform/win/machine.h"

namespace vl::doubles {
namespace {

std::filesystem::path FileOf(std::u16string_view progId, std::string_view extension) {
    return DoublesFolder() / (text::ToUtf8(progId) + std::string(extension));
}

// An argument as the record shows it; a by-reference argument shows its target's value.
std::u16string ArgumentText(const VARIANT& argument) {
    com::Variant value;
    if (FAILED(VariantCopyInd(&value, &argument))) return u"?";
    return value.ToString();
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

HRESULT RecordingDouble::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT RecordingDouble::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        for (const Member& member : definition_.members)
            if (text::EqualsNoCase(member.name, names[i])) ids[i] = member.id;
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
    const Member* member = Find(id);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    std::u16string line(member->name);
    line += u'(';
    const UINT count = params ? params->cArgs : 0;
    for (UINT i = count; i-- > 0;) {
        line += ArgumentText(params->rgvarg[i]);
        if (i > 0) line += u',';
    }
    line += u')';
    std::filesystem::create_directories(DoublesFolder());
    std::ofstream(CallsFile(definition_.progId), std::ios::app) << text::ToUtf8(line) << '\n';
    if (result) return com::Variant(Answer(member->name)).Detach(result);
    return S_OK;
}

std::u16string RecordingDouble::Answer(std::u16string_view member) {
    std::vector<std::u16string> answers;
    std::ifstream script(ScriptFile(definition_.progId));
    for (std::string line; std::getline(script, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (text::EqualsNoCase(text::FromUtf8(line.substr(0, equals)), member))
            answers.push_back(text::FromUtf8(line.substr(equals + 1)));
    }
    if (answers.empty()) return u"";
    std::size_t& used = answered_[std::u16string(member)];
    const std::u16string answer = answers[std::min(used, answers.size() - 1)];
    ++used;
    return answer;
}

}  // namespace vl::doubles
