// The speech manager set up as the main program sets it up: created by its ProgID, Initialise, the
// four data files, the voice list read once (which loads the engines), the pronunciation files
// userprons.ini then pron.ini, a voice selected, and a listener on its word events. The calling
// thread must have initialised COM; events arrive on the engine's thread.
//
// Closing (the destructor) and the events: once it has returned, `onEvent` is not running on
// another thread and is never called again, so the caller may destroy what it uses. It waits for
// an event being delivered, serving work sent to its thread meanwhile (an event that hops to the
// closing thread and waits there ends); an event that waits on the closing thread in any other
// way must be let go first. It may close from inside `onEvent`: it then waits for no event of its
// own thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/variant.h"
#include "platform/win/clock.h"

namespace vl::run {

class SpeechSession {
public:
    using EventFn = std::function<void(long word, long session)>;
    // nullptr with `error` naming the step that failed, or (with the installed voices) when no
    // voice has that name. An empty voice only reads the voice list: such a session speaks not.
    static std::unique_ptr<SpeechSession> Open(const std::u16string& dataFolder,
                                               const std::u16string& voice, EventFn onEvent,
                                               std::string* error);
    ~SpeechSession();  // stops listening and uninitialises the speech manager (see above)

    // The voice list as the user sees it.
    const std::vector<std::u16string>& Voices() const { return voices_; }
    // The words as the main program passes them: VT_ARRAY|VT_DISPATCH of one qlWord each.
    static HRESULT MakeWords(const std::vector<std::u16string>& words, com::Variant& out);
    static HRESULT MakeSettings(com::ComPtr<IqlSpeechSettings>& out);
    // Speaks them with the settings record given, or a fresh one.
    HRESULT Speak(const com::Variant& words, long session, IqlSpeechSettings* settings = nullptr);
    HRESULT Speak(const std::vector<std::u16string>& words, long session);
    HRESULT Stop();
    // True once the end event (-1) of `session` has come.
    bool WaitForEnd(long session, win::Deadline deadline);

private:
    class Listener;
    SpeechSession() = default;

    com::ComPtr<IqlSpeechManager> manager_;
    com::ComPtr<IqlSpeech> speech_;
    com::ComPtr<Listener> listener_;
    com::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    std::vector<std::u16string> voices_;
};

}  // namespace vl::run
