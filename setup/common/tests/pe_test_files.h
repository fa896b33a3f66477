// Windows executables for tests: a minimal PE32 file whose one section holds a resource tree with
// a version resource built from the fields given, the way resource compilers lay it out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vl::setup::testing {

struct VersionFields {
    std::uint32_t fileVersionMS = 0x00050001, fileVersionLS = 0x00020003;
    std::uint32_t productVersionMS = 0x00050001, productVersionLS = 0;
    std::uint32_t flagsMask = 0x3F, flags = 0;
    std::uint32_t os = 0x40004, type = 1, subtype = 0;
    std::uint16_t language = 0x0409, codePage = 0x04E4;  // the translation entry
    std::u16string tableKey = u"040904E4";               // the string table's key
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;
    void U16(std::uint32_t v) {
        bytes.push_back(std::uint8_t(v));
        bytes.push_back(std::uint8_t(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Text(std::u16string_view s) {
        for (const char16_t c : s)
            U16(c);
        U16(0);
    }
    void Pad4() {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
    void PadTo(std::size_t size) {
        if (bytes.size() < size) bytes.resize(size, 0);
    }
    void Put32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = std::uint8_t(v >> (8 * i));
    }
};

// One block: header, key, value, children; its length filled in at the end.
inline std::vector<std::uint8_t> VersionBlock(
    std::u16string_view key, const std::vector<std::uint8_t>& value, std::uint32_t valueLength,
    bool isText, const std::vector<std::vector<std::uint8_t>>& children) {
    ByteWriter w;
    w.U16(0);
    w.U16(valueLength);
    w.U16(isText ? 1 : 0);
    w.Text(key);
    w.Pad4();
    w.bytes.insert(w.bytes.end(), value.begin(), value.end());
    for (const auto& child : children) {
        w.Pad4();
        w.bytes.insert(w.bytes.end(), child.begin(), child.end());
    }
    w.bytes[0] = std::uint8_t(w.bytes.size());
    w.bytes[1] = std::uint8_t(w.bytes.size() >> 8);
    return w.bytes;
}

inline std::vector<std::uint8_t> VersionResource(const VersionFields& f) {
    ByteWriter fixed;
    for (const std::uint32_t v :
         {0xFEEF04BDu, 0x00010000u, f.fileVersionMS, f.fileVersionLS, f.productVersionMS,
          f.productVersionLS, f.flagsMask, f.flags, f.os, f.type, f.subtype, 0u, 0u})
        fixed.U32(v);
    std::vector<std::vector<std::uint8_t>> strings;
    for (const auto& [name, value] : f.strings) {
        ByteWriter text;
        text.Text(value);
        strings.push_back(
            VersionBlock(name, text.bytes, std::uint32_t(value.size() + 1), true, {}));
    }
    const auto table = VersionBlock(f.tableKey, {}, 0, true, strings);
    const auto stringInfo = VersionBlock(u"StringFileInfo", {}, 0, true, {table});
    ByteWriter translation;
    translation.U16(f.language);
    translation.U16(f.codePage);
    const auto var = VersionBlock(u"Translation", translation.bytes, 4, false, {});
    const auto varInfo = VersionBlock(u"VarFileInfo", {}, 0, true, {var});
    return VersionBlock(u"VS_VERSION_INFO", fixed.bytes, 52, false, {stringInfo, varInfo});
}

// A PE32 file with one ".rsrc" section; the version resource when `resource` is not empty, else
// a resource tree that holds only an icon-group entry.
inline std::string PeFile(const std::vector<std::uint8_t>& resource) {
    constexpr std::uint32_t kSectionRva = 0x1000, kSectionFile = 0x200;
    ByteWriter w;
    w.U16('M' | 'Z' << 8);
    w.PadTo(0x3C);
    w.U32(0x40);
    w.PadTo(0x40);
    w.U32(0x00004550);  // "PE\0\0"
    w.U16(0x14C);       // i386
    w.U16(1);           // one section
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U16(224);  // PE32 optional header with 16 directories
    w.U16(0x0102);
    const std::size_t optional = w.bytes.size();
    w.U16(0x10B);
    w.PadTo(optional + 92);
    w.U32(16);
    const std::size_t directories = w.bytes.size();
    w.PadTo(directories + 16 * 8);
    const std::size_t sectionHeader = w.bytes.size();
    w.PadTo(sectionHeader + 40);
    for (int i = 0; i < 6; ++i)
        w.bytes[sectionHeader + i] = std::uint8_t(".rsrc\0"[i]);

    // The resource tree: type, name and language directories, then the data entry and the data.
    w.PadTo(kSectionFile);
    const bool hasVersion = !resource.empty();
    auto directory = [&](std::uint32_t id, std::uint32_t offset) {
        w.U32(0);
        w.U32(0);
        w.U32(0);
        w.U16(0);
        w.U16(1);
        w.U32(id);
        w.U32(offset);
    };
    directory(hasVersion ? 16 : 14, 0x80000018u);
    directory(1, 0x80000030u);
    directory(0x409, 0x48);
    const std::vector<std::uint8_t> data = hasVersion ? resource : std::vector<std::uint8_t>(8, 0);
    w.U32(kSectionRva + 0x58);
    w.U32(std::uint32_t(data.size()));
    w.U32(0);
    w.U32(0);
    w.bytes.insert(w.bytes.end(), data.begin(), data.end());
    w.Pad4();
    const std::uint32_t sectionSize = std::uint32_t(w.bytes.size() - kSectionFile);
    w.Put32(directories + 2 * 8, kSectionRva);
    w.Put32(directories + 2 * 8 + 4, sectionSize);
    w.Put32(sectionHeader + 8, sectionSize);
    w.Put32(sectionHeader + 12, kSectionRva);
    w.Put32(sectionHeader + 16, sectionSize);
    w.Put32(sectionHeader + 20, kSectionFile);
    return std::string(w.bytes.begin(), w.bytes.end());
}

}  // namespace vl::setup::testing
