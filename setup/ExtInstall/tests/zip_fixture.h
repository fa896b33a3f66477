// Small ZIP archives written by the tests: entries stored or deflated, with their directory.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vl::extinstall::testing {

struct ZipEntry {
    std::string name{};
    std::string data{};
    bool deflate = false;
    int listed = 1;            // how many directory entries name the entry's one local record
    std::uint32_t zeroMb = 0;  // instead of `data`: this many megabytes of zero bytes, deflated
};

inline void PutLe(std::string& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// What the raw deflate stream gives out for `input` up to `flush`.
inline std::string DeflateSome(z_stream& stream, std::string_view input, int flush) {
    std::string out(deflateBound(&stream, input.size()) + 64, '\0');
    const uLong before = stream.total_out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, flush);
    out.resize(stream.total_out - before);
    return out;
}

inline std::string RawDeflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out = DeflateSome(stream, data, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A raw deflate stream of `megabytes` MB of zero bytes, made at once: one megabyte compressed up
// to a full flush (which refers to nothing before it) repeated, then the final block. Its
// checksum in `*crc`.
inline std::string DeflatedZeros(std::uint32_t megabytes, std::uint32_t* crc) {
    const std::string zeros(1u << 20, '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const std::string chunk = DeflateSome(stream, zeros, Z_FULL_FLUSH);
    const std::string end = DeflateSome(stream, {}, Z_FINISH);
    deflateEnd(&stream);
    std::string out;
    uLong sum = crc32(0, nullptr, 0);
    for (std::uint32_t i = 0; i < megabytes; ++i) {
        out += chunk;
        sum = crc32(sum, reinterpret_cast<const Bytef*>(zeros.data()), uInt(zeros.size()));
    }
    *crc = static_cast<std::uint32_t>(sum);
    return out + end;
}

inline std::string Zip(const std::vector<ZipEntry>& entries) {
    std::string body, directory;
    std::uint32_t listed = 0;
    for (const auto& e : entries) {
        std::uint32_t crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        const std::string packed = e.zeroMb    ? DeflatedZeros(e.zeroMb, &crc)
                                   : e.deflate ? RawDeflate(e.data)
                                               : e.data;
        const bool deflated = e.deflate || e.zeroMb;
        const std::uint32_t size =
            e.zeroMb ? e.zeroMb << 20 : static_cast<std::uint32_t>(e.data.size());
        const auto offset = static_cast<std::uint32_t>(body.size());
        const auto header = [&](std::string& out, bool central) {
            PutLe(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) PutLe(out, 20, 2);  // made by
            PutLe(out, 20, 2);               // needed
            PutLe(out, 0, 2);                // flags
            PutLe(out, deflated ? 8 : 0, 2);
            PutLe(out, 0, 4);  // time and date
            PutLe(out, crc, 4);
            PutLe(out, static_cast<std::uint32_t>(packed.size()), 4);
            PutLe(out, size, 4);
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
        for (int i = 0; i < e.listed; ++i)
            header(directory, true);
        listed += e.listed;
    }
    std::string zip = body + directory;
    PutLe(zip, 0x06054b50, 4);
    PutLe(zip, 0, 2);
    PutLe(zip, 0, 2);
    PutLe(zip, listed, 2);
    PutLe(zip, listed, 2);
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
