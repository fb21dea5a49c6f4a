// A plain driver for the fuzz entries, for compilers without libFuzzer and for CTest: runs each
// file named on the command line, or, without arguments, a fixed number of inputs mutated from
// the seeds the entry provides.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Valid inputs to start mutating from, defined next to each entry.
std::vector<std::string> FuzzSeeds();

namespace {

constexpr int MutatedInputs = 10000;

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string Mutate(std::string input, std::mt19937& random) {
    const int edits = static_cast<int>(random() % 8) + 1;
    for (int i = 0; i < edits; ++i) {
        const std::size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 4) {
        case 0: // flip a byte
            if (!input.empty())
                input[at] = static_cast<char>(random());
            break;
        case 1: // cut
            input.resize(at);
            break;
        case 2: // insert a few bytes
            input.insert(at, std::string(random() % 4 + 1, static_cast<char>(random())));
            break;
        default: // repeat a piece
            input.insert(at, input.substr(at, random() % 64));
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream file(argv[i], std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 2;
            }
            Run(std::string(std::istreambuf_iterator<char>(file), {}));
        }
        return 0;
    }
    const std::vector<std::string> seeds = FuzzSeeds();
    std::mt19937 random(20240102);
    for (const std::string& seed : seeds)
        Run(seed);
    for (int i = 0; i < MutatedInputs; ++i)
        Run(Mutate(seeds[random() % seeds.size()], random));
    std::printf("%zu seeds and %d mutated inputs ran\n", seeds.size(), MutatedInputs);
    return 0;
}
