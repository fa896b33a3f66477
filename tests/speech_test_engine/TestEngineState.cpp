/*
 * Keeps the recorded calls and the behaviour switches behind one mutex, since engines may be
 * called on one thread while a test reads or changes settings on another. Getters return copies,
 * so nothing guarded is used after the lock is released.
 */
#include "tests/speech_test_engine/TestEngineState.h"

namespace vl::speech::testing {

TestEngineState& TestEngineState::Instance() {
    // Created on the first call; C++ makes that initialisation thread-safe.
    static TestEngineState state;
    return state;
}

void TestEngineState::Record(std::u16string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::u16string> TestEngineState::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Clears everything under one lock, so no reader sees half of it. Engine objects that already
// exist are untouched: one loaded earlier still records its Uninitialise afterwards.
void TestEngineState::Reset() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    threaded_ = false;
    failing_.clear();
    listingNonVoice_.clear();
    speakFailure_ = 0;
    serverNotices_ = false;
}

bool TestEngineState::Threaded() const {
    std::lock_guard lock(mutex_);
    return threaded_;
}

void TestEngineState::SetThreaded(bool threaded) {
    std::lock_guard lock(mutex_);
    threaded_ = threaded;
}

bool TestEngineState::InitialiseFails(const std::u16string& engine) const {
    std::lock_guard lock(mutex_);
    return failing_.contains(engine);
}

void TestEngineState::FailInitialise(std::u16string engine) {
    std::lock_guard lock(mutex_);
    // Names add up until Reset, so both engines can be made to fail.
    failing_.insert(std::move(engine));
}

bool TestEngineState::ListsNonVoice(const std::u16string& engine) const {
    std::lock_guard lock(mutex_);
    return listingNonVoice_.contains(engine);
}

void TestEngineState::ListNonVoice(std::u16string engine) {
    std::lock_guard lock(mutex_);
    listingNonVoice_.insert(std::move(engine));
}

long TestEngineState::SpeakFailure() const {
    std::lock_guard lock(mutex_);
    return speakFailure_;
}

void TestEngineState::SetSpeakFailure(long hr) {
    std::lock_guard lock(mutex_);
    speakFailure_ = hr;
}

bool TestEngineState::ServerNotices() const {
    std::lock_guard lock(mutex_);
    return serverNotices_;
}

void TestEngineState::SetServerNotices(bool on) {
    std::lock_guard lock(mutex_);
    serverNotices_ = on;
}

}  // namespace vl::speech::testing
