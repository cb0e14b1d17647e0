/*
 * Loads the basket file into an XML document and builds editable baskets whose fruits point
 * straight at the document's elements. Keys reach the widget as messages: it handles saving and
 * the choice of basket and place, and passes the others to the active fruit, which changes its own
 * copy of position and angle. Save writes those copies into the elements and prints the whole
 * document, so parts the editor does not know are carried along. The selection lives in the widget
 * and is copied into the active basket before use. The document must therefore outlive the
 * baskets.
 */
#include "customers/BusketEditor.h"

#include "base/CrashReport.h"

#include "core/DiskFiles.h"
#include "core/DiskIndex.h"
#include "core/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "core/XmlDepth.h"
#include "gui/WidgetFactory.h"
#include "platform/DurableFile.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>

const char* const BusketEditWidget::kFile = "CustomerBuskets.xml";

namespace {

const int kPaletteSize = 15;
const int kMaxFileSize = 4 << 20;
const int kMaxFileDepth = 32;

// Key codes arrive as negative numbers, so the parsing in KeyCode has to accept a sign.
const int kKeyF2 = -113;
const int kKeyF5 = -116;
const int kKeyF6 = -117;
const int kKeyF7 = -118;
const int kKeyLeft = -37;
const int kKeyUp = -38;
const int kKeyRight = -39;
const int kKeyDown = -40;

void LogEditor(const std::string& text)
{
    appLog.WriteError("BusketEditor", text);
}

bool DevMode()
{
    return gameInfoInstance != nullptr && gameInfoInstance->getGlobalBool("DevMode", false);
}

// A "KeyPress" code: the decimal text of the message's data.
bool KeyCode(const Message& message, int& code)
{
    if (!message.is("KeyPress") || !DevMode())
        return false;
    const std::string text = message.getData();
    if (text.empty())
        return false;
    // The whole text must be a number: "-113" passes, "-113x" does not. A number too long for
    // strtol comes back as the largest or smallest long, which the range test rejects too, so the
    // conversion to int cannot overflow.
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || value < -100000 || value > 100000)
        return false;
    code = int(value);
    return true;
}

// A missing element, a missing attribute and unreadable text all give 0, so callers cannot tell
// them from a written 0.
int IntOf(const TiXmlElement* element, const char* name)
{
    int value = 0;
    const char* text = element ? element->Attribute(name) : nullptr;
    return text != nullptr && Core::ScanInt(text, value) ? value : 0;
}

float FloatOf(const TiXmlElement* element, const char* name)
{
    float value = 0.0f;
    const char* text = element ? element->Attribute(name) : nullptr;
    return text != nullptr && Core::ScanFloat(text, value) ? value : 0.0f;
}

std::shared_ptr<Render::Animation> ChipPicture(int number)
{
    return Core::resourceManager.GetAnimation("chip" + std::to_string(number));
}

// The picture centred at (x + 22, y + 22) and turned by the angle.
void DrawChip(const std::shared_ptr<Render::Animation>& picture, const IPoint& position, float angle)
{
    if (!picture)
        return;
    // The steps act on the picture in reverse order: it is first moved back by half its size, then
    // turned, then placed, so it turns about its own centre. A 40 × 30 picture at (100, 50) is
    // shifted by (-20, -15) and centred at (122, 72). Without the pushed matrix the turn would
    // carry over to later drawing.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x + 22), float(position.y + 22), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    renderDevice.Translate(
        Vector3(float(-(picture->GetFrameWidth() / 2)), float(-(picture->GetFrameHeight() / 2)), 0.0f));
    picture->DrawAt(IPoint(0, 0));
    renderDevice.PopMatrix();
}

void FilledRect(int x, int y, int width, int height, const Color& color)
{
    PushColor(color);
    // Texturing is off for the plain colour and must come back on, as the pictures and texts drawn
    // next need it.
    Render::TextureUploader::SetTexturing(false);
    DrawIRect(IRect(x, y, width, height));
    Render::TextureUploader::SetTexturing(true);
    PopColor();
}

} // namespace

// ---------------------------------------------------------------------------
// PaletteChip

bool PaletteChip::Contains(const IPoint& point) const
{
    if (!picture)
        return false;
    // The borders do not count: a chip at x = 20 that is 44 wide takes x from 21 to 63.
    return position.x < point.x && point.x < position.x + picture->GetFrameWidth() && position.y < point.y &&
           point.y < position.y + picture->GetFrameHeight();
}

// ---------------------------------------------------------------------------
// EditorFruit

EditorFruit::EditorFruit(TiXmlElement* fruit) : element(fruit)
{
    // The values are copied out of the element; edits stay in these copies until WriteBack, so
    // unsaved changes never touch the document.
    angle = FloatOf(element, "angle");
    position = IPoint(IntOf(element, "x"), IntOf(element, "y"));
    picture = ChipPicture(IntOf(element, "id"));
}

void EditorFruit::AcceptMessage(const Message& message)
{
    int code = 0;
    if (!KeyCode(message, code))
        return;
    // The mode belongs to the fruit, so each one keeps its own when the selection moves on. After
    // the switch the code runs on into the arrow handling, where F7 matches nothing.
    if (code == kKeyF7)
        mode = mode == Move ? Rotate : Move;
    // Up adds to y because y grows upwards here. In the turning mode Up and Down have no effect.
    if (mode == Move) {
        if (code == kKeyLeft)
            position.x -= 1;
        else if (code == kKeyRight)
            position.x += 1;
        else if (code == kKeyUp)
            position.y += 1;
        else if (code == kKeyDown)
            position.y -= 1;
    } else {
        if (code == kKeyRight)
            angle += 1.0f;
        else if (code == kKeyLeft)
            angle -= 1.0f;
    }
}

void EditorFruit::Draw()
{
    DrawChip(picture, position, angle);
}

void EditorFruit::WriteBack()
{
    if (element == nullptr)
        return;
    // The angle is written with six decimals, 12.5 as "12.500000", while x and y stay whole
    // numbers.
    element->SetAttribute("angle", Core::FormatDouble("%f", angle).c_str());
    element->SetAttribute("x", position.x);
    element->SetAttribute("y", position.y);
}

// ---------------------------------------------------------------------------
// EditorBasket

EditorBasket::EditorBasket(TiXmlElement* element)
{
    const char* text = element->Attribute("name");
    name = text ? text : "";
    const TiXmlElement* attributes = element->FirstChildElement("attributes");
    const char* backId = attributes ? attributes->Attribute("textureBack") : nullptr;
    const char* frontId = attributes ? attributes->Attribute("textureForw") : nullptr;
    back = backId ? Core::resourceManager.GetTexture(backId) : nullptr;
    front = frontId ? Core::resourceManager.GetTexture(frontId) : nullptr;
    for (TiXmlElement* place = element->FirstChildElement("PosInBusket"); place;
         place = place->NextSiblingElement("PosInBusket")) {
        // The lookup creates the place even if it lists no fruit, and two "PosInBusket" elements
        // with the same id add to one list. The order in the file becomes the index that
        // activeFruit selects.
        std::vector<EditorFruit>& fruits = places[IntOf(place, "id")];
        for (TiXmlElement* fruit = place->FirstChildElement("fruit"); fruit; fruit = fruit->NextSiblingElement("fruit"))
            fruits.emplace_back(fruit);
    }
}

EditorFruit* EditorBasket::ActiveFruit()
{
    // Uses find, not the index operator, so asking for a place the basket lacks does not add an
    // empty one. The pointer returned leads into the place's vector and holds only while that
    // vector is unchanged.
    auto found = places.find(activePlace);
    if (found == places.end() || activeFruit < 0 || activeFruit >= int(found->second.size()))
        return nullptr;
    return &found->second[std::size_t(activeFruit)];
}

void EditorBasket::Draw()
{
    EditorFruit* fruit = ActiveFruit();
    SetCurrentFont("arial");
    // "MOVE" also appears when no fruit is selected.
    PrintText(0, -100, fruit != nullptr && fruit->mode == EditorFruit::Rotate ? "ROTATE" : "MOVE", 1.0f, 0, false);
    if (back != nullptr)
        back->Draw(IPoint(0, 0));
    // Drawn between back and front, so the basket's front covers the fruit as it would in a filled
    // basket.
    if (fruit != nullptr)
        fruit->Draw();
    if (front != nullptr)
        front->Draw(IPoint(0, 0));
}

void EditorBasket::WriteBack()
{
    for (auto& place : places)
        for (EditorFruit& fruit : place.second)
            fruit.WriteBack();
}

// ---------------------------------------------------------------------------
// BusketEditWidget

BusketEditWidget::BusketEditWidget(const std::string& name) : GUI::Widget(name)
{
    setUpdate(true);
    Load();
}

BusketEditWidget::~BusketEditWidget() = default;

void BusketEditWidget::Load()
{
    int size = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(kFile, &size);
    std::string problem;
    // Each check runs only if the ones before it passed, and size and depth are tested on the raw
    // bytes, before the parser, which descends into nested elements by recursion, gets to see
    // them.
    if (!data) {
        problem = "cannot be read";
    } else if (size > kMaxFileSize) {
        problem = "is larger than " + std::to_string(kMaxFileSize) + " bytes";
    } else if (XmlNestingDepth(data.get(), std::size_t(size)) > kMaxFileDepth) {
        problem = "nests its elements deeper than " + std::to_string(kMaxFileDepth);
    }
    std::unique_ptr<TiXmlDocument> doc(new TiXmlDocument);
    if (problem.empty()) {
        // The copy ends in a null character, which Parse needs to find the end of the text.
        const std::string text(data.get(), data.get() + size);
        doc->Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        if (doc->Error() || doc->RootElement() == nullptr)
            problem = std::string("is not well-formed (") + doc->ErrorDesc() + ")";
    }
    if (!problem.empty()) {
        LogEditor(std::string(kFile) + " " + problem);
        ReportAssertion("Assertion failed", "File CustomerBuskets.xml not found", "BusketEditor", __LINE__);
        // Leaves the widget without document, baskets or palette: it still draws its background
        // and captions, the keys find nothing to edit, and Save answers false.
        return;
    }
    // Handing over the pointer does not move the document itself, so the element pointers taken
    // below stay valid for as long as the widget keeps it.
    document = std::move(doc);
    // Save writes to this path; if the search finds none, the bare file name is used, relative to
    // the working directory.
    path = FindDiskPath(kFile);
    if (path.empty())
        path = kFile;
    for (TiXmlElement* element = document->RootElement()->FirstChildElement("CustomerBusket"); element;
         element = element->NextSiblingElement("CustomerBusket")) {
        const int number = IntOf(element, "name");
        // emplace does not replace an existing entry, so the erase makes the last basket of a
        // number win. An earlier one stays in the document and is saved as it was read.
        baskets.erase(number);
        baskets.emplace(number, EditorBasket(element));
    }
    for (int n = 1; n <= kPaletteSize; ++n) {
        PaletteChip chip;
        chip.picture = ChipPicture(n);
        // Chip 1 sits at y = 0 and chip 15 at y = 672, 48 units apart.
        chip.position = IPoint(20, 48 * (n - 1));
        palette.push_back(chip);
    }
}

EditorFruit* BusketEditWidget::ActiveFruit()
{
    auto found = baskets.find(activeBasket);
    if (found == baskets.end())
        return nullptr;
    // Copied here as well as in Update, so a key that follows a click before the next frame
    // already acts on the new choice.
    found->second.activePlace = activePlace;
    found->second.activeFruit = activeFruit;
    return found->second.ActiveFruit();
}

bool BusketEditWidget::MouseDown(const IPoint& point)
{
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (palette[i].Contains(point)) {
            // This is the chip's index, counted from 0, and later selects by position in the
            // place's list: chip 3 gives 2, the third "fruit" element, whatever its id. Chips and
            // vegetables agree when the file lists them in the order 1, 2, 3 and so on.
            activeFruit = int(i);
            return true;
        }
    return false;
}

void BusketEditWidget::MouseMove(const IPoint& point)
{
    // Only notes the position; Update works out the highlight from it. Until the first move it is
    // (-1, -1), which lies in no chip.
    for (PaletteChip& chip : palette)
        chip.mouse = point;
}

void BusketEditWidget::Update(float)
{
    for (PaletteChip& chip : palette)
        chip.highlighted = chip.Contains(chip.mouse);
    auto found = baskets.find(activeBasket);
    if (found != baskets.end()) {
        found->second.activePlace = activePlace;
        found->second.activeFruit = activeFruit;
    }
}

void BusketEditWidget::AcceptMessage(const Message& message)
{
    int code = 0;
    if (!KeyCode(message, code))
        return;
    if (code == kKeyF2) {
        Save();
    } else if (code == kKeyF5) {
        // The next basket number there is, the lowest after the highest.
        if (!baskets.empty()) {
            // With baskets 1, 2 and 5, F5 goes from 2 to 5 and from 5 to 1. It also works from a
            // number that is not in the map: 3 leads to 5. Place and fruit index are kept, so the
            // new basket may have nothing at them.
            auto next = baskets.upper_bound(activeBasket);
            activeBasket = next == baskets.end() ? baskets.begin()->first : next->first;
        }
    } else if (code == kKeyF6) {
        activePlace = activePlace + 1 > 2 ? 0 : activePlace + 1;
    } else if (EditorFruit* fruit = ActiveFruit()) {
        // The fruit receives the original message and decodes the key again for itself.
        fruit->AcceptMessage(message);
    }
}

bool BusketEditWidget::Save()
{
    if (!document)
        return false;
    for (auto& basket : baskets)
        basket.second.WriteBack();
    TiXmlPrinter printer;
    document->Accept(&printer);
    // The new text goes to a temporary file first, so a failed write cannot damage the file in
    // use. The backup has to be taken before the replacement, while the old content is still under
    // its name; if that fails, it is logged and the save goes on.
    const std::string temporary = path + ".tmp";
    std::string error;
    if (!Platform::WriteFileSynced(temporary, printer.Str(), error)) {
        LogEditor(std::string(kFile) + " not saved, the old file stays: " + error);
        return false;
    }
    if (DiskFileExists(path) && !Platform::KeepCopy(path, path + ".bak", error))
        LogEditor(std::string(kFile) + ": no backup made: " + error);
    if (!Platform::ReplaceFile(temporary, path, error)) {
        LogEditor(std::string(kFile) + " not saved, the old file stays: " + error);
        std::remove(temporary.c_str());
        return false;
    }
    // The save can put new files on the disk, such as the backup, so an index made earlier may no
    // longer match.
    ForgetDiskIndex();
    return true;
}

void BusketEditWidget::Draw()
{
    FilledRect(0, 0, 1024, 768, Color(0, 0, 0, 155));
    for (const PaletteChip& chip : palette) {
        if (!chip.picture)
            continue;
        chip.picture->DrawAt(chip.position);
        // The highlight is the same picture drawn again on top at alpha 0.3. The blend mode is set
        // back to 0 at once, since the chips and the basket that follow rely on it.
        if (chip.highlighted) {
            renderDevice.SetBlendMode(2);
            PushAlpha(0.3f);
            chip.picture->DrawAt(chip.position);
            PopAlpha();
            renderDevice.SetBlendMode(0);
        }
    }
    auto found = baskets.find(activeBasket);
    if (found != baskets.end()) {
        renderDevice.PushMatrix();
        // The basket draws around its own origin, so its mode caption at y = -100 lands at y = 200
        // on the screen.
        renderDevice.Translate(Vector3(300.0f, 300.0f, 0.0f));
        found->second.Draw();
        renderDevice.PopMatrix();
    }
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(100.0f, 0.0f, 0.0f));
    FilledRect(0, 0, 400, 100, Color(100, 0, 0, 255));
    SetCurrentFont("arial");
    PrintText(50, 80, "Next Busket - F5; Active busket - " + std::to_string(activeBasket), 1.0f, 0, false);
    PrintText(50, 60, "Text Posit. - F6; Active position - " + std::to_string(activePlace), 1.0f, 0, false);
    PrintText(50, 40, "Active fruit - " + std::to_string(activeFruit), 1.0f, 0, false);
    PrintText(50, 20, "Action - ", 1.0f, 0, false);
    renderDevice.PopMatrix();
}

GUI::Widget* CreateBusketEditor(TiXmlElement* element)
{
    return new BusketEditWidget(GUI::WidgetNameOf(element));
}
