// The run scenario's speech: the speech manager set up as the main program sets it up (created by
// its ProgID, Initialise, the four data files, the voice list, the pronunciation files, a voice),
// then one text spoken word by word, each word reported as its event arrives, with the place in
// the audio where it came.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/RunScenario/RunAudio.h"

namespace vl::run {

struct WordEvent {
    long word;  // the word's index, or -2 start, -1 end
    long session;
    double seconds;  // where in the audio it came: the audio played before it
};

struct ReadAloudOptions {
    std::u16string dataFolder;  // where the data files are (Windows path)
    std::u16string voice;       // as the voice list names it
    std::vector<std::u16string> words;
    long session = 1;
    // Where the speech plays (RunAudio.h).
    AudioOutput audio = AudioOutput::RealTime();
    // The voice list, once the engines are loaded and before anything is spoken.
    std::function<void(const std::vector<std::u16string>&)> onVoices;
    // Every word event, as it arrives.
    std::function<void(const WordEvent&)> onEvent;
};

struct ReadAloudResult {
    std::vector<std::u16string> voices;  // the voice list, as the user would see it
    bool ended = false;                  // the end event of the session came
};

// Speaks and waits for the end of the speech; false with `error` filled when a step fails.
bool ReadAloud(const ReadAloudOptions& options, ReadAloudResult& result, std::string* error);

// The voice list as the user would see it, with the speech manager set up as for reading; false
// with `error` filled when it cannot be read.
bool ListVoices(const std::u16string& dataFolder, std::vector<std::u16string>& voices,
                std::string* error);

// The words of a text: what stands between white space.
std::vector<std::u16string> SplitWords(std::u16string_view text);

}  // namespace vl::run
