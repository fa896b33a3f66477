// Whether a file is a well-formed extension package before it replaces the installed one or is
// handed to the browser: a ZIP archive whose directory agrees with its entries, every entry read
// whole (stored or deflated) with its length and checksum as recorded, and the extension's
// manifest ("manifest.json" or "install.rdf") at the top of the archive.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vl::extinstall {

// The archive's bytes checked; false with the reason in `*why` when it is not a package.
bool IsExtensionPackageBytes(std::string_view bytes, std::string* why = nullptr);
// The file (a host path) checked; false when it cannot be read.
bool IsExtensionPackage(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace vl::extinstall
