// The ranch's developer tools: the object editor's overlay, the writing of
// the premium purchase file, and the keys that reload the ranch's data,
// start test rains and tracks, and move the edited objects.
#include "ranch/Garden.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "controls/TrainWindow.h"
#include "fauna/Dog.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"

#include "app/Input.h"
#include "core/DiskIndex.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/XmlDepth.h"
#include "core/NumberScan.h"
#include "gui/EffectLibrary.h"
#include "platform/DurableFile.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextTable.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const int kEditorShift = 16;
const char kPremiumPurchases[] = "Premium\\Purchases.xml";

void EditorReport(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "Garden", line); }

std::string EditorNumber(float value) { return GardenFloatText(value); }

void Outline(const IRect& rect)
{
    DrawRectOutline(rect.x, rect.y, rect.width, rect.height);
}

// The bound is measured from the top of the object's rectangle: with the top at 100 and a bound of
// 40, the line is drawn at 140.
void YBoundLine(const GardenObject* object, const IRect& rect)
{
    PushColor(Color(0, 0, 255, 255));
    const float y = static_cast<float>(rect.y) + object->GetYBound();
    DrawLine(static_cast<float>(rect.x), y, static_cast<float>(rect.x + rect.width), y);
    PopColor();
}

} // namespace

// ---- the overlay ---------------------------------------------------------------------------------

void Garden::DrawObjectEditor()
{
    const int h = renderDevice.GetScreenHeight();
    // Plain shapes are drawn with texturing off and text with it on, so the switch flips several
    // times below. The last line turns it on again whichever branches ran.
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 255, 0, 100));
    DrawSizedRect(250.0f, static_cast<float>(h - 95), 400.0f, 95.0f);
    PopColor();
    if (!editorSelection.empty()) {
        for (GardenObject* object : editorSelection) {
            const IRect rect = object->GetRect();
            Outline(rect);
            YBoundLine(object, rect);
            PushColor(Color(255, 0, 0, 255));
            // The base point is relative to the rectangle's corner and is shown as a red cross
            // reaching 5 units each way.
            const float cx = static_cast<float>(rect.x) + object->basePointX;
            const float cy = static_cast<float>(rect.y) + object->basePointY;
            DrawLine(cx - 5.0f, cy, cx + 5.0f, cy);
            DrawLine(cx, cy - 5.0f, cx, cy + 5.0f);
            PopColor();
        }
        Render::TextureUploader::SetTexturing(true);
        // All selected objects are outlined, but the panel describes only the first. The paging
        // keys select exactly one.
        GardenObject* first = editorSelection.front();
        const IRect rect = first->GetRect();
        SetCurrentFont("arial");
        // The 999 threshold matches the -66 key in PlacingEditorKey, which switches the bound
        // between 0 and 1000.
        PrintText(255, h - 80, first->GetYBound() > 999.0f ? "Background object" : "Normal object", 1.0f, 0, false);
        PrintText(255, h - 50,
                  "Object name:" + first->GetName() + ", " + std::to_string(rect.x) + "; " + std::to_string(rect.y) +
                      "; " + std::to_string(rect.width) + "; " + std::to_string(rect.height),
                  1.0f, 0, false);
        PrintText(255, h - 65, "yBound:" + EditorNumber(first->GetYBound()), 1.0f, 0, false);
        if (editorMode == 1 && first->auraTexture && dynamic_cast<GardenStaticTexture*>(first))
            PrintText(255, h - 92, "Aura: " + first->texAuraID, 1.0f, 0, false);
        const IPoint mouse = Core::InputState::GetMousePos();
        PrintText(255, h - 35, "Mouse position:" + std::to_string(mouse.x) + " ; " + std::to_string(mouse.y), 1.0f, 0,
                  false);
        Render::TextureUploader::SetTexturing(false);
    }
    if (editorHovered) {
        const IRect rect = editorHovered->GetRect();
        PushColor(Color(0, 255, 0, 200));
        Outline(rect);
        PopColor();
        YBoundLine(editorHovered, rect);
    }
    Render::TextureUploader::SetTexturing(true);
}

// ---- the premium purchase file -------------------------------------------------------------------

namespace {

// How the editor prints the purchase file.
std::string PrintPurchaseDocument(const TiXmlDocument& document)
{
    // Both the check in PurchaseTextKeeps and the final save print through here, so what is
    // checked has the same form as what is written.
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    document.Accept(&printer);
    return printer.Str();
}

// The editor reads the file with TinyXML, the ranch with rapidxml; the two
// agree on well-formed files but not on every broken one (rapidxml does not
// match closing tags, TinyXML stops at text after the root). So a text is
// kept only when its elements and attributes, as the ranch reads them, come
// back the same through the editor's reading and printing.
bool SameElements(const GardenXmlNode* a, const GardenXmlNode* b, std::string& why)
{
    const std::string name(a->name(), a->name_size());
    if (name != std::string(b->name(), b->name_size())) {
        why = "the element " + name + " comes back as " + std::string(b->name(), b->name_size());
        return false;
    }
    const rapidxml::xml_attribute<char>* x = a->first_attribute();
    const rapidxml::xml_attribute<char>* y = b->first_attribute();
    // Attributes are compared pairwise in file order, so the same set in another order counts as a
    // difference.
    for (; x && y; x = x->next_attribute(), y = y->next_attribute())
        if (std::string(x->name(), x->name_size()) != std::string(y->name(), y->name_size()) ||
            std::string(x->value(), x->value_size()) != std::string(y->value(), y->value_size())) {
            why = "the attribute " + std::string(x->name(), x->name_size()) + " of the element " + name +
                  " comes back otherwise";
            return false;
        }
    // One side ran out first, so the number of attributes differs.
    if (x || y) {
        why = "the element " + name + " comes back with other attributes";
        return false;
    }
    // Only element nodes count: text, comments and other nodes are stepped over and may differ
    // unnoticed.
    auto nextElement = [](const GardenXmlNode* node) {
        while (node && node->type() != rapidxml::node_element)
            node = node->next_sibling();
        return node;
    };
    const GardenXmlNode* p = nextElement(a->first_node());
    const GardenXmlNode* q = nextElement(b->first_node());
    // The recursion goes as deep as the tree; the caller has already limited the nesting of the
    // printed text. The innermost mismatch fills in the reason, and outer levels just pass the
    // false on.
    for (; p && q; p = nextElement(p->next_sibling()), q = nextElement(q->next_sibling()))
        if (!SameElements(p, q, why))
            return false;
    if (p || q) {
        why = "the element " + name + " comes back with other children";
        return false;
    }
    return true;
}

} // namespace

// Makes the round trip: the text is parsed with rapidxml, read and printed by TinyXML, parsed
// again with rapidxml, and the two trees are compared. On failure the reason says which stage
// broke.
bool Garden::PurchaseTextKeeps(const std::vector<char>& text, std::string& why)
{
    // rapidxml parses in place: it gets a copy of its own.
    std::vector<char> original(text);
    // Both parsers expect a terminating zero, which the given text may lack.
    if (original.empty() || original.back() != '\0')
        original.push_back('\0');
    // Parsing writes into this buffer and the tree points into it, so it must stay alive until the
    // comparison, and TinyXML must be given the untouched copy.
    std::vector<char> read(original);
    rapidxml::xml_document<char> before;
    try {
        before.parse<0>(read.data());
    } catch (const rapidxml::parse_error& e) {
        why = std::string("it does not parse: ") + e.what();
        return false;
    }
    TiXmlDocument editor;
    editor.Parse(original.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (editor.Error()) {
        why = std::string("the editor cannot read it: ") + editor.ErrorDesc();
        return false;
    }
    std::vector<char> written;
    const std::string printed = PrintPurchaseDocument(editor);
    written.assign(printed.begin(), printed.end());
    written.push_back('\0');
    // These are the same limits the file is read with; a larger or deeper result would be refused
    // at the next load.
    if (printed.size() > kMaxPurchaseFileSize || XmlNestingDepth(printed) > kMaxPurchaseFileDepth) {
        why = "written back it would be too large or too deep";
        return false;
    }
    rapidxml::xml_document<char> after;
    try {
        after.parse<0>(written.data());
    } catch (const rapidxml::parse_error& e) {
        why = std::string("written back it would not parse: ") + e.what();
        return false;
    }
    const GardenXmlNode* a = before.first_node();
    const GardenXmlNode* b = after.first_node();
    if (!a || !b) {
        why = a ? "written back it would have no root element" : "it has no root element";
        // True only when neither side has a root, since then nothing was lost. SavePurchaseFile
        // tests for the root itself.
        return a == b;
    }
    return SameElements(a, b, why);
}

// Writes the objects and the purchase catalogue back into the premium file. The file on disk is
// the base, so elements the ranch does not own survive. All refusals come before anything is
// written.
void Garden::SavePurchaseFile()
{
    // Outside the premium edition the catalogue in memory is the plain one:
    // writing it would put it over the premium file.
    if (!gameInfo.PremiumMode()) {
        EditorReport("Данные не сохранятся. Включите режим ПРЕМИУМ!", __LINE__);
        return;
    }
    // A ranch that did not read the file holds none of it: writing its empty
    // catalogue would wipe the file's.
    if (!purchaseFileRead) {
        appLog.WriteError("Garden", std::string(kPremiumPurchases) +
                                        " was not read by the ranch; nothing is saved");
        return;
    }
    // The file is read as the ranch reads it (the disk file), and only when
    // it comes back as it reads.
    std::vector<char> text;
    bool found = false;
    std::string why;
    // The reason stays empty when the reading itself failed, which is how the message below tells
    // the two cases apart.
    if (!ReadBoundedXmlText(kPremiumPurchases, text, kMaxPurchaseFileSize, kMaxPurchaseFileDepth, found) ||
        !PurchaseTextKeeps(text, why)) {
        appLog.WriteError("Garden", std::string(kPremiumPurchases) + " could not be read" +
                                        (why.empty() ? "" : " (" + why + ")") + "; nothing is saved");
        return;
    }
    TiXmlDocument document;
    document.Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    TiXmlElement* root = document.RootElement();
    if (!root) {
        appLog.WriteError("Garden", std::string(kPremiumPurchases) + " has no root element; nothing is saved");
        return;
    }
    // Each object goes back into the element it was made from; the other
    // elements (a second one of a name, one no object was made of) stay.
    if (TiXmlElement* list = root->FirstChildElement("Objects")) {
        // Counts all child elements, skipped ones included, because it is compared with the
        // position stored when the object was made. If a name occurs at positions 2 and 5 and the
        // object came from 2, only the element at 2 is rewritten.
        int position = -1;
        for (TiXmlElement* element = list->FirstChildElement(); element; element = element->NextSiblingElement()) {
            ++position;
            const char* nameText = element->Attribute("name");
            const std::string name = nameText ? nameText : "";
            auto found = objects.find(name);
            auto source = objectElements.find(name);
            if (found == objects.end() || !found->second) {
                EditorReport("Not find object name= \"" + name + "\" (On save Premium\\Purchase.xml", __LINE__);
                continue;
            }
            if (source == objectElements.end() || source->second != position)
                continue;
            // In TinyXML, Clear() removes the children but keeps the attributes, so an attribute
            // SaveToXml does not set stays as it was in the file.
            element->Clear();
            found->second->SaveToXml(element);
        }
    }
    TiXmlElement* purchases = root->FirstChildElement("Purchases");
    // InsertEndChild() stores a copy and returns it, so the temporary may be passed in, and
    // further work must go through the returned node.
    if (!purchases)
        purchases = root->InsertEndChild(TiXmlElement("Purchases"))->ToElement();
    // The purchases are rebuilt from memory in full; without this the old entries would stand
    // beside the new ones.
    purchases->Clear();
    for (const PurchaseRecord& record : purchaseKinds) {
        TiXmlElement* purchase = purchases->InsertEndChild(TiXmlElement("Purchase"))->ToElement();
        purchase->SetAttribute("name", record.name.c_str());
        purchase->SetAttribute("buyPause", EditorNumber(record.buyPause).c_str());
        // An empty list still writes its "Specimen" element. The level is the index of the list,
        // so leaving one out would shift the later levels down by one.
        for (const std::vector<std::string>& names : record.specimens) {
            TiXmlElement* specimen = purchase->InsertEndChild(TiXmlElement("Specimen"))->ToElement();
            for (const std::string& name : names)
                specimen->InsertEndChild(TiXmlElement("Object"))->ToElement()->SetAttribute("name", name.c_str());
        }
    }

    const std::string printed = PrintPurchaseDocument(document);
    std::string path = FindDiskPath(kPremiumPurchases);
    if (path.empty())
        path = "Premium/Purchases.xml";
    // The text goes to a temporary file beside the target and replaces it only once completely
    // written. If either step fails, the temporary is removed and the old file stays whole.
    const std::string temporary = path + ".tmp";
    std::string error;
    if (!Platform::WriteFileSynced(temporary, printed, error) ||
        !Platform::ReplaceFile(temporary, path, error)) {
        std::remove(temporary.c_str());
        appLog.WriteError("Garden", path + " was not saved, the old file stays: " + error);
        return;
    }
    ForgetDiskIndex();
    appLog.Write("Garden: saved " + path, "Green");
}

// ---- the keys -------------------------------------------------------------------------------------

std::vector<GardenObject*> Garden::EditingOrder(bool auraOnly) const
{
    // The list follows the map's order, each object followed directly by its children. A child is
    // judged on its own, so it can be listed although its parent is inactive or has no aura.
    std::vector<GardenObject*> order;
    auto consider = [&](GardenObject* object) {
        if (object && object->IsActive() && (!auraOnly || object->auraTexture))
            order.push_back(object);
    };
    for (const auto& entry : objects) {
        consider(entry.second);
        if (entry.second && entry.second->HasChildren())
            for (GardenObject* child : entry.second->GetChildren())
                consider(child);
    }
    return order;
}

// Routes one key press: screensaver and mode 3 first, then the people and quests, the script, the
// command keys and last the active editor. The key arrives as a number in the message text.
void Garden::DeveloperKey(const Message& message)
{
    int key = 0;
    // Text that is no number becomes 0, a code that none of the switches below handles.
    if (!Core::ScanInt(message.getData().c_str(), key))
        key = 0;
    // This only posts the request to leave; the key still goes on through the steps below.
    if (gameInfo.IsScreenSaver()) {
        if (gameInfo.getGlobalBool("ScreensaverFromGame", false)) {
            Core::messageManager.putMessage(Message("ExitScreenSaverPreview"));
        } else {
            appLog.LogError("Garden key press");
            Core::messageManager.putMessage(Message("CloseWindow"));
        }
    }
    // In this mode the key belongs to ranchISpy alone, so neither commands nor editors respond.
    if (mode == 3) {
        ranchISpy.AcceptMessage(message);
        return;
    }
    // While objects are being placed, digits and arrows serve the editor, so people and quests are
    // not given them.
    if (editorMode != 2) {
        SendToPerson(littlePeopleInstance, "LittlePeople", message);
        SendToPerson(tomInstance, "Tom", message);
        SendToPerson(dogInstance, "Dog", message);
        if (key != -115)
            questController.AcceptMessage(message);
    }
    CallLuaFunctionWithString("PlayGardenTrackOnKey", message.getData());
    // Runs before the editors are chosen, so 'e' may change the mode and the new editor receives
    // the same key. Neither editor handles 'e', so nothing more happens.
    RunCommandKey(key, message);
    if (editorMode == 1)
        AuraEditorKey(key);
    else if (editorMode == 2)
        PlacingEditorKey(key);
}

void Garden::RunCommandKey(int key, const Message&)
{
    switch (key) {
    case 'm':
        CallLuaFunction("StartNextGardenTrack");
        break;
    case -120:
        persController.AcceptMessage(Message("ShowEditor"));
        break;
    case 'z': {
        // Rain is forced on for this test only. The old setting is put back after UpdateRain, so
        // that both rain calls run with it enabled.
        const bool enabled = rainEnabled;
        rainEnabled = true;
        StartRain(true, 40.0f, 0.0f, 0.0f, 1.0f);
        raining = false;
        rainProgress = 2.0f;
        UpdateRain(0.0f);
        rainEnabled = enabled;
        break;
    }
    case 'x':
        for (const char* bed : {"Bed1Mex", "Bed1Amer", "Bed1Eur"})
            SendToObject(bed, Message("StartQuest2"));
        break;
    case '>':
        devToggle = !devToggle;
        break;
    case 'p':
        for (const char* library : {"Fountans.pbi", "LP_Effects.pbi", "BuildEffects.pbi", "GardenEff.pbi"})
            LoadEffectLibrary(library, "Common");
        break;
    case 'e':
    case 'E':
        // From either editor the key leads back to normal play and drops the selection. From
        // normal play, Shift opens the aura editor and stops the purchase animations, and the
        // plain key opens the placing editor without stopping them.
        if (editorMode != 0) {
            editorMode = 0;
            editorSelection.clear();
            SendToSelf("StartAnimationPurchase");
        } else if (Core::InputState::IsKeyDown(kEditorShift)) {
            editorMode = 1;
            SendToSelf("StopAnimationPurchase");
        } else {
            editorMode = 2;
        }
        break;
    case 'u':
        if (HasPerson(littlePeopleInstance, "LittlePeople", "KeyPress u"))
            littlePeopleInstance->FastFinishCurrentBehaviuor(true);
        CallLuaFunctionWithText("Dialog_Logic", "Test");
        break;
    case 'y':
        ReloadCatalogue();
        break;
    case 'g':
        // The playing cues are stopped before their list is loaded again, so none started from the
        // old list plays on.
        soundCues.StopAll();
        soundCues.Load("GardenSounds.txt");
        LoadProgress();
        break;
    case 'j':
        SendToPerson(dogInstance, "Dog", Message("LoadSettings"));
        if (littlePeopleInstance)
            littlePeopleInstance->LoadSettings();
        if (tomInstance)
            tomInstance->LoadSettings();
        // Links are made after all present people have reloaded their settings. Any of the three
        // may be missing, hence the check.
        for (GardenObject* person : {static_cast<GardenObject*>(littlePeopleInstance),
                                     static_cast<GardenObject*>(tomInstance), static_cast<GardenObject*>(dogInstance)})
            if (person)
                person->LinkObjects(objects, this);
        break;
    default:
        break;
    }
}

// Reads the catalogue again on a running ranch. The text is read, parsed and, for the premium
// file, tested for the round trip before anything changes, so a bad file leaves the ranch
// untouched.
void Garden::ReloadCatalogue()
{
    const char* fileName = gameInfo.PremiumMode() ? "Premium\\Purchases.xml" : "Purchases.xml";
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(fileName, text, kMaxPurchaseFileSize, kMaxPurchaseFileDepth, found)) {
        appLog.WriteError("Garden", std::string(fileName) + " could not be read again; the ranch stays as it is");
        return;
    }
    // Kept because the parse below alters its buffer, while PurchaseTextKeeps needs the text as it
    // was read.
    const std::vector<char> original(text);
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("Garden", std::string(fileName) + ": Error while parsing XML-file: " + e.what() +
                                        "; the ranch stays as it is");
        return;
    }
    std::string why;
    // Only the premium file is ever written by SavePurchaseFile, so the plain one need not pass
    // this test.
    if (gameInfo.PremiumMode() && !PurchaseTextKeeps(original, why)) {
        appLog.WriteError("Garden", std::string(fileName) + " would not be written back as it reads (" + why +
                                        "); the ranch stays as it is");
        return;
    }
    Core::RefreshTexts();
    const GardenXmlNode* root = document.first_node();
    // Without a root or an "Objects" element the objects stay as they are, but the rest is still
    // reloaded.
    if (const GardenXmlNode* objectsElement = root ? root->first_node("Objects") : nullptr)
        ReloadObjects(objectsElement);
    LoadCreatureSettings();
    LoadProgress();
    LoadPuddles();
    megaTree.Load("MegatreeDescription.xml");
    megaTree.ChooseState();
    LoadTutorialLayers();
}

// Keys -33 and -34 step through the active objects that have an aura; the arrow codes shift the
// aura of the selected one by one unit.
void Garden::AuraEditorKey(int key)
{
    const std::vector<GardenObject*> candidates = EditingOrder(true);
    if (key == -33 || key == -34) {
        if (candidates.empty())
            return;
        // The current place is found by name. With nothing selected or no match it counts as 0, so
        // -33 goes to the second candidate, or to the same one if it is alone.
        int current = 0;
        if (!editorSelection.empty())
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (candidates[i]->GetName() == editorSelection.front()->GetName()) {
                    current = static_cast<int>(i);
                    break;
                }
        const int n = static_cast<int>(candidates.size());
        // Adding n before the remainder keeps the index from going negative: with 4 candidates,
        // stepping back from 0 gives 3 % 4 = 3.
        const int next = key == -33 ? (current + 1) % n : (current + n - 1) % n;
        editorSelection.assign(1, candidates[next]);
        return;
    }
    // The arrows need exactly one selected object with an aura texture; a group selection is left
    // alone.
    if (editorSelection.size() != 1 || !editorSelection.front()->auraTexture)
        return;
    IPoint& aura = editorSelection.front()->posAura;
    switch (key) {
    case -37: aura.x -= 1; break;
    case -39: aura.x += 1; break;
    case -38: aura.y += 1; break;
    case -40: aura.y -= 1; break;
    default: break;
    }
}

// Digits set purchase levels, -33 and -34 step through the objects, the arrows move objects or
// their bounds, -66 switches the background bound and -27 takes a move back. Except for the
// digits, a selection is required.
void Garden::PlacingEditorKey(int key)
{
    if (key >= '0' && key <= '5') {
        if (!editorSelection.empty()) {
            const GardenObject* first = editorSelection.front();
            for (PurchaseRecord& record : purchaseKinds) {
                bool names = false;
                // All levels are searched, not just the current one, so a purchase can be switched
                // from an object of any of its levels. An object also counts when the selected one
                // is its child.
                for (const std::vector<std::string>& list : record.specimens)
                    for (const std::string& name : list) {
                        auto found = objects.find(name);
                        const GardenObject* object = found == objects.end() ? nullptr : found->second;
                        if (object && (object == first || object->HasChild(first)))
                            names = true;
                    }
                if (names)
                    record.level = ClampPurchaseLevel(record, key - '0');
            }
        }
        // Sent for each digit, even when nothing is selected and no level was changed.
        SendToSelf("InitMegatree");
        return;
    }
    if (editorSelection.empty())
        return;
    switch (key) {
    case -33:
    case -34: {
        const std::vector<GardenObject*> order = EditingOrder(false);
        if (order.empty())
            return;
        const int n = static_cast<int>(order.size());
        auto at = std::find(order.begin(), order.end(), editorSelection.front());
        // A selected object missing from the order starts from a place that leads to an end of the
        // list: -33 goes from -1 to index 0, and -34 goes from 0 to n - 1.
        int current = at == order.end() ? (key == -33 ? -1 : 0) : static_cast<int>(at - order.begin());
        const int next = key == -33 ? (current + 1) % n : (current + n - 1) % n;
        editorSelection.assign(1, order[next]);
        break;
    }
    case -37:
    case -38:
    case -39:
    case -40:
        // With Shift held the arrows move the selected objects by one unit; without it they change
        // yBound, by 16 for -37 and -39 and by 1 for -38 and -40.
        if (Core::InputState::IsKeyDown(kEditorShift)) {
            // Key -38 raises y and -40 lowers it, the same sense as in the aura editor.
            const float dx = key == -37 ? -1.0f : key == -39 ? 1.0f : 0.0f;
            const float dy = key == -38 ? 1.0f : key == -40 ? -1.0f : 0.0f;
            for (GardenObject* object : editorSelection) {
                object->x += dx;
                object->y += dy;
            }
        } else {
            const float change = key == -37 ? -16.0f : key == -39 ? 16.0f : key == -38 ? 1.0f : -1.0f;
            for (GardenObject* object : editorSelection)
                object->yBound += change;
        }
        break;
    case -66: {
        GardenObject* first = editorSelection.front();
        // Only the first selected object is switched, even in a group.
        first->yBound = first->GetYBound() > 999.0f ? 0.0f : 1000.0f;
        break;
    }
    case -27: {
        const GardenObject* first = editorSelection.front();
        // Both shifts are worked out before the loop, because the first object is moved in it too.
        // All objects get the same shift and keep their spacing. Truncation leaves whole steps:
        // from 130.5 to an origin of 100 the shift is -30, ending at 100.5.
        const float dx = std::trunc(editorOriginX - first->x);
        const float dy = std::trunc(editorOriginY - first->y);
        for (GardenObject* object : editorSelection) {
            object->x += dx;
            object->y += dy;
        }
        // Ends the mouse hold together with the move that was taken back.
        mouseHeld = false;
        break;
    }
    default:
        break;
    }
}
