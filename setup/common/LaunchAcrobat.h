// The PDF viewer's lookup and the registry value read that the setup components share.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/registry.h"
#include "setup/common/IFFileExists.h"

namespace vl::setup {

// One value of an open key as text: a REG_SZ value up to its first NUL; a REG_BINARY value of
// at most four bytes as the signed decimal number of its low 16 bits. Empty for any other type,
// a longer binary value, or a value that cannot be read.
std::u16string RegQueryStringValue(win::registry::HKEY key, std::u16string_view name);

// The PDF viewer's executable. With "check.pdf" in the program folder: the program associated
// with it (its full path without quotes), "no association" or "error"; any other answer leaves
// the thread's previous detection. Otherwise the open command of the ".pdf" class in
// HKEY_CLASSES_ROOT (or of "AcroExch.Document.7") up to and including its second double quote,
// that is, the quoted path; empty when the command has no second quote. Callers remove the quotes
// themselves. An error shows the message "There has been an error detecting the application
// associated with opening PDF Files" and answers empty text.
std::u16string DetectPDF();

}  // namespace vl::setup
