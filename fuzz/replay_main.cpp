// The main of a fuzz target built without libFuzzer: runs every seed of the corpus folders given,
// then (with --seconds N) random mutations of the seeds for that long, with a fixed seed so that
// a failure repeats. Fails through the sanitizers or a trap in the target, like libFuzzer.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& input) {
    // A copy of exactly the input's size, so that a read past it is seen.
    std::vector<std::uint8_t> bytes(input.begin(), input.end());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

std::string Mutate(std::string input, std::mt19937& random, const std::vector<std::string>& seeds) {
    const int edits = 1 + int(random() % 8);
    for (int i = 0; i < edits; ++i) {
        const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 6) {
            case 0:  // flip a byte
                if (!input.empty()) input[at % input.size()] = char(random());
                break;
            case 1:  // insert a byte
                input.insert(input.begin() + std::ptrdiff_t(at), char(random()));
                break;
            case 2:  // erase a run
                if (!input.empty()) input.erase(at % input.size(), 1 + random() % 16);
                break;
            case 3:  // cut the end off
                input.resize(at);
                break;
            case 4: {  // splice in a piece of another seed
                const std::string& other = seeds[random() % seeds.size()];
                if (other.empty()) break;
                const std::size_t from = random() % other.size();
                input.insert(at, other.substr(from, 1 + random() % 32));
                break;
            }
            default:  // a byte the parsers look for
                input.insert(input.begin() + std::ptrdiff_t(at), "=&/\":<> "[random() % 8]);
                break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(argument)) {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "usage: %s [--seconds N] CORPUS_FOLDER...\n", argv[0]);
        return 2;
    }
    for (const auto& seed : seeds)
        Run(seed);
    std::mt19937 random(20240601);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t runs = seeds.size();
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 256; ++i, ++runs)
            Run(Mutate(seeds[random() % seeds.size()], random, seeds));
    }
    std::printf("%llu inputs ran clean\n", static_cast<unsigned long long>(runs));
    return 0;
}
