// A stand-in for the program the updater waits for and starts again. Each start appends to the
// file named by ORVEX_TESTPROG_RECORD: "start <name>", its working folder, one "arg [<text>]" line
// per argument and "end". With "--hold FILE" it stays until FILE exists, then records "exit".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

void record(const std::string &text)
{
    const char *path = std::getenv("ORVEX_TESTPROG_RECORD");
    if (!path)
        return;
    if (std::FILE *f = std::fopen(path, "a")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    std::string text = "start " + std::filesystem::path(argv[0]).filename().string() + "\n";
    text += "cwd " + std::filesystem::current_path().string() + "\n";
    for (int i = 1; i < argc; ++i)
        text += std::string("arg [") + argv[i] + "]\n";
    record(text + "end\n");

    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        while (!std::filesystem::exists(argv[2]))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        record("exit\n");
    }
    return 0;
}
