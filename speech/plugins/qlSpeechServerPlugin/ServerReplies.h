// How the speech server's replies are read: the voice list, the speech reply with the addresses
// of the bookmark XML and the MP3, and the bookmark XML with the time of every word. Pure
// functions over outside input: whatever the text, they answer without reading past it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"

namespace vl::speech {

// The voice names of a voice-list reply (voiceName0=name&voiceDesc0=description&voiceName1=...),
// in order, with every "+" turned into a blank and without the "Streaming " prefix. A name that
// no "&voiceDesc" follows ends at the next "&" (or the end) and is the last one read.
std::vector<std::string> ParseVoiceList(std::string_view reply);

// The speech reply's own error replies: kServerError, kServerBusy, kServerVoiceError for the
// three exact texts, S_OK for anything else.
HRESULT CheckSpeechReply(std::string_view reply);

struct HostAndPath {
    std::string host;
    std::string path;
};

// One address of the speech reply ("xml=http://host/path"): the host from two characters after
// the first "/" up to the next "/", the path from there on. False when a piece is missing.
bool splitUrl(std::string_view part, HostAndPath& out);

struct MediaAddresses {
    HostAndPath xml;
    HostAndPath mp3;
};
// "xml=http://host/path&mp3=http://host/path": S_OK, or kInvalidResponse when the reply names no
// "&mp3=http://" part or one of its addresses cannot be split.
HRESULT SplitSpeechReply(std::string_view reply, MediaAddresses& out);

struct Bookmark {
    long time = 0;  // milliseconds from the start of the MP3
    long session = 0;
    long word = 0;
};
// The Bookmark elements of a bookmark XML in document order: each <Bookmark mark="S:W" and its
// time="T" attribute after it (within the element: before the next one starts). A document
// whose very first characters are such an element holds none. What cannot be read is passed
// over and counted in `unreadable`: an element whose mark or time never ends (which ends the
// document), has no time, a mark without ":" or a value that is not a whole number (or beyond
// a long).
std::vector<Bookmark> ParseBookmarks(std::string_view xml, std::size_t* unreadable = nullptr);

// Takes out of `bookmarks` the marks that are not of the request of `session` with `words`
// words: another session, or a word outside 0..words-1. Answers them, in document order.
std::vector<Bookmark> RemoveForeignMarks(std::vector<Bookmark>& bookmarks, long session,
                                         std::size_t words);

}  // namespace vl::speech
