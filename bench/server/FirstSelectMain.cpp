// bench_first_select DB COMPANY IE: the bare SELECT of the pair's awaiting
// notes run once in this fresh process, from opening the file to the last
// row, as a freshly started server's first getPendencias must open, prepare
// and step. Prints "first bare select: ROWS rows, BYTES bytes, MS ms".
#include <chrono>
#include <cstdio>
#include <exception>

#include "BareSelect.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DB COMPANY IE\n", argv[0]);
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        bench::TBareSelect select(argv[1]);
        const bench::TSelectTotals totals = select.Run(argv[2], argv[3]);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("first bare select: %zu rows, %zu bytes, %.3f ms\n", totals.Rows, totals.Bytes, ms);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
}
