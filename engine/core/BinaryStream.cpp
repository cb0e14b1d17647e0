#include "core/BinaryStream.h"

#include "core/Log.h"

#include <cstring>

BinaryReader::BinaryReader(const void* buffer, size_t count)
    : data(static_cast<const unsigned char*>(buffer)), size(buffer ? count : 0)
{
}

std::string BinaryReader::ReadString()
{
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
    if (length > size - position - 4) {
        appLog.WriteError("Binary data", "string of " + std::to_string(length) + " bytes at byte " +
                                             std::to_string(position) + " reaches past the end (" +
                                             std::to_string(size) + " bytes)");
        failed = true;
        position = size;
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(p + 4);
    position += 4 + length;
    return std::string(text, strnlen(text, length));
}

void BinaryWriter::WriteString(const std::string& text)
{
    const uint32_t length = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(length >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
}
