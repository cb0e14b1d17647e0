#pragma once

// String, path and UTF-8 helpers. Positions and lengths are in bytes unless
// they are said to count characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;

// Removes the prefix from the text when it starts with it.
bool RemovePrefix(std::string& text, const std::string& prefix);
// Backslashes become "/" and runs of "/" collapse to one.
std::string NormalizePath(const std::string& path);
// "/" becomes a backslash and runs of backslashes collapse to one.
std::string ToBackslashPath(const std::string& path);
// Cuts at the last "." when it lies after the last "/".
std::string RemoveExtension(const std::string& path);
// Without leading and trailing " ".
std::string TrimSpaces(const std::string& text);
// The pieces between separators, empty ones included; none for an empty text.
std::vector<std::string> SplitAtChar(const std::string& text, char separator, bool trim = false);
// "?" is any one character, "*" one or more characters (first fit, no backtracking).
bool WildcardMatch(const std::string& name, const std::string& pattern);

// Decodes the character at pos and moves pos past it. An invalid lead byte,
// or a sequence cut short by the end of the text, gives 0 and consumes one byte.
uint32_t Utf8Decode(const std::string& text, std::size_t& pos);
// Appends the UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, uint32_t cp);
int Utf8Length(const std::string& text);
// count characters from character first; see StringUtils.cpp for the ends.
std::string Utf8Substr(const std::string& text, int first, int count);
// Lower case for Latin and Cyrillic capitals; everything else is copied.
std::string Utf8ToLower(const std::string& text);
// Fills the case table for Utf8ToLower (done on first use anyway).
void BuildCaseTable();
// Number of upper/lower pairs in the case table.
std::size_t CaseTableSize();

// Copies the attribute's value into out when the element has it.
bool GetXmlAttribute(const TiXmlElement* element, const std::string& name, std::string& out);
