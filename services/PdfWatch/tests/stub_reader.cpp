// stub_reader: plays the PDF reader in the monitor's tests. It writes each of its arguments
// (its own path first) on a line of the file named by PDFWATCH_READER_LOG, then ends.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* log = std::getenv("PDFWATCH_READER_LOG");
    if (!log) return 2;
    FILE* out = std::fopen(log, "w");
    if (!out) return 3;
    for (int i = 0; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return 0;
}
