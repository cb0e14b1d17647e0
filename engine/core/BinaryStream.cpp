/*
 * Converts between byte buffers and values with shifts, so the layout doesn't depend on the
 * machine's byte order. Fixed-size reads go through Take, which checks the bounds and advances,
 * while ReadString checks its prefix and its text itself. A failure moves the position to the end,
 * and since the position never passes the size, the subtraction of the two can't wrap.
 */
#include "core/BinaryStream.h"

#include "core/Log.h"

#include <cstring>

// The bytes are not copied, so the buffer must outlive the reader. A null buffer counts as empty,
// whatever the count.
BinaryReader::BinaryReader(const void* buffer, size_t count)
    : data(static_cast<const unsigned char*>(buffer)), size(buffer ? count : 0)
{
}

std::string BinaryReader::ReadString()
{
    // A reader that has already failed stands at the end and also stops here, without a second log
    // entry.
    if (size - position < 4) {
        if (!failed)
            appLog.WriteError("Binary data", "string length cut off at byte " + std::to_string(position) +
                                                 " of " + std::to_string(size));
        failed = true;
        position = size;
        return std::string();
    }
    const unsigned char* p = data + position;
    const uint32_t length = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    // Comparing with the bytes left avoids a sum that could overflow. With 10 bytes and position
    // 0, a length of 6 fits and 7 fails.
    if (length > size - position - 4) {
        appLog.WriteError("Binary data", "string of " + std::to_string(length) + " bytes at byte " +
                                             std::to_string(position) + " reaches past the end (" +
                                             std::to_string(size) + " bytes)");
        failed = true;
        position = size;
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(p + 4);
    // Skips the whole stored length even when a NUL ends the text sooner: 5 bytes holding "ab",
    // NUL, "cd" give "ab" and advance by 9.
    position += 4 + length;
    return std::string(text, strnlen(text, length));
}

const unsigned char* BinaryReader::Take(size_t n, const char* what)
{
    if (failed || n > size - position) {
        if (!failed)
            appLog.WriteError("Binary data", std::string(what) + " cut off at byte " + std::to_string(position) +
                                                 " of " + std::to_string(size));
        failed = true;
        position = size;
        return nullptr;
    }
    const unsigned char* p = data + position;
    position += n;
    return p;
}

bool BinaryReader::Require(size_t n, const char* what)
{
    if (CanRead(n))
        return true;
    if (!failed)
        appLog.WriteError("Binary data", std::string(what) + " of " + std::to_string(n) + " bytes at byte " +
                                             std::to_string(position) + " reach past the end (" +
                                             std::to_string(size) + " bytes)");
    failed = true;
    position = size;
    return false;
}

uint32_t BinaryReader::ReadUInt32()
{
    const unsigned char* p = Take(4, "number");
    if (!p)
        return 0;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t BinaryReader::ReadInt32()
{
    const uint32_t bits = ReadUInt32();
    // Copying the bits avoids the undefined behaviour of reading them through a pointer of another
    // type.
    int32_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float BinaryReader::ReadFloat32()
{
    const uint32_t bits = ReadUInt32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint8_t BinaryReader::ReadByte()
{
    const unsigned char* p = Take(1, "byte");
    return p ? *p : 0;
}

bool BinaryReader::ReadBool()
{
    return ReadByte() != 0;
}

void BinaryWriter::WriteUInt32(uint32_t value)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void BinaryWriter::WriteInt32(int32_t value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUInt32(bits);
}

void BinaryWriter::WriteFloat32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUInt32(bits);
}

void BinaryWriter::WriteByte(uint8_t value)
{
    bytes.push_back(value);
}

void BinaryWriter::WriteString(const std::string& text)
{
    WriteUInt32(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}
