#pragma once
// Small text helpers of the tests: an XML text parsed in place and kept
// alive with its nodes, and how often a piece stands in a text.

#include <rapidxml.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

class ParsedXml
{
public:
    explicit ParsedXml(const std::string& source) : text(source.begin(), source.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    ParsedXml(const ParsedXml&) = delete;
    ParsedXml& operator=(const ParsedXml&) = delete;

    // The first element; null when there is none.
    rapidxml::xml_node<char>* Root() const { return document.first_node(); }

private:
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

// The places of the piece in the text, not overlapping.
inline int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// The times the log wrote a line holding the piece, from its lines (the
// first `from` passed over): a line the log wrote again in a row stands
// once, followed by "(the line above came N more times)", and counts N + 1
// times.
inline int CountLogged(const std::vector<std::string>& lines, const std::string& piece, std::size_t from = 0)
{
    static const std::string repeat = "(the line above came ";
    int n = 0;
    bool last = false;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t note = line.find(repeat);
        if (note != std::string::npos) {
            if (last)
                n += std::atoi(line.c_str() + note + repeat.size());
        } else if (!line.empty()) {
            last = line.find(piece) != std::string::npos;
            n += last ? 1 : 0;
        }
    }
    return n;
}

// The same in a log's text, whose lines end at "<BR>" (log.htm) or at a
// line break.
inline int CountLogged(const std::string& log, const std::string& piece)
{
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < log.size();) {
        std::size_t end = std::min(log.find("<BR>", from), log.find('\n', from));
        if (end == std::string::npos)
            end = log.size();
        lines.push_back(log.substr(from, end - from));
        from = end + (log.compare(end, 4, "<BR>") == 0 ? 4 : 1);
    }
    return CountLogged(lines, piece);
}

} // namespace testsupport
