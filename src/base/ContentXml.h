// Small settings files of the game read as TinyXML documents: the text comes
// through the file layer (a pack member first, the disk file second), its
// nesting is checked before it is parsed, and every failure is one log line.
#pragma once

#include <string>

class TiXmlDocument;

// Deepest element nesting a game settings file may have.
const int kMaxContentXmlDepth = 64;

// Parses the text into the document; false, with a log line naming the
// file, when it is nested too deeply or not well-formed or has no root.
bool ParseContentXml(const std::string& text, const std::string& file, TiXmlDocument& doc);
// Reads the file and parses it; false, logged, when it is missing too.
bool LoadContentXml(const std::string& file, TiXmlDocument& doc);
