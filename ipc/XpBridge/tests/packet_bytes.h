// Packets written out byte by byte for tests: hexadecimal with blanks, where "pp" stands for a
// byte of a text's address (whatever the sender's memory held: receivers ignore it).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/XpBridge/XpBridge.h"

namespace xp_test {

// One byte of an expected packet; nullopt where any byte will do.
using ExpectedByte = std::optional<std::byte>;

inline std::vector<ExpectedByte> Expected(std::string_view hex) {
    std::vector<ExpectedByte> bytes;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        const std::string pair(hex.substr(i, 2));
        bytes.push_back(pair == "pp" ? ExpectedByte()
                                     : ExpectedByte(std::byte(std::stoul(pair, nullptr, 16))));
        i += 2;
    }
    return bytes;
}

// The bytes as a peer sends them, with 0xEE for every address byte.
inline std::vector<std::byte> Wire(std::string_view hex) {
    std::vector<std::byte> bytes;
    for (const ExpectedByte& b : Expected(hex))
        bytes.push_back(b.value_or(std::byte{0xEE}));
    return bytes;
}

// Where `packet` differs from `hex` ("" when it matches), in a form that reads well on failure.
inline std::string Mismatch(const _dataPacket* packet, std::string_view hex) {
    const auto expected = Expected(hex);
    const auto* bytes = reinterpret_cast<const std::byte*>(packet);
    if (packet->size != expected.size())
        return "size " + std::to_string(packet->size) + ", expected " +
               std::to_string(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] && *expected[i] != bytes[i])
            return "byte " + std::to_string(i) + " is " + std::to_string(int(bytes[i])) +
                   ", expected " + std::to_string(int(*expected[i]));
    }
    return "";
}

}  // namespace xp_test
