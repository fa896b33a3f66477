/*
 * Speaks a list of words through a speech session that plays on a run's audio, and passes each
 * word event on with the seconds played so far. The audio is opened first, then the COM apartment,
 * then the session, and they are released in reverse. The voices can also be listed with a session
 * alone, without audio.
 */
#include "tools/RunScenario/ReadAloud.h"

#include <cstdio>

#include "platform/com/apartment.h"
#include "tools/RunScenario/RunAudio.h"
#include "tools/RunScenario/SpeechSession.h"

namespace vl::run {

std::vector<std::u16string> SplitWords(std::u16string_view text) {
    std::vector<std::u16string> words;
    std::u16string word;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            // Runs of blanks yield no empty words: "a  b" gives "a" and "b". The clear that
            // follows is needed because a moved-from string has no guaranteed content.
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool ReadAloud(const ReadAloudOptions& options, ReadAloudResult& result, std::string* error) {
    // The audio outlives the speech session, whose engines play on it.
    const auto audio = RunAudio::Open(options.audio, error);
    if (!audio) return false;
    com::ScopedApartment apartment;
    const auto onEvent = [&](long word, long session) {
        // The time is taken and the caller's handler finishes before the audio learns that the
        // event was heard.
        if (options.onEvent) options.onEvent({word, session, audio->PlayedSeconds()});
        audio->EventHeard();
    };
    auto session = SpeechSession::Open(options.dataFolder, options.voice, onEvent, error);
    if (!session) return false;
    // Filled before speaking starts, so the caller has the voices even when the speech fails.
    result.voices = session->Voices();
    if (options.onVoices) options.onVoices(result.voices);
    if (const HRESULT hr = session->Speak(options.words, options.session); FAILED(hr)) {
        char text[64];
        std::snprintf(text, sizeof text, "Speak failed (0x%08X)", static_cast<unsigned>(hr));
        *error = text;
        return false;
    }
    // Long enough for any text the scenario reads; the speech itself decides when it ends.
    result.ended =
        session->WaitForEnd(options.session, win::DeadlineAfter(std::chrono::minutes(10)));
    if (!result.ended) *error = "the speech did not end";
    return result.ended;
}

bool ListVoices(const std::u16string& dataFolder, std::vector<std::u16string>& voices,
                std::string* error) {
    com::ScopedApartment apartment;
    const auto session = SpeechSession::Open(dataFolder, u"", {}, error);
    if (!session) return false;
    voices = session->Voices();
    return true;
}

}  // namespace vl::run
