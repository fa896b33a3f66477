// Type library QLSAPI5PLUGINLib 1.0 (qlSapi5Plugin): the engine plug-in that speaks through the
// speech voices of platform/sapi. It imports QLSPEECHCONTROLBASELib; the engine contract's
// interfaces (IqlSpeech, IqlVoiceManagerForPlugins, IqlPluginConfig, IqlVTBLSpeechEvents) come
// from there.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"
#include "platform/com/connection_point.h"

inline constexpr GUID LIBID_QLSAPI5PLUGINLib = MakeGuid("138e573f-5989-4d9c-a50c-514f58651c4b");

// The class's default interface: dual, with no members of its own.
struct IqlSapi5SpeechManager : IDispatch {};
VL_DEFINE_IID(IqlSapi5SpeechManager, "38e8e38d-da4e-44c3-a04b-7439b78c76ab");

// Dispatch-only event interface: OnSpeech(long nWord, long nSession), DISPID 1.
struct _IqlSapi5SpeechManagerEvents : IDispatch {};
VL_DEFINE_IID(_IqlSapi5SpeechManagerEvents, "78b00556-2cef-4523-ba62-997a87944714");
inline constexpr DISPID DISPID_IqlSapi5SpeechManagerEvents_OnSpeech = 1;

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlSapi5SpeechManager>() {
    static const DispatchTable table(std::vector<DispatchMember>{});
    return table;
}

// Threading model "Both"; registered under SpeechPlugins1 as "Sapi5".
inline constexpr CLSID CLSID_qlSapi5SpeechManager =
    MakeGuid("D2D227B4-A9C3-4FA6-A29C-71E13A1CB7B9");
inline constexpr IID kqlSapi5SpeechManagerInterfaces[] = {
    IID_IqlSapi5SpeechManager,     IID_IDispatch,       IID_IqlSpeech,
    IID_IqlVoiceManagerForPlugins, IID_IqlPluginConfig, IID_ISupportErrorInfo,
    IID_IConnectionPointContainer};
inline constexpr vl::speech::SpeechClassInfo kqlSapi5SpeechManager{
    CLSID_qlSapi5SpeechManager, u"QlSapi5Plugin.qlSapi5SpeechManager.1",
    u"QlSapi5Plugin.qlSapi5SpeechManager", u"qlSapi5SpeechManager Class",
    kqlSapi5SpeechManagerInterfaces};
