/*
 * Turns elements of a settings file into numbers, strings and child lists. The readers accept a
 * null element, so a missing parent yields zeros and empty results further down instead of a
 * crash. Missing attributes and children are noted in a LogoXmlGaps as they are met, and Report
 * later joins the notes into one log line.
 */
#include "frontend/LogoXml.h"

#include "base/BoundedXml.h"
#include "core/Log.h"
#include "core/NumberScan.h"

#include <algorithm>
#include <cmath>

// Drops duplicates, so fifty "key" elements without an angle leave the single note "key@angle".
void LogoXmlGaps::Note(const std::string& what)
{
    if (std::find(gaps.begin(), gaps.end(), what) == gaps.end())
        gaps.push_back(what);
}

void LogoXmlGaps::Report(const char* channel, const std::string& file)
{
    if (gaps.empty())
        return;
    std::string list;
    for (const std::string& gap : gaps)
        list += (list.empty() ? "" : ", ") + gap;
    appLog.WriteError(channel, file + ": missing " + list + " (read as 0 or empty)");
    gaps.clear();
}

namespace {

std::string LogoNameOf(const LogoXmlNode* element)
{
    return element ? std::string(element->name(), element->name_size()) : std::string("(none)");
}

// Passing null for gaps marks the attribute as optional: its absence is then not noted.
const rapidxml::xml_attribute<char>* LogoAttribute(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps)
{
    const rapidxml::xml_attribute<char>* a = element ? element->first_attribute(name) : nullptr;
    if (!a && gaps)
        gaps->Note(LogoNameOf(element) + "@" + name);
    return a;
}

} // namespace

int LogoXmlInt(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps)
{
    const rapidxml::xml_attribute<char>* a = LogoAttribute(element, name, gaps);
    int value = 0;
    if (a)
        Core::ScanInt(a->value(), value);
    const int limit = int(kLogoXmlLimit);
    return std::min(limit, std::max(-limit, value));
}

float LogoXmlFloat(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps)
{
    const rapidxml::xml_attribute<char>* a = LogoAttribute(element, name, gaps);
    float value = 0.0f;
    if (a)
        Core::ScanFloat(a->value(), value);
    // Must come before the clamp, which would turn NaN into -1000000 and infinity into the limit.
    if (!std::isfinite(value))
        return 0.0f;
    return std::min(kLogoXmlLimit, std::max(-kLogoXmlLimit, value));
}

std::string LogoXmlText(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps)
{
    const rapidxml::xml_attribute<char>* a = LogoAttribute(element, name, gaps);
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

std::string LogoXmlOptionalText(const LogoXmlNode* element, const char* name)
{
    return LogoXmlText(element, name, nullptr);
}

const LogoXmlNode* LogoXmlChild(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps)
{
    const LogoXmlNode* child = element ? element->first_node(name) : nullptr;
    // Nodes that are not elements, such as processing instructions, can carry a name too, so a
    // match by name is not enough.
    while (child && child->type() != rapidxml::node_element)
        child = child->next_sibling(name);
    if (!child && gaps)
        gaps->Note(LogoNameOf(element) + "/" + name);
    return child;
}

std::vector<const LogoXmlNode*> LogoXmlChildren(const LogoXmlNode* element, const char* name)
{
    std::vector<const LogoXmlNode*> children;
    for (const LogoXmlNode* e = element ? element->first_node(name) : nullptr; e; e = e->next_sibling(name)) {
        if (e->type() != rapidxml::node_element)
            continue;
        // Tested before adding, so exactly 1000 matching elements pass silently and only a 1001st
        // brings the log line.
        if (int(children.size()) >= kLogoXmlMaxItems) {
            appLog.WriteError("Logo", LogoNameOf(element) + " holds more than " + std::to_string(kLogoXmlMaxItems) +
                                          " " + name + "; the rest are skipped");
            break;
        }
        children.push_back(e);
    }
    return children;
}

bool ReadLogoSettingsText(const char* channel, const std::string& file, std::vector<char>& text)
{
    bool found = false;
    if (!ReadBoundedXmlText(file, text, kLogoSettingsMaxSize, kLogoSettingsMaxDepth, found)) {
        if (!found)
            appLog.WriteError(channel, file + " not found; the settings stay as they were");
        return false;
    }
    // rapidxml parses a zero-terminated buffer. The empty test comes first because back() on an
    // empty vector is undefined.
    if (text.empty() || text.back() != '\0')
        text.push_back('\0');
    return true;
}
