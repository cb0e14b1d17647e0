// The benchmarks are one program, tests/hm_bench, with a link per benchmark
// (tests/bench_NAME) that runs it: each file names its entry with
//   HM_BENCH(name)
//   { ... argc and argv as a main's ... }
// and "hm_bench NAME [arguments]" runs the same as "bench_NAME [arguments]".
#pragma once

namespace hmbench {

using Entry = int (*)(int argc, char** argv);

struct Registration {
    Registration(const char* name, Entry entry);
};

} // namespace hmbench

#define HM_BENCH(name)                                                                     \
    static int hm_bench_##name(int argc, char** argv);                                     \
    static const hmbench::Registration hm_bench_registered_##name(#name, hm_bench_##name); \
    static int hm_bench_##name([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
