// The reference file's download.
//
// The file goes into a private folder made for this one check in the user's temporary folder
// (owner-only, a fresh name each time), is read there and removed with the folder, so no other
// user can put a file of theirs in its place and nothing is left behind. The request bypasses
// caches, so the server's current file is read every time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vl::updatefetch {

// The download of `address` into folder + name (Windows paths): 0 when saved, else the failure
// (a refusal, an error reply, a transfer cut short). When the download cannot be attempted at
// all (an address that is not http://, a file that cannot be written) the user is told in a
// message box first.
std::int32_t DownloadReferenceFile(std::u16string_view address, std::u16string_view folder,
                                   std::u16string_view name);

// The box's text, as the system words it.
inline constexpr std::u16string_view kDownloadErrorText =
    u"An error occured downloading the Updater reference file. Please check your internet "
    u"connection.";

// An owner-only folder with a fresh name inside `parent`, removed with all it holds when the
// object goes.
class PrivateTempFolder {
public:
    static std::optional<PrivateTempFolder> Create(const std::filesystem::path& parent);
    ~PrivateTempFolder();
    PrivateTempFolder(PrivateTempFolder&& other) noexcept;
    PrivateTempFolder& operator=(PrivateTempFolder&&) = delete;
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    explicit PrivateTempFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

// The whole check's download: the reference file fetched from `address` into a private folder
// of `tempFolder` (a Windows path), its "Version"/"Version" read (default "X") and the file
// removed. Empty when the download failed.
std::u16string FetchNewestVersion(std::u16string_view address, std::u16string_view tempFolder);

}  // namespace vl::updatefetch
