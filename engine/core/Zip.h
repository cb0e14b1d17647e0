#pragma once
// Whole members of a zip archive read into memory. Every failure throws
// std::runtime_error with a text naming the archive or the member.
#include <memory>
#include <string>
#include <vector>

class ZipArchive {
public:
    // Opens the archive; throws when it cannot be opened.
    explicit ZipArchive(const std::string& path);
    virtual ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Closes an archive already open, then opens the path.
    void Open(const std::string& path);
    // Reads the member (found without regard to case) whole into `out`,
    // followed by `spare` zero bytes. The archive stays usable after a failure.
    void ReadFile(std::vector<unsigned char>& out, const std::string& name, int spare = 0);

private:
    struct Handle;
    std::unique_ptr<Handle> holder;
};
