/*
 * Loads XML text into a TinyXML document and reads typed attributes from its elements. LoadFile
 * tries the packs, falls back to the disk file, checks the nesting depth and only then parses; a
 * failure at any stage returns false. The attribute readers at the end work on elements from any
 * source and accept a null element as one without attributes.
 */
#include "core/Xml.h"

#include "core/Convert.h"
#include "core/DiskIndex.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/StartFailure.h"
#include "core/XmlDepth.h"

#include <cstdio>

namespace {

// A disk file read as text: CR LF becomes LF, as a text-mode read gives it
// on the system the content was written for.
bool ReadDiskText(const std::string& name, std::string& text, bool& opened)
{
    FILE* f = OpenDiskFile(name, "rb");
    // Reported apart from the result, so that the caller can tell a file that is not there from
    // one that is empty.
    opened = f != nullptr;
    if (!f) return false;
    long length = 0;
    // A failed seek leaves 0 and a failed ftell gives -1; both end in the same branch as an empty
    // file.
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::rewind(f);
    if (length <= 0) {
        std::fclose(f);
        return false;
    }
    char piece[2048];
    size_t got;
    // Lives outside the read loop, so a CR that ends one 2048-byte piece is still joined with an
    // LF that starts the next.
    bool pendingCr = false;
    while ((got = std::fread(piece, 1, sizeof piece, f)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            char c = piece[i];
            // A held CR is written only once the next character proves not to be LF: CR CR LF
            // becomes CR LF, since the first CR is kept and the second is dropped.
            if (pendingCr && c != '\n') text += '\r';
            pendingCr = c == '\r';
            if (!pendingCr) text += c;
        }
    }
    // A CR as the very last byte has no successor to release it, so it is added here.
    if (pendingCr) text += '\r';
    std::fclose(f);
    return true;
}

// The number of the text's last line (where a file that ends too early
// goes wrong).
int LastLine(const std::string& text)
{
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    // A closing line break starts no new line: "a\nb\n" counts 3 and gives 2. Empty text gives 1.
    if (!text.empty() && text.back() == '\n')
        --lines;
    return lines;
}

}  // namespace

namespace Xml {

bool CheckNesting(const char* text, std::size_t size, const std::string& fileName)
{
    // Null text has nothing to nest and passes.
    if (!text || XmlNestingDepth(text, size) <= kMaxNesting)
        return true;
    appLog.WriteError("XML", fileName + ": elements nested more than " + std::to_string(kMaxNesting) +
                                 " deep; the file is not read");
    return false;
}

bool TiXmlDocument::LoadFile(const std::string& name, TiXmlEncoding encoding)
{
    Clear();
    location.row = -1;
    location.col = -1;
    SetValue(name);

    std::string text;
    PackedFiles& packs = PackedFiles::Instance();
    PackMember member;
    // An absent or empty pack member leaves the text empty, which is what sends the load on to the
    // disk. Copying the bytes into a string also gives Parse the closing NUL it needs.
    if (packs.PacksPresent() && packs.Load(name, member) && member.size > 0)
        text.assign(reinterpret_cast<const char*>(member.data), static_cast<size_t>(member.size));

    if (text.empty()) {
        bool opened = false;
        const bool read = ReadDiskText(name, text, opened);
        if (!opened) {
            // The document's own error state is not set on this path, so callers should go by the
            // return value.
            ShowError("File not found", name);
            return false;
        }
        if (!read) return false;  // an empty file
        if (text.empty()) {
            // A file of some length that gave no characters.
            if (!Error()) SetError(TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
            return false;
        }
    }

    if (!CheckNesting(text.data(), text.size(), name)) {
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        // The result can be ignored because CheckNesting has already written the log line.
        Core::StopStart(name, 0, "its elements are nested too deeply");
        return false;
    }
    Parse(text.c_str(), nullptr, encoding);
    if (Error()) {
        // Where and why, as TinyXML found it.
        const int line = ErrorRow() > 0 ? ErrorRow() : LastLine(text);
        const std::string reason = ErrorDesc() ? ErrorDesc() : "not well-formed";
        const std::string message = name + ": Error while parsing XML-file (line " + std::to_string(line) + ": " +
                                    reason + ")";
        // When StopStart answers true, the message goes only to the log; otherwise ShowError
        // presents it.
        if (Core::StopStart(name, line, reason))
            appLog.WriteError("XML", message);
        else
            ShowError("XML", message);
        return false;
    }
    return true;
}

}  // namespace Xml

std::string GetXmlAttributeString(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

bool GetXmlBoolAttribute(const TiXmlElement* element, const char* name)
{
    // Stricter than ReadBoolAttribute: "1" is false here, and so is a missing attribute.
    return GetXmlAttributeString(element, name) == "true";
}

bool ReadFloatAttribute(const TiXmlElement* element, const char* name, float& out)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    // Returning before the write lets a caller preset a default in out and ignore the answer.
    if (!value) return false;
    out = StringToFloat(value);
    return true;
}

bool ReadIntAttribute(const TiXmlElement* element, const char* name, int& out)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    if (!value) return false;
    out = StringToInt(value);
    return true;
}

bool ReadBoolAttribute(const TiXmlElement* element, const char* name, bool& out)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    if (!value) return false;
    const std::string text(value);
    // The return value tells that the attribute exists, not what it says: "no" stores false and
    // still returns true.
    out = text == "true" || text == "1";
    return true;
}
