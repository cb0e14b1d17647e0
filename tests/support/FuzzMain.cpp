// The one fuzzing program: HM_FUZZ_TARGET names the target of tests/fuzz
// (its file name without ".cpp") that the run drives; every libFuzzer
// option and input works as with a program of its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct FuzzTarget {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

#include "table.inc"

int (*chosen)(const uint8_t*, size_t) = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* name = std::getenv("HM_FUZZ_TARGET");
    for (const FuzzTarget& target : kFuzzTargets)
        if (name && std::strcmp(name, target.name) == 0)
            chosen = target.run;
    if (!chosen) {
        std::fprintf(stderr, "hm_fuzz: HM_FUZZ_TARGET names none of the targets:");
        for (const FuzzTarget& target : kFuzzTargets)
            std::fprintf(stderr, " %s", target.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return chosen(data, size);
}
