/*
 * Keeps the one process-wide log file behind gLogMutex and writes entries to it. Start puts a new
 * file in the place of any earlier one, Stop closes and drops it, and Line is the way by which
 * stamped texts and rules reach it.
 */
#include "speech/plugins/qlSpeechServerPlugin/ServerProtocolLog.h"

#include <memory>
#include <mutex>

#include "speech/common/qlTextFile.h"

namespace vl::speech {
namespace {

std::mutex gLogMutex;
std::unique_ptr<qlTextFile>& TheLog() {
    static auto* log = new std::unique_ptr<qlTextFile>;  // never destroyed: threads may log late
    return *log;
}

}  // namespace

void ServerProtocolLog::Start(std::u16string_view path) {
    std::lock_guard lock(gLogMutex);
    auto log = std::make_unique<qlTextFile>();
    log->SetFileAndOpen(path, true);
    log->WriteLine("Logging started - \n\r");
    TheLog() = std::move(log);
}

void ServerProtocolLog::Stop() {
    std::lock_guard lock(gLogMutex);
    if (TheLog()) TheLog()->CloseFile();
    TheLog().reset();
}

bool ServerProtocolLog::IsOn() {
    std::lock_guard lock(gLogMutex);
    return TheLog() != nullptr;
}

void ServerProtocolLog::Line(std::string_view ansiText) {
    std::lock_guard lock(gLogMutex);
    if (TheLog()) TheLog()->WriteLine(ansiText);
}

// Takes no lock itself: Line locks gLogMutex, which is not recursive, so holding it here would
// deadlock.
void ServerProtocolLog::Stamped(std::string_view ansiText) {
    Line(TimeStamp(win::LocalNow()) + std::string(ansiText));
}

void ServerProtocolLog::Rule() {
    Line(std::string(79, '_'));
}

std::string ServerProtocolLog::TimeStamp(const win::LocalDateTime& time) {
    // Nothing is padded: 9:05:03 and 7 ms gives "9:5:3::7".
    return std::to_string(time.hour) + ":" + std::to_string(time.minute) + ":" +
           std::to_string(time.second) + "::" + std::to_string(time.millisecond);
}

}  // namespace vl::speech
