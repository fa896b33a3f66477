// Small ZIP archives written by the tests: entries stored or deflated, with their directory.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vl::extinstall::testing {

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = false;
};

inline void PutLe(std::string& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

inline std::string RawDeflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string Zip(const std::vector<ZipEntry>& entries) {
    std::string body, directory;
    for (const auto& e : entries) {
        const std::string packed = e.deflate ? RawDeflate(e.data) : e.data;
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        const auto offset = static_cast<std::uint32_t>(body.size());
        const auto header = [&](std::string& out, bool central) {
            PutLe(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) PutLe(out, 20, 2);  // made by
            PutLe(out, 20, 2);               // needed
            PutLe(out, 0, 2);                // flags
            PutLe(out, e.deflate ? 8 : 0, 2);
            PutLe(out, 0, 4);  // time and date
            PutLe(out, crc, 4);
            PutLe(out, static_cast<std::uint32_t>(packed.size()), 4);
            PutLe(out, static_cast<std::uint32_t>(e.data.size()), 4);
            PutLe(out, static_cast<std::uint32_t>(e.name.size()), 2);
            PutLe(out, 0, 2);  // extra
            if (central) {
                PutLe(out, 0, 2);  // comment
                PutLe(out, 0, 2);  // disk
                PutLe(out, 0, 2);  // internal attributes
                PutLe(out, 0, 4);  // external attributes
                PutLe(out, offset, 4);
            }
            out += e.name;
        };
        header(body, false);
        body += packed;
        header(directory, true);
    }
    std::string zip = body + directory;
    PutLe(zip, 0x06054b50, 4);
    PutLe(zip, 0, 2);
    PutLe(zip, 0, 2);
    PutLe(zip, static_cast<std::uint32_t>(entries.size()), 2);
    PutLe(zip, static_cast<std::uint32_t>(entries.size()), 2);
    PutLe(zip, static_cast<std::uint32_t>(directory.size()), 4);
    PutLe(zip, static_cast<std::uint32_t>(body.size()), 4);
    PutLe(zip, 0, 2);
    return zip;
}

// A package as the update server ships it.
inline std::string GoodPackage(const std::string& marker = "v1") {
    return Zip({{"manifest.json", "{\"name\": \"reader\", \"version\": \"" + marker + "\"}", true},
                {"content/", ""},
                {"content/reader.js", std::string(2000, 'x') + marker, true}});
}

}  // namespace vl::extinstall::testing
