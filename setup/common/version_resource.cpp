/*
 * Finds the version resource of a PE file and looks up values in it, in two separate steps.
 * FindVersionResource goes through the headers and section table, descends the resource
 * directories and returns a copy of the data, so the file's bytes are no longer needed afterwards.
 * QueryVersionValue walks the nested blocks of that data one path part at a time, and VersionText
 * turns a found value into a string. A VersionValue is only a view, so the resource bytes must
 * outlive it. Integer fields are read through Read16 and Read32, whose nullopt past the end
 * becomes the failure result of the callers.
 */
#include "setup/common/version_resource.h"

#include <algorithm>

namespace vl::setup {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::optional<std::uint32_t> Read16(Bytes b, std::size_t at) {
    // The first test keeps the subtraction from wrapping. With 10 bytes, offset 8 is the last that
    // works; at 9 only one byte is left.
    if (at > b.size() || b.size() - at < 2) return std::nullopt;
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}

std::optional<std::uint32_t> Read32(Bytes b, std::size_t at) {
    // The guard keeps at + 2 from wrapping round to a small offset that would read without error.
    const auto low = Read16(b, at), high = at > SIZE_MAX - 2 ? std::nullopt : Read16(b, at + 2);
    if (!low || !high) return std::nullopt;
    return *low | *high << 16;
}

constexpr std::uint32_t kVersionType = 16;  // RT_VERSION
// In an entry's offset field this bit means that another directory follows; in its name field it
// marks a name given as a string instead of a number.
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr int kMaxBlockDepth = 8;  // a version block nests four deep; more is malformed

struct Section {
    std::uint32_t virtualAddress = 0, virtualSize = 0, rawSize = 0, rawOffset = 0;
};

// The file offset of a relative virtual address, through the section that holds it.
std::optional<std::size_t> FileOffsetOf(const std::vector<Section>& sections, std::uint32_t rva) {
    for (const auto& s : sections) {
        // Either size may be the larger, so the larger one decides whether the address belongs to
        // the section. With a raw size of 0x200 and a virtual size of 0x3000, delta 0x100 maps to
        // the file, while 0x500 is inside the section but has no bytes there.
        const std::uint32_t size = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && rva - s.virtualAddress < size) {
            const std::uint32_t delta = rva - s.virtualAddress;
            if (delta >= s.rawSize) return std::nullopt;  // in memory only
            return std::size_t(s.rawOffset) + delta;
        }
    }
    return std::nullopt;
}

// The first entry of a resource directory (at `dir` inside `rsrc`) whose id is `id`, or the
// first entry of all when `id` is empty: its offset field.
std::optional<std::uint32_t> DirectoryEntry(Bytes rsrc, std::size_t dir,
                                            std::optional<std::uint32_t> id) {
    // Entries of 8 bytes start at offset 16, after the two counts. A count too large for the data
    // does no harm, as the first entry past the end stops the loop.
    const auto named = Read16(rsrc, dir + 12), ids = Read16(rsrc, dir + 14);
    if (!named || !ids) return std::nullopt;
    const std::size_t count = *named + *ids;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = dir + 16 + i * 8;
        const auto name = Read32(rsrc, entry), offset = Read32(rsrc, entry + 4);
        if (!name || !offset) return std::nullopt;
        if (!id || (!(*name & kSubdirectory) && *name == *id)) return offset;
    }
    return std::nullopt;
}

// Offsets count from the start of the resource, not of the block, and valueBegin <= childrenBegin
// <= end holds for whatever ReadBlock returns.
struct Block {
    std::u16string key;
    std::size_t valueBegin = 0, valueSize = 0, childrenBegin = 0, end = 0;
    bool isText = false;
};

std::size_t Align4(std::size_t at) {
    return (at + 3) & ~std::size_t(3);
}

// The block at `at`, bounded by `limit`.
std::optional<Block> ReadBlock(Bytes res, std::size_t at, std::size_t limit) {
    // Callers must pass at <= limit, or limit - at would wrap. Refusing lengths below the 6-byte
    // header also guarantees that a walk over sibling blocks moves forward.
    const auto length = Read16(res, at), valueLength = Read16(res, at + 2),
               type = Read16(res, at + 4);
    if (!length || !valueLength || !type || *length < 6 || *length > limit - at)
        return std::nullopt;
    Block block;
    block.end = at + *length;
    std::size_t p = at + 6;
    for (;;) {
        const auto c = Read16(res, p);
        // The key's terminating NUL has to lie inside the block itself, not merely inside the
        // resource.
        if (!c || p + 2 > block.end) return std::nullopt;
        p += 2;
        if (*c == 0) break;
        block.key += char16_t(*c);
    }
    block.isText = *type == 1;
    block.valueBegin = std::min(Align4(p), block.end);
    // Text lengths count 16-bit characters and binary lengths count bytes: "Adobe Systems" with
    // its NUL is stored as 14 and takes 28 bytes. A length that runs past the block is then cut to
    // fit, not refused.
    const std::size_t bytes = block.isText ? std::size_t(*valueLength) * 2 : *valueLength;
    block.valueSize = std::min(bytes, block.end - block.valueBegin);
    block.childrenBegin = std::min(Align4(block.valueBegin + block.valueSize), block.end);
    return block;
}

// Folds only the letters A to Z; other characters must be identical.
bool KeysMatch(std::u16string_view a, std::u16string_view b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::vector<std::uint8_t>> FindVersionResource(Bytes file) {
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
    const auto peAt = Read32(file, 0x3C);
    // 24 bytes are the signature and the file header, so the direct indexing below stays in range.
    if (!peAt || *peAt > file.size() || file.size() - *peAt < 24) return std::nullopt;
    const std::size_t pe = *peAt;
    if (file[pe] != 'P' || file[pe + 1] != 'E' || file[pe + 2] != 0 || file[pe + 3] != 0)
        return std::nullopt;
    const auto sectionCount = Read16(file, pe + 6), optionalSize = Read16(file, pe + 20);
    const std::size_t optional = pe + 24;
    const auto magic = Read16(file, optional);
    if (!sectionCount || !optionalSize || !magic) return std::nullopt;
    // The data directories follow the standard and Windows-specific fields: 96 bytes in PE32,
    // 112 in PE32+; the resource table is the third directory.
    const std::size_t directories = optional + (*magic == 0x20b ? 112 : 96);
    const auto directoryCount = Read32(file, directories - 4);
    if (*magic != 0x10b && *magic != 0x20b) return std::nullopt;
    // Three directory entries of 8 bytes must fit in the optional header's declared size, since
    // the third is read next.
    if (!directoryCount || *directoryCount < 3 || directories + 24 > optional + *optionalSize)
        return std::nullopt;
    const auto resourceRva = Read32(file, directories + 16);
    if (!resourceRva || *resourceRva == 0) return std::nullopt;

    std::vector<Section> sections;
    // The section table starts where the declared optional header size ends, with 40 bytes for
    // each section.
    const std::size_t table = optional + *optionalSize;
    for (std::size_t i = 0; i < *sectionCount; ++i) {
        const std::size_t h = table + i * 40;
        const auto vsize = Read32(file, h + 8), va = Read32(file, h + 12),
                   rsize = Read32(file, h + 16), raw = Read32(file, h + 20);
        if (!vsize || !va || !rsize || !raw) return std::nullopt;
        // The header stores the size before the address, while Section takes the address first.
        sections.push_back({*va, *vsize, *rsize, *raw});
    }
    const auto rsrcAt = FileOffsetOf(sections, *resourceRva);
    if (!rsrcAt || *rsrcAt >= file.size()) return std::nullopt;
    const Bytes rsrc = file.subspan(*rsrcAt);

    // Type, then name, then language: each level's offset points at the next directory.
    std::size_t dir = 0;
    std::optional<std::uint32_t> wanted = kVersionType;
    for (int level = 0; level < 3; ++level) {
        const auto offset = DirectoryEntry(rsrc, dir, wanted);
        if (!offset) return std::nullopt;
        const bool subdirectory = (*offset & kSubdirectory) != 0;
        // The first two levels must lead to a directory and the third to a data entry. Offsets of
        // 0x80000018, 0x80000030 and 0x48 pass and set dir to 0x18, 0x30 and 0x48.
        if (subdirectory != (level < 2)) return std::nullopt;
        dir = *offset & ~kSubdirectory;
        // Only the type is chosen by id; for name and language the first entry is taken.
        wanted.reset();
    }
    const auto dataRva = Read32(rsrc, dir), dataSize = Read32(rsrc, dir + 4);
    if (!dataRva || !dataSize) return std::nullopt;
    // Unlike the directory offsets, this is a virtual address and must go through the sections
    // again: 0x1058 in a section at 0x1000 with file offset 0x200 gives 0x258.
    const auto dataAt = FileOffsetOf(sections, *dataRva);
    if (!dataAt || *dataAt > file.size() || file.size() - *dataAt < *dataSize || *dataSize < 6)
        return std::nullopt;
    const auto data = file.subspan(*dataAt, *dataSize);
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::optional<VersionValue> QueryVersionValue(Bytes resource, std::u16string_view path) {
    auto block = ReadBlock(resource, 0, resource.size());
    if (!block || !KeysMatch(block->key, u"VS_VERSION_INFO")) return std::nullopt;
    int depth = 0;
    // An empty path, or one of backslashes only, ends with the root block, whose value is the
    // fixed information.
    while (!path.empty()) {
        while (path.starts_with(u'\\'))
            path.remove_prefix(1);
        if (path.empty()) break;
        const auto cut = path.find(u'\\');
        const auto key = path.substr(0, cut);
        // The rest keeps its leading backslash, which the next round strips along with any
        // repeated ones.
        path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut);
        if (++depth > kMaxBlockDepth) return std::nullopt;
        std::optional<Block> found;
        // The first child with a matching key wins. A malformed child met before it ends the whole
        // query, since without a valid length the next sibling cannot be located.
        for (std::size_t at = block->childrenBegin; at + 6 <= block->end;) {
            const auto child = ReadBlock(resource, at, block->end);
            if (!child) return std::nullopt;
            if (KeysMatch(child->key, key)) {
                found = child;
                break;
            }
            // A block's length leaves out the padding after it, so the next sibling starts at the
            // following multiple of four.
            at = Align4(child->end);
        }
        if (!found) return std::nullopt;
        block = found;
    }
    return VersionValue{resource.subspan(block->valueBegin, block->valueSize), block->isText};
}

std::u16string VersionText(const VersionValue& value) {
    std::u16string text;
    // Stops at the end of the bytes when there is no NUL, and leaves out an odd last byte. The
    // isText mark is not consulted, so choosing a text value is up to the caller.
    for (std::size_t i = 0; i + 1 < value.bytes.size(); i += 2) {
        const char16_t c = char16_t(value.bytes[i] | value.bytes[i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    return text;
}

}  // namespace vl::setup
