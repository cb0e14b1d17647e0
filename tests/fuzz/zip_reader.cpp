// Fuzzes the zip reader: the input is written to a scratch archive, then a
// few member names are read from it.
#include "core/Zip.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/hm_fuzz_zip_" + std::to_string(getpid()) + ".zip";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        ZipArchive zip(path);
        std::vector<unsigned char> out;
        for (const char* name : {"content.xml", "index", "0001.jpg", "a", ""}) {
            try {
                zip.ReadFile(out, name, 1);
            } catch (const std::runtime_error&) {
            }
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
