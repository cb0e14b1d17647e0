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
    // A drawing call on a thread that does not own the GL context ends the
    // run, naming the call (platform/GlDevice.h).
    setenv("HM_GL_THREAD_ABORT", "1", 0);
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
    // A target builds what it works with (an offscreen display, pictures,
    // loaded files) on its first input, which under the sanitizers on a busy
    // machine can take longer than an input may before it counts as a hang.
    // The empty input, which libFuzzer tries first anyway, runs here, before
    // the time of any input counts.
    static const uint8_t none = 0;
    chosen(&none, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return chosen(data, size);
}
