// The update server of the data-file update's tests: a loopback server (a free port of
// 127.0.0.1) that serves the data files under "/vl4/updates/english/", and misbehaves on demand.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/base/text.h"
#include "platform/testing/http_server.h"

namespace vl::app::testing {

class UpdateServer {
public:
    enum class Behaviour {
        Serve,        // the file, status 200
        HtmlPage,     // an HTML error page with status 200
        Empty,        // status 200, no body
        Truncated,    // status 200, fewer bytes than its Content-Length
        NotFound,     // 404
        ServerError,  // 500
        Stall,        // the head and part of the body, then nothing until the test lets go
        Slow,         // part of the body, then one byte each time the test lets the stalls go
    };

    static constexpr const char* kPath = "/vl4/updates/english/";

    UpdateServer() {
        server_ = vl::testing::HttpServer::Start(
            "127.0.0.1", 0,
            [this](const vl::testing::HttpExchange& in, vl::testing::HttpReply& out) {
                Answer(in, out);
            });
    }
    bool started() const { return server_ != nullptr; }
    vl::testing::HttpServer& http() { return *server_; }

    // The base address a locale.ini's Download-Url gives.
    std::u16string BaseAddress() const {
        return text::FromUtf8("http://" + server_->authority() + kPath);
    }

    // A file's content (every file the test gives; others answer 404).
    void Put(const std::string& name, const std::string& content) {
        std::lock_guard lock(mutex_);
        files_[name] = content;
    }
    // How one file, or every file without a behaviour of its own, is answered.
    void Behave(const std::string& name, Behaviour behaviour) {
        std::lock_guard lock(mutex_);
        behaviours_[name] = behaviour;
    }
    void BehaveForAll(Behaviour behaviour) {
        std::lock_guard lock(mutex_);
        default_ = behaviour;
    }
    // The files asked for, in order.
    std::vector<std::string> Requested() const {
        std::vector<std::string> names;
        for (const auto& exchange : server_->Exchanges())
            names.push_back(exchange.target.substr(std::string(kPath).size()));
        return names;
    }

private:
    void Answer(const vl::testing::HttpExchange& in, vl::testing::HttpReply& out) {
        const std::string name = in.target.rfind(kPath, 0) == 0
                                     ? in.target.substr(std::string(kPath).size())
                                     : std::string();
        Behaviour behaviour;
        std::string content;
        bool known = false;
        {
            std::lock_guard lock(mutex_);
            const auto b = behaviours_.find(name);
            behaviour = b != behaviours_.end() ? b->second : default_;
            const auto file = files_.find(name);
            known = file != files_.end();
            if (known) content = file->second;
        }
        switch (behaviour) {
            case Behaviour::Serve:
                if (known)
                    out.Send(200, content);
                else
                    out.Send(404, "<html><body>Not found</body></html>");
                return;
            case Behaviour::HtmlPage:
                out.Send(200,
                         "<!DOCTYPE html>\r\n<html><head><title>Sorry</title></head>\r\n"
                         "<body>The page cannot be shown</body></html>\r\n");
                return;
            case Behaviour::Empty:
                out.Send(200, "");
                return;
            case Behaviour::Truncated:
                out.Write("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n[config]\r\nCut=");
                return;
            case Behaviour::NotFound:
                out.Send(404, "Not found");
                return;
            case Behaviour::ServerError:
                out.Send(500, "[error]\r\nInternal=True\r\n");
                return;
            case Behaviour::Stall:
                out.Write("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n[config]\r\n");
                out.Stall();
                return;
            case Behaviour::Slow:
                if (!out.Write("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n[config]\r\n"))
                    return;
                for (int i = 0; i < 390; ++i) {
                    out.Stall();
                    if (!out.Write(";")) return;
                }
                return;
        }
    }

    std::unique_ptr<vl::testing::HttpServer> server_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, Behaviour> behaviours_;
    Behaviour default_ = Behaviour::Serve;
};

}  // namespace vl::app::testing
