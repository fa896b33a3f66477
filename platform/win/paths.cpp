/*
 * Converts Windows-style paths to host paths, and splits or joins them as plain text. ToHostPath
 * builds its result from left to right, looking each ordinary component up in the folder reached
 * so far, so the answer depends on what is on disk at the time. The other functions never touch
 * the disk.
 */
#include "platform/win/paths.h"

#include <vector>

#include "platform/base/text.h"
#include "platform/win/machine.h"

namespace fs = std::filesystem;

namespace vl::win {
namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

std::u16string TrimComponent(std::u16string_view c) {
    // Both names consist of dots alone, so the trimming below would erase them. Otherwise
    // "notes.txt. ." becomes "notes.txt" and "..." becomes empty.
    if (c == u"." || c == u"..") return std::u16string(c);
    std::size_t end = c.size();
    while (end > 0 && (c[end - 1] == u' ' || c[end - 1] == u'.'))
        --end;
    return std::u16string(c.substr(0, end));
}

// The entry of `folder` that matches `name`: the exact name when it exists, else the first entry
// that differs only in letter case, else `name` itself (a file yet to be created).
fs::path ResolveComponent(const fs::path& folder, const std::u16string& name) {
    const fs::path exact = folder / text::ToUtf8(name);
    std::error_code ec;
    // symlink_status does not follow the link, so a dangling symbolic link still counts as the
    // exact name.
    if (fs::exists(fs::symlink_status(exact, ec))) return exact;
    // An empty folder means a relative path, hence the scan of ".". A folder that cannot be read
    // ends the loop and leaves the exact name as the answer.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        const auto entry = text::FromUtf8(it->path().filename().string());
        if (text::EqualsNoCase(entry, name)) return folder / it->path().filename();
    }
    return exact;
}

}  // namespace

fs::path ToHostPath(std::u16string_view p) {
    fs::path result;
    std::size_t i = 0;
    if (p.size() >= 2 && p[1] == u':' &&
        ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'))) {
        // The drive letter itself is ignored, and "C:x" gives the same result as "C:\x".
        result = Machine::Root();
        i = 2;
    } else if (!p.empty() && IsSeparator(p[0])) {
        result = "/";
    }
    while (i < p.size()) {
        while (i < p.size() && IsSeparator(p[i]))
            ++i;
        std::size_t j = i;
        while (j < p.size() && !IsSeparator(p[j]))
            ++j;
        if (j > i) {
            const std::u16string component = TrimComponent(p.substr(i, j - i));
            if (component.empty()) {
                // "name..." reduced to nothing: keep it literally so it stays an invalid name
                result /= text::ToUtf8(p.substr(i, j - i));
            } else if (component == u"." || component == u"..") {
                result /= text::ToUtf8(component);
            } else {
                result = ResolveComponent(result, component);
            }
        }
        i = j;
    }
    // Folds "." and ".." by text alone: "C:\a\..\b" ends as b under the machine root, without
    // following a if it is a link.
    return result.lexically_normal();
}

// Only the encoding changes: separators stay "/" and no drive prefix is put back.
std::u16string FromHostPath(const fs::path& hostPath) {
    return text::FromUtf8(hostPath.string());
}

// The result is a view into the argument and must not outlive its text; it is empty when the path
// ends in a separator.
std::u16string_view FileNamePart(std::u16string_view path) {
    const auto pos = path.find_last_of(u"\\/");
    return pos == std::u16string_view::npos ? path : path.substr(pos + 1);
}

// Empty both for "name" and for "\name".
std::u16string_view FolderPart(std::u16string_view path) {
    const auto pos = path.find_last_of(u"\\/");
    return pos == std::u16string_view::npos ? std::u16string_view() : path.substr(0, pos);
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string out(folder);
    if (!out.empty() && !IsSeparator(out.back())) out += u'\\';
    // Leading separators of the name are dropped, so "C:\a\" and "\b" join to "C:\a\b".
    while (!name.empty() && IsSeparator(name.front()))
        name.remove_prefix(1);
    out += name;
    return out;
}

}  // namespace vl::win
