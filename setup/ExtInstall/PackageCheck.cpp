/*
 * Walks a ZIP archive from its end: the end record gives the directory, each directory entry gives
 * a local record, and each record's data is unpacked to compare length and checksum.
 * IsExtensionPackage only loads the file and hands the bytes to IsExtensionPackageBytes, which
 * stops at the first rule broken. Reader answers nothing for an offset outside the bytes, so a
 * field may be dereferenced only after a bounds test has covered it.
 */
#include "setup/ExtInstall/PackageCheck.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace vl::extinstall {
namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::optional<std::uint32_t> U16(std::size_t at) const { return Le(at, 2); }
    std::optional<std::uint32_t> U32(std::size_t at) const { return Le(at, 4); }

private:
    std::optional<std::uint32_t> Le(std::size_t at, int size) const {
        // Subtracting from the size, not adding to the offset, keeps a huge offset from wrapping:
        // with 20 bytes, four at offset 18 are refused because only 2 remain.
        if (at > bytes_.size() || bytes_.size() - at < static_cast<std::size_t>(size))
            return std::nullopt;
        std::uint32_t value = 0;
        // Lowest byte first in the file, so the loop runs from the last byte down: 50 4b 05 06
        // reads as 0x06054b50.
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes_[at + i]);
        return value;
    }
    std::string_view bytes_;
};

bool Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

// The entry's data unpacked (method 0 stored, 8 deflated); nullopt when it does not unpack to
// exactly `size` bytes.
std::optional<std::uint32_t> UnpackedCrc(std::string_view data, std::uint32_t method,
                                         std::uint32_t size) {
    if (method == 0) {
        if (data.size() != size) return std::nullopt;
        return static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    }
    if (method != 8) return std::nullopt;
    z_stream stream{};
    // Negative window bits select raw deflate, since ZIP entries carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t total = 0;
    unsigned char out[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = sizeof out - stream.avail_out;
        total += produced;
        crc = crc32(crc, out, static_cast<uInt>(produced));
        // Stops once the output passes the recorded size, so data that would unpack far beyond it
        // costs at most one more buffer.
        if (total > size) status = Z_DATA_ERROR;
        // A stream cut short has no input left and yields nothing; this ends the loop without
        // Z_STREAM_END, and the entry is refused.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) status = Z_BUF_ERROR;
    }
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0 && total == size;
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return static_cast<std::uint32_t>(crc);
}

}  // namespace

bool IsExtensionPackageBytes(std::string_view bytes, std::string* why) {
    const Reader in(bytes);
    if (bytes.size() < kEndRecordSize) return Fail(why, "too short for a ZIP archive");
    if (bytes.size() > kMaxPackageBytes) return Fail(why, "larger than a package is");
    // The end record, with its comment running exactly to the end of the file.
    std::optional<std::size_t> end;
    // Starts at the last place the record fits and goes back no further than a 16-bit comment
    // length can reach; the test for 0 must come before the decrement, which would wrap.
    for (std::size_t at = bytes.size() - kEndRecordSize;; --at) {
        // The signature alone could also occur inside the comment, so the lengths must add up too:
        // in a 100-byte file, a record at 70 with an 8-byte comment fits, as 70 + 22 + 8 = 100.
        if (in.U32(at) == kEndOfDirectory &&
            at + kEndRecordSize + *in.U16(at + 20) == bytes.size()) {
            end = at;
            break;
        }
        if (at == 0 || bytes.size() - at > kEndRecordSize + 0xFFFF) break;
    }
    if (!end) return Fail(why, "no ZIP directory");
    const std::uint32_t entries = *in.U16(*end + 10);
    const std::uint32_t directorySize = *in.U32(*end + 12);
    const std::uint32_t directoryAt = *in.U32(*end + 16);
    if (*in.U16(*end + 4) != 0 || *in.U16(*end + 6) != 0 || *in.U16(*end + 8) != entries)
        return Fail(why, "a ZIP archive on several disks");
    if (entries == 0) return Fail(why, "an empty archive");
    if (entries > kMaxPackageEntries) return Fail(why, "more entries than a package has");
    // The directory must end where the end record starts: at 500 with size 120, the record must be
    // at 620. The sum is 64-bit so that two large fields cannot wrap.
    if (std::uint64_t{directoryAt} + directorySize != *end)
        return Fail(why, "the ZIP directory is not where the archive says");

    bool manifest = false;
    std::size_t at = directoryAt;
    std::uint64_t unpacked = 0;
    std::uint64_t free = 0;  // where the next entry's local record may start
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Once this holds, the entry's 46 fixed bytes are known to be present and the reads below
        // need no further test.
        if (in.U32(at) != kDirectoryEntry || at + kDirectoryEntrySize > *end)
            return Fail(why, "a damaged ZIP directory entry");
        const std::uint32_t flags = *in.U16(at + 8), method = *in.U16(at + 10);
        const std::uint32_t crc = *in.U32(at + 16), packed = *in.U32(at + 20),
                            size = *in.U32(at + 24);
        const std::uint32_t nameLength = *in.U16(at + 28), extraLength = *in.U16(at + 30),
                            commentLength = *in.U16(at + 32), local = *in.U32(at + 42);
        const std::size_t next =
            at + kDirectoryEntrySize + nameLength + extraLength + commentLength;
        if (next > *end) return Fail(why, "a damaged ZIP directory entry");
        const std::string_view name = bytes.substr(at + kDirectoryEntrySize, nameLength);
        if (flags & 1) return Fail(why, "an encrypted entry");
        if (name.empty()) return Fail(why, "an entry without a name");
        // The whole name is compared, so a manifest in a subfolder does not count.
        if (name == "manifest.json" || name == "install.rdf") manifest = true;

        // Gaps are allowed, overlaps are not: a record at 0 with a 13-byte name, no extra field
        // and 100 packed bytes sets free to 143, so the next may start at 143 or later.
        if (local < free)
            return Fail(why, "an entry's record is shared, overlapped or out of order");
        if (std::uint64_t{local} + kLocalHeaderSize > directoryAt || in.U32(local) != kLocalHeader)
            return Fail(why, "an entry's header is missing");
        // The name and extra lengths come from the local record, as its extra field may differ in
        // length from the directory's.
        const std::uint64_t dataAt =
            std::uint64_t{local} + kLocalHeaderSize + *in.U16(local + 26) + *in.U16(local + 28);
        if (dataAt + packed > directoryAt) return Fail(why, "an entry runs past its place");
        free = dataAt + packed;
        // Added up before unpacking, so the cap refuses an entry before any work is spent on it.
        unpacked += size;
        if (unpacked > kMaxPackageUnpacked)
            return Fail(why, "the entries unpack to more than a package holds");
        const bool folder = name.back() == '/';
        if (!folder || size != 0) {
            // An empty optional differs from every checksum, so data that does not unpack and data
            // with a wrong checksum are refused alike.
            if (UnpackedCrc(bytes.substr(dataAt, packed), method, size) != crc)
                return Fail(why, "an entry does not unpack whole with its checksum");
        }
        at = next;
    }
    if (at != *end) return Fail(why, "the ZIP directory has bytes it does not account for");
    if (!manifest) return Fail(why, "no extension manifest at the top of the archive");
    return true;
}

bool IsExtensionPackage(const std::filesystem::path& file, std::string* why) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return Fail(why, "the package cannot be read");
    // Tested before reading, so that an oversized file is never loaded into memory.
    if (size > kMaxPackageBytes) return Fail(why, "larger than a package is");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(why, "the package cannot be read");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return IsExtensionPackageBytes(bytes, why);
}

}  // namespace vl::extinstall
