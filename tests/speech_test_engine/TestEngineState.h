// What the engines of the test module share with its control object: the calls they received and
// how the test wants them to behave. One per loaded module, so per test process.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vl::speech::testing {

class TestEngineState {
public:
    static TestEngineState& Instance();

    void Record(std::u16string call);
    std::vector<std::u16string> Calls() const;
    void Reset();

    bool Threaded() const;
    void SetThreaded(bool threaded);
    bool InitialiseFails(const std::u16string& engine) const;
    void FailInitialise(std::u16string engine);
    bool ListsNonVoice(const std::u16string& engine) const;
    void ListNonVoice(std::u16string engine);
    long SpeakFailure() const;
    void SetSpeakFailure(long hr);
    bool ServerNotices() const;
    void SetServerNotices(bool on);

private:
    mutable std::mutex mutex_;
    std::vector<std::u16string> calls_;
    bool threaded_ = false;
    std::set<std::u16string> failing_;
    std::set<std::u16string> listingNonVoice_;
    long speakFailure_ = 0;
    bool serverNotices_ = false;
};

}  // namespace vl::speech::testing
