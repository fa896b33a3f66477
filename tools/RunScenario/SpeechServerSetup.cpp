/*
 * Starts the test speech server and makes it known to the speech manager's data files. The server
 * comes first because its address goes into the configuration; the voice lines follow. If either
 * file cannot be written, the server object is destroyed on return.
 */
#include "tools/RunScenario/SpeechServerSetup.h"

#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "tools/RunScenario/MachineSetup.h"

namespace vl::run {
namespace {

bool AppendLines(std::u16string_view name, const std::string& lines, std::string* error) {
    const std::u16string path = win::JoinPath(DataFolder(), name);
    std::string content = win::files::ReadAll(path).value_or("");
    // A last line without a line end would otherwise run together with the first appended one. A
    // missing or empty file gets the new lines alone.
    if (!content.empty() && content.back() != '\n') content += "\r\n";
    if (win::files::WriteAll(path, content + lines) == ERROR_SUCCESS) return true;
    *error = "cannot write " + win::ToHostPath(path).string();
    return false;
}

}  // namespace

std::unique_ptr<testing::TestSpeechServer> StartTestSpeechServer(std::string* error) {
    std::string why;
    auto server = testing::TestSpeechServer::Start(&why);
    if (!server) {
        *error =
            "the test speech server cannot listen on port 80 of a loopback address (it "
            "needs root): " +
            why;
        return nullptr;
    }
    if (!AppendLines(u"Config.ini", "speechserver1=" + server->server() + "\r\n", error) ||
        !AppendLines(u"safevoices.ini",
                     "Streaming Kate, 5, 1, 50, 100, 50\r\nStreaming Tom US, 6, 1, 50, 100, 50\r\n",
                     error))
        return nullptr;
    return server;
}

}  // namespace vl::run
