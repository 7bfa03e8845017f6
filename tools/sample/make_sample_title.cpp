// Builds the sample title into the folder named on the command line.
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_title OUTPUT_DIR\n");
        return 2;
    }
    std::filesystem::path out(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "make_sample_title: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::ofstream ini(out / "pw32.ini", std::ios::binary);
    ini << "[Directory]\r\n";
    return ini ? 0 : 1;
}
