// Runs a fuzz target once over every file it is given, or every file in the
// folders it is given, outside libFuzzer: so the committed corpus, and every
// input that ever failed, runs as an ordinary test in any build. A check that
// fails aborts, naming the file last started. A folder without a file, or a
// path that does not exist, fails the run too, so a wrong path cannot make a
// test that never fails.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.string().c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A buffer of exactly the input's size, so a sanitizer sees any read past it.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    std::printf("replay: %s (%zu bytes)\n", file.string().c_str(), input.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    std::size_t replayed = 0;
    for (int k = 1; k < argc; ++k) {
        const fs::path path(argv[k]);
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(path)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            if (files.empty()) {
                std::fprintf(stderr, "replay: no file in %s\n", path.string().c_str());
                return 1;
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                if (!Replay(file)) return 1;
                ++replayed;
            }
        } else if (fs::is_regular_file(path, error)) {
            if (!Replay(path)) return 1;
            ++replayed;
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", path.string().c_str());
            return 1;
        }
    }
    std::printf("replay: %zu inputs, all passed\n", replayed);
    return 0;
}
