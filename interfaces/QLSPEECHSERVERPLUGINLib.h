// Type library QLSPEECHSERVERPLUGINLib 1.0 (qlSpeechServerPlugin): the engine plug-in whose voices
// live on a remote speech server. It imports QLSPEECHCONTROLBASELib; the engine contract's
// interfaces (IqlSpeech, IqlVoiceManagerForPlugins, IqlPluginConfig, IqlVTBLSpeechEvents) come
// from there.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/apartment_proxy.h"

inline constexpr GUID LIBID_QLSPEECHSERVERPLUGINLib =
    MakeGuid("15a577d9-555a-453b-8b4a-aa9a985b265c");

// The class's default interface: dual, with no members of its own.
struct IqlSpeechServerManager : IDispatch {};
VL_DEFINE_IID(IqlSpeechServerManager, "47ff6e64-4b74-487e-9605-b46cbcf43057");

// Dispatch-only event interface: OnSpeech(long nWord, long nSession), DISPID 1.
struct _IqlSpeechServerManagerEvents : IDispatch {};
VL_DEFINE_IID(_IqlSpeechServerManagerEvents, "253230ae-853b-46a4-8cd1-5e6b02745cde");
inline constexpr DISPID DISPID_IqlSpeechServerManagerEvents_OnSpeech = 1;

// Hidden, dual: how the plug-in's own threads have an event fired in the object's apartment
// (through the Global Interface Table).
struct IqlSpeechManagerPrivate : IDispatch {
    virtual HRESULT OnSpeechEvent(LONG lWord, LONG lSession) = 0;  // 1
};
VL_DEFINE_IID(IqlSpeechManagerPrivate, "3ec668f2-e3ae-4858-b1ab-492645c5df93");

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlSpeechServerManager>() {
    static const DispatchTable table(std::vector<DispatchMember>{});
    return table;
}

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlSpeechManagerPrivate>() {
    using M = DispatchMembers<IqlSpeechManagerPrivate>;
    static const DispatchTable table{
        M::Method(u"OnSpeechEvent", 1, &IqlSpeechManagerPrivate::OnSpeechEvent)};
    return table;
}

// Calls from the plug-in's threads into the object's apartment.
class IqlSpeechManagerPrivateProxy final : public vl::com::ApartmentProxy<IqlSpeechManagerPrivate> {
public:
    using ApartmentProxy::ApartmentProxy;
    HRESULT OnSpeechEvent(LONG word, LONG session) override {
        return Call([=](IqlSpeechManagerPrivate& t) { return t.OnSpeechEvent(word, session); });
    }
};
inline const bool kIqlSpeechManagerPrivateProxyRegistered =
    vl::com::RegisterProxy<IqlSpeechManagerPrivateProxy>();

// ProgIDs "QlSpeechServerPlugin.qlSpeechServerManager.1" and
// "QlSpeechServerPlugin.qlSpeechServerManager", threading model "Both"; registered under
// SpeechPlugins1 as "SpeechServer".
inline constexpr CLSID CLSID_qlSpeechServerManager =
    MakeGuid("D7B111A2-E0D4-4967-A98A-A8C9BC32BDF9");
inline constexpr IID kqlSpeechServerManagerInterfaces[] = {
    IID_IqlSpeechServerManager,    IID_IDispatch,
    IID_IqlPluginConfig,           IID_IqlSpeech,
    IID_IqlVoiceManagerForPlugins, IID_IqlSpeechManagerPrivate,
    IID_ISupportErrorInfo,         IID_IConnectionPointContainer};
inline constexpr vl::speech::SpeechClassInfo kqlSpeechServerManager{
    CLSID_qlSpeechServerManager, u"QlSpeechServerPlugin.qlSpeechServerManager.1",
    u"QlSpeechServerPlugin.qlSpeechServerManager", u"qlSpeechServerManager Class",
    kqlSpeechServerManagerInterfaces};
