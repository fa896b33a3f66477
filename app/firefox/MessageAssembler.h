// The extension's messages rebuilt from what one connection delivers. TCP keeps no message
// boundaries: a read may hold part of a message, or the end of one and the start of the next. The
// protocol marks where its messages end, and the assembler goes by those marks alone (nothing is
// added on the wire):
//
//   - An encoded message is one character, byte tokens of one or two hexadecimal digits separated
//     by single blanks, and one character: it ends at the first character after a token that is
//     neither a blank nor the token's second digit. Until that character has come, the message is
//     held.
//   - A navigation notice ("0nav", a character, the address, a character) has no end mark: it ends
//     where the data that came with it ends, or where an encoded message begins right after it
//     (found by its first blank, which an address cannot hold, between its first token and the
//     next). A further "0nav" is part of the address (a page's address may hold "0nav", a
//     character and a scheme), unless the notice is a bare "0nav". Data that a read's limit left
//     waiting came with it (DataEnds::Later): a long notice is held over as many reads as it
//     takes, each character looked at once. A read that pauses inside a long notice (the sender
//     not as quick as the reader) raises what came; the next read, when it begins no message (no
//     "0nav", no character, two-digit token and blank), is the notice's rest, dropped up to where
//     a message begins. The notice's characters, its rest included, count towards the owner's
//     bound (PastLimit) as any message's do.
//
// A held part that is still incomplete kIncompleteLimit after its first character came is dropped
// (Expire), as is one that the connection's end cuts off (End). A part left unfinished (a stray
// fragment) is also dropped where a new message plainly begins after it: a character that would
// close it but is followed by a two-digit token, as an opening character is. After a drop the next
// character begins a new message, whatever it is (any character may open one). How much a
// connection may hold is its owner's bound (Held).
//
// Plain data, no threads: the listener keeps one per connection and feeds it every read.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/clock.h"

namespace vl::app::firefox {

class MessageAssembler {
public:
    static constexpr std::chrono::milliseconds kIncompleteLimit{5000};
    // The longest message its owner takes, from its opening character to its closing one: a
    // page's whole text of a million characters and more, encoded (three characters a byte).
    static constexpr std::size_t kMessageLimit = std::size_t{4} << 20;

    // What a drop threw away: the held characters (of stray fragments, when Take drops them),
    // and the characters of a notice's rest that came after the notice was raised (told once, when
    // the next message begins).
    struct Dropped {
        std::size_t characters;
        std::size_t noticeRest = 0;
    };
    // Whether the data of a read ends there (the read took all that waited), or more of it waits
    // (the read's limit cut it short).
    enum class DataEnds { Here, Later };

    // Takes a read's data, received at `now`; answers the messages it completed, in order, and
    // in `dropped` what it dropped on the way.
    std::vector<std::u16string> Take(std::u16string_view data, win::TimePoint now,
                                     std::optional<Dropped>* dropped = nullptr,
                                     DataEnds ends = DataEnds::Here);
    // The held part, dropped when its first character came kIncompleteLimit or more before `now`.
    std::optional<Dropped> Expire(win::TimePoint now);
    // The connection has ended: the held part, if any, is dropped.
    std::optional<Dropped> End();

    // When Expire will drop the held part, if nothing comes meanwhile; nullopt when none is held.
    std::optional<win::TimePoint> ExpiresAt() const;
    // The characters held for a message not yet whole.
    std::size_t Held() const { return held_.size(); }
    // The characters of a notice's rest dropped since the notice was raised and not yet told in a
    // Dropped (they are told once, when the next message begins).
    std::size_t NoticeRestUntold() const {
        return noticeSoFar_ > noticeRaised_ ? noticeSoFar_ - noticeRaised_ : 0;
    }
    // Whether the message being taken has passed kMessageLimit: what is held of it can only end
    // past the limit, or a notice with its rest so far is longer.
    bool PastLimit() const;
    // The owner was the one behind at `now` (data of the connection waited unread): the held
    // part's time for kIncompleteLimit starts again, as the sender was not the one to wait for.
    void Behind(win::TimePoint now);

private:
    // Where the scan of the encoded message at the start of held_ stands.
    enum class Scan { Opening, Token1, Token2, Blank };

    // The encoded message at `start` in held_: its length, or, for a stray fragment, the length
    // of the fragment (`whole` false); nullopt while it is incomplete.
    struct Extent {
        std::size_t length;
        bool whole;
    };
    std::optional<Extent> EncodedExtent(std::size_t start);
    // Whether the character at `at` opens a new message rather than closing the one before: it is
    // no hexadecimal digit, and two digits follow it, then a blank or a character that is none.
    bool OpensMessage(std::size_t at) const;
    // Where the navigation notice at `start` ends in held_.
    std::size_t NavigationEnd(std::size_t start);
    // Where the notice (or a notice's rest) at `start` ends, its address from `from` on: where an
    // encoded message begins, else at the end of held_ (what is looked at is then kept in
    // scanned_).
    std::size_t NoticeEnd(std::size_t start, std::size_t from);
    // Whether `text` begins a message rather than going on with a notice; nullopt while too
    // little of it has come to tell.
    static std::optional<bool> BeginsMessage(std::u16string_view text);
    Dropped DropHeld();

    std::u16string held_;           // from a message's start: what has come of it (and after it)
    std::size_t noticeSoFar_ = 0;   // a notice raised where its data paused: its characters so far
    std::size_t noticeRaised_ = 0;  // and those of it that were raised
    std::size_t scanned_ = 0;       // characters of held_ the scan has looked at
    Scan scan_ = Scan::Opening;     // the scan's state after them
    win::TimePoint firstAdded_{};   // when the held part's first character came
};

}  // namespace vl::app::firefox
