#pragma once
// Little-endian binary buffers: 32-bit integers and floats, single bytes, and
// length-prefixed strings (a 32-bit byte count followed by the bytes, without
// a terminator).
//
// Every read is bounded by the buffer: a read that would pass its end logs
// one error (the first), answers 0 or "" and leaves the reader at the end
// with Failed() set, so that a reader of outside data can stop where the
// data stops.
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
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    float ReadFloat32();
    uint8_t ReadByte();
    // One byte, non-zero meaning true.
    bool ReadBool();

    // True when n more bytes can be read. A reader about to make room for a
    // count of records checks count * record size against this first.
    bool CanRead(size_t n) const { return !failed && n <= size - position; }
    // CanRead that fails the reader (logged, like a read past the end) when
    // the bytes are not there; nothing is consumed.
    bool Require(size_t n, const char* what);
    size_t Remaining() const { return size - position; }

    size_t Position() const { return position; }
    size_t Size() const { return size; }
    bool Failed() const { return failed; }

private:
    // The next n bytes, or null (logged, Failed set) when fewer are left.
    const unsigned char* Take(size_t n, const char* what);

    const unsigned char* data;
    size_t size;
    size_t position = 0;
    bool failed = false;
};

class BinaryWriter {
public:
    void WriteString(const std::string& text);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteFloat32(float value);
    void WriteByte(uint8_t value);
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }

    const std::vector<unsigned char>& Bytes() const { return bytes; }

private:
    std::vector<unsigned char> bytes;
};
