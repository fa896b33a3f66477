// Downloads to a file take https addresses: one that nothing answers fails the transfer (rather
// than being refused as an address) and leaves no file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/http/download.h"
#include "platform/win/machine.h"

namespace {

namespace fs = std::filesystem;
namespace http = vl::http;

TEST(DownloadToFileOverHttps, TheAddressIsTakenAndAFailedTransferLeavesNoFile) {
    const fs::path folder = vl::win::Machine::Root() / "downloads";
    fs::create_directories(folder);
    const auto outcome =
        http::DownloadToFile({.url = "https://127.0.0.1:1/a.ini", .target = folder / "a.ini"});
    EXPECT_EQ(outcome.result, http::DownloadResult::Transfer);
    EXPECT_EQ(outcome.failure, http::Failure::CannotConnect);
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
