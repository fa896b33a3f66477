#include "platform/audio/wav_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/win/files.h"
#include "platform/win/new_file.h"

namespace vl::audio {
namespace {

constexpr std::uint32_t kHeaderSize = 44;
// The RIFF sizes are 32-bit; a longer recording keeps its audio but caps the declared length.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderSize;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLe(const std::string& in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::unique_ptr<WavWriter> WavWriter::Create(const std::filesystem::path& path, int sampleRate,
                                             std::string* error) {
    auto made = win::NewFile::Create(path);
    if (!made) {
        if (error) *error = made.error().text;
        return nullptr;
    }
    // The stream writes through a descriptor of its own, closed on exec as the new file's is.
    win::UniqueFd own(::fcntl(made->fd(), F_DUPFD_CLOEXEC, 0));
    std::FILE* file = own ? ::fdopen(own.get(), "wb") : nullptr;
    if (!file) {
        if (error) *error = path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    own.release();  // the stream's now
    std::unique_ptr<WavWriter> writer(new WavWriter(file, sampleRate));
    // On disk at once, as after every write: a writer that writes nothing more must not leave a
    // header in its buffer to land on the file when it closes. The file takes the name only once
    // it is a whole WAV file.
    if (!writer->WriteHeader() || std::fflush(file) != 0) {
        if (error) *error = path.string() + ": cannot write";
        return nullptr;
    }
    if (auto placed = std::move(*made).Place(); !placed) {
        if (error) *error = placed.error().text;
        return nullptr;
    }
    return writer;
}

WavWriter::~WavWriter() {
    std::fclose(file_);
}

bool WavWriter::WriteHeader() {
    const std::uint64_t dataBytes = std::min(samples_ * 2, kMaxDataBytes);
    std::string h;
    h += "RIFF";
    PutLe(h, static_cast<std::uint32_t>(dataBytes + kHeaderSize - 8), 4);
    h += "WAVEfmt ";
    PutLe(h, 16, 4);  // format chunk size
    PutLe(h, 1, 2);   // PCM
    PutLe(h, 1, 2);   // mono
    PutLe(h, static_cast<std::uint32_t>(sampleRate_), 4);
    PutLe(h, static_cast<std::uint32_t>(sampleRate_) * 2, 4);  // bytes per second
    PutLe(h, 2, 2);                                            // block align
    PutLe(h, 16, 2);                                           // bits per sample
    h += "data";
    PutLe(h, static_cast<std::uint32_t>(dataBytes), 4);
    return std::fseek(file_, 0, SEEK_SET) == 0 &&
           std::fwrite(h.data(), 1, h.size(), file_) == h.size();
}

bool WavWriter::Append(std::span<const std::int16_t> samples) {
    if (samples.empty()) return true;
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (std::int16_t s : samples)
        PutLe(bytes, static_cast<std::uint16_t>(s), 2);
    if (std::fseek(file_, 0, SEEK_END) != 0) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
    samples_ += samples.size();
    // The sizes are kept true after every write, so whoever reads the file meanwhile, or after
    // the program ends without closing it, finds a whole WAV file.
    return WriteHeader() && std::fflush(file_) == 0;
}

std::optional<WavData> ReadWav(const std::filesystem::path& path) {
    const auto read = win::files::ReadHostFile(path);
    if (!read) return std::nullopt;
    const std::string& bytes = *read;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    WavData wav;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = GetLe(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            if (GetLe(bytes, body, 2) != 1) return std::nullopt;  // PCM only
            wav.channels = static_cast<int>(GetLe(bytes, body + 2, 2));
            wav.sampleRate = static_cast<int>(GetLe(bytes, body + 4, 4));
            wav.bitsPerSample = static_cast<int>(GetLe(bytes, body + 14, 2));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || wav.bitsPerSample != 16) return std::nullopt;
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<std::int16_t>(GetLe(bytes, body + 2 * i, 2));
            return wav;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

}  // namespace vl::audio
