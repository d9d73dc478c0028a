// The client's own build runs each fuzz entry through this main instead of
// libFuzzer's: every file named, and every file of every folder named, is fed
// to the entry once, in name order, as libFuzzer replays a corpus. An entry
// that no longer compiles breaks the build, and one whose check fails on a
// kept input stops here with that input's name the last line printed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional, as with libFuzzer: an entry that needs set-up before its first input defines it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

namespace fs = std::filesystem;

// The files a command-line argument names: itself, or the regular files of the folder.
bool collect(const fs::path &named, std::vector<fs::path> &inputs)
{
    std::error_code error;
    if (fs::is_regular_file(named, error)) {
        inputs.push_back(named);
        return true;
    }
    if (!fs::is_directory(named, error))
        return false;
    std::vector<fs::path> found;
    for (const fs::directory_entry &entry : fs::directory_iterator(named, error)) {
        if (entry.is_regular_file(error))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return !error;
}

// Each input in a buffer of exactly its size, as libFuzzer hands it over, so a
// sanitized build sees a read past its end.
bool replay(const fs::path &input)
{
    std::ifstream file(input, std::ios::binary);
    if (!file)
        return false;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!collect(argv[i], inputs)) {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            return 2;
        }
    }
    // No inputs is a mistake of the caller (a seed folder gone), not a pass.
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s <input file or folder>... (at least one input)\n", argv[0]);
        return 2;
    }
    for (const fs::path &input : inputs) {
        if (!replay(input)) {
            std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
            return 2;
        }
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
