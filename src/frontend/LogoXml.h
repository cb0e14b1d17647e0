// Readers of the main-menu logo's and the credits' settings files: the file
// read whole from disk (bounded in size and depth), attributes read in the
// "C" locale, and what an element lacks noted once per file and logged in
// one line when the file is done.
#pragma once

#include <rapidxml.hpp>

#include <cstddef>
#include <string>
#include <vector>

typedef rapidxml::xml_node<char> LogoXmlNode;

// Files larger or deeper than this are refused before parsing.
const std::size_t kLogoSettingsMaxSize = 1u << 20;
const int kLogoSettingsMaxDepth = 16;
// Keys of one path or curve, and elements of one list, beyond this are
// skipped (logged): no settings file needs that many.
const int kLogoXmlMaxItems = 1000;
// Numbers beyond this magnitude read as the limit; numbers that are not
// finite read as 0.
const float kLogoXmlLimit = 1000000.0f;

class LogoXmlGaps
{
public:
    void Note(const std::string& what);
    // One error line "<file>: missing ... (read as 0 or empty)" on the
    // channel when anything was noted; the list is emptied.
    void Report(const char* channel, const std::string& file);
    const std::vector<std::string>& Gaps() const { return gaps; }

private:
    std::vector<std::string> gaps;
};

int LogoXmlInt(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps);
float LogoXmlFloat(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps);
std::string LogoXmlText(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps);
// Present or not, nothing noted.
std::string LogoXmlOptionalText(const LogoXmlNode* element, const char* name);
// The first child element of that name; null (noted) when there is none.
const LogoXmlNode* LogoXmlChild(const LogoXmlNode* element, const char* name, LogoXmlGaps* gaps);
// Child elements of that name in document order, at most kLogoXmlMaxItems
// (the rest skipped and logged).
std::vector<const LogoXmlNode*> LogoXmlChildren(const LogoXmlNode* element, const char* name);

// The disk file read whole with a closing zero; false (logged on the
// channel) when it cannot be read or is too large or too deep.
bool ReadLogoSettingsText(const char* channel, const std::string& file, std::vector<char>& text);
