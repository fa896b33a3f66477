/*
 * Hands each text to the registered captures, then to the file or stream chosen by the environment
 * variable. A capture registers its own address on construction and removes it on destruction. One
 * mutex guards that list and the whole delivery, and each capture has a second one for its pieces.
 */
#include "platform/win/debug_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/base/text.h"

namespace vl::win {
namespace {

std::mutex gListenersMutex;

std::vector<DebugOutputCapture*>& Listeners() {
    static auto* listeners = new std::vector<DebugOutputCapture*>;  // outlives static destruction
    return *listeners;
}

void AppendToConfiguredFile(std::u16string_view text) {
    const char* target = std::getenv("VOCALINE_DEBUG_OUTPUT");
    if (!target || !*target) return;
    const std::string utf8 = text::ToUtf8(text);
    if (std::string_view(target) == "-") {
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        return;
    }
    // Opened in append mode and closed for each text, so it is handed to the system before the
    // call returns. A file that cannot be opened is skipped silently.
    if (std::FILE* file = std::fopen(target, "abe")) {
        std::fwrite(utf8.data(), 1, utf8.size(), file);
        std::fclose(file);
    }
}

}  // namespace

void OutputDebugString(std::u16string_view text) {
    // Held until the file is written: captures and file get the same order, and a capture's
    // destructor waits for a delivery under way.
    std::lock_guard lock(gListenersMutex);
    for (DebugOutputCapture* listener : Listeners())
        listener->Add(text);
    AppendToConfiguredFile(text);
}

DebugOutputCapture::DebugOutputCapture() {
    std::lock_guard lock(gListenersMutex);
    Listeners().push_back(this);
}

DebugOutputCapture::~DebugOutputCapture() {
    std::lock_guard lock(gListenersMutex);
    auto& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
}

void DebugOutputCapture::Add(std::u16string_view text) {
    std::lock_guard lock(mutex_);
    pieces_.emplace_back(text);
}

std::vector<std::u16string> DebugOutputCapture::pieces() const {
    std::lock_guard lock(mutex_);
    return pieces_;
}

std::u16string DebugOutputCapture::text() const {
    std::u16string all;
    // pieces() locks and returns a copy; locking mutex_ here as well would deadlock.
    for (const auto& piece : pieces())
        all += piece;
    return all;
}

}  // namespace vl::win
