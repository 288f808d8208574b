// Replays fuzz inputs without libFuzzer: each file named on the command line is fed once to the
// target's LLVMFuzzerTestOneInput, so the seeds and kept regressions run in every test build.
// A target reports a fault by aborting; this program only reports files it cannot read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INPUT...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 2;
        }
        std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 2;
        }
        // A buffer of exactly the input's size, as libFuzzer passes it, so that a read past the
        // end is caught under the sanitizers.
        input.shrink_to_fit();
        LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    }
    return 0;
}
