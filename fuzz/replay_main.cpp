// Runs a fuzz target once on every file of the folders (or files) given, in name order: the seed
// corpus and the inputs that once found a fault, replayed by any compiler without libFuzzer.
// A failed check aborts, so the test fails with the check's report and the input's name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Notes kept beside the inputs are not inputs.
bool IsNote(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    return name.empty() || name[0] == '.' || name.rfind("README", 0) == 0;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path given = fs::absolute(argv[i]);
        if (fs::is_directory(given)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(given))
                if (entry.is_regular_file() && !IsNote(entry.path())) found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(given)) {
            inputs.push_back(given);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", given.c_str());
            return 2;
        }
    }

    // Read before the target starts: it moves into a working directory of its own.
    std::vector<std::string> contents;
    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
            return 2;
        }
        contents.push_back(bytes.str());
    }

    LLVMFuzzerInitialize(&argc, &argv);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", inputs[i].c_str(), contents[i].size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(contents[i].data()), contents[i].size());
    }
    std::printf("replay: %zu inputs, no check failed\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
