/*
 * Finds the program for a document in two registry steps, from extension to class and from class
 * to open command, and takes the command's first word. The document must exist as a file before
 * the registry is asked, and an .exe is answered without asking it.
 */
#include "platform/win/find_executable.h"

#include "platform/base/text.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"

namespace vl::win {
namespace {

// A drive prefix is enough, so "C:a.txt" counts as absolute and is not joined to the directory.
bool IsAbsolute(std::u16string_view file) {
    return file.starts_with(u"\\") || file.starts_with(u"/") ||
           (file.size() >= 2 && file[1] == u':');
}

std::u16string ParentOf(std::u16string_view path) {
    const auto cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? std::u16string_view()
                                                           : path.substr(0, cut));
}

// The extension with its dot, or empty.
std::u16string_view ExtensionOf(std::u16string_view path) {
    // A dot before the last separator belongs to a folder: "C:\a.b\readme" has no extension.
    const auto dot = path.find_last_of(u'.');
    const auto slash = path.find_last_of(u"\\/");
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return {};
    return path.substr(dot);
}

// The program of a command line: the quoted text, or everything up to the first blank.
std::u16string FirstWord(std::u16string_view command) {
    while (!command.empty() && command.front() == u' ')
        command.remove_prefix(1);
    // Quotes keep blanks in the path: "C:\Program Files\x.exe" is taken whole, while without
    // quotes it would end at "C:\Program". A missing closing quote takes the rest of the line.
    if (command.starts_with(u'"')) {
        const auto close = command.find(u'"', 1);
        return std::u16string(command.substr(
            1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
    }
    return std::u16string(command.substr(0, command.find(u' ')));
}

}  // namespace

std::intptr_t FindExecutable(std::u16string_view file, std::u16string_view directory,
                             std::u16string& program) {
    program.clear();
    const std::u16string path =
        IsAbsolute(file) || directory.empty() ? std::u16string(file) : JoinPath(directory, file);
    // A folder given as the document fails here too and is answered with SE_ERR_FNF, as its parent
    // exists.
    if (file.empty() || !files::IsFile(path)) {
        const std::u16string parent = ParentOf(path);
        return parent.empty() || files::IsFolder(parent) ? SE_ERR_FNF : SE_ERR_PNF;
    }
    const auto extension = ExtensionOf(path);
    if (text::EqualsNoCase(extension, u".exe")) {
        program = path;
        return kShellExecuteSucceeded;
    }
    using namespace registry;
    const auto documentClass =
        extension.empty() ? std::nullopt : ReadString(HKEY_CLASSES_ROOT, extension, u"");
    if (!documentClass || documentClass->empty()) return SE_ERR_NOASSOC;
    const auto command =
        ReadString(HKEY_CLASSES_ROOT, *documentClass + u"\\shell\\open\\command", u"");
    if (!command) return SE_ERR_NOASSOC;
    program = FirstWord(*command);
    return program.empty() ? ERROR_BAD_FORMAT_SHELL : kShellExecuteSucceeded;
}

}  // namespace vl::win
