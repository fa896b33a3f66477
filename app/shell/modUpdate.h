// Fetching the data files from the update server: where the server is, how one file travels and
// when a fetched file is good enough to replace the user's copy.
//
// Transport: the built-in base address is https (the TLS library's certificate and host checks);
// a plain http address is followed only to a loopback host (a test's own server). The data files
// decide where page text and selections go (config.ini names those addresses), so they never
// travel in the clear. Files are not checked against a list of digests: the server offers none,
// and a list would change its interface; the channel and the content check below stand instead.
#pragma once

#include <string>
#include <string_view>

namespace vl::app {
class Program;
}

namespace vl::app::modMain {

// The user's temporary folder, long form, ending in "\".
std::u16string GetTempFolder();

// Downloads `address` into a new owner-only file of the temporary folder and, when the transfer
// ended with status 200 and its body reads as a data file, puts it in place of `target` whole
// (written beside it, then renamed). True only when `target` was replaced: a refused, failed,
// cut-short or timed-out download leaves the old file as it was, byte for byte.
bool DownloadDataFile(const std::u16string& address, const std::u16string& target);

// A fetched body that may replace a data file: not empty, text without NUL bytes, and no "<html"
// or "<doctype" (any case) within its first 10 lines joined together, which marks a server's
// error page.
bool ReadsAsDataFile(std::string_view body);

// Whether an address may carry data files: https anywhere, http to a loopback host only.
bool IsUpdateAddressAllowed(std::u16string_view address);

// The update server's base address: locale.ini's Download-Url when given, else
// "https://" + the host (the program folder's Update.ini, [Addresses] DataFileHost) +
// "/vl4/updates/english/"; "" when neither names a server (no update server is set: an update
// then asks nothing of the network).
std::u16string UpdateBaseAddress(const Program& program);

}  // namespace vl::app::modMain
