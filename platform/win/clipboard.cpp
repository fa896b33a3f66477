/*
 * Keeps the clipboard in one file that the user's processes share, and guards changes with two
 * locks. OpenClipboard records the calling thread in the process's open state and locks a separate
 * file against other processes; CloseClipboard gives both back. In between, that thread's changes
 * go through ChangeContents, which decodes the file, changes the copy and writes it back whole.
 * The text getters need the clipboard open too, while IsClipboardFormatAvailable and
 * GetClipboardOwner read the file without either lock.
 */
#include "platform/win/clipboard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "platform/base/text.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/unique_fd.h"
#include "platform/win/window.h"

namespace fs = std::filesystem;

namespace vl::win {
namespace {

// What the clipboard holds: the owner and the bytes of each format.
//   "VLCB", owner (u32), count (u32), then per format: number (u32), size (u32), bytes;
// little-endian; UTF-16 texts as little-endian code units, texts without their NUL.
struct ClipboardContents {
    HWND owner = 0;
    std::map<UINT, std::string> formats;
};

constexpr std::string_view kMagic = "VLCB";

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(std::string_view in, std::size_t at) {
    // Each byte goes through std::uint8_t because a signed char of 0x80 or more would spread its
    // sign over the higher bits. The caller makes sure four bytes are left at `at`.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(std::uint8_t(in[at + i])) << (8 * i);
    return v;
}

// Owner 5 with the text "Hi" as CF_UNICODETEXT (13) gives 24 bytes: 12 of header with count 1, 8
// for the number 13 and the size 4, then 48 00 69 00.
std::string EncodeContents(const ClipboardContents& c) {
    std::string out(kMagic);
    PutU32(out, c.owner);
    PutU32(out, std::uint32_t(c.formats.size()));
    for (const auto& [format, bytes] : c.formats) {
        PutU32(out, format);
        PutU32(out, std::uint32_t(bytes.size()));
        out += bytes;
    }
    return out;
}

// A damaged or missing file reads as an empty clipboard.
ClipboardContents DecodeContents(std::string_view in) {
    ClipboardContents c;
    if (in.size() < 12 || in.substr(0, 4) != kMagic) return c;
    const HWND owner = GetU32(in, 4);
    std::uint32_t count = GetU32(in, 8);
    std::size_t at = 12;
    // Filled on the side and moved into the result after the last format, so a file cut off midway
    // gives an empty clipboard and not part of one.
    std::map<UINT, std::string> formats;
    while (count-- > 0) {
        // `at` never passes the end, so the subtraction cannot wrap.
        if (in.size() - at < 8) return c;
        const UINT format = GetU32(in, at);
        const std::uint32_t size = GetU32(in, at + 4);
        at += 8;
        if (in.size() - at < size) return c;
        formats[format] = std::string(in.substr(at, size));
        at += size;
    }
    c.owner = owner;
    c.formats = std::move(formats);
    return c;
}

std::optional<fs::path> ClipboardFolder() {
    const fs::path folder = Machine::RuntimeFolder() / "clipboard";
    // mkdir may find the name taken, so what stands there is checked next: lstat shows a link as a
    // link, which is refused, and the owner and mode bits must leave the folder to this user
    // alone.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
        return std::nullopt;
    return folder;
}

std::u16string ContentsPath(const fs::path& folder) {
    return FromHostPath(folder / "contents");
}

ClipboardContents ReadContents() {
    const auto folder = ClipboardFolder();
    if (!folder) return {};
    const auto bytes = files::ReadAll(ContentsPath(*folder));
    return bytes ? DecodeContents(*bytes) : ClipboardContents{};
}

// This process's side: who has it open, and the lock that keeps other processes out meanwhile
// (an open-file-description lock, let go when the descriptor closes or the process ends).
struct OpenState {
    std::mutex mutex;
    ThreadId thread = 0;
    HWND window = 0;
    UniqueFd lockFd;
};

OpenState& ClipboardOpenState() {
    static OpenState* state = new OpenState;  // threads may outlive static destruction
    return *state;
}

bool FailClipboard(LSTATUS error) {
    SetLastError(error);
    return false;
}

// The calling thread has it open; the contents may be changed by `change` (written back whole).
template <typename Change>
bool ChangeContents(Change&& change) {
    auto& state = ClipboardOpenState();
    // Held over the whole read, change and write, so the clipboard cannot be closed or reopened in
    // this process halfway. The mutex is not recursive: `change` must not call functions that take
    // it.
    std::lock_guard lock(state.mutex);
    if (state.thread != CurrentThreadId()) return FailClipboard(ERROR_CLIPBOARD_NOT_OPEN);
    const auto folder = ClipboardFolder();
    if (!folder) return FailClipboard(ERROR_ACCESS_DENIED);
    const auto bytes = files::ReadAll(ContentsPath(*folder));
    ClipboardContents contents = bytes ? DecodeContents(*bytes) : ClipboardContents{};
    change(contents, state.window);
    const LSTATUS written = files::WriteAll(ContentsPath(*folder), EncodeContents(contents));
    return written == ERROR_SUCCESS || FailClipboard(written);
}

std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

std::u16string FromUtf16Bytes(std::string_view bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
    return text;
}

template <typename Text>
Text UpToNul(Text text) {
    return text.substr(0, text.find(typename Text::value_type(0)));
}

// The clipboard's text as UTF-16, converted from CF_TEXT when only that is there.
std::optional<std::u16string> TextOf(const ClipboardContents& c) {
    if (const auto it = c.formats.find(CF_UNICODETEXT); it != c.formats.end())
        return FromUtf16Bytes(it->second);
    if (const auto it = c.formats.find(CF_TEXT); it != c.formats.end())
        return text::FromAnsi(it->second);
    return std::nullopt;
}

std::optional<ClipboardContents> ContentsForReading() {
    {
        auto& state = ClipboardOpenState();
        // The mutex can be let go before the file is read, as no other thread can close what this
        // one has open.
        std::lock_guard lock(state.mutex);
        if (state.thread != CurrentThreadId()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return std::nullopt;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return ReadContents();
}

}  // namespace

bool OpenClipboard(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return FailClipboard(ERROR_INVALID_WINDOW_HANDLE);
    auto& state = ClipboardOpenState();
    std::lock_guard lock(state.mutex);
    // Opens are not counted: a second one on the same thread just replaces the window, and one
    // CloseClipboard ends them all.
    if (state.thread == CurrentThreadId()) {
        state.window = hwnd;
        return true;
    }
    if (state.thread != 0) return FailClipboard(ERROR_ACCESS_DENIED);
    const auto folder = ClipboardFolder();
    if (!folder) return FailClipboard(ERROR_ACCESS_DENIED);
    // The lock belongs to the open file description, so without O_CLOEXEC a program started
    // meanwhile could inherit the descriptor and keep the clipboard locked after this process
    // closed it.
    UniqueFd fd(::open((*folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) return FailClipboard(ERROR_ACCESS_DENIED);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_OFD_SETLK does not wait: a lock held elsewhere fails the call at once, and `fd` closes
    // with the state still untouched.
    if (::fcntl(fd.get(), F_OFD_SETLK, &whole) != 0) return FailClipboard(ERROR_ACCESS_DENIED);
    state.thread = CurrentThreadId();
    state.window = hwnd;
    state.lockFd = std::move(fd);
    return true;
}

bool CloseClipboard() {
    auto& state = ClipboardOpenState();
    std::lock_guard lock(state.mutex);
    if (state.thread != CurrentThreadId()) return FailClipboard(ERROR_CLIPBOARD_NOT_OPEN);
    state.lockFd.reset();
    state.thread = 0;
    state.window = 0;
    return true;
}

// The owner becomes the window given to the latest OpenClipboard, or 0 if that named none; setting
// a text later leaves the owner alone.
bool EmptyClipboard() {
    return ChangeContents([](ClipboardContents& c, HWND opener) {
        c.formats.clear();
        c.owner = opener;
    });
}

bool SetClipboardText(std::u16string_view text) {
    return ChangeContents([&](ClipboardContents& c, HWND) {
        // Left in place, the old CF_TEXT would still be handed out by GetClipboardTextA; without
        // it that getter converts the new text.
        c.formats.erase(CF_TEXT);
        c.formats[CF_UNICODETEXT] = Utf16Bytes(UpToNul(text));
    });
}

bool SetClipboardTextA(std::string_view ansi) {
    return ChangeContents([&](ClipboardContents& c, HWND) {
        c.formats.erase(CF_UNICODETEXT);
        c.formats[CF_TEXT] = std::string(UpToNul(ansi));
    });
}

std::optional<std::u16string> GetClipboardText() {
    const auto contents = ContentsForReading();
    return contents ? TextOf(*contents) : std::nullopt;
}

std::optional<std::string> GetClipboardTextA() {
    const auto contents = ContentsForReading();
    if (!contents) return std::nullopt;
    if (const auto it = contents->formats.find(CF_TEXT); it != contents->formats.end())
        return it->second;
    // CF_TEXT is known to be missing here, so this can find just the UTF-16 text.
    const auto text = TextOf(*contents);
    return text ? std::optional<std::string>(text::ToAnsi(*text)) : std::nullopt;
}

bool IsClipboardFormatAvailable(UINT format) {
    const ClipboardContents c = ReadContents();
    // One text format answers for both, since the getters convert either into the other.
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return c.formats.contains(CF_TEXT) || c.formats.contains(CF_UNICODETEXT);
    return c.formats.contains(format);
}

HWND GetClipboardOwner() {
    return ReadContents().owner;
}

}  // namespace vl::win
