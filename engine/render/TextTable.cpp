/*
 * Loads the program's texts from a spreadsheet, keeping for each id a spec and the words in the
 * current language's column, and answers lookups by id. LoadText tries the OpenDocument reader
 * first and the XML workbook reader when that one returns false; both find the language in the
 * header row, add the rows below it and finish by refreshing the registered texts. The table owns
 * the texts it loads and deletes them in its destructor. Registered texts are bare pointers, so
 * one that dies while the table lives has to be unregistered first. Registering, unregistering and
 * refreshing share the resource manager's lock.
 */
#include "render/TextTable.h"

#include "core/Convert.h"
#include "core/File.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/ResourceHooks.h"
#include "core/Xml.h"
#include "core/Zip.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace Core {

namespace {

typedef rapidxml::xml_node<char> Node;

// The program's table, and whether it has been destroyed at exit.
TextTable* programTable = nullptr;
// programTable is null both before the table is made and after it is destroyed; this flag tells
// the two apart.
bool programTableGone = false;

// The text of the node's first child (a text, or the first text inside an
// element such as a formatted run); empty when there is none.
std::string FirstChildText(const Node* node)
{
    // Accepting null lets callers pass the result of first_node straight in.
    if (!node)
        return std::string();
    const Node* child = node->first_node();
    if (!child)
        return std::string();
    return std::string(child->value(), child->value_size());
}

// Null when the attribute is missing. The text lies in the parsed buffer and is valid only as long
// as that buffer.
const char* AttributeText(const Node* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

// How many columns an OpenDocument cell covers: its repeat count, at least 1.
long long CoveredColumns(const Node* cell)
{
    const char* repeated = AttributeText(cell, "table:number-columns-repeated");
    if (!repeated)
        return 1;
    const int n = StringToInt(repeated);
    // A count of 0 or less still covers one column, so the caller's column number moves on with
    // each cell.
    return n > 1 ? n : 1;
}

// The first paragraph's text, as the id and style columns read it.
std::string FirstParagraphText(const Node* cell)
{
    return FirstChildText(cell->first_node("text:p"));
}

// Every paragraph of the cell, joined by line breaks.
std::string ParagraphsText(const Node* cell)
{
    std::string text;
    bool first = true;
    for (const Node* p = cell->first_node("text:p"); p; p = p->next_sibling("text:p")) {
        // Testing text.empty() instead would lose the break after an empty first paragraph: an
        // empty one followed by "b" has to give a break and then "b".
        if (!first)
            text += '\n';
        text += FirstChildText(p);
        first = false;
    }
    return text;
}

void LogUnknownLanguage(const std::string& language)
{
    appLog.LogError("Unknown language " + language);
}

} // namespace

TextTable::TextTable() {}

TextTable::~TextTable()
{
    if (programTable == this) {
        // Texts destroyed from now on (ours below, static ones later) have
        // no list to leave.
        programTable = nullptr;
        programTableGone = true;
        // Without this a game variable changing later would still call into the destroyed table.
        SetTextRefreshHook(nullptr);
    }
    registeredTexts.clear();
    for (auto& entry : texts)
        delete entry.second;
    texts.clear();
}

// Unlike GetTextTable this never creates the table, so the result can be null.
TextTable* TextTable::Live()
{
    return programTable;
}

bool TextTable::Gone()
{
    return programTableGone;
}

// The table is made on the first call. The second static runs its initializer once, right after
// that, to record the address and set the hook; later calls only return the table.
TextTable& GetTextTable()
{
    static TextTable table;
    // Game variables that change ask the program's table to refresh its texts.
    static const bool recorded = (programTable = &table, SetTextRefreshHook(&RefreshTexts), true);
    (void)recorded;
    return table;
}

void TextTable::AddText(const std::string& id, const std::string& spec, const std::string& text)
{
    // Rows without an id, such as blank ones, are skipped without a log line.
    if (id.empty())
        return;
    // The first text loaded under an id wins, within one file and across files.
    if (texts.count(id)) {
        appLog.LogError("Text resource '" + id + "' already loaded");
        return;
    }
    texts[id] = new TText(spec, text);
}

void TextTable::FinishLoading()
{
    // The texts with variables stand in the program's list.
    Core::RefreshTexts();
    AdvanceLoadStep();
}

// Each return of false comes before the first AddText, so the XML reader that LoadText tries next
// does not meet ids half loaded from here.
bool TextTable::LoadTextsOds(const std::string& fileName)
{
    // The last four characters are taken as the extension: "ui/texts.xml" becomes "ui/texts.ods".
    const std::string archiveName =
        (fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string()) + ".ods";

    std::vector<char> content;
    // An archive on the disk comes first; without one, the named file itself is read as the bare
    // content XML.
    if (DiskFileExists(archiveName)) {
        try {
            ZipArchive archive(archiveName);
            std::vector<unsigned char> bytes;
            archive.ReadFile(bytes, "content.xml", 1);
            content.assign(bytes.begin(), bytes.end());
        } catch (const std::exception&) {
            return false;
        }
    } else {
        int size = 0;
        std::unique_ptr<char[]> whole = ReadWholeFile(fileName, &size, 1);
        if (!whole)
            return false;
        content.assign(whole.get(), whole.get() + size);
    }
    // Checked before parsing because rapidxml calls itself for each nested element, so very deep
    // nesting could use up the stack.
    if (!Xml::CheckNesting(content.data(), content.size(), fileName))
        return false;
    // rapidxml needs a closing zero and parses in place: the nodes point into this buffer, so it
    // must not change size or go away while the document is used. It is added after the nesting
    // check, which gets the file's bytes only.
    content.push_back('\0');

    rapidxml::xml_document<char> document;
    document.parse<0>(content.data());

    const Node* root = document.first_node();
    if (!root || std::strcmp(root->name(), "office:document-content") != 0)
        return false;
    const Node* body = root->first_node("office:body");
    const Node* sheet = body ? body->first_node("office:spreadsheet") : nullptr;
    const Node* table = sheet ? sheet->first_node("table:table") : nullptr;
    const Node* header = table ? table->first_node("table:table-row") : nullptr;
    if (!header)
        return false;

    // The language column: the last column covered by the header cell that
    // names the language.
    const std::string language = GetLanguage();
    // Columns count from 1, so a languageColumn of 0 means not found.
    long long column = 0;
    long long languageColumn = 0;
    for (const Node* cell = header->first_node("table:table-cell"); cell;
         cell = cell->next_sibling("table:table-cell")) {
        const long long first = column + 1;
        // column holds the last column covered so far: after a first cell repeated twice it is 2,
        // and the next cell begins at 3.
        column = first + CoveredColumns(cell) - 1;
        const Node* paragraph = cell->first_node("text:p");
        if (paragraph && FirstChildText(paragraph) == language) {
            languageColumn = column;
            break;
        }
    }
    if (languageColumn == 0) {
        LogUnknownLanguage(language);
        return false;
    }

    for (const Node* row = header->next_sibling("table:table-row"); row;
         row = row->next_sibling("table:table-row")) {
        std::string id, spec, text;
        long long col = 0;
        for (const Node* cell = row->first_node("table:table-cell"); cell;
             cell = cell->next_sibling("table:table-cell")) {
            const long long first = col + 1;
            // A repeated cell reaches over the columns it covers, except one
            // that begins at the language column.
            const long long last = first == languageColumn ? first : first + CoveredColumns(cell) - 1;
            // The three tests are independent, so one repeated cell can fill several fields: a
            // cell covering columns 1 and 2 gives both the id and the spec.
            if (first <= 1 && 1 <= last)
                id = FirstParagraphText(cell);
            if (first <= 2 && 2 <= last)
                spec = FirstParagraphText(cell);
            if (first <= languageColumn && languageColumn <= last)
                text = ParagraphsText(cell);
            col = last;
            // Waiting for column 2 as well makes sure the spec is read when the language stands in
            // column 1.
            if (col >= languageColumn && col >= 2)
                break;
        }
        AddText(id, spec, text);
    }

    FinishLoading();
    return true;
}

bool TextTable::LoadTextsXml(const std::string& fileName)
{
    int size = 0;
    std::unique_ptr<char[]> whole = ReadWholeFile(fileName, &size, 1);
    if (!whole)
        return false;
    // Writes just past the file's content, so the buffer must have room for one byte more than
    // size.
    whole[size] = '\0';
    if (!Xml::CheckNesting(whole.get(), size_t(size), fileName))
        return false;

    rapidxml::xml_document<char> document;
    document.parse<0>(whole.get());

    const Node* root = document.first_node();
    if (!root || std::strcmp(root->name(), "Workbook") != 0)
        return false;
    // rapidxml does not resolve namespaces: a prefix is simply part of the name, so both spellings
    // have to be tried.
    const Node* sheet = root->first_node("ss:Worksheet");
    if (!sheet)
        sheet = root->first_node("Worksheet");
    const Node* table = sheet ? sheet->first_node("Table") : nullptr;
    const Node* header = table ? table->first_node("Row") : nullptr;
    if (!header)
        return false;

    const std::string language = GetLanguage();
    long long languageColumn = 0;
    long long column = 0;
    for (const Node* cell = header->first_node("Cell"); cell; cell = cell->next_sibling("Cell")) {
        const char* index = AttributeText(cell, "ss:Index");
        // A cell may state its own column, which happens when empty cells before it are left out;
        // otherwise it follows the previous one. After column 1, a cell with index 4 is column 4
        // and the next one 5.
        column = index ? ParseDecimal(index) : column + 1;
        const Node* data = cell->first_node("Data");
        if (data && FirstChildText(data) == language) {
            languageColumn = column;
            break;
        }
    }
    if (languageColumn == 0) {
        LogUnknownLanguage(language);
        return false;
    }

    for (const Node* row = header->next_sibling("Row"); row; row = row->next_sibling("Row")) {
        std::string id, spec, text;
        long long col = 0;
        for (const Node* cell = row->first_node("Cell"); cell; cell = cell->next_sibling("Cell")) {
            const char* index = AttributeText(cell, "ss:Index");
            // Counted as in the header row, so that a row with left-out cells still lines up with
            // the language column.
            col = index ? StringToInt(index) : col + 1;
            const std::string value = FirstChildText(cell->first_node("Data"));
            if (col == 1)
                id = value;
            else if (col == 2)
                spec = value;
            // Not part of the chain above, so a language in column 1 or 2 still gets its text.
            if (col == languageColumn)
                text = value;
        }
        AddText(id, spec, text);
    }

    FinishLoading();
    return true;
}

// Never returns null: an unknown id is logged and gets the one shared emptyText, so a change made
// through that pointer shows for every missing id. The table keeps ownership in both cases.
TText* TextTable::GetText(const std::string& id)
{
    auto it = texts.find(id);
    if (it != texts.end())
        return it->second;
    appLog.LogError("Not found text: " + id);
    return &emptyText;
}

// Texts are made and texts files loaded on the loading thread too, while the
// main thread draws the texts: the list and the texts in it change under the
// lock that the screen's drawing holds.
void TextTable::RegisterText(TText* text)
{
    std::lock_guard<ResourceLock> guard(resourceManager.Lock());
    registeredTexts.push_back(text);
}

void TextTable::UnregisterText(TText* text)
{
    std::lock_guard<ResourceLock> guard(resourceManager.Lock());
    auto it = std::find(registeredTexts.begin(), registeredTexts.end(), text);
    // A text that is not in the list is ignored, so unregistering twice does no harm.
    if (it != registeredTexts.end())
        registeredTexts.erase(it);
}

void TextTable::RefreshTexts()
{
    std::lock_guard<ResourceLock> guard(resourceManager.Lock());
    // Refresh must not register or unregister texts, since changing the list would break this
    // loop.
    for (TText* text : registeredTexts)
        text->Refresh();
}

void TextTable::UpdateTexts()
{
    std::lock_guard<ResourceLock> guard(resourceManager.Lock());
    for (TText* text : registeredTexts) {
        // Refreshed first, so that the new layout starts from the current words.
        text->Refresh();
        text->Relayout();
    }
}

// Reports no result to the caller; a file that both readers turn down leaves the table as it was.
void LoadText(const std::string& fileName)
{
    TextTable& table = GetTextTable();
    if (!table.LoadTextsOds(fileName))
        table.LoadTextsXml(fileName);
}

void RefreshTexts()
{
    GetTextTable().RefreshTexts();
}

} // namespace Core
