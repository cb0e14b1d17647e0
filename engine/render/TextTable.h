#pragma once

// The language text table and the list of texts that show game variables.
//
// A text table is a spreadsheet: column 1 holds the text ids, column 2 a
// style spec, and one column per language the texts. Two formats are read,
// both from disk only: an OpenDocument spreadsheet (a zip archive whose
// "content.xml" holds the table) and the XML spreadsheet ("Workbook") of
// office suites. Texts are loaded for the language of the text settings.

#include "render/Text.h"

#include <list>
#include <map>
#include <string>

namespace Core {

class TextTable
{
public:
    TextTable();
    // Deletes the loaded texts.
    ~TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // Reads the OpenDocument table: the archive is the name with its last
    // four characters replaced by ".ods"; when there is no such archive the
    // named file itself is read as the content document. False, without a
    // message, when the archive is broken or the document is not a table;
    // false with a log line when the language is not in the header. A
    // document that is not well-formed XML throws the parser's error.
    bool LoadTextsOds(const std::string& fileName);
    // Reads an XML spreadsheet ("Workbook"). Failures as above.
    bool LoadTextsXml(const std::string& fileName);

    // The loaded text of the id; otherwise a log line "Not found text: "
    // and the empty text. The table keeps the text.
    TText* GetText(const std::string& id);

    // Texts with variables enter the list when they are laid out and leave
    // it when they are destroyed; RefreshTexts marks them to be laid out
    // again at their next draw, UpdateTexts lays them out at once.
    void RegisterText(TText* text);
    void UnregisterText(TText* text);
    void RefreshTexts();
    void UpdateTexts();

    // The program's table (GetTextTable), null before it is made and after
    // it is destroyed at exit. Other tables only load texts.
    static TextTable* Live();
    static bool Gone();

    // Loaded texts by id; never cleared, the first text of an id stays.
    std::map<std::string, TText*> texts;
    // Stands in for an id that is not loaded.
    TText emptyText;
    // Texts with variables, not owned.
    std::list<TText*> registeredTexts;

private:
    // Stores a new text unless the id is empty or already loaded.
    void AddText(const std::string& id, const std::string& spec, const std::string& text);
    // The common end of both readers.
    void FinishLoading();
};

// The program's table: texts with variables enter its list, and text
// references ("%id%") are looked up in it.
TextTable& GetTextTable();

// The script's "LoadText": the OpenDocument reader first, the XML
// spreadsheet reader when that one fails.
void LoadText(const std::string& fileName);

// RefreshTexts of the program's table.
void RefreshTexts();

} // namespace Core
