// The speech test engine (not shipped): two engine plug-ins, "A" and "B", that register under
// SpeechPlugins1 like real engines ("TestEngineA", "TestEngineB"), list a few voices, record
// every call they receive and fire word events (-2, each word's index, -1) with the session
// number for every request whose BookmarksEnabled is True, as the real engines do. A control
// object of the same module reads what they recorded and tells them how to behave.
#pragma once

#include "interfaces/QLSPEECHCONTROLBASELib.h"

inline constexpr CLSID CLSID_TestEngineA = MakeGuid("a23e21e3-d553-4fc7-9f3f-00476e7d6677");
inline constexpr CLSID CLSID_TestEngineB = MakeGuid("9a4cb224-e825-4125-83ba-80f88a931924");
inline constexpr CLSID CLSID_TestEngineControl = MakeGuid("c414748b-61a9-4fa8-806f-81e7a0b51dd2");

// Voices of engine A: "Test Alice", "Test Bob", "Test Nobody"; of engine B: "Test Carol". Their
// type is "qlTest".
struct ITestEngineControl : IUnknown {
    // Forgets the recorded calls and goes back to the defaults (synchronous events, every
    // engine initialises).
    virtual HRESULT Reset() = 0;
    // Word events from each engine's own thread (True) or during Speak (False).
    virtual HRESULT put_Threaded(VARIANT_BOOL threaded) = 0;
    // Initialise of engine "A" or "B" fails from now on.
    virtual HRESULT FailInitialise(BSTR engine) = 0;
    // The voice list of engine "A" or "B" ends with an object that is not a voice, from now on.
    virtual HRESULT ListNonVoice(BSTR engine) = 0;
    // VT_ARRAY|VT_BSTR: every call the engines received, in order, as "A.Voice=Test Alice",
    // "A.Speed=5", "A.Speak 7 -1 [Hello ][world ]" (session, BookmarksEnabled, each word in
    // brackets), "A.Stop", "B.Uninitialise", ...
    virtual HRESULT get_Calls(VARIANT* calls) = 0;
    // Every Speak from now on fails with this HRESULT (0: none again); the speech server's own
    // numbers come with its description.
    virtual HRESULT FailSpeak(LONG hr) = 0;
    // Speak reports as the speech-server engine does: in save mode -5 and then -4, each with its
    // own value as session; otherwise -2 and then -3 (it cannot go on) with the session.
    virtual HRESULT put_ServerNotices(VARIANT_BOOL on) = 0;
};
VL_DEFINE_IID(ITestEngineControl, "4f195251-d293-40b9-b266-66a0c2f8f302");
