// Packets as peers see them: the bytes of every kind, both ways, and what the library refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ipc/XpBridge/DataPacket.h"
#include "ipc/XpBridge/PacketPipe.h"
#include "ipc/XpBridge/XpBridge.h"
#include "ipc/XpBridge/tests/packet_bytes.h"
#include "platform/com/variant.h"
#include "platform/win/virtual_memory.h"

namespace {

using vl::com::Variant;
using vl::xp::PacketPtr;
using xp_test::Mismatch;
using xp_test::Wire;

// The count comes from the vector, so it can't disagree with the array. The arguments are held by
// value and live until the call returns. A refused build gives an empty pointer, which callers
// have to check before reading the packet.
PacketPtr Build(ULONG id, USHORT kind, std::vector<Variant> args) {
    return PacketPtr(XPCreateDataPacket(USHORT(args.size()), id, kind, args.data()));
}

// Takes the byte-copying overload, which wants a mutable buffer, hence the local copy. The output
// starts as 0x1 rather than null, so a refusal has to overwrite it with null: if the callee left
// it alone, the tests that expect null would see 0x1.
PacketPtr FromWire(const std::vector<std::byte>& bytes, HRESULT* result = nullptr) {
    std::vector<unsigned char> copy(bytes.size());
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    _dataPacket* packet = reinterpret_cast<_dataPacket*>(0x1);
    const HRESULT hr = XPCreateDataPacket(ULONG(copy.size()), copy.data(), &packet);
    if (result) *result = hr;
    return PacketPtr(packet);
}

// A null pointer becomes a visible marker, so a missing text fails a comparison with an empty one
// instead of crashing the test. Otherwise the text is read up to its first NUL.
std::u16string TextOf(const XPArgument& argument) {
    return argument.bstrVal ? std::u16string(argument.bstrVal) : u"<null>";
}

// ---- Every kind of packet, both ways ----------------------------------------------------------

struct Golden {
    const char* what;
    ULONG id;
    USHORT kind;
    std::vector<Variant> args;
    // The same bytes serve both directions: building has to produce them, and reading them has to
    // give back id, kind and args. Address bytes are written "pp" because they differ from run to
    // run.
    const char* hex;
};

// Returns a fresh table on each call, so a test may move the arguments out of its rows. Sizes
// follow one sum: 16 bytes of header, 16 for each argument, 12 zero bytes, then the texts with
// their NULs. The first row is 16 + 32 + 12 + 6 = 66, which is 0x42.
std::vector<Golden> GoldenPackets() {
    std::vector<Golden> table;
    table.push_back({"method call with a number and a text",
                     7,
                     XP_KIND_METHOD,
                     {Variant::I4(5), Variant(u"ab")},
                     "07000000 42000000 0100 0200 00000000"
                     " 0300 000000000000 0500000000000000"
                     " 0800 000000000000 pppppppppppppppp"
                     " 000000000000000000000000"
                     " 6100 6200 0000"});
    table.push_back({"property get without arguments: 16 zero bytes after the header",
                     9,
                     XP_KIND_PROPERTY_GET,
                     {},
                     "09000000 20000000 0300 0000 00000000"
                     " 00000000000000000000000000000000"});
    // VARIANT_TRUE is -1 in sixteen bits, so it shows as ffff, and the other six bytes of the
    // value have to be zero. The size is 16 + 16 + 12 = 44, or 0x2c.
    table.push_back({"reply holding True",
                     9,
                     XP_KIND_REPLY,
                     {Variant::Bool(VARIANT_TRUE)},
                     "09000000 2c000000 0400 0100 00000000"
                     " 0b00 000000000000 ffff000000000000"
                     " 000000000000000000000000"});
    // The id 0x0102 has two different bytes, which pins the little-endian order: 02 comes first.
    // The é travels as one UTF-16 unit, e900, so the size is 44 + 2 + 2 = 48, or 0x30.
    table.push_back({"property put of a text outside ASCII",
                     0x0102,
                     XP_KIND_PROPERTY_PUT,
                     {Variant(u"\u00e9")},
                     "02010000 30000000 0500 0100 00000000"
                     " 0800 000000000000 pppppppppppppppp"
                     " 000000000000000000000000"
                     " e900 0000"});
    table.push_back({"internal: connected, or closing on the event pipe",
                     XP_MSG_CONNECTED,
                     XP_KIND_INTERNAL,
                     {},
                     "01000000 20000000 0600 0000 00000000"
                     " 00000000000000000000000000000000"});
    // The count sits at offset 24, the value of the first argument, and its type VT_UI4 (0x13) at
    // offset 16. The chunk tests below patch exactly these two places.
    table.push_back({"internal: chunk header announcing three pieces",
                     XP_MSG_CHUNKS,
                     XP_KIND_INTERNAL,
                     {Variant::UI4(3)},
                     "02000000 2c000000 0600 0100 00000000"
                     " 1300 000000000000 0300000000000000"
                     " 000000000000000000000000"});
    table.push_back({"internal: the client asks for its event pipe",
                     XP_MSG_EVENT_PIPE,
                     XP_KIND_INTERNAL,
                     {},
                     "03000000 20000000 0600 0000 00000000"
                     " 00000000000000000000000000000000"});
    // The answer repeats the id of the request above and differs in its kind, so a receiver has to
    // look at both fields to tell them apart.
    table.push_back({"the server's answer: the event pipe's name",
                     XP_MSG_EVENT_PIPE,
                     XP_KIND_REPLY,
                     {Variant(u"P_1")},
                     "03000000 34000000 0400 0100 00000000"
                     " 0800 000000000000 pppppppppppppppp"
                     " 000000000000000000000000"
                     " 5000 5f00 3100 0000"});
    return table;
}

TEST(Packets, EveryKindIsBuiltToItsBytes) {
    for (Golden& golden : GoldenPackets()) {
        SCOPED_TRACE(golden.what);
        const PacketPtr packet = Build(golden.id, golden.kind, std::move(golden.args));
        ASSERT_TRUE(packet);
        EXPECT_EQ(Mismatch(packet.get(), golden.hex), "");
    }
}

TEST(Packets, EveryKindIsReadFromItsBytes) {
    for (const Golden& golden : GoldenPackets()) {
        SCOPED_TRACE(golden.what);
        HRESULT hr = E_FAIL;
        const PacketPtr packet = FromWire(Wire(golden.hex), &hr);
        // Stops the test here on a refusal, because the packet would be null and the lines below
        // read through it.
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(packet->id, golden.id);
        EXPECT_EQ(packet->kind, golden.kind);
        ASSERT_EQ(packet->argc, golden.args.size());
        for (std::size_t i = 0; i < golden.args.size(); ++i) {
            const XPArgument& got = XPArguments(packet.get())[i];
            EXPECT_EQ(got.vt, golden.args[i].vt) << i;
            // The address arrived as eight 0xEE bytes, so reading the text works only if the copy
            // replaced it with an address of its own. Other values are compared over all eight
            // bytes, which also catches stray bytes above a short value such as a VARIANT_TRUE.
            if (got.vt == VT_BSTR)
                EXPECT_EQ(TextOf(got), golden.args[i].ToString()) << i;
            else
                EXPECT_EQ(got.llVal, golden.args[i].llVal) << i;
        }
    }
}

TEST(Packets, AnEmptyPacketIs32BytesAndItsFirstSlotReadsEmpty) {
    const PacketPtr packet(XPCreateDataPacket(0, 1, XP_KIND_METHOD, nullptr));
    ASSERT_TRUE(packet);
    // The header and the 12 zero bytes would come to 28. The minimum of 32 makes room for one
    // whole argument slot, so reading slot 0 of a packet without arguments stays inside it and
    // finds zeros, which is VT_EMPTY.
    EXPECT_EQ(packet->size, 32u);
    EXPECT_EQ(XPArguments(packet.get())[0].vt, VT_EMPTY);
}

TEST(Packets, TextsFollowTheArgumentsInOrderAndPointIntoTheirOwnPacket) {
    const PacketPtr one = Build(1, XP_KIND_METHOD, {Variant(u"abc")});
    // Header, one argument, the 12 zero bytes, and three characters with their NUL make 52. The
    // text therefore starts at 16 + 16 + 12 = 44, the offset checked next.
    EXPECT_EQ(one->size, 16u + 16 + 12 + 8);
    EXPECT_EQ(reinterpret_cast<std::byte*>(XPArguments(one.get())[0].bstrVal),
              reinterpret_cast<std::byte*>(one.get()) + 44);

    const PacketPtr two =
        Build(1, XP_KIND_METHOD, {Variant(u"first"), Variant::I4(3), Variant(u"second")});
    _dataPacket* copied = nullptr;
    ASSERT_EQ(XPCreateDataPacket(two->size, reinterpret_cast<unsigned char*>(two.get()), &copied),
              S_OK);
    const PacketPtr copy(copied);
    // The source packet is still alive here, so pointers left aimed at it would also read the
    // right texts. Only the address range shows that the copy points into itself. Argument 1 is a
    // number and has no text to check.
    const auto* begin = reinterpret_cast<const std::byte*>(copy.get());
    for (int i : {0, 2}) {
        const auto* text = reinterpret_cast<const std::byte*>(XPArguments(copy.get())[i].bstrVal);
        EXPECT_TRUE(text >= begin && text < begin + copy->size) << i;
    }
    EXPECT_EQ(TextOf(XPArguments(copy.get())[0]), u"first");
    EXPECT_EQ(TextOf(XPArguments(copy.get())[2]), u"second");
}

TEST(Packets, ANullTextTravelsAsAnEmptyOne) {
    const PacketPtr packet =
        Build(1, XP_KIND_METHOD, {Variant(static_cast<const char16_t*>(nullptr))});
    // A null text still takes up its two-byte NUL, which makes 46 bytes. The receiver gets a
    // non-null pointer to an empty text, so the difference between null and empty is lost on the
    // way.
    EXPECT_EQ(packet->size, 28u + 16 + 2);
    EXPECT_EQ(TextOf(XPArguments(packet.get())[0]), u"");
}

TEST(Packets, BuildingRefusesMissingArgumentsTextsThatWouldNotArriveAndPacketsBeyondTheLimit) {
    EXPECT_EQ(XPCreateDataPacket(1, 1, XP_KIND_METHOD, nullptr), nullptr);
    // A receiver would end the text at its NUL and take the rest for the next argument's text.
    Variant withNul[] = {Variant(std::u16string(u"a\0b", 3)), Variant(u"cd")};
    EXPECT_EQ(XPCreateDataPacket(2, 1, XP_KIND_METHOD, withNul), nullptr);
    // Here the NUL is the text's last counted character and the terminator follows it. A receiver
    // would stop at the first and find two bytes left over, so even a trailing NUL is refused.
    Variant endingInNul(std::u16string(u"a\0", 2));
    EXPECT_EQ(XPCreateDataPacket(1, 1, XP_KIND_METHOD, &endingInNul), nullptr);
    // Three bytes: the NUL after them lies at an odd offset, where no receiver looks for it.
    Variant oddLength;
    oddLength.vt = VT_BSTR;
    oddLength.bstrVal = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(XPCreateDataPacket(1, 1, XP_KIND_METHOD, &oddLength), nullptr);
    // The exported function reports a refusal just as null. The inner builder is called as well to
    // pin the reason, E_INVALIDARG.
    EXPECT_EQ(vl::xp::BuildPacket(1, 1, XP_KIND_METHOD, &oddLength).error(), E_INVALIDARG);
    Variant huge;
    huge.vt = VT_BSTR;
    // Half the limit in two-byte characters fills the limit by itself, so the header, the argument
    // and the NUL push the packet past it.
    huge.bstrVal = SysAllocStringLen(nullptr, UINT(XP_MAX_PACKET_SIZE / 2));
    EXPECT_EQ(XPCreateDataPacket(1, 1, XP_KIND_METHOD, &huge), nullptr);
}

// A text's NUL is looked for sixteen characters at a time: texts of every length around that,
// before a second text, arrive whole (in a copy made from bytes at an even and at an odd address),
// a NUL at any place of one ends it there (so the packet's texts no longer fit it), and no packet
// is built from a text holding one.
TEST(Packets, ANulIsFoundAtEveryPlaceOfATextOfEveryLength) {
    // The lengths run from an empty text over 15, 16 and 17 and over 31, 32 and 33 to 40, so a
    // text ends before, at and after the edge of a block of sixteen.
    for (std::size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE("a text of " + std::to_string(length) + " characters");
        std::u16string text(length, u'x');
        // In memory the pair reads 78 00 00 01: two zero bytes side by side that belong to
        // different characters. A search that ignored character boundaries would stop there.
        for (std::size_t i = 1; i < length; i += 2)
            text[i] = u'\u0100';  // a zero low byte: only a whole character of zero ends a text
        const PacketPtr built =
            Build(1, XP_KIND_METHOD, {Variant(text), Variant::I4(7), Variant(u"z")});
        ASSERT_TRUE(built);
        const std::size_t size = built->size;
        for (const std::size_t at : {0, 1}) {
            std::vector<std::byte> bytes(at + size);
            std::memcpy(bytes.data() + at, built.get(), size);
            PacketPtr copy;
            ASSERT_EQ(vl::xp::CopyPacket({bytes.data() + at, size}, copy), S_OK) << "at " << at;
            EXPECT_EQ(vl::xp::TextOf(*copy, 0), text);
            EXPECT_EQ(TextOf(XPArguments(copy.get())[0]), text);
            EXPECT_EQ(vl::xp::TextOf(*copy, 2), u"z");
        }
        // With three arguments the texts start at 16 + 48 + 12 = 76, so the character at index nul
        // lies at 76 + 2 * nul.
        const std::size_t textAt = vl::xp::TextsOffset(3);
        for (std::size_t nul = 0; nul < length; ++nul) {
            std::vector<std::byte> bytes(size);
            std::memcpy(bytes.data(), built.get(), size);
            // Planting a NUL shifts which text belongs to which argument. With length 3 and a NUL
            // at 1, argument 0 reads one character, argument 2 takes the remaining one instead of
            // "z", and "z" is left over as surplus bytes, which makes the packet bad.
            std::memset(bytes.data() + textAt + nul * sizeof(char16_t), 0, sizeof(char16_t));
            PacketPtr copy;
            EXPECT_EQ(vl::xp::CopyPacket(bytes, copy), XP_E_BADPACKET) << "a NUL at " << nul;
            std::u16string holding = text;
            holding[nul] = u'\0';
            EXPECT_FALSE(Build(1, XP_KIND_METHOD, {Variant(holding)})) << "a NUL at " << nul;
        }
    }
}

TEST(Packets, CopyingFromBytesRefusesMissingInput) {
    // Each call below lacks one thing: a length, the bytes or the place for the result. That is a
    // caller's mistake and gives E_INVALIDARG, unlike bad contents, which give XP_E_BADPACKET.
    unsigned char bytes[32] = {};
    _dataPacket* packet = nullptr;
    EXPECT_EQ(XPCreateDataPacket(0, bytes, &packet), E_INVALIDARG);
    EXPECT_EQ(XPCreateDataPacket(32, nullptr, &packet), E_INVALIDARG);
    EXPECT_EQ(XPCreateDataPacket(32, bytes, nullptr), E_INVALIDARG);
}

TEST(Packets, PacketsAreVirtualMemoryThatCallersRelease) {
    _dataPacket* packet = XPCreateDataPacket(0, 1, XP_KIND_METHOD, nullptr);
    // MEM_RELEASE needs the base address of the allocation and a size of 0, so the packet has to
    // begin exactly where its block begins.
    EXPECT_TRUE(vl::win::VirtualFree(packet, 0, vl::win::MEM_RELEASE));
}

TEST(Packets, MemoryThatTheLibraryReleasedComesBackZeroFilledAndTheCallersToRelease) {
    // A block the library let go of is handed out again for a later packet: what the last packet
    // left in it must not show in the new one's reserved fields, or stand in for a text's NUL.
    for (Golden& golden : GoldenPackets()) {
        SCOPED_TRACE(golden.what);
        // The packet comes to 44 + 3800 + 2 = 3846 bytes, which fits in one 4096-byte page and
        // leaves nonzero characters wherever a later, smaller packet puts its gaps and texts.
        Variant filler(std::u16string(1900, u'\xFFFF'));  // fills the page the next packet gets
        PacketPtr dirty(XPCreateDataPacket(1, 9, XP_KIND_METHOD, &filler));
        ASSERT_TRUE(dirty);
        // Kept for comparing addresses only; after the reset below it must not be read through.
        const _dataPacket* released = dirty.get();
        dirty.reset();
        PacketPtr packet = Build(golden.id, golden.kind, std::move(golden.args));
        ASSERT_TRUE(packet);
        // Without this check the test could pass on a fresh page that was zero anyway, and prove
        // nothing about clearing a reused one.
        EXPECT_EQ(packet.get(), released) << "the block was not reused";
        EXPECT_EQ(Mismatch(packet.get(), golden.hex), "");
        // Ownership is given up with release() first, otherwise PacketPtr would free the same
        // block a second time.
        EXPECT_TRUE(vl::win::VirtualFree(packet.release(), 0, vl::win::MEM_RELEASE));
    }
}

// ---- Bad packets ------------------------------------------------------------------------------

// A packet's bytes, changed by `edit`.
std::vector<std::byte> Edited(const char* hex, void (*edit)(std::vector<std::byte>&)) {
    // Address bytes come out as 0xEE. The edit is a plain function pointer, so the lambdas passed
    // in can't capture anything; a null one leaves the bytes as they are.
    auto bytes = Wire(hex);
    if (edit) edit(bytes);
    return bytes;
}

template <typename T>
void Store(std::vector<std::byte>& bytes, std::size_t offset, T value) {
    // The type sets how many bytes are overwritten, so callers name it: Store<USHORT>(b, 10, 1)
    // changes argc alone, while a deduced int would also reach into the reserved field behind it.
    // The offset is not checked and has to leave room for the value.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The offsets used by the edits below are: size at 4, argc at 10, the argument's type at 16, its
// value at 24, and "abc" at 44 with its NUL at 50. The whole is 52 bytes, 0x34.
constexpr const char* kOneText =
    "01000000 34000000 0100 0100 00000000 0800 000000000000 pppppppppppppppp"
    " 000000000000000000000000 6100 6200 6300 0000";
constexpr const char* kEmpty =
    "01000000 20000000 0100 0000 00000000 00000000000000000000000000000000";

struct Malformed {
    const char* what;
    std::vector<std::byte> bytes;
};

TEST(Packets, MalformedPacketsAreRefused) {
    const Malformed table[] = {
        {"shorter than a header", Edited(kEmpty, [](auto& b) { b.resize(10); })},
        {"short: fewer bytes than the size says", Edited(kOneText, [](auto& b) { b.resize(40); })},
        {"short: the size says more than arrived",
         Edited(kEmpty, [](auto& b) { Store<ULONG>(b, 4, 33); })},
        {"long: more bytes than the size says", Edited(kEmpty, [](auto& b) { b.resize(36); })},
        {"a size below the empty packet's 32", Edited(kEmpty,
                                                      [](auto& b) {
                                                          // The size field and the buffer shrink together, so
                                                          // they still agree and the row is about the minimum
                                                          // itself.
                                                          Store<ULONG>(b, 4, 28);
                                                          b.resize(28);
                                                      })},
        {"argc beyond the data", Edited(kEmpty, [](auto& b) { Store<USHORT>(b, 10, 1); })},
        {"argc far beyond the data",
         Edited(kOneText, [](auto& b) { Store<USHORT>(b, 10, 0xFFFF); })},
        {"a text without its terminator",
         Edited(kOneText, [](auto& b) { Store<char16_t>(b, 50, u'd'); })},
        {"a terminator cut in half", Edited(kOneText,
                                            [](auto& b) {
                                                Store<char16_t>(b, 50, u'd');
                                                // Byte 51, the last one, is dropped, which leaves an
                                                // odd seven bytes for the text: three characters and
                                                // half of a fourth.
                                                b.resize(51);
                                                Store<ULONG>(b, 4, 51);
                                            })},
        {"a text with a NUL inside: texts a, b and the bytes of cd after the last",
         Wire("01000000 4a000000 0100 0200 00000000 0800 000000000000 pppppppppppppppp"
              " 0800 000000000000 pppppppppppppppp 000000000000000000000000"
              " 6100 0000 6200 0000 6300 6400 0000")},
        {"bytes after the last text", Edited(kOneText,
                                             [](auto& b) {
                                                 // The two added bytes are zero and would pass for
                                                 // another empty text, but argc announces just one,
                                                 // so they are surplus.
                                                 b.resize(b.size() + 2);
                                                 Store<ULONG>(b, 4, ULONG(b.size()));
                                             })},
        {"bytes after the arguments of a packet without texts",
         Wire("01000000 2e000000 0100 0100 00000000 0300 000000000000 0500000000000000"
              " 000000000000000000000000 6100")},
        {"an empty packet longer than 32 bytes", Edited(kEmpty,
                                                        [](auto& b) {
                                                            b.resize(36);
                                                            Store<ULONG>(b, 4, 36);
                                                        })},
        {"a second text that is missing", Edited(kOneText,
                                                 [](auto& b) {
                                                     // A second text argument, and no second text
                                                     // after the first.
                                                     b.insert(b.begin() + 32, 16, std::byte{0});
                                                     // The 16 bytes inserted at 32 form the second
                                                     // argument's slot and push the texts from 44 to 60,
                                                     // where two arguments put them. The size becomes 68,
                                                     // and "abc" with its NUL uses it up.
                                                     Store<USHORT>(b, 32, VT_BSTR);
                                                     Store<USHORT>(b, 10, 2);
                                                     Store<ULONG>(b, 4, ULONG(b.size()));
                                                 })},
        {"an interface pointer from another process",
         Edited(kOneText, [](auto& b) { Store<USHORT>(b, 16, VT_DISPATCH); })},
        {"a reference into another process",
         Edited(kOneText, [](auto& b) { Store<USHORT>(b, 16, VT_BYREF | VT_I4); })},
        {"an array from another process",
         Edited(kOneText, [](auto& b) { Store<USHORT>(b, 16, VT_ARRAY | VT_I4); })},
    };
    for (const Malformed& row : table) {
        SCOPED_TRACE(row.what);
        HRESULT hr = S_OK;
        const PacketPtr packet = FromWire(row.bytes, &hr);
        EXPECT_EQ(hr, XP_E_BADPACKET);
        EXPECT_EQ(packet.get(), nullptr);
    }
}

// ---- Chunks -----------------------------------------------------------------------------------

// A pipe made of messages in memory: what was written, and what a reader will get.
struct MessageLog {
    // The two lists are not connected: a test moves messages from written to toRead itself and can
    // change or drop some on the way. The writer and reader hold a pointer to this object, so it
    // has to outlive them and stay in place.
    std::vector<std::vector<std::byte>> written;
    std::deque<std::vector<std::byte>> toRead;

    vl::xp::MessageWriter Writer() {
        return [this](std::span<const std::byte> m) {
            written.emplace_back(m.begin(), m.end());
            return true;
        };
    }
    vl::xp::MessageReader Reader() {
        return [this](std::span<std::byte> buffer, LSTATUS* error) -> std::optional<std::size_t> {
            // An empty queue acts like a pipe whose other end has gone, so a test cuts a transfer
            // short simply by queueing fewer messages.
            if (toRead.empty()) {
                *error = vl::win::ERROR_BROKEN_PIPE;
                return std::nullopt;
            }
            auto message = std::move(toRead.front());
            // The message leaves the queue before its size is checked, so one that is too large is
            // lost and the next read moves on to what follows.
            toRead.pop_front();
            if (message.size() > buffer.size()) {
                *error = ERROR_MORE_DATA;
                return std::nullopt;
            }
            std::memcpy(buffer.data(), message.data(), message.size());
            return message.size();
        };
    }
};

// A packet of exactly `size` bytes: one text argument filled with 'x'.
PacketPtr PacketOfSize(std::size_t size) {
    // The fixed part is 46 bytes: 28, one argument of 16 and a NUL of 2. For 4096 that leaves 2025
    // characters. The size has to be even and at least 46, since a smaller one would wrap around
    // in the unsigned subtraction.
    const std::size_t characters = (size - 28 - 16 - 2) / 2;
    Variant text(std::u16string(characters, u'x'));
    PacketPtr packet(XPCreateDataPacket(1, 77, XP_KIND_METHOD, &text));
    EXPECT_EQ(packet->size, size);
    return packet;
}

std::vector<std::size_t> Sizes(const MessageLog& log) {
    std::vector<std::size_t> sizes;
    for (const auto& m : log.written)
        sizes.push_back(m.size());
    return sizes;
}

TEST(PacketPipe, APacketThatFitsOneBufferIsOneMessage) {
    MessageLog log;
    // 4096 is the largest size that still goes out as it is, with no chunk header in front.
    ASSERT_TRUE(vl::xp::WritePacket(*PacketOfSize(4096), log.Writer()));
    EXPECT_EQ(Sizes(log), std::vector<std::size_t>{4096});
}

TEST(PacketPipe, ALargerPacketFollowsAChunkHeaderInPiecesOf4096) {
    MessageLog log;
    // 4097 bytes, one more than a message holds (writing goes by the size field alone; no text
    // of whole characters makes a packet of an odd size).
    const PacketPtr packet = PacketOfSize(4098);
    packet->size = 4097;
    ASSERT_TRUE(vl::xp::WritePacket(*packet, log.Writer()));
    // The chunk header is 44 bytes, a packet with one number. The pieces carry no header of their
    // own, so 4097 bytes become 4096 and 1, and the count of 2 leaves the chunk header itself out.
    EXPECT_EQ(Sizes(log), (std::vector<std::size_t>{44, 4096, 1}));
    HRESULT hr = E_FAIL;
    const PacketPtr header = FromWire(log.written[0], &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(header->kind, XP_KIND_INTERNAL);
    EXPECT_EQ(header->id, XP_MSG_CHUNKS);
    EXPECT_EQ(XPArguments(header.get())[0].vt, VT_UI4);
    EXPECT_EQ(XPArguments(header.get())[0].ulVal, 2u);
}

TEST(PacketPipe, ChunkedPacketsArriveWhole) {
    // The sizes cover a last piece of 2 bytes, three full pieces with no empty one after them, and
    // a long run: 70000 is 17 pieces of 4096 and a last one of 368.
    for (const std::size_t size : {std::size_t(4098), std::size_t(3 * 4096), std::size_t(70000)}) {
        SCOPED_TRACE(size);
        MessageLog log;
        const PacketPtr sent = PacketOfSize(size);
        ASSERT_TRUE(vl::xp::WritePacket(*sent, log.Writer()));
        // Message 0 is skipped because ReadPacket is handed it directly, as the message its caller
        // has already read; the reader supplies the pieces after it.
        for (std::size_t i = 1; i < log.written.size(); ++i)
            log.toRead.push_back(log.written[i]);
        PacketPtr received;
        ASSERT_EQ(vl::xp::ReadPacket(log.written[0], log.Reader(), received), S_OK);
        ASSERT_EQ(received->size, size);
        // Bytes 24 to 31 hold the address of the text, which differs between the two packets, so
        // the comparison stops before them and the text is compared on its own.
        EXPECT_EQ(std::memcmp(received.get(), sent.get(), 24), 0);  // up to the text's address
        EXPECT_EQ(TextOf(XPArguments(received.get())[0]), TextOf(XPArguments(sent.get())[0]));
        EXPECT_TRUE(log.toRead.empty());
    }
}

TEST(PacketPipe, MalformedChunkedPacketsAreRefused) {
    // The 2026 characters end exactly at byte 4096, so the second piece is nothing but the text's
    // NUL. The last row below relies on this.
    const PacketPtr sent = PacketOfSize(4098);  // a header announcing 2, then 4096 and 2 bytes
    MessageLog good;
    vl::xp::WritePacket(*sent, good.Writer());
    using Messages = std::vector<std::vector<std::byte>>;
    // Works on a copy of the good messages, so each row starts from a valid transfer and changes
    // one thing in it.
    auto withCount = [&](ULONG count) {
        Messages m = good.written;
        Store<ULONG>(m[0], 24, count);
        return m;
    };
    struct Row {
        const char* what;
        Messages messages;
        HRESULT expected;
    };
    const Row table[] = {
        {"a chunk count of one", withCount(1), XP_E_BADPACKET},
        {"a chunk count that does not match the packet's size", withCount(3), XP_E_BADPACKET},
        {"a chunk count far beyond any packet", withCount(0xFFFFFFFF), XP_E_BADPACKET},
        {"a header whose count is not VT_UI4",
         [&] {
             Messages m = good.written;
             // The count itself stays 2 and would match the packet; the type alone is wrong.
             Store<USHORT>(m[0], 16, VT_I4);
             return m;
         }(),
         XP_E_BADPACKET},
        {"a header without its argument",
         [&] {
             Messages m = good.written;
             Store<USHORT>(m[0], 10, 0);
             return m;
         }(),
         XP_E_BADPACKET},
        {"a first piece shorter than 4096",
         [&] {
             Messages m = good.written;
             m[1].resize(4000);
             return m;
         }(),
         XP_E_BADPACKET},
        {"a last piece longer than the packet",
         [&] {
             Messages m = good.written;
             m[2].resize(3);
             return m;
         }(),
         XP_E_BADPACKET},
        {"a last piece that is shorter",
         [&] {
             Messages m = good.written;
             // One byte short is refused as well: the lengths of the pieces have to add up to the
             // packet's size exactly.
             m[2].resize(1);
             return m;
         }(),
         XP_E_BADPACKET},
        {"a piece larger than a buffer",
         [&] {
             Messages m = good.written;
             m[1].resize(5000);
             return m;
         }(),
         XP_E_BADPACKET},
        {"a pipe that breaks before the last piece",
         [&] {
             Messages m = good.written;
             // The one row with another result: the bytes that did arrive are fine and the pipe
             // failed, which is reported apart from bad contents.
             m.pop_back();
             return m;
         }(),
         E_UNEXPECTED},
        {"a packet inside the pieces whose own text has no end",
         [&] {
             Messages m = good.written;
             // Overwrites the final NUL. The count and the piece lengths are all correct, so the
             // fault shows only when the reassembled packet is checked like any other.
             Store<char16_t>(m[2], 0, u'y');
             return m;
         }(),
         XP_E_BADPACKET},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        MessageLog log;
        for (std::size_t i = 1; i < row.messages.size(); ++i)
            log.toRead.push_back(row.messages[i]);
        PacketPtr received;
        EXPECT_EQ(vl::xp::ReadPacket(row.messages[0], log.Reader(), received), row.expected);
        EXPECT_EQ(received.get(), nullptr);
    }
}

TEST(PacketPipe, AFirstMessageLargerThanABufferIsRefused) {
    MessageLog log;
    log.toRead.push_back(std::vector<std::byte>(4097));
    std::byte buffer[4096];
    std::size_t received = 0;
    EXPECT_EQ(vl::xp::ReadFirstMessage(log.Reader(), buffer, received), XP_E_BADPACKET);
    // The oversized message was taken off the queue by the first call, so this one meets an empty
    // queue, which reads as a broken pipe.
    EXPECT_EQ(vl::xp::ReadFirstMessage(log.Reader(), buffer, received), E_UNEXPECTED);
}

}  // namespace
