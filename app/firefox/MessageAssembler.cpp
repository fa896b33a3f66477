#include "app/firefox/MessageAssembler.h"

#include <algorithm>

#include "app/firefox/BridgeMessage.h"

namespace vl::app::firefox {

namespace {

// An encoded message's first blank comes after its opening character and first token.
constexpr std::size_t kFirstBlank = 3;

bool IsTokenDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A scheme's letters, digits and signs, as far as they are looked for: a scheme is short, and an
// address of letters alone must not be read again and again.
constexpr std::size_t kSchemeLimit = 32;

// Whether `text` from `at` starts with "0nav", a character and an address scheme ("https:").
bool NavigationStartsAt(std::u16string_view text, std::size_t at) {
    if (text.substr(at, kNavigationNotice.size()) != kNavigationNotice) return false;
    std::size_t i = at + kNavigationNotice.size() + 1;
    if (i >= text.size() || !IsLetter(text[i])) return false;
    const std::size_t last = std::min(text.size(), i + kSchemeLimit);
    while (++i < last) {
        const char16_t c = text[i];
        if (c == u':') return true;
        if (!IsLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return false;
}

}  // namespace

std::vector<std::u16string> MessageAssembler::Take(std::u16string_view data, win::TimePoint now,
                                                   std::optional<Dropped>* dropped, DataEnds ends) {
    if (dropped) dropped->reset();
    const auto drop = [&](std::size_t fragment, std::size_t noticeRest) {
        if (!dropped) return;
        if (!*dropped) *dropped = Dropped{0};
        (*dropped)->characters += fragment;
        (*dropped)->noticeRest += noticeRest;
    };
    if (held_.empty() && !data.empty()) firstAdded_ = now;
    held_ += data;
    std::vector<std::u16string> messages;
    std::size_t start = 0;  // where the message being looked at begins in held_
    while (start < held_.size()) {
        const std::u16string_view rest = std::u16string_view(held_).substr(start);
        std::size_t length = 0;
        if (noticeSoFar_ > 0 && start == 0) {
            // A notice was raised where its data paused: what begins no message is its rest.
            const auto begins = BeginsMessage(rest);
            if (!begins) break;  // too little to tell yet
            if (!*begins) {
                const std::size_t end = NoticeEnd(0, 0);
                if (end == held_.size() && ends == DataEnds::Later) break;  // more of it waits
                noticeSoFar_ += end;
                start = end;
                scanned_ = 0;
                scan_ = Scan::Opening;
                if (end == held_.size()) continue;  // its rest may go on after another pause
            }
            // A message begins: the notice is over, and what was dropped of its rest is told once.
            if (noticeSoFar_ > noticeRaised_) drop(0, noticeSoFar_ - noticeRaised_);
            noticeSoFar_ = 0;
            continue;
        }
        if (rest.starts_with(kNavigationNotice)) {
            // Whole or not (a bare "0nav" in a send of its own), it ends with the data that came
            // with it: the reader judges it, and what comes next is a message of its own. Data
            // that the read's limit left waiting came with it too.
            const std::size_t end = NavigationEnd(start);
            if (end == held_.size() && ends == DataEnds::Later) break;
            length = end - start;
            // Raised where its data paused: its rest may come in the next read.
            if (end == held_.size()) noticeSoFar_ = noticeRaised_ = length;
        } else if (kNavigationNotice.starts_with(rest.substr(0, kNavigationNotice.size()))) {
            break;  // perhaps the start of a navigation notice: its address is still to come
        } else if (const auto encoded = EncodedExtent(start)) {
            length = encoded->length;
            if (!encoded->whole) {
                drop(length, 0);
                start += length;
                scanned_ = 0;
                scan_ = Scan::Opening;
                continue;
            }
        } else {
            break;  // the encoded message goes on past the data
        }
        messages.emplace_back(rest.substr(0, length));
        start += length;
        scanned_ = 0;
        scan_ = Scan::Opening;
    }
    held_.erase(0, start);
    // What is held now began with what this read brought, unless a part of an earlier one is left.
    if (start > 0 && !held_.empty()) firstAdded_ = now;
    if (held_.empty()) held_.shrink_to_fit();
    return messages;
}

bool MessageAssembler::OpensMessage(std::size_t at) const {
    if (IsTokenDigit(held_[at]) || at + 3 >= held_.size()) return false;
    const char16_t after = held_[at + 3];
    return IsTokenDigit(held_[at + 1]) && IsTokenDigit(held_[at + 2]) &&
           (after == u' ' || !IsTokenDigit(after));
}

std::optional<MessageAssembler::Extent> MessageAssembler::EncodedExtent(std::size_t start) {
    std::size_t i = start + scanned_;
    if (scanned_ == 0) ++i;  // the opening character, whatever it is
    // The character at i would close the message: unless a new message plainly begins there, in
    // which case what came before it is a fragment.
    const auto closing = [&](std::size_t at) {
        return OpensMessage(at) ? Extent{at - start, false} : Extent{at - start + 1, true};
    };
    for (; i < held_.size(); ++i) {
        if (scan_ == Scan::Blank) {
            // The usual run of tokens, two digits and a blank each, is stepped over whole.
            while (i + 2 < held_.size() && held_[i + 2] == u' ' && IsTokenDigit(held_[i]) &&
                   IsTokenDigit(held_[i + 1]))
                i += 3;
            if (i >= held_.size()) break;
        }
        const char16_t c = held_[i];
        const bool hex = IsTokenDigit(c);
        switch (scan_) {
            case Scan::Opening:
                // No token: the empty text, unless a message begins here (a lone opening
                // character is a fragment like any other).
                if (!hex) return closing(i);
                scan_ = Scan::Token1;
                break;
            case Scan::Token1:
                if (hex) {
                    scan_ = Scan::Token2;
                } else if (c == u' ') {
                    scan_ = Scan::Blank;
                } else {
                    return closing(i);
                }
                break;
            case Scan::Token2:
                if (c != u' ') return closing(i);
                scan_ = Scan::Blank;
                break;
            case Scan::Blank:
                if (hex) {
                    scan_ = Scan::Token1;
                } else if (c != u' ') {
                    return closing(i);
                }
                break;
        }
    }
    scanned_ = i - start;
    return std::nullopt;
}

std::size_t MessageAssembler::NavigationEnd(std::size_t start) {
    const std::size_t after = start + kNavigationNotice.size();
    // A bare "0nav" with a notice right after it. Further on, "0nav" is part of the address: a
    // page's address may hold "0nav", a character and a scheme, and must not make a notice of its
    // own.
    if (NavigationStartsAt(held_, after)) return after;
    return NoticeEnd(start, after);
}

std::size_t MessageAssembler::NoticeEnd(std::size_t start, std::size_t from) {
    const std::u16string_view text = held_;
    // An encoded message: its opening character and first token come just before its first
    // blank, and its next token right after it; an address holds no blank. A blank with no token
    // after it (the last character of the read, say) is the notice's own closing character. The
    // blanks looked at before are not looked at again (but the last, whose next character may
    // have come since): each character is looked at once, however many reads a notice takes.
    std::size_t blank =
        std::max(from + kFirstBlank, start + scanned_ - std::min<std::size_t>(scanned_, 1));
    for (; (blank = text.find(u' ', blank)) != std::u16string_view::npos; ++blank) {
        const bool tokenFollows = blank + 1 < text.size() && IsTokenDigit(text[blank + 1]);
        if (IsTokenDigit(text[blank - 1]) && IsTokenDigit(text[blank - 2]) && tokenFollows)
            return blank - 3;
    }
    scanned_ = text.size() - start;
    return text.size();
}

std::optional<bool> MessageAssembler::BeginsMessage(std::u16string_view text) {
    if (text.starts_with(kNavigationNotice)) return true;
    if (kNavigationNotice.starts_with(text)) return std::nullopt;
    // A message of one token ("[0]", "[41]") that is all the read holds.
    for (std::size_t digits = 1; digits <= 2 && digits + 2 == text.size(); ++digits) {
        const char16_t closing = text[digits + 1];
        if (IsTokenDigit(text[1]) && IsTokenDigit(text[digits]) && !IsTokenDigit(closing) &&
            closing != u' ')
            return true;
    }
    // An encoded message plainly begins: a character, a token of two digits, a blank and the
    // next token; an address holds no blank.
    constexpr std::size_t kLength = kFirstBlank + 2;
    for (std::size_t i = 1; i < std::min(text.size(), kLength); ++i)
        if ((i == kFirstBlank) != (text[i] == u' ') || (i != kFirstBlank && !IsTokenDigit(text[i])))
            return false;
    if (text.size() < kLength) return std::nullopt;
    return true;
}

MessageAssembler::Dropped MessageAssembler::DropHeld() {
    const Dropped d{held_.size()};
    held_.clear();
    held_.shrink_to_fit();
    scanned_ = 0;
    scan_ = Scan::Opening;
    noticeSoFar_ = 0;
    return d;
}

void MessageAssembler::Behind(win::TimePoint now) {
    if (!held_.empty()) firstAdded_ = now;
}

bool MessageAssembler::PastLimit() const {
    return held_.size() >= kMessageLimit || noticeSoFar_ + held_.size() > kMessageLimit;
}

std::optional<MessageAssembler::Dropped> MessageAssembler::Expire(win::TimePoint now) {
    if (held_.empty() || now - firstAdded_ < kIncompleteLimit) return std::nullopt;
    return DropHeld();
}

std::optional<MessageAssembler::Dropped> MessageAssembler::End() {
    if (held_.empty()) return std::nullopt;
    return DropHeld();
}

std::optional<win::TimePoint> MessageAssembler::ExpiresAt() const {
    if (held_.empty()) return std::nullopt;
    return firstAdded_ + kIncompleteLimit;
}

}  // namespace vl::app::firefox
