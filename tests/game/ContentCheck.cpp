/*
 * Checks that names used by layer files, scripts, settings files and game sources are declared by
 * the content loaded at that point. XML files are first reduced to Facts and scripts to lists of
 * Events; the Checker then replays start-up in order, and each load adds what it declares to a
 * Context. Names from scripts wait in the Context until Finish, when everything is loaded. Layer
 * and settings files met on the way are queued: each queued layer file is checked on a copy of the
 * start-up Context, and settings files come last. Problems pile up during the run and are filtered
 * and sorted at its end.
 */
#include "ContentCheck.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace contentcheck {

namespace {

// The cast matters for bytes above 127: where char is signed they are negative, and tolower is
// undefined for such values.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only the text is lowered, so `end` must be given in lower case: "A.XML" ends with ".xml", but
// "a.xml" does not end with ".XML".
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

// A content name as the file layer looks it up: "\" and "/" alike, case
// ignored.
std::string Normal(const std::string& name)
{
    // Leading slashes are dropped and repeated ones merged while copying. For example
    // ".\Textures\\A.PNG" becomes "./Textures/A.PNG" here and "textures/a.png" after the steps
    // below. Parts such as ".." are kept as they stand.
    std::string out;
    for (char c : name) {
        if (c == '\\')
            c = '/';
        if (c == '/' && (out.empty() || out.back() == '/'))
            continue;
        out.push_back(c);
    }
    // Runs after the slashes are unified, so ".\" is caught too, and repeats, so "././a" becomes
    // "a".
    while (out.rfind("./", 0) == 0)
        out.erase(0, 2);
    return Lower(out);
}

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "#Name" where Name is an identifier and not a colour (six or eight hex
// digits); the name without "#", or "".
std::string HashName(const std::string& value)
{
    // Both patterns must match the whole value. "#Button" gives "Button", while "#Facade" gives ""
    // because its six letters are all hex digits and it counts as a colour.
    static const std::regex name("#([A-Za-z_][A-Za-z0-9_]*)");
    static const std::regex colour("#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})");
    std::smatch m;
    if (!std::regex_match(value, m, name) || std::regex_match(value, colour))
        return "";
    return m[1];
}

// A value that names a file rather than a resource.
bool LooksLikeFile(const std::string& value)
{
    // The extension needs a name in front of it: ".png" and "ui/.png" are refused, "ui/a.png" is
    // accepted.
    for (const std::string end : {".xml", ".png", ".jpg", ".jpeg", ".tga", ".dds", ".ogg", ".ogv", ".lua", ".txt", ".pbi"})
        if (value.size() > end.size() && EndsWith(value, end) && value[value.size() - end.size() - 1] != '/')
            return true;
    return false;
}

// ---- the content folder ----------------------------------------------------------------

class Files
{
public:
    // Lists the folder once; later lookups go to the maps and not to the disk. The keys are
    // normalised, the values keep the spelling on disk, which a case-sensitive file system needs
    // for reading.
    explicit Files(const fs::path& root) : root(root)
    {
        std::error_code ec;
        // The error code overload turns a root that cannot be opened into an empty listing instead
        // of an exception.
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string relative = fs::relative(it->path(), root).generic_string();
            if (it->is_directory()) {
                folders.insert(Normal(relative));
                continue;
            }
            // Of two files whose names differ only in case, emplace keeps the first one met.
            files.emplace(Normal(relative), relative);
            // The same path without its last extension: "Sounds/Click.ogg" is also remembered as
            // "sounds/click", for content that leaves the extension out.
            const std::string stem = Normal((fs::path(relative).parent_path() / it->path().stem()).generic_string());
            stems.insert(stem);
        }
    }
    // The file's path below the root, "" when there is none.
    std::string Find(const std::string& name) const
    {
        auto it = files.find(Normal(name));
        return it == files.end() ? "" : it->second;
    }
    // A file, a folder, or a file of that name with an extension.
    bool Exists(const std::string& name) const
    {
        // Looser than Find: with "Sounds/Click.ogg" on disk, Exists("sounds/click") is true where
        // Find gives "". Use Find when the file is to be read.
        const std::string n = Normal(name);
        return files.count(n) || folders.count(n) || stems.count(n);
    }
    std::string Read(const std::string& relative) const { return ReadFile(root / relative); }
    // Spellings as on disk, in the order of the normalised names, so a run visits the files in the
    // same order each time.
    std::vector<std::string> All() const
    {
        std::vector<std::string> all;
        for (const auto& item : files)
            all.push_back(item.second);
        return all;
    }

private:
    fs::path root;
    std::map<std::string, std::string> files;
    std::set<std::string> folders, stems;
};

// ---- what files declare ----------------------------------------------------------------

struct Facts
{
    std::string root;                      // root element, "" when not read
    std::vector<std::string> declared;     // names: resources, texts, effects
    std::vector<std::string> fonts;        // the names of declared fonts
    std::set<std::string> groups;
    std::vector<std::string> layers;       // layer files: layer names
    std::vector<std::string> includes;     // layer files: included scripts
    std::vector<std::pair<std::string, int>> paths;   // files the entries are read from, with line
};

// Sections whose entries declare names ("id", fonts "name").
bool DeclaresNames(const std::string& section)
{
    // Entries of other sections still yield their groups and paths in ReadResources; just their
    // ids are not taken as names.
    static const std::set<std::string> sections = {"Textures", "Textures2D", "VolumeTextures", "Animations",
                                                   "StreamingAnimations", "ModelAnimations", "Shaders", "Sounds",
                                                   "Fonts"};
    return sections.count(section) > 0;
}

// An absent attribute and an empty one both give "". Callers that must tell them apart ask
// Attribute() for null themselves.
std::string Attr(const TiXmlElement* e, const char* name)
{
    const char* v = e->Attribute(name);
    return v ? v : "";
}

std::string ParticleFile(const std::string& name)
{
    // "spark.tga" and "Textures\Particles\spark.tga" both end as "textures/particles/spark.tga";
    // the 19 characters erased are the length of that prefix.
    std::string n = Normal(name);
    if (n.rfind("textures/particles/", 0) == 0)
        n.erase(0, 19);
    return "textures/particles/" + n;
}

void ReadResources(const TiXmlDocument& doc, Facts& facts)
{
    // A texture of a file with sprite sheets may be a frame of a sheet, whose
    // path names no file of its own.
    bool sheets = false;
    // Settled over all Resources elements before any entry is read, because the sheets may stand
    // after the textures they affect.
    for (const TiXmlElement* top = doc.FirstChildElement("Resources"); top; top = top->NextSiblingElement("Resources"))
        sheets = sheets || top->FirstChildElement("Sheets");
    for (const TiXmlElement* top = doc.FirstChildElement("Resources"); top;
         top = top->NextSiblingElement("Resources")) {
        for (const TiXmlElement* section = top->FirstChildElement(); section;
             section = section->NextSiblingElement()) {
            const bool declares = DeclaresNames(section->Value());
            const bool fonts = std::string(section->Value()) == "Fonts";
            // The same default that a Context starts with, so a section without a group never
            // leads to an unknown group.
            const std::string sectionGroup = section->Attribute("group") ? Attr(section, "group") : "Common";
            facts.groups.insert(sectionGroup);
            // Matches the start of the name, so it covers Textures and Textures2D but not
            // VolumeTextures.
            const bool frames = sheets && std::string(section->Value()).rfind("Textures", 0) == 0;
            for (const TiXmlElement* entry = section->FirstChildElement(); entry;
                 entry = entry->NextSiblingElement()) {
                if (entry->Attribute("group"))
                    facts.groups.insert(Attr(entry, "group"));
                // Paths are gathered before the test on `declares`, so files named in the other
                // sections are checked as well.
                const std::string path = Attr(entry, "path");
                if (!path.empty() && path != "None" && !frames)
                    facts.paths.emplace_back(path, entry->Row());
                if (!declares)
                    continue;
                if (fonts) {
                    const std::string name = Attr(entry, "name");
                    if (name.empty())
                        continue;
                    facts.declared.push_back(name);
                    facts.fonts.push_back(name);
                    // An entry with aliasOf declares its name like any font but is not asked for
                    // files of its own.
                    if (!entry->Attribute("aliasOf")) {
                        facts.paths.emplace_back("font/" + name + ".txt", entry->Row());
                        facts.paths.emplace_back("font/" + name, entry->Row());
                    }
                } else if (entry->Attribute("id")) {
                    facts.declared.push_back(Attr(entry, "id"));
                }
            }
        }
    }
}

void ReadTexts(const TiXmlElement* root, Facts& facts)
{
    // TinyXML does not resolve namespaces: the prefix is part of the element name, so both
    // spellings are tried.
    const TiXmlElement* sheet = root->FirstChildElement("ss:Worksheet");
    if (!sheet)
        sheet = root->FirstChildElement("Worksheet");
    const TiXmlElement* table = sheet ? sheet->FirstChildElement("Table") : nullptr;
    // The first row holds the column headings and is passed over. A table with just that row, or a
    // workbook without a table, declares nothing.
    const TiXmlElement* header = table ? table->FirstChildElement("Row") : nullptr;
    for (const TiXmlElement* row = header ? header->NextSiblingElement("Row") : nullptr; row;
         row = row->NextSiblingElement("Row")) {
        const TiXmlElement* cell = row->FirstChildElement("Cell");
        const TiXmlElement* data = cell ? cell->FirstChildElement("Data") : nullptr;
        // In this spreadsheet format a cell with ss:Index states its own column, so the first Cell
        // element of such a row need not be the name column. The row is passed over.
        if (cell && !cell->Attribute("ss:Index") && data && data->GetText())
            facts.declared.push_back(data->GetText());
    }
}

// Descends the whole tree, so effects count at any depth, and a texture attribute counts on
// whatever element carries it.
void ReadEffects(const TiXmlElement* e, Facts& facts)
{
    for (const TiXmlElement* child = e->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::string(child->Value()) == "Effect" && child->Attribute("name"))
            facts.declared.push_back(Attr(child, "name"));
        if (child->Attribute("texture"))
            facts.paths.emplace_back(ParticleFile(Attr(child, "texture")), child->Row());
        ReadEffects(child, facts);
    }
}

Facts ReadFacts(const std::string& text)
{
    Facts facts;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    const TiXmlElement* root = doc.RootElement();
    // A file that does not parse keeps an empty root. It then matches none of the kinds that Load
    // expects and is reported when something loads it.
    if (doc.Error() || !root)
        return facts;
    facts.root = root->Value();
    if (facts.root == "Resources") {
        // Takes the document and not the root, because several Resources elements may stand side
        // by side at the top.
        ReadResources(doc, facts);
    } else if (facts.root == "Workbook") {
        ReadTexts(root, facts);
    } else if (facts.root == "EffectLibrary") {
        ReadEffects(root, facts);
    } else if (facts.root == "Layers") {
        for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::string(child->Value()) == "include" && child->GetText())
                facts.includes.push_back(child->GetText());
            else if (std::string(child->Value()) == "Layer")
                facts.layers.push_back(Attr(child, "name"));
        }
    }
    return facts;
}

// ---- references in layer and settings files ---------------------------------------------

enum class Kind { Resource, Layer, Group, Effect };

// One use of a name. CheckRef decides whether the name is known in a given Context.
struct Ref
{
    std::string name;
    Kind kind;
    std::string where;
    // Strict: the name must be declared by the loaded files. Otherwise only
    // a name some file of the content declares must be.
    bool strict;
};

// Attributes whose values name pictures, animations, sounds, fonts, effects
// or texts.
const std::set<std::string>& NamingAttributes()
{
    // For bare values only. A value written as "#Name" is taken by CollectRefs whatever its
    // attribute is called.
    static const std::set<std::string> names = {
        "texName", "tex", "textureId", "texID", "texId", "texAuraID", "normal", "active", "pressed", "deactive",
        "disable", "inactive", "manipulator", "font", "buy_sound", "effName", "eff_name", "textId", "animID",
        "animName", "animation", "textureBack", "textureForw", "core", "core2", "shadowText", "activeMagic",
        "tickNormal", "tickActive", "boxNormal", "boxActive", "fly_effect_sound", "finish_effect_sound",
        "particleId", "texture", "background", "sound", "sample", "effect"};
    return names;
}

// "name" and "id" are too common to count everywhere, so they count on certain elements: the name
// of an "anim" is a resource, the name of a "Layer" is not.
bool NamesAResource(const std::string& element, const std::string& attribute)
{
    if (NamingAttributes().count(attribute))
        return true;
    static const std::set<std::string> named = {"anim", "StayAnim", "ContinueAnim", "IdleAnim", "WalkAnim",
                                                "Anim",  "effect",   "sample",       "sound",    "font"};
    if (attribute == "name")
        return named.count(element) > 0;
    if (attribute == "id")
        return element == "texture" || element == "Texture" || element == "text";
    return element == "ball" && attribute == "text";
}

struct Found
{
    std::vector<Ref> refs;
    std::vector<std::pair<std::string, std::string>> files;   // file, where
};

// Walks an element and its children and sorts each value into refs or files. It checks nothing
// itself, so the caller chooses when each reference is compared with what is loaded.
void CollectRefs(const TiXmlElement* e, const std::string& file, bool layerFile, Found& found)
{
    const std::string element = e->Value();
    const std::string where = file + ":" + std::to_string(e->Row());
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        const std::string attribute = a->Name(), value = a->Value();
        if (value.empty())
            continue;
        // A value goes to the first test that takes it. texName="ui/a.png" counts as a file and
        // not as a resource called "ui/a.png". Bare names are strict in layer files alone; "#Name"
        // is strict everywhere.
        const std::string hashed = HashName(value);
        if (!hashed.empty())
            found.refs.push_back({hashed, Kind::Resource, where, true});
        else if (LooksLikeFile(value))
            found.files.emplace_back(value, where);
        else if (NamesAResource(element, attribute))
            found.refs.push_back({value, Kind::Resource, where, layerFile});
    }
    // Element text counts in two forms: "#Name", and the plain name of a group directly inside a
    // Resource element.
    if (const char* text = e->GetText()) {
        const std::string hashed = HashName(text);
        if (!hashed.empty())
            found.refs.push_back({hashed, Kind::Resource, where, true});
        else if (element == "group" && e->Parent() && std::string(e->Parent()->Value()) == "Resource")
            found.refs.push_back({text, Kind::Group, where, true});
    }
    for (const TiXmlElement* child = e->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Includes of a layer file are scripts, which Load runs from the file's Facts.
        if (!(layerFile && std::string(child->Value()) == "include"))
            CollectRefs(child, file, layerFile, found);
    }
}

// ---- scripts ------------------------------------------------------------------------------

struct Token
{
    enum Type { Name, String, Number, Op, End } type;
    std::string text;
    int line;
};

// Splits Lua source into tokens, with comments and white space dropped and the line of each token
// kept. It never fails: an unclosed comment or long string runs to the end of the text.
std::vector<Token> Tokenize(const std::string& src)
{
    std::vector<Token> tokens;
    size_t i = 0;
    int line = 1;
    // The level of a long bracket "[==[" at `at`, or -1.
    auto longLevel = [&](size_t at) {
        if (at >= src.size() || src[at] != '[')
            return -1;
        size_t j = at + 1;
        while (j < src.size() && src[j] == '=')
            ++j;
        // For "[==[" at index 0, j stops at 3 and the level is 3 - 0 - 1 = 2. A plain "[", as in a
        // table index, gives -1 and later becomes an operator.
        return j < src.size() && src[j] == '[' ? int(j - at - 1) : -1;
    };
    auto skipLong = [&](size_t at, int level, std::string* body) {
        const std::string close = "]" + std::string(level, '=') + "]";
        // The opening bracket is level + 2 characters long, so level 2 puts the body at `at` + 4.
        const size_t start = at + level + 2;
        size_t end = src.find(close, start);
        if (end == std::string::npos)
            end = src.size();
        // The main loop never sees the characters skipped here, so their line ends are counted
        // now; without this, later tokens would carry wrong line numbers.
        for (size_t k = at; k < end; ++k)
            line += src[k] == '\n';
        if (body)
            *body = src.substr(start, end - start);
        return std::min(src.size(), end + close.size());
    };
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < src.size() && src[i + 1] == '-') {
            const int level = longLevel(i + 2);
            if (level >= 0) {
                i = skipLong(i + 2, level, nullptr);
            } else {
                // Stops in front of the line end, which the main loop then counts.
                while (i < src.size() && src[i] != '\n')
                    ++i;
            }
        } else if (c == '"' || c == '\'') {
            std::string text;
            size_t j = i + 1;
            // A line end also closes the string, so one unclosed quote cannot swallow the rest of
            // the script.
            while (j < src.size() && src[j] != c && src[j] != '\n') {
                if (src[j] == '\\' && j + 1 < src.size()) {
                    const char e = src[j + 1];
                    // Apart from \n and \t, an escape yields the character behind the backslash,
                    // which is right for quotes and the backslash itself.
                    text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                    j += 2;
                    continue;
                }
                text.push_back(src[j++]);
            }
            tokens.push_back({Token::String, text, line});
            i = j + 1;
        } else if (c == '[' && longLevel(i) >= 0) {
            std::string text;
            // Kept because skipLong moves `line` to the end of the string, while a report should
            // point to where it opens.
            const int startLine = line;
            i = skipLong(i, longLevel(i), &text);
            tokens.push_back({Token::String, text, startLine});
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t j = i;
            while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_'))
                ++j;
            tokens.push_back({Token::Name, src.substr(i, j - i), line});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            // Letters are taken along, so 0xFF and 1e5 stay one token and their letters are not
            // read as names.
            while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '.'))
                ++j;
            tokens.push_back({Token::Number, src.substr(i, j - i), line});
            i = j;
        } else {
            std::string op(1, c);
            // ".." must be one token: split in two, the name after it in a concatenation would
            // follow a "." and be taken for a method.
            for (const char* two : {"..", "==", "~=", "<=", ">=", "::"})
                if (src.compare(i, 2, two) == 0)
                    op = two;
            tokens.push_back({Token::Op, op, line});
            i += op.size();
        }
    }
    // Readers look at the tokens that follow a name, and this end mark gives them something to
    // stop at.
    tokens.push_back({Token::End, "", line});
    return tokens;
}

struct Chunk;

struct Event
{
    enum Type { Load, Call, Reference, LazyLayer, Define } type;
    std::string what;    // Load: resource, text, effects, layers
    std::string value;   // file, function or name
    Kind kind = Kind::Resource;
    int line = 0;
    // Shared, because the function table and the Context's list of bodies hold the same chunk.
    std::shared_ptr<Chunk> body;   // Define
};

struct Chunk
{
    std::string file;
    std::vector<Event> events;
};

// Without this test, "return (x)" or "not (x)" would look like a call of a function named return
// or not.
bool IsKeyword(const std::string& word)
{
    static const std::set<std::string> keywords = {"and",   "break", "do",  "else", "elseif", "end",
                                                   "false", "for",   "function", "goto", "if", "in",
                                                   "local", "nil",   "not", "or",   "repeat", "return",
                                                   "then",  "true",  "until", "while"};
    return keywords.count(word) > 0;
}

// Reads a script into the events a run of it meets, in order.
class ScriptReader
{
public:
    ScriptReader(std::vector<Token> tokens, std::string file, std::function<bool(const std::string&)> isLayerFile)
        : t(std::move(tokens)), file(std::move(file)), isLayerFile(std::move(isLayerFile))
    {
    }
    // Block stops at a token that closes a block. At the top level no block is open, so the
    // reading steps over it and goes on; the rest of the script is still covered.
    std::shared_ptr<Chunk> Read()
    {
        auto chunk = std::make_shared<Chunk>();
        chunk->file = file;
        size_t i = 0;
        while (t[i].type != Token::End) {
            i = Block(i, chunk.get());
            if (t[i].type != Token::End)
                ++i;   // a stray block end
        }
        return chunk;
    }

private:
    // String tokens are left out, so the text "end" in quotes does not close a block.
    bool Is(size_t i, const char* text) const { return t[i].type != Token::String && t[i].text == text; }

    // With a null target the tokens are still read for their structure, and just the events are
    // dropped.
    void Add(Chunk* into, Event e) const
    {
        if (into)
            into->events.push_back(std::move(e));
    }

    // A function definition whose parameter list starts at `i`; returns the
    // index after its "end".
    size_t Function(size_t i, const std::string& name, Chunk* into)
    {
        while (t[i].type != Token::End && !Is(i, ")"))
            ++i;
        // The body gets a chunk of its own, because defining a function runs nothing. Its events
        // count when a Call reaches it, or when Finish finds that it never ran.
        auto body = std::make_shared<Chunk>();
        body->file = file;
        const int line = t[i].line;
        i = Block(i + 1, body.get());
        Event define{Event::Define, "", name, Kind::Resource, line, body};
        Add(into, define);
        return t[i].type == Token::End ? i : i + 1;
    }

    // Statements up to a block end (end, else, elseif, until) or the end of
    // the script; returns the index of that token. Events go to `into`
    // unless it is null (a branch that is not followed).
    size_t Block(size_t i, Chunk* into)
    {
        while (t[i].type != Token::End) {
            // Block leaves the closing token unread, so the caller can tell "else" and "elseif"
            // from "end" and decide how to go on.
            const Token& tok = t[i];
            if (tok.type == Token::Name && IsKeyword(tok.text)) {
                const std::string& k = tok.text;
                if (k == "end" || k == "else" || k == "elseif" || k == "until")
                    return i;
                if (k == "function") {
                    // A dotted name is kept whole, such as "a.b:c". Call events carry a single
                    // identifier, so such a function is never entered by Run and is left to Walk.
                    // An anonymous function gets the name "".
                    std::string name;
                    size_t j = i + 1;
                    while (t[j].type == Token::Name || Is(j, ".") || Is(j, ":"))
                        name += t[j++].text;
                    i = Function(j, name, into);
                } else if (k == "local" && Is(i + 1, "function")) {
                    // The tokens are local, function, the name and "(", so the parameter list
                    // starts at i + 3.
                    i = Function(i + 3, t[i + 2].text, into);
                } else if (k == "if") {
                    // Conditions are not evaluated: each branch counts as run, one after the
                    // other. The exception is a branch whose condition uses a name starting with
                    // "Developer", which is read without recording events.
                    bool taken = true;
                    size_t j = i + 1;
                    for (; t[j].type != Token::End && !Is(j, "then"); ++j)
                        if (t[j].type == Token::Name && t[j].text.rfind("Developer", 0) == 0)
                            taken = false;
                    j = Block(j + 1, taken ? into : nullptr);
                    while (Is(j, "elseif")) {
                        taken = true;
                        for (++j; t[j].type != Token::End && !Is(j, "then"); ++j)
                            if (t[j].type == Token::Name && t[j].text.rfind("Developer", 0) == 0)
                                taken = false;
                        j = Block(j + 1, taken ? into : nullptr);
                    }
                    // The else branch is followed even when the branches before it were left out.
                    if (Is(j, "else"))
                        j = Block(j + 1, into);
                    // j stands at the "end" that closes the whole if, and reading goes on behind
                    // it.
                    i = t[j].type == Token::End ? j : j + 1;
                } else if (k == "while" || k == "for") {
                    // The loop header is passed over up to "do", and the body counts as run once
                    // however often the loop would turn.
                    size_t j = i + 1;
                    while (t[j].type != Token::End && !Is(j, "do"))
                        ++j;
                    j = Block(j + 1, into);
                    i = t[j].type == Token::End ? j : j + 1;
                } else if (k == "do") {
                    const size_t j = Block(i + 1, into);
                    i = t[j].type == Token::End ? j : j + 1;
                } else if (k == "repeat") {
                    const size_t j = Block(i + 1, into);
                    // j stands at "until"; the condition behind it is then read like any other
                    // statement.
                    i = t[j].type == Token::End ? j : j + 1;
                } else {
                    // Just the keyword is passed, so the expression behind "return", "local" or
                    // "not" is read by this same loop.
                    ++i;
                }
                continue;
            }
            if (tok.type == Token::Name) {
                i = Name(i, into);
                continue;
            }
            if (tok.type == Token::String)
                StringValue(tok, into);
            ++i;
        }
        return i;
    }

    // Sees the strings that Name has not consumed as a loader's or layer's argument. Text that is
    // neither "#Name" nor a known layer file leaves no event.
    void StringValue(const Token& tok, Chunk* into) const
    {
        const std::string hashed = HashName(tok.text);
        if (!hashed.empty())
            Add(into, {Event::Reference, "", hashed, Kind::Resource, tok.line, nullptr});
        else if (EndsWith(tok.text, ".xml") && isLayerFile(tok.text))
            Add(into, {Event::LazyLayer, "", tok.text, Kind::Resource, tok.line, nullptr});
    }

    // A name that is not a keyword: a call, a method call, a function
    // assigned to a name, or a plain use. Returns the next index.
    size_t Name(size_t i, Chunk* into)
    {
        const std::string& name = t[i].text;
        // Covers both "a:f" and "a.f", so a function in a table is treated like a method.
        const bool method = i > 0 && (Is(i - 1, ":") || Is(i - 1, "."));
        // Lua allows a call without parentheses when the one argument is a string or a table, as
        // in LoadText "a.xml".
        const bool call = Is(i + 1, "(") || t[i + 1].type == Token::String || Is(i + 1, "{");
        // Index of the first argument in either form: i + 2 for f("x"), i + 1 for f "x".
        const size_t arg = Is(i + 1, "(") ? i + 2 : i + 1;
        const bool stringArg = t[arg].type == Token::String;
        // "Show = function(" has its "(" at i + 3. For "a.Show = function(" the test fails, and
        // Block later reads the function as an anonymous one.
        if (!method && Is(i + 1, "=") && Is(i + 2, "function"))
            return Function(i + 3, name, into);
        if (!call)
            return i + 1;
        if (stringArg) {
            static const std::map<std::string, std::string> loaders = {
                {"LoadResource", "resource"}, {"LoadText", "text"}, {"LoadEffects", "effects"}};
            const auto loader = loaders.find(name);
            if (!method && loader != loaders.end()) {
                // Returning the index behind the string keeps StringValue from seeing it again as
                // a plain value.
                Add(into, {Event::Load, loader->second, t[arg].text, Kind::Resource, t[i].line, nullptr});
                return arg + 1;
            }
            if (method && name == "LoadLayers") {
                // Without consuming the argument, the same file would also be queued as a screen
                // opened later.
                Add(into, {Event::Load, "layers", t[arg].text, Kind::Resource, t[i].line, nullptr});
                return arg + 1;
            }
            if (method && (name == "pushLayer" || name == "getLayer")) {
                Add(into, {Event::Reference, "", t[arg].text, Kind::Layer, t[i].line, nullptr});
                return arg + 1;
            }
            if (method && name == "AddEffect") {
                Add(into, {Event::Reference, "", t[arg].text, Kind::Effect, t[i].line, nullptr});
                return arg + 1;
            }
        }
        // Methods leave no event, since functions are looked up by their bare name and a method of
        // the same name could be a different one.
        if (!method)
            Add(into, {Event::Call, "", name, Kind::Resource, t[i].line, nullptr});
        // Steps over the name alone, so Block reads the arguments and still finds calls and
        // "#Name" strings among them.
        return i + 1;
    }

    std::vector<Token> t;
    std::string file;
    std::function<bool(const std::string&)> isLayerFile;
};

// ---- the check ------------------------------------------------------------------------------

struct Problem
{
    std::string name;    // the name an allow-list entry may excuse, "" when none may
    std::string text;
};

// What is loaded at one point: start-up, or a screen opened later.
struct Context
{
    std::string name;
    std::set<std::string> resources;
    std::map<std::string, std::string> once;                  // "text NAME", "font NAME" -> its first file
    // "Common" is there without any load, as the group of sections that name none.
    std::set<std::string> layers, groups = {"Common"};
    std::vector<Ref> later;                                   // checked when the context is complete
    std::vector<std::shared_ptr<Chunk>> bodies;               // functions defined here
};

class Checker
{
public:
    // Keeps a reference to the setup, which must outlive the Checker. Every XML file is read,
    // loaded or not, so that a report can say which file would have declared the name.
    explicit Checker(const Setup& setup) : setup(setup), files(setup.content)
    {
        for (const std::string& file : files.All())
            if (EndsWith(file, ".xml"))
                facts[file] = ReadFacts(files.Read(file));
        // A set of files per name, since several files may declare the same one.
        for (const auto& [file, f] : facts)
            for (const std::string& name : f.declared)
                declaredBy[name].insert(file);
    }

    std::vector<std::string> Run()
    {
        Context start;
        start.name = "at start-up";
        // The program's layers are loaded before its scripts run, so what those layers and their
        // includes bring is there for the scripts.
        for (const std::string& layer : setup.programLayers)
            Load("layers", layer, "the program", start);
        for (const std::string& script : setup.scripts) {
            const std::string found = files.Find(script);
            if (found.empty())
                Report("", "the script " + script + " that the program runs is not there");
            else
                RunScript(found, start);
        }
        // Has to come before the copies below: it can add layers to the start-up Context and put
        // further files in the queues.
        Finish(start);
        CheckCode(start);
        // Screens opened later: what start-up loaded plus their own files.
        for (size_t i = 0; i < lazyLayers.size(); ++i) {
            // A full copy, so one screen's files do not hide a gap in another's. It also carries
            // `once`, which is how a screen that declares a start-up text or font again is
            // noticed.
            Context later = start;
            later.name = "by the time " + lazyLayers[i] + " is loaded";
            // These were dealt with by the first Finish. Kept, they would be reported again for
            // each screen, and the differing Context name would stop the duplicates from merging.
            later.later.clear();
            later.bodies.clear();
            Load("layers", lazyLayers[i], "a script", later);
            Finish(later);
        }
        // Runs by index because CheckSettings may queue further files, and a push_back would
        // invalidate iterators.
        for (size_t i = 0; i < settingsFiles.size(); ++i)
            CheckSettings(settingsFiles[i], start);
        return Results();
    }

private:
    void Report(const std::string& name, const std::string& text) { problems.push_back({name, text}); }

    bool IsLayerFile(const std::string& name) const
    {
        // The facts are keyed by the spelling on disk, so the name goes through Find first. A file
        // that is not there gives "", which is no key.
        const auto it = facts.find(files.Find(name));
        return it != facts.end() && it->second.root == "Layers";
    }

    std::shared_ptr<Chunk> Script(const std::string& file)
    {
        // Each script is read once and kept. Repeated runs must meet the same chunks, because
        // `ran` and the call stack compare them by address.
        auto& chunk = scripts[file];
        if (!chunk)
            chunk = ScriptReader(Tokenize(files.Read(file)), file,
                                 [this](const std::string& name) { return IsLayerFile(name); })
                        .Read();
        return chunk;
    }

    void RunScript(const std::string& file, Context& c)
    {
        std::vector<const Chunk*> stack;
        Run(*Script(file), c, stack);
    }

    // Replays the events in order against the Context. Loads and calls take effect at once, so a
    // function is followed only if its definition came before the call.
    void Run(const Chunk& chunk, Context& c, std::vector<const Chunk*>& stack)
    {
        for (const Event& e : chunk.events) {
            const std::string where = chunk.file + ":" + std::to_string(e.line);
            switch (e.type) {
            case Event::Load:
                Load(e.what, e.value, where, c);
                break;
            case Event::Call: {
                // Unknown names, such as Lua's own functions, are passed over. A function already
                // on the stack is not entered again, which ends recursion, also through several
                // functions.
                const auto f = functions.find(e.value);
                if (f == functions.end() || std::find(stack.begin(), stack.end(), f->second.get()) != stack.end())
                    break;
                // Marks the body as covered, so Finish does not walk it a second time.
                ran.insert(f->second.get());
                stack.push_back(f->second.get());
                Run(*f->second, c, stack);
                stack.pop_back();
                break;
            }
            case Event::Reference:
                // Held back, because a script may name something before the file that declares it
                // is loaded.
                c.later.push_back({e.value, e.kind, where, true});
                break;
            case Event::LazyLayer:
                QueueLayer(e.value);
                break;
            case Event::Define:
                // A later definition of the same name replaces the earlier one, as in Lua. The
                // earlier body stays in `bodies` and is still checked.
                if (!e.value.empty())
                    functions[e.value] = e.body;
                c.bodies.push_back(e.body);
                break;
            }
        }
    }

    // What a function that start-up never ran names: checked against the
    // whole context; the layer files it loads are screens opened later.
    void Walk(const Chunk& chunk, Context& c)
    {
        // Calls and loads of resources, texts or effects are passed over here: they add nothing to
        // the Context.
        for (const Event& e : chunk.events) {
            const std::string where = chunk.file + ":" + std::to_string(e.line);
            if (e.type == Event::Reference)
                c.later.push_back({e.value, e.kind, where, true});
            else if (e.type == Event::LazyLayer)
                QueueLayer(e.value);
            else if (e.type == Event::Load && e.what == "layers") {
                // The function shows what it loads: its layers count as
                // there for what it names.
                QueueLayer(e.value);
                // Just the names of its layers are added now; the file's contents are checked when
                // its turn in the queue comes.
                const auto f = facts.find(files.Find(e.value));
                if (f != facts.end())
                    c.layers.insert(f->second.layers.begin(), f->second.layers.end());
            }
            else if (e.type == Event::Define)
                Walk(*e.body, c);
        }
    }

    void QueueLayer(const std::string& name)
    {
        const std::string found = files.Find(name);
        if (found.empty()) {
            Report("", "the layer file " + name + " named by a script is not there");
            return;
        }
        // Each file enters the queue at most once and not at all if it is loaded already.
        // Comparing the spelling from Find makes "UI\A.xml" and "ui/a.xml" the same file.
        if (std::find(lazyLayers.begin(), lazyLayers.end(), found) == lazyLayers.end() && !loadedLayers.count(found))
            lazyLayers.push_back(found);
    }

    void QueueSettings(const std::string& file)
    {
        // Entries stay in the list after their check, so two settings files that name each other
        // do not loop.
        if (std::find(settingsFiles.begin(), settingsFiles.end(), file) == settingsFiles.end())
            settingsFiles.push_back(file);
    }

    void Finish(Context& c)
    {
        // The walks come first, since they add to the references and layers that the loop below
        // reads. Nested functions of a body that ran are in the list too, put there by Run.
        for (size_t i = 0; i < c.bodies.size(); ++i)
            if (!ran.count(c.bodies[i].get()))
                Walk(*c.bodies[i], c);
        for (const Ref& ref : c.later)
            CheckRef(ref, c);
    }

    // `what` must be one of the four keys of `roots`, or at() throws. A file that is not there or
    // is of another kind is reported and adds nothing to the Context.
    void Load(const std::string& what, const std::string& name, const std::string& where, Context& c)
    {
        const std::string file = files.Find(name);
        if (file.empty()) {
            Report("", "the file " + name + " loaded by " + where + " is not there");
            return;
        }
        const auto found = facts.find(file);
        const Facts* f = found == facts.end() ? nullptr : &found->second;
        static const std::map<std::string, std::string> roots = {
            {"resource", "Resources"}, {"text", "Workbook"}, {"effects", "EffectLibrary"}, {"layers", "Layers"}};
        if (!f || f->root != roots.at(what)) {
            Report("", "the file " + file + " loaded by " + where + " is not a " + roots.at(what) + " file");
            return;
        }
        if (what == "layers") {
            // Noted before the includes run, so a script that names the file it is included by
            // does not queue it.
            loadedLayers.insert(file);
            // The scripts run before the widgets are checked, because they may load the resources
            // that the widgets name.
            for (const std::string& include : f->includes) {
                const std::string script = files.Find(include);
                if (script.empty())
                    Report("", "the script " + include + " included by " + file + " is not there");
                else
                    RunScript(script, c);
            }
            for (const std::string& layer : f->layers)
                c.layers.insert(layer);
            TiXmlDocument doc;
            doc.Parse(files.Read(file).c_str());
            // The document parsed without error when the facts were read, so it has a root here.
            Found refs;
            CollectRefs(doc.RootElement(), file, true, refs);
            // A layer's groups are uploaded when it is shown; what its
            // widgets name is looked up as they are built.
            for (const Ref& ref : refs.refs) {
                if (ref.kind == Kind::Group)
                    c.later.push_back(ref);
                else
                    CheckRef(ref, c);
            }
            NamedFiles(refs);
            return;
        }
        c.resources.insert(f->declared.begin(), f->declared.end());
        // The text table and the fonts report a second text or font of one
        // name as an error (a file read twice too).
        for (const std::string& name : what == "text" ? f->declared : f->fonts) {
            const std::string key = (what == "text" ? "text " : "font ") + name;
            // emplace leaves an existing entry as it is, so c.once[key] still names the file that
            // declared it first.
            if (!c.once.emplace(key, file).second)
                Report("", "the " + key + " of " + file + " is declared before by " + c.once[key]);
        }
        c.groups.insert(f->groups.begin(), f->groups.end());
        // Whether the paths exist does not depend on the Context, so one check per file is enough
        // even when several screens load it.
        if (checkedPaths.insert(file).second)
            for (const auto& [path, line] : f->paths)
                if (!files.Exists(path))
                    Report("", "the file " + path + " declared by " + file + ":" + std::to_string(line) +
                                   " is not there");
        if (what == "resource") {
            // Entries that name others ("#sheet") name them within the file.
            TiXmlDocument doc;
            doc.Parse(files.Read(file).c_str());
            Found refs;
            CollectRefs(doc.RootElement(), file, false, refs);
            // With layerFile false, the strict ones are the "#Name" values and the groups of
            // Resource elements. Bare values are left alone.
            for (const Ref& ref : refs.refs)
                if (ref.strict)
                    CheckRef(ref, c);
        }
    }

    void NamedFiles(const Found& refs)
    {
        // Handles the values that look like files. Those with a settings root are queued, so the
        // names inside them get checked too.
        for (const auto& [value, where] : refs.files) {
            const std::string file = files.Find(value);
            if (file.empty()) {
                // Find knows whole file names; Exists also accepts a folder or a name that lacks
                // its last extension, and those are no problem.
                if (!files.Exists(value))
                    Report("", "the file " + value + " named by " + where + " is not there");
                continue;
            }
            const auto f = facts.find(file);
            if (f != facts.end() && IsSettingsRoot(f->second.root))
                QueueSettings(file);
        }
    }

    static bool IsSettingsRoot(const std::string& root)
    {
        // An empty root belongs to a file that did not parse. Resources, Layers, EffectLibrary and
        // Workbook are the kinds that Load handles itself.
        return !root.empty() && root != "Resources" && root != "Layers" && root != "EffectLibrary" &&
               root != "Workbook" && root != "Frames";
    }

    void CheckRef(const Ref& ref, const Context& c)
    {
        bool known = false;
        std::string word = "\"" + ref.name + "\"";
        switch (ref.kind) {
        case Kind::Layer:
            known = c.layers.count(ref.name) > 0;
            word = "the layer " + word;
            break;
        case Kind::Group:
            known = c.groups.count(ref.name) > 0;
            word = "the resource group " + word;
            break;
        case Kind::Effect:
        case Kind::Resource:
            // Effects and resources share one set, since Load stores the names of both there; the
            // kind changes just the wording.
            known = c.resources.count(ref.name) > 0;
            if (ref.kind == Kind::Effect)
                word = "the effect " + word;
            break;
        }
        if (known)
            return;
        const auto anywhere = declaredBy.find(ref.name);
        // A bare value that no file declares may not be a resource name at all, so it is dropped.
        // If some file declares it, the report goes out because that file is not loaded.
        if (!ref.strict && anywhere == declaredBy.end())
            return;
        std::string text = word + " named by " + ref.where + " is declared by no file loaded " + c.name;
        // Naming the declaring files tells a file that was not loaded from a name that exists
        // nowhere.
        if (anywhere != declaredBy.end()) {
            text += " (declared by";
            for (const std::string& file : anywhere->second)
                text += " " + file;
            text += ")";
        }
        // Passes the name along, which lets an allow-list entry excuse the problem. The reports
        // about files pass "" and cannot be excused.
        Report(ref.name, text);
    }

    void CheckSettings(const std::string& file, const Context& c)
    {
        TiXmlDocument doc;
        doc.Parse(files.Read(file).c_str());
        if (!doc.RootElement())
            return;
        Found refs;
        // Settings files are read with layerFile false, so their bare names are not strict.
        CollectRefs(doc.RootElement(), file, false, refs);
        for (const Ref& ref : refs.refs)
            CheckRef(ref, c);
        NamedFiles(refs);
    }

    // The game's code: names it asks the resource manager, the sound manager,
    // the fonts, the effects and the text table for, and the settings files
    // and layer files it reads.
    void CheckCode(const Context& c)
    {
        // An empty path turns this part of the check off.
        if (setup.gameSources.empty())
            return;
        // The end anchor ties the match to the literal's place: nothing but spaces may stand
        // between the opening parenthesis and the literal, so just the first argument counts.
        static const std::regex asked(
            "\\b(GetTexture|GetAnimation|GetStreamingAnimation|PlaySample|PlaySound|SetCurrentFont|AddEffect|"
            "GetText)\\s*\\(\\s*$");
        std::vector<fs::path> sources;
        for (const auto& entry : fs::recursive_directory_iterator(setup.gameSources))
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
                sources.push_back(entry.path());
        // The order of a directory listing is not specified; sorting makes the queues fill the
        // same way on each run.
        std::sort(sources.begin(), sources.end());
        for (const fs::path& source : sources) {
            const std::string text = ReadFile(source);
            // Relative to the parent, so the name of the source folder itself stays in the report.
            const std::string shown = fs::relative(source, setup.gameSources.parent_path()).generic_string();
            // The string literals outside comments, with the code before each.
            std::string code;
            int line = 1;
            // The loop has no step of its own: each branch must move i forward. `code` collects
            // the source with comments dropped and literals replaced by short marks.
            for (size_t i = 0; i < text.size();) {
                if (text.compare(i, 2, "//") == 0) {
                    while (i < text.size() && text[i] != '\n')
                        ++i;
                } else if (text.compare(i, 2, "/*") == 0) {
                    const size_t end = text.find("*/", i + 2);
                    const size_t stop = end == std::string::npos ? text.size() : end + 2;
                    // Line ends inside the comment are counted here, because i jumps over them.
                    line += static_cast<int>(std::count(text.begin() + i, text.begin() + stop, '\n'));
                    i = stop;
                } else if (text[i] == '\'' ) {
                    // Passed as a unit, or a '"' would open a string. A backslash takes its next
                    // character along, so '\'' ends at the right quote.
                    size_t j = i + 1;
                    while (j < text.size() && text[j] != '\'')
                        j += text[j] == '\\' ? 2 : 1;
                    i = j + 1;
                    code += "c";
                } else if (text[i] == '"') {
                    size_t j = i + 1;
                    std::string literal;
                    while (j < text.size() && text[j] != '"' && text[j] != '\n') {
                        if (text[j] == '\\' && j + 1 < text.size())
                            literal.push_back(text[++j]);
                        else
                            literal.push_back(text[j]);
                        ++j;
                    }
                    size_t after = j + 1;
                    while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
                        ++after;
                    // The literal is a complete value if one of these marks follows. In "ui/" +
                    // name a "+" follows, so the piece is not checked as a name.
                    const bool whole = after < text.size() && std::strchr("),;}", text[after]) != nullptr;
                    // The last 60 characters hold the call before the literal, and a short tail
                    // keeps the search cheap for long sources.
                    const std::string tail = code.substr(code.size() > 60 ? code.size() - 60 : 0);
                    const std::string where = shown + ":" + std::to_string(line);
                    const std::string hashed = HashName(literal);
                    if (whole && !hashed.empty())
                        CheckRef({hashed, Kind::Resource, where, true}, c);
                    else if (whole && !literal.empty() && std::regex_search(tail, asked))
                        CheckRef({literal, Kind::Resource, where, true}, c);
                    else if (EndsWith(literal, ".xml")) {
                        // Needs no complete literal. A name that Find does not know gives "",
                        // which has no facts, so it is neither queued nor reported.
                        const std::string file = files.Find(literal);
                        const auto f = facts.find(file);
                        if (f != facts.end() && IsSettingsRoot(f->second.root) && file != "Settings.xml" &&
                            file != "GameInfo.xml")
                            QueueSettings(file);
                        else if (f != facts.end() && f->second.root == "Layers" && !loadedLayers.count(file))
                            QueueLayer(file);
                    }
                    // The mark stands for the literal, so its text cannot pass for code, and a
                    // following argument no longer stands right behind the "(".
                    code += "\"s\"";
                    i = j + 1;
                } else {
                    line += text[i] == '\n';
                    code.push_back(text[i]);
                    ++i;
                }
            }
        }
    }

    // Turns the gathered problems into the final list. An empty list means that nothing was found
    // and each allow-list entry was needed.
    std::vector<std::string> Results()
    {
        std::map<std::string, std::string> allowed;   // name -> its line
        std::set<std::string> used;
        if (!setup.allowList.empty()) {
            std::istringstream in(ReadFile(setup.allowList));
            for (std::string line; std::getline(in, line);) {
                std::istringstream words(line);
                std::string name;
                // The first word of a line is the name and the rest is free text. Blank lines and
                // lines starting with "#" are passed over.
                if (!(words >> name) || name[0] == '#')
                    continue;
                allowed[name] = line;
            }
        }
        // The set sorts the texts and merges equal ones, such as the same problem met twice in one
        // Context.
        std::set<std::string> out;
        for (const Problem& p : problems) {
            if (!p.name.empty() && allowed.count(p.name)) {
                // One entry excuses every problem with its name, wherever the name is used.
                used.insert(p.name);
                continue;
            }
            out.insert(p.text);
        }
        // An entry that excused nothing is reported itself, so the list cannot keep names that
        // have since been declared.
        for (const auto& [name, line] : allowed)
            if (!used.count(name))
                out.insert("the allow-list entry \"" + name + "\" is needed no more: " + line);
        return std::vector<std::string>(out.begin(), out.end());
    }

    const Setup& setup;
    Files files;
    std::map<std::string, Facts> facts;                       // every XML file of the content
    std::map<std::string, std::set<std::string>> declaredBy;  // name -> files declaring it
    // Shared by start-up and later screens, unlike a Context: a function that a later screen
    // defines replaces the earlier one for the screens after it.
    std::map<std::string, std::shared_ptr<Chunk>> scripts, functions;
    // Plain addresses, valid because `scripts` holds each chunk, and with it the nested bodies, as
    // long as the Checker lives.
    std::set<const Chunk*> ran;
    // Holds spellings from disk and only grows, which lets Run go through it by index while
    // entries are added.
    std::vector<std::string> lazyLayers;
    std::set<std::string> loadedLayers, checkedPaths;
    std::vector<std::string> settingsFiles;
    std::vector<Problem> problems;
};

} // namespace

// Each call builds a new Checker, since its queues, function table and problems are never reset.
std::vector<std::string> Check(const Setup& setup)
{
    return Checker(setup).Run();
}

} // namespace contentcheck
