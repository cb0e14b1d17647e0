#pragma once
// Length-prefixed strings in binary buffers: a 32-bit little-endian byte
// count followed by the bytes, without a terminator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BinaryReader {
public:
    BinaryReader(const void* data, size_t size);

    // Reads a length n and then n bytes; the string ends at the first NUL
    // among them. A length that reaches past the buffer's end logs an error,
    // gives "" and leaves the reader at the end with Failed() set.
    std::string ReadString();

    size_t Position() const { return position; }
    size_t Size() const { return size; }
    bool Failed() const { return failed; }

private:
    const unsigned char* data;
    size_t size;
    size_t position = 0;
    bool failed = false;
};

class BinaryWriter {
public:
    void WriteString(const std::string& text);

    const std::vector<unsigned char>& Bytes() const { return bytes; }

private:
    std::vector<unsigned char> bytes;
};
