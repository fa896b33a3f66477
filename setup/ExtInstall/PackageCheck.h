// Whether a file is a well-formed extension package before it replaces the installed one or is
// handed to the browser: a ZIP archive whose directory agrees with its entries, every entry read
// whole (stored or deflated) with its length and checksum as recorded, and the extension's
// manifest ("manifest.json" or "install.rdf") at the top of the archive.
//
// The check runs on the main program's start-up thread, so its work is bounded before any entry
// is unpacked: the file's size, the number of entries and the sum of the sizes the directory
// gives are capped, and each directory entry must have a local record of its own, after the
// previous entry's data (as every archiver writes them), so no entry's data is read twice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vl::extinstall {

// Packages are small; anything beyond these is not one of ours.
inline constexpr std::uint64_t kMaxPackageBytes = 16ull << 20;
inline constexpr std::uint64_t kMaxPackageUnpacked = 32ull << 20;
inline constexpr std::uint32_t kMaxPackageEntries = 4096;

// The archive's bytes checked; false with the reason in `*why` when it is not a package.
bool IsExtensionPackageBytes(std::string_view bytes, std::string* why = nullptr);
// The file (a host path) checked; false when it cannot be read.
bool IsExtensionPackage(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace vl::extinstall
