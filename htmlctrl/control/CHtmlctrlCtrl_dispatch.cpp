// The control's dispatch table: the 25 properties by their kind, the methods in DISPID order and
// AboutBox, each guarded so that nothing thrown below reaches the host.
#include <exception>
#include <vector>

#include "htmlctrl/control/CHtmlctrlCtrl.h"
#include "htmlctrl/qlDebugLogClass.h"
#include "platform/base/text.h"

namespace vl::htmlctrl {
namespace {

// How a property value travels: Text as a BSTR, Bool as a VARIANT_BOOL, Long and Short as
// integers. The kind picks both the type the table declares and the cast the call makes.
enum class Kind { Text, Bool, Long, Short };

// The default answers Bool for the 15 properties not named here, so a new property of another kind
// must get its own case, or its value would be passed as a VARIANT_BOOL.
Kind PropertyKind(DISPID id) {
    using namespace HtmlctrlIE;
    switch (id) {
        case iniFile:
        case pauseTag:
        case bookmarkPrefix:
        case bookmarkSuffix:
        case pipeReplace:
        case fgColor:
        case bgColor:
        case hoverColor:
            return Kind::Text;
        case waitCount:
            return Kind::Long;
        case firstBookmark:
            return Kind::Short;
        default:
            return Kind::Bool;
    }
}

// Bool leaves the switch through break, so the last return serves it and every path returns a
// type.
VARTYPE TypeOf(Kind kind) {
    switch (kind) {
        case Kind::Text:
            return VT_BSTR;
        case Kind::Long:
            return VT_I4;
        case Kind::Short:
            return VT_I2;
        case Kind::Bool:
            break;
    }
    return VT_BOOL;
}

// A cast from void* adjusts nothing, so the table must be invoked with a pointer that was a
// CHtmlctrlCtrl* before it became void*, not a pointer to one of its bases.
CHtmlctrlCtrl& Control(void* target) {
    return *static_cast<CHtmlctrlCtrl*>(target);
}

// Builds one half of a property. The get and the put share name and id and differ in kind, so each
// property needs two calls.
com::DispatchMember PropertyMember(DISPID id, WORD kind) {
    const Kind value = PropertyKind(id);
    com::DispatchMember m;
    // Ids count from 1 and the name table from 0: id 3 reads entry 2.
    m.name = std::u16string(HtmlctrlIE::kMemberNames[id - 1]);
    m.id = id;
    m.kind = kind;
    if (kind == DISPATCH_PROPERTYGET) {
        m.result = TypeOf(value);
        // Captures id and value by copy because the call outlives this function. Each cast of the
        // result must agree with the type set in m.result.
        m.call = [id, value](void* target, void* const*, void* result) -> HRESULT {
            const CHtmlctrlCtrl& control = Control(target);
            switch (value) {
                case Kind::Text:
                    return control.getText(id, static_cast<BSTR*>(result));
                case Kind::Bool:
                    return control.getBool(id, static_cast<VARIANT_BOOL*>(result));
                case Kind::Long:
                    return control.getNumber(id, static_cast<LONG*>(result));
                // The control has no getter that writes a SHORT, so this kind leaves the switch
                // and narrows the stored LONG itself.
                case Kind::Short:
                    break;
            }
            *static_cast<SHORT*>(result) = static_cast<SHORT>(control.storedNumber(id));
            return S_OK;
        };
        return m;
    }
    m.params = {TypeOf(value)};
    m.paramInterfaces = {nullptr};
    m.call = [id, value](void* target, void* const* slots, void*) -> HRESULT {
        CHtmlctrlCtrl& control = Control(target);
        // The union field read below must be the one that belongs to the type declared in
        // m.params.
        const VARIANT& argument = *static_cast<const VARIANT*>(slots[0]);
        switch (value) {
            case Kind::Text:
                return control.putText(id, argument.bstrVal);
            case Kind::Bool:
                return control.putBool(id, argument.boolVal);
            case Kind::Long:
                return control.putNumber(id, argument.lVal);
            case Kind::Short:
                break;
        }
        // Widening to LONG keeps the sign, so a put of -1 is stored from -1 and not from 65535.
        return control.putNumber(id, argument.iVal);
    };
    return m;
}

}  // namespace

// Replaces the member's call with a wrapper that owns the former one; the name is copied because
// the table still needs it. Neither handler touches the result, so the empty answer depends on the
// caller having cleared that slot, and on members writing their result only once nothing more can
// throw.
void GuardAtDispatchBoundary(com::DispatchMember& member) {
    member.call = [call = std::move(member.call), name = member.name](
                      void* target, void* const* slots, void* result) -> HRESULT {
        try {
            return call(target, slots, result);
        } catch (const std::exception& e) {
            qlDebugLog().writeLine(
                u"CHtmlctrlCtrl - failed: " + name + u": " + text::FromUtf8(e.what()), true, false);
        } catch (...) {
            // An exception of another type carries no text that can be read here, so the trace
            // names only the member.
            traceError(u"CHtmlctrlCtrl - failed: " + name);
        }
        return S_OK;
    };
}

namespace {

std::vector<com::DispatchMember> Members() {
    using M = com::DispatchMembers<CHtmlctrlCtrl>;
    using C = CHtmlctrlCtrl;
    namespace ie = HtmlctrlIE;
    std::vector<com::DispatchMember> members;
    // Relies on the property ids running without a gap from iniFile to requireSelectionForBuild:
    // 25 ids give 50 entries, a get and a put each.
    for (DISPID id = ie::iniFile; id <= ie::requireSelectionForBuild; ++id) {
        members.push_back(PropertyMember(id, DISPATCH_PROPERTYGET));
        members.push_back(PropertyMember(id, DISPATCH_PROPERTYPUT));
    }
    const auto name = [](DISPID id) { return HtmlctrlIE::kMemberNames[id - 1]; };
    const auto add = [&](com::DispatchMember member) { members.push_back(std::move(member)); };
    add(M::Function(name(ie::findIE), ie::findIE, &C::findIE));
    add(M::Function(name(ie::getCursorX), ie::getCursorX, &C::getCursorX));
    add(M::Function(name(ie::getCursorY), ie::getCursorY, &C::getCursorY));
    add(M::Function(name(ie::getCursorHwnd), ie::getCursorHwnd, &C::getCursorHwnd));
    add(M::Function(name(ie::startFromPoint), ie::startFromPoint, &C::startFromPoint));
    add(M::Function(name(ie::init), ie::init, &C::init));
    add(M::Function(name(ie::highlight), ie::highlight, &C::highlight));
    add(M::Function(name(ie::unhighlight), ie::unhighlight, &C::unhighlight));
    add(M::Function(name(ie::highlightWord), ie::highlightWord, &C::highlightWord));
    // The name is shared with the property getter that takes a DISPID; the cast selects the
    // overload that takes only the result.
    add(M::Function(name(ie::getText), ie::getText,
                    static_cast<HRESULT (C::*)(BSTR*)>(&C::getText)));
    add(M::Function(name(ie::getSpeechText), ie::getSpeechText, &C::getSpeechText));
    add(M::Function(name(ie::countWords), ie::countWords, &C::countWords));
    add(M::Function(name(ie::getMainURL), ie::getMainURL, &C::getMainURL));
    add(M::Function(name(ie::getActiveURL), ie::getActiveURL, &C::getActiveURL));
    add(M::Function(name(ie::getWordCount), ie::getWordCount, &C::getWordCount));
    // Method is for members without a result: sleep, resetFocusChanged, noReset and AboutBox.
    // Those that end in an out parameter are added with Function.
    add(M::Method(name(ie::sleep), ie::sleep, &C::sleep));
    add(M::Function(name(ie::hasFocusChanged), ie::hasFocusChanged, &C::hasFocusChanged));
    add(M::Method(name(ie::resetFocusChanged), ie::resetFocusChanged, &C::resetFocusChanged));
    // The only method that answers through a SHORT*, hence the extra Shorts() that the LONG, BSTR
    // and VARIANT_BOOL ones go without.
    add(M::Function(name(ie::getTextType), ie::getTextType, &C::getTextType).Shorts());
    add(M::Function(name(ie::fastForward), ie::fastForward, &C::fastForward));
    add(M::Function(name(ie::rewind), ie::rewind, &C::rewind));
    add(M::Function(name(ie::startFromHwnd), ie::startFromHwnd, &C::startFromHwnd));
    add(M::Function(name(ie::hover), ie::hover, &C::hover));
    add(M::Function(name(ie::isHoverable), ie::isHoverable, &C::isHoverable));
    add(M::Method(name(ie::noReset), ie::noReset, &C::noReset));
    add(M::Function(name(ie::killHover), ie::killHover, &C::killHover));
    add(M::Function(name(ie::enableSpeechHighlight), ie::enableSpeechHighlight,
                    &C::enableSpeechHighlight));
    add(M::Function(name(ie::canSpeechHighlight), ie::canSpeechHighlight, &C::canSpeechHighlight));
    add(M::Function(name(ie::disableSpeechHighlight), ie::disableSpeechHighlight,
                    &C::disableSpeechHighlight));
    add(M::Function(name(ie::startSession), ie::startSession, &C::startSession));
    add(M::Function(name(ie::areWindowsBusy), ie::areWindowsBusy, &C::areWindowsBusy));
    add(M::Function(name(ie::getSelection), ie::getSelection, &C::getSelection));
    add(M::Function(name(ie::headerParse), ie::headerParse, &C::headerParse));
    add(M::Function(name(ie::headerData), ie::headerData, &C::headerData));
    add(M::Function(name(ie::canFastForward), ie::canFastForward, &C::canFastForward));
    add(M::Function(name(ie::ignore), ie::ignore, &C::ignore));
    add(M::Function(name(ie::getSpeechTextArraySize), ie::getSpeechTextArraySize,
                    &C::getSpeechTextArraySize));
    add(M::Function(name(ie::getSpeechTextArrayEntry), ie::getSpeechTextArrayEntry,
                    &C::getSpeechTextArrayEntry));
    add(M::Function(name(ie::getSpeechTextLinkStart), ie::getSpeechTextLinkStart,
                    &C::getSpeechTextLinkStart));
    add(M::Function(name(ie::getSpeechTextLinkEnd), ie::getSpeechTextLinkEnd,
                    &C::getSpeechTextLinkEnd));
    add(M::Function(name(ie::resetHover), ie::resetHover, &C::resetHover));
    add(M::Function(name(ie::getOrigTextArrayEntry), ie::getOrigTextArrayEntry,
                    &C::getOrigTextArrayEntry));
    add(M::Function(name(ie::getOrigTextArraySize), ie::getOrigTextArraySize,
                    &C::getOrigTextArraySize));
    add(M::Function(name(ie::scrollToCurrentText), ie::scrollToCurrentText,
                    &C::scrollToCurrentText));
    // The name is spelled out because the id is negative and has no entry in the name table: -552
    // would index -553.
    add(M::Method(u"AboutBox", C::kAboutBox, &C::AboutBox));
    // Runs after the last add, so that it reaches properties and methods alike. A member added
    // below this loop would let its exceptions through to the host.
    for (com::DispatchMember& member : members)
        GuardAtDispatchBoundary(member);
    return members;
}

}  // namespace

// Built on the first call and shared by all controls in the process. That works because the
// entries hold no control of their own: each call is handed its target.
const com::DispatchTable& CHtmlctrlCtrl::DispatchTable() {
    static const com::DispatchTable table(Members());
    return table;
}

}  // namespace vl::htmlctrl
