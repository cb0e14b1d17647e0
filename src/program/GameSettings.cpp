/*
 * Reads the startup settings from an XML file, makes the player's GameInfo.xml ready for use,
 * removes leftover temporary files, and checks the command line and the OpenGL version. Settings
 * pass size, type and depth checks on their way to ParseGameSettings, which fills the caller's
 * structure only on success. Problems with settings and player files collect in the caller's
 * StartupNotes until WriteToLog hands them to the log; the OpenGL check writes to appLog at once.
 * PrepareWorkingCopy needs the default player file's version beforehand, which
 * ReadPlayerFileVersion supplies.
 */
#include "program/GameSettings.h"

#include "base/GameInfo.h"
#include "core/XmlDepth.h"

#include "core/Convert.h"
#include "core/DiskFiles.h"
#include "core/DiskIndex.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "platform/DurableFile.h"
#include "platform/GlProbe.h"
#include "platform/MessageBox.h"
#include "platform/SystemInfo.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Far above any real settings file (one element with fifteen attributes).
const std::uintmax_t kMaxSettingsBytes = 1024 * 1024;
// rapidxml descends into child elements by recursion, so extreme nesting could exhaust the stack;
// the depth is therefore checked before parsing.
const int kMaxSettingsDepth = 64;

typedef rapidxml::xml_node<char> Node;

// Borrows the root node and the notes, so it must not outlive the parsed document or its buffer.
// The texts it returns are copies and may.
class AttributeReader
{
public:
    AttributeReader(const Node* root, StartupNotes& notes) : root(root), notes(notes) {}

    // The attribute's text; a missing required one reads as "" and is noted,
    // a missing optional one as `fallback`.
    std::string Text(const char* name, bool required, const char* fallback = "")
    {
        const rapidxml::xml_attribute<char>* attribute = root->first_attribute(name);
        // A present but empty attribute gives "", not the fallback: clearLog="" reads as false,
        // while a missing clearLog reads as true.
        if (attribute)
            return std::string(attribute->value(), attribute->value_size());
        if (required)
            notes.Error(std::string("Settings.xml: the attribute \"") + name + "\" is missing; it reads as empty");
        return fallback;
    }
    bool Bool(const char* name) { return IsSettingTrue(Text(name, true)); }

private:
    const Node* root;
    StartupNotes& notes;
};

std::string ProfileFileName(const std::string& folder)
{
    return folder + "GameInfo.xml";
}

bool CopyTemplate(const std::string& templateFile, const std::string& working, StartupNotes& notes)
{
    if (CopyFileNoOverwrite(templateFile, working))
        return true;
    notes.Error("GameInfo.xml: the default player file " + templateFile + " could not be copied to " + working);
    return false;
}

// Makes `working` hold what the backup holds, written whole and synced.
bool RestoreBackup(const std::string& backup, const std::string& working, std::string& error)
{
    std::ifstream in(backup, std::ios::binary);
    if (!in) {
        error = "cannot open " + backup;
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Platform::WriteFileSynced(working, bytes, error);
}

} // namespace

// ---- notes before the log ---------------------------------------------------------

void StartupNotes::WriteToLog()
{
    for (const Line& line : lines) {
        if (line.error)
            appLog.LogError(line.text);
        else
            appLog.Write(line.text, "Blue");
    }
    // Emptying the list keeps a second call from logging the same lines again; it also means Texts
    // shows only notes added since.
    lines.clear();
}

std::vector<std::string> StartupNotes::Texts() const
{
    std::vector<std::string> texts;
    for (const Line& line : lines)
        texts.push_back((line.error ? "ERROR: " : "") + line.text);
    return texts;
}

// ---- Settings.xml ---------------------------------------------------------------------

bool IsSettingTrue(const std::string& value)
{
    // The match is exact and case-sensitive: "True", "yes" and the "" of a missing required
    // attribute all count as false.
    return value == "true" || value == "1";
}

// Fails, with the reason in `error` and `settings` untouched, only for text that is too large, too
// deeply nested, malformed or without a root element. A missing attribute is no failure: it is
// noted if required, and the rest is still read. The root element's name is not checked.
bool ParseGameSettings(const std::string& text, GameSettings& settings, StartupNotes& notes, std::string& error)
{
    if (text.size() > kMaxSettingsBytes) {
        error = "it is larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
        return false;
    }
    if (XmlNestingDepth(text) > kMaxSettingsDepth) {
        error = "it is nested deeper than " + std::to_string(kMaxSettingsDepth) + " elements";
        return false;
    }
    // rapidxml parses in place: it needs a writable, zero-terminated buffer, and its nodes point
    // into it. The buffer must therefore stay alive and unresized as long as `document` is used.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
        error = std::string("it is not well-formed XML (") + e.what() + ")";
        return false;
    }
    const Node* root = document.first_node();
    if (!root) {
        error = "it has no root element";
        return false;
    }

    AttributeReader read(root, notes);
    GameSettings s;
    s.path = read.Text("path", true);
    s.locale = read.Text("locale", true);
    s.textSpeed = StringToFloat(read.Text("textSpeed", true));
    s.codepage = StringToInt(read.Text("codepage", true));
    s.ignoreSpaces = read.Bool("ignoreSpaces");
    s.numOfSplashes = StringToInt(read.Text("numOfSplashes", true));
    s.useCompressedData = read.Bool("useCompressedData");
    s.forceNativeResolution = read.Bool("forceNativeResolution");
    s.loadStream = read.Bool("loadStream");
    s.premium = read.Bool("premium");
    s.clearLog = IsSettingTrue(read.Text("clearLog", false, "true"));
    s.saveGfxFileInfo = IsSettingTrue(read.Text("saveGfxFileInfo", false, "true"));
    // Here and for GoToSite only "true" counts; "1", which IsSettingTrue accepts elsewhere, reads
    // as false.
    s.moreButton = read.Text("moreButton", false, "true") == "true";
    s.sitePath = read.Text("SitePath", true);
    s.goToSite = read.Text("GoToSite", true) == "true";
    settings = s;
    return true;
}

bool ReadGameSettingsFile(const std::string& file, GameSettings& settings, StartupNotes& notes, std::string& error)
{
    // Names on disk are found without regard to case, as everywhere.
    const std::string path = FindDiskPath(file);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path.empty() ? file : path, ec);
    if (!std::filesystem::exists(status)) {
        error = "it is missing";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "it is not a file";
        return false;
    }
    // Checked before reading, so that an oversized file is never loaded into memory.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxSettingsBytes) {
        error = "it is larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
        return false;
    }
    int read = 0;
    std::unique_ptr<char[]> bytes = ReadWholeFile(file, &read, 1);
    if (!bytes || read <= 0) {
        error = "it is empty or cannot be read";
        return false;
    }
    return ParseGameSettings(std::string(bytes.get(), static_cast<size_t>(read)), settings, notes, error);
}

// ---- the player file ---------------------------------------------------------------------

int ReadPlayerFileVersion(const std::string& file, StartupNotes& notes)
{
    Xml::TiXmlDocument document;
    if (!document.LoadFile(file)) {
        notes.Error("GameInfo.xml: the default player file " + file + " cannot be read; its version counts as 0");
        return 0;
    }
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* info = root ? root->FirstChildElement("GameInfo") : nullptr;
    int version = 0;
    if (!ReadIntAttribute(info, "version", version))
        notes.Error("GameInfo.xml: the default player file has no GameInfo version; it counts as 0");
    return version;
}

void PrepareWorkingCopy(const std::string& templateFile, int templateVersion, const std::string& folder,
                        StartupNotes& notes)
{
    const std::string working = ProfileFileName(folder);
    // On a first start this copy is all that is needed. A failure may mean that a player file
    // already exists or that copying itself failed; the inspection below tells the two apart, with
    // Missing standing for the second.
    if (CopyFileNoOverwrite(templateFile, working))
        return;

    int version = 0;
    std::string problem, error;
    switch (InspectProfileFile(working, version, problem)) {
    case ProfileFileState::Missing:
        notes.Error("GameInfo.xml: the default player file " + templateFile + " could not be copied to " + working);
        return;
    case ProfileFileState::Usable: {
        // Any difference counts, a newer file as well as an older one. With a file of version 3
        // and a template of version 5, the file is kept as GameInfo.xml.v3.bak and the template
        // takes its place.
        if (version == templateVersion)
            return;
        const std::string kept = working + ".v" + std::to_string(version) + ".bak";
        // The old file has to be moved away first, because CopyTemplate does not overwrite. If the
        // move fails, the player keeps the old file and nothing is lost.
        if (!Platform::ReplaceFile(working, kept, error)) {
            notes.Error("GameInfo.xml: the player file of version " + std::to_string(version) +
                        " could not be set aside, so it stays: " + error);
            return;
        }
        notes.Note("GameInfo.xml: the player file of version " + std::to_string(version) + " is kept as " + kept +
                   "; the default player file of version " + std::to_string(templateVersion) + " replaces it");
        CopyTemplate(templateFile, working, notes);
        return;
    }
    case ProfileFileState::Damaged:
        break;
    }

    std::string kept;
    // The damaged file is set aside before anything is written in its place, since RestoreBackup
    // would write over it and CopyTemplate would refuse to.
    if (!SetDamagedProfileAside(working, kept, error)) {
        notes.Error("GameInfo.xml: " + working + " is " + problem + " and could not be set aside: " + error);
        const PlayerNotice notice = DamagedProfileNotice(working, problem, "", error, ProfileRestart::AsItWas);
        notes.Tell(notice.caption, notice.text);
        return;
    }
    notes.Error("GameInfo.xml: " + working + " is " + problem + "; set aside as " + kept);
    const std::string backup = working + ".bak";
    int backupVersion = 0;
    std::string backupProblem;
    // The inspection fills in backupVersion, so it must stay on the left of the &&. A usable
    // backup of another version is passed over, and the player starts from the template.
    if (InspectProfileFile(backup, backupVersion, backupProblem) == ProfileFileState::Usable &&
        backupVersion == templateVersion) {
        if (RestoreBackup(backup, working, error)) {
            notes.Note("GameInfo.xml: the backup " + backup + " becomes the player file");
            const PlayerNotice notice = DamagedProfileNotice(working, problem, kept, "", ProfileRestart::FromBackup);
            notes.Tell(notice.caption, notice.text);
            return;
        }
        notes.Error("GameInfo.xml: the backup " + backup + " could not be restored: " + error);
    }
    if (CopyTemplate(templateFile, working, notes))
        notes.Note("GameInfo.xml: the default player file replaces it");
    const PlayerNotice notice = DamagedProfileNotice(working, problem, kept, "", ProfileRestart::FromStart);
    notes.Tell(notice.caption, notice.text);
}

// Goes by file name alone, so it must run while no write in this folder is still using its
// temporary file.
void RemoveInterruptedWrites(const std::string& folder, StartupNotes& notes)
{
    namespace fs = std::filesystem;
    // Deeper than the user folder's own layout (statistics per player).
    const int kDeepest = 4;
    std::error_code ec;
    std::vector<fs::path> leftovers;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Direct children of the folder have depth 0, so a/b/c/x.tmp (depth 3) is considered,
        // while a/b/c/d/x.tmp (depth 4) is skipped and nothing below that level is entered.
        if (it.depth() >= kDeepest) {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code typeError;
        // is_regular_file follows links, so links need their own test to be left alone.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError))
            continue;
        const std::string name = it->path().filename().string();
        const auto endsWith = [&name](const char* tail) {
            const std::size_t n = std::strlen(tail);
            // The strict > spares a file whose whole name is just ".tmp" or ".new".
            return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
        };
        if (endsWith(".tmp") || endsWith(".new"))
            leftovers.push_back(it->path());
    }
    // Deleting waits until the walk is over, so the directories do not change under the iterator.
    for (const fs::path& path : leftovers) {
        std::error_code removeError;
        if (fs::remove(path, removeError))
            notes.Note(path.string() + ", left by a write that was cut short, is removed");
        else
            notes.Error(path.string() + ", left by a write that was cut short, could not be removed: " +
                        removeError.message());
    }
}

std::string GetUserDataFolder()
{
    // Callers append file names directly, as ProfileFileName does, so the closing slash is
    // required.
    return Platform::DataHomeFolder() + "/Brevant Entertainment/Hollowmere/";
}

// ---- command line and OpenGL ---------------------------------------------------------------

bool IsScreensaverCommandLine(int argc, const char* const* argv)
{
    // Only the first argument is looked at; the switch in a later position has no effect.
    if (argc < 2 || !argv || !argv[1])
        return false;
    return std::strcmp(argv[1], "-screensaver") == 0 || std::strcmp(argv[1], "/screensaver") == 0;
}

bool CheckOpenGLVersion(const GlProbe& probe)
{
    Platform::AdapterInfo info;
    std::string why;
    // `why` carries the probe's own reason if it fails, or the version found if that is too low.
    // It goes to the log and stderr before the error box is shown.
    if (probe(info, why)) {
        if (Platform::GlVersionAtLeast(info.major, info.minor, kRequiredGlMajor, kRequiredGlMinor))
            return true;
        why = "found \"" + info.version + "\"";
    }
    const char* caption = "OpenGL Version:";
    const char* text = "Required OpenGL 3.3 or later";
    appLog.WriteError(caption, text);
    appLog.WritePlain(why);
    std::fprintf(stderr, "%s %s (%s)\n", caption, text, why.c_str());
    Platform::ShowStandaloneErrorBox(caption, text);
    return false;
}
