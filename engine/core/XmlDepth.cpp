/*
 * Walks the text once with one shared index and a running depth, which opening tags raise and
 * closing tags lower, and returns the greatest depth seen. The lambdas test the text at that index
 * or move it past a construct. When a terminator is missing they leave the index at the end of the
 * text, so the loop finishes on truncated input too.
 */
#include "core/XmlDepth.h"

#include <algorithm>
#include <cctype>
#include <cstring>

int XmlNestingDepth(const char* text, std::size_t n)
{
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    auto startsWith = [&](const char* prefix) {
        const std::size_t length = std::strlen(prefix);
        return i + length <= n && std::memcmp(text + i, prefix, length) == 0;
    };
    auto skipPast = [&](const char* end) {
        const std::size_t length = std::strlen(end);
        for (; i + length <= n; ++i)
            if (std::memcmp(text + i, end, length) == 0) {
                i += length;
                return;
            }
        i = n;
    };
    // Moves past the next ">" outside quotes; answers the character before it.
    auto skipTag = [&]() {
        char quote = 0;
        char last = 0;
        for (; i < n; ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                ++i;
                return last;
            }
            last = c;
        }
        return last;
    };
    // Bytes from 127 up count as name starts, so elements with UTF-8 names are counted. The
    // unsigned parameter keeps isalpha within its valid range.
    auto startsElement = [](unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; };
    auto isDeclaration = [&]() {
        static const char header[] = "<?xml";
        for (std::size_t k = 0; k < 5; ++k)
            if (i + k >= n || std::tolower(static_cast<unsigned char>(text[i + k])) != header[k])
                return false;
        return true;
    };
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        // Zero stands for a "<" that ends the text; it matches no tag kind and falls through to
        // the last branch.
        const unsigned char next = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (startsWith("<!--")) {
            i += 4;
            skipPast("-->");
        } else if (startsWith("<![CDATA[")) {
            i += 9;
            skipPast("]]>");
        } else if (isDeclaration()) {
            i += 5;
            skipTag();
        } else if (next == '/') {
            // A stray closing tag must not go below zero: "</a><b>" would otherwise give 0 instead
            // of 1.
            depth = std::max(0, depth - 1);
            i += 2;
            skipPast(">");
        } else if (startsElement(next)) {
            ++depth;
            // Recorded before the self-closing check, so "<a><b/></a>" runs through 1, 2, 1, 0 and
            // gives 2.
            deepest = std::max(deepest, depth);
            ++i;
            if (skipTag() == '/')
                depth = std::max(0, depth - 1);
        } else {
            ++i;
            skipPast(">");
        }
    }
    return deepest;
}
