// Type library QLECIPLUGINLib 1.0 (qlECIPlugin): the engine plug-in that speaks through the ECI
// engine library. It imports QLSPEECHCONTROLBASELib; the engine contract's interfaces
// (IqlSpeech, IqlVoiceManagerForPlugins, IqlPluginConfig, IqlVTBLSpeechEvents) come from there.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"

inline constexpr GUID LIBID_QLECIPLUGINLib = MakeGuid("ba3f55da-fd8a-45aa-a0d4-94a58584958d");

// The class's default interface: dual, with no members of its own.
struct IqlECISpeechManager : IDispatch {};
VL_DEFINE_IID(IqlECISpeechManager, "e1c74564-14ca-4704-8e6c-0e6533ac0b83");

// Dispatch-only event interface: OnSpeech(long nWord, long nSession), DISPID 1.
struct _IqlECISpeechManagerEvents : IDispatch {};
VL_DEFINE_IID(_IqlECISpeechManagerEvents, "916d23f0-3b07-4e08-b01b-3fcc92f6ff19");
inline constexpr DISPID DISPID_IqlECISpeechManagerEvents_OnSpeech = 1;

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IqlECISpeechManager>() {
    static const DispatchTable table(std::vector<DispatchMember>{});
    return table;
}

// ProgIDs "QlECIPlugin.qlECISpeechManager.1" and "QlECIPlugin.qlECISpeechManager", threading
// model "Both"; registered under SpeechPlugins1 as "ECI".
inline constexpr CLSID CLSID_qlECISpeechManager = MakeGuid("AF4FE027-AC99-4660-B0C8-E6C3EFDE09C7");
