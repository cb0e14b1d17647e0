/*
 * Turns a settings file into a TinyXML document in three steps: read the text, test its nesting,
 * parse it. LoadContentXml does the reading and leaves the rest to ParseContentXml, which also
 * takes text that came from elsewhere.
 */
#include "base/ContentXml.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/XmlDepth.h"

#include <tinyxml.h>

namespace {

// Settings files are small; anything longer is not one.
const std::size_t kMaxContentXmlSize = std::size_t(1) << 22;

bool ReadText(const std::string& file, std::string& text)
{
    File f(file);
    if (f.data) {
        text.assign(reinterpret_cast<const char*>(f.data), std::size_t(f.size));
        return true;
    }
    if (!f.handle)
        return false;
    char piece[16384];
    std::size_t got = 0;
    // The length is tested before a piece is added, so the text ends less than one piece above the
    // limit.
    while ((got = std::fread(piece, 1, sizeof piece, f.handle)) > 0 && text.size() < kMaxContentXmlSize)
        text.append(piece, got);
    return true;
}

} // namespace

bool ParseContentXml(const std::string& text, const std::string& file, TiXmlDocument& doc)
{
    if (XmlNestingDepth(text) > kMaxContentXmlDepth) {
        appLog.WriteError(file, "nested too deeply; not read");
        return false;
    }
    // Parse adds to what the document already holds, so a document used before must be emptied.
    doc.Clear();
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (doc.Error()) {
        appLog.WriteError(file, std::string("not well-formed (") + doc.ErrorDesc() + ")");
        return false;
    }
    // A text of nothing but comments parses without an error and is caught only here.
    if (!doc.RootElement()) {
        appLog.WriteError(file, "has no root element");
        return false;
    }
    return true;
}

bool LoadContentXml(const std::string& file, TiXmlDocument& doc)
{
    std::string text;
    if (!ReadText(file, text)) {
        appLog.WriteError(file, "not found");
        return false;
    }
    return ParseContentXml(text, file, doc);
}
