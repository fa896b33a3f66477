// The PDF viewer's reading plug-in: whether it is installed in the viewer's "plug_ins" folder, and
// its installation, which checks the viewer's version and the user's rights, stages the plug-in
// in the data folder and has the copier program put it in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vl::extinstall {

inline constexpr std::u16string_view kOldViewer = u"Version of adobe is less than 9";
inline constexpr std::u16string_view kNotAdmin = u"User is not an admin";
inline constexpr std::u16string_view kAlreadyInstalled = u"PlugIn Already Installed";
inline constexpr std::u16string_view kCopierFailed = u"Could not run StartExtCopier";

// The copier's program in the program folder's "Mozilla Firefox App" folder, where the build
// places it.
inline constexpr std::u16string_view kCopierProgram = u"StartExtCopier.exe";

bool IsPDFPlugInInstalled();

// True when the plug-in was handed to the copier and the copier copied it; false with
// `returnMessage` set otherwise, also when the program folder has no copier. `isAdmin` answers
// whether the user may install (win::IsAdministrator unless a test says otherwise).
bool InjectPDFPlugin(std::u16string& returnMessage, const std::function<bool()>& isAdmin = {});

// A file's version as one number: its FileVersion without ",", " " and ".", cut to five
// characters; 0 when it has none or is not a number.
std::int32_t GetVersionInfo(std::u16string_view path);

}  // namespace vl::extinstall
