/*
 * Runs the list of things to find: its lines, each with a small state machine, and the count of
 * objects left. Load builds the lines from the settings and has to come before Restore, which
 * refills them in order. Assign hands an entry to a line that is empty or struck through; FindItem
 * removes one object id, and the line then changes its text or strikes itself out and waits for
 * the next Assign. Update advances the list's slide and the animation of every line.
 */
#include "ispy/ISpyShoppingList.h"

#include "core/Convert.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kSource = "ISpyShoppingList";
const IPoint kNoPoint(-10000, -10000);

void LogList(const std::string& text)
{
    appLog.WriteError(kSource, text);
}

std::string Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

bool HasAttribute(const TiXmlElement* element, const char* name)
{
    return element && element->Attribute(name);
}

std::string LanguageText(const std::string& id)
{
    if (id.empty())
        return std::string();
    TText* text = Core::GetTextTable().GetText(id);
    return text ? text->GetText() : std::string();
}

// A coordinate of the settings, held to a sane range.
int Coordinate(const TiXmlElement* element, const char* name)
{
    return std::max(-100000, std::min(100000, StringToInt(Attribute(element, name))));
}

} // namespace

// ---- ISpyCustomer ------------------------------------------------------------------

ISpyCustomer::ISpyCustomer(const TiXmlElement* element)
    : font(Attribute(element, "font")), point(Coordinate(element, "x"), Coordinate(element, "y"))
{
    strike = Core::resourceManager.GetTexture("#ISpyLineZacherk");
    // The text grows from half size, swells past full size to 1.15 and settles at 1.
    for (float key : {0.5f, 0.9f, 1.05f, 1.15f, 1.0f})
        appearCurve.addKey(key);
    appearCurve.CalculateGradient(false);
}

void ISpyCustomer::ChooseName()
{
    // values[n - 1] is the text for n objects left, held to the last one: with 3 texts, 2 ids read
    // the second and 5 ids the third. Without texts or ids the entry's name is shown.
    if (!current.values.empty() && !current.objectIds.empty()) {
        const int last = static_cast<int>(current.values.size()) - 1;
        shownName = current.values[std::size_t(
            Math::IntClamp(0, last, static_cast<int>(current.objectIds.size()) - 1))];
    } else {
        shownName = current.name;
    }
    textWidth = GetStringWidth(shownName, font);
}

void ISpyCustomer::SetItem(const PurchaseEntry& entry)
{
    current = entry;
    scale = 1.0f;
    state = Shown;
    alpha = 1.0f;
    timer = 0.0f;
    ChooseName();
    // The first wording is kept apart from shownName, because a group's text changes as objects
    // are found. A group of three reads its texts for 3, 2 and 1 in turn, and the strike goes over
    // the one for 3 again.
    askedName = shownName;
    nextIsNew = false;
}

void ISpyCustomer::QueueNext(const PurchaseEntry& entry)
{
    next = entry;
    nextIsNew = true;
    // The old entry stays current until Update has faded it out, so the new objects are not wanted
    // before that.
    state = Changing;
}

void ISpyCustomer::Complete(const PurchaseEntry& group)
{
    // Texts go only to a line whose entry has the group's name and none of its own, so a second
    // call changes nothing.
    if (state == Empty || group.values.empty() || current.name != group.name || !current.values.empty())
        return;
    current.values = group.values;
    const int last = static_cast<int>(group.values.size()) - 1;
    // askedName follows the group's full number of objects, while ChooseName below goes by those
    // still left.
    askedName = group.values[std::size_t(Math::IntClamp(0, last, static_cast<int>(group.objectIds.size()) - 1))];
    if (state == Waiting) {
        shownName = askedName;
        textWidth = GetStringWidth(shownName, font);
    } else {
        ChooseName();
    }
}

int ISpyCustomer::Value() const
{
    // Below zero is struck and ready for another entry, zero has none, above zero is in use. A
    // line still being struck counts as in use, so it is not free until the strike is complete.
    if (state == Waiting)
        return -1;
    return state == Empty ? 0 : 1;
}

bool ISpyCustomer::Wants(const std::string& objectId) const
{
    return Value() > 0 &&
           std::find(current.objectIds.begin(), current.objectIds.end(), objectId) != current.objectIds.end();
}

bool ISpyCustomer::FindItem(const std::string& objectId)
{
    auto at = std::find(current.objectIds.begin(), current.objectIds.end(), objectId);
    if (at == current.objectIds.end())
        return false;
    // One occurrence goes per find, so an id listed twice has to be found twice.
    current.objectIds.erase(at);
    if (!current.objectIds.empty()) {
        if (!current.values.empty()) {
            // The line changes to its own shortened entry, and nextIsNew stays false so that
            // askedName survives. Another find during the change comes here again and replaces
            // next with the still shorter entry.
            next = current;
            nextIsNew = false;
            state = Changing;
        }
    } else {
        // Struck through, the line reads what it asked for (a text for
        // fewer objects may not have come yet when finds come quickly).
        if (!askedName.empty() && askedName != shownName) {
            shownName = askedName;
            textWidth = GetStringWidth(shownName, font);
        }
        timer = 0.0f;
        strikeProgress = 0.0f;
        state = Striking;
    }
    return true;
}

void ISpyCustomer::Update(float dt)
{
    switch (state) {
    case Appearing:
        timer += 2.0f * dt;
        alpha = timer;
        scale = appearCurve.getGlobalFrame(timer);
        if (timer > 1.0f) {
            state = Holding;
            alpha = 1.0f;
            timer = 0.0f;
            scale = 1.0f;
        }
        break;
    case Holding:
        timer += 2.0f * dt;
        if (timer > 1.0f) {
            alpha = 1.0f;
            state = Shown;
            // Changing starts from the timer it finds: from this 1 a group's text is swapped on
            // the first update, while a line set by SetItem starts at 0 and fades for a third of a
            // second.
            timer = 1.0f;
        }
        break;
    case Striking:
        alpha = Math::Lerp(1.0f, 0.6f, timer);
        timer += 3.0f * dt;
        strikeProgress = timer;
        strikeShown = std::min(2.0f * timer, 1.0f);
        if (timer > 1.0f) {
            strikeShown = 1.0f;
            state = Waiting;
            timer = 0.0f;
            strikeProgress = 1.0f;
        }
        break;
    case Waiting:
        alpha = 0.6f;
        strikeShown = 1.0f;
        strikeProgress = 1.0f;
        // Changing needs the timer at 0 to fade the struck text out from 0.6.
        timer = 0.0f;
        break;
    case Changing:
        alpha = Math::Lerp(0.6f, 0.0f, timer);
        timer += 3.0f * dt;
        // The last step may take scale slightly below 0; alpha 0 then hides the line until
        // Appearing sets a new scale.
        scale = 1.0f - timer;
        if (timer > 1.0f) {
            strikeShown = 0.0f;
            alpha = 0.0f;
            strikeProgress = 0.0f;
            if (!next.name.empty()) {
                current = next;
                timer = 0.0f;
                state = Appearing;
                ChooseName();
                if (nextIsNew)
                    askedName = shownName;
                nextIsNew = false;
                next.Reset();
            }
        }
        break;
    default: // Shown, Empty
        break;
    }
}

void ISpyCustomer::Draw()
{
    if (state == Empty)
        return;
    renderDevice.PushMatrix();
    PushAlpha(std::max(0.0f, std::min(1.0f, alpha)));
    // Moved first and scaled after, so the line grows and shrinks about its own point.
    renderDevice.Translate(point.ToVector3());
    renderDevice.Scale(scale, scale, 1.0f);
    SetCurrentFont(font);
    PrintText(0, 0, shownName, 1.0f, 2, true);
    if (strikeShown > 0.0f && strike) {
        // The strike is uncovered from the left, not stretched.
        const float progress = std::max(0.0f, std::min(1.0f, strikeProgress));
        const IRect image = strike->GetBitmapRect(), whole = strike->GetTextureRect();
        const float uMax = whole.width > 0 ? float(image.width) / float(whole.width) : 1.0f;
        const float vMax = whole.height > 0 ? float(image.height) / float(whole.height) : 1.0f;
        strike->Bind(0, 0);
        // The strike reaches 18 pixels past each end of the text. A text 164 wide gets a strike of
        // 200 starting at -100; at progress 0.5 it is 100 wide and shows the left half of the
        // picture.
        DrawFloatRectUV(-float(textWidth) / 2.0f - 18.0f, -2.0f, float(textWidth + 36) * progress,
                        float(image.height), 0.0f, progress * uMax, 0.0f, vMax);
    }
    PopAlpha();
    renderDevice.PopMatrix();
}

void ISpyCustomer::Save(TiXmlElement& element) const
{
    const char* word = "NORMAL";
    // A strike in progress is saved as finished. Appearing, holding and changing lines are saved
    // as NORMAL, so a loaded line stands there at once, without its animation.
    if (state == Striking || state == Waiting)
        word = "WAIT";
    else if (state == Empty)
        word = "NONE";
    element.SetAttribute("state", word);
    // A line that changes is kept with the entry it changes to.
    (state == Changing && !next.name.empty() ? next : current).Save(element);
}

void ISpyCustomer::Restore(const TiXmlElement& element)
{
    PurchaseEntry entry;
    entry.Load(element);
    // SetItem leaves the line in Shown, so the saved state has to be set after it. An unknown or
    // missing word gives Empty. Waiting gets its paler text and full strike from the next Update.
    SetItem(entry);
    const std::string word = Attribute(&element, "state");
    state = word == "NORMAL" ? Shown : word == "WAIT" ? Waiting : Empty;
    timer = 0.0f;
    strikeProgress = 0.0f;
}

// ---- ISpyShoppingList --------------------------------------------------------------

void ISpyShoppingList::Load(const TiXmlElement* element)
{
    lines.clear();
    ranges.clear();
    prefixText.clear();
    allFoundText.clear();
    rangeText.clear();
    font.clear();
    hasInfo = false;
    lineTexture = nullptr;
    if (!element) {
        LogList("the settings have no \"Customers\"; the list has no lines");
        return;
    }
    if (!HasAttribute(element, "shiftY"))
        LogList("\"Customers\" has no \"shiftY\"; the list does not slide");
    slideOffset = StringToFloat(Attribute(element, "shiftY"));
    if (!std::isfinite(slideOffset))
        slideOffset = 0.0f;
    // Whatever the name suggests, this is a rate: dt is multiplied by it, so 2 brings the list in
    // within half a second.
    slideSpeed = StringToFloat(Attribute(element, "deltaTime"));
    if (!HasAttribute(element, "deltaTime") || !std::isfinite(slideSpeed) || slideSpeed <= 0.0f) {
        LogList("\"Customers\" has no usable \"deltaTime\"; the list slides in over one second");
        slideSpeed = 1.0f;
    }

    for (const TiXmlElement* line = element->FirstChildElement("Customer"); line;
         line = line->NextSiblingElement("Customer")) {
        if (!HasAttribute(line, "font")) {
            LogList("a \"Customer\" line without \"font\" is left out");
            continue;
        }
        lines.emplace_back(line);
    }

    if (const TiXmlElement* info = element->FirstChildElement("Info")) {
        hasInfo = true;
        prefixText = LanguageText(Attribute(info, "textId_0"));
        allFoundText = LanguageText(Attribute(info, "textId_2"));
        font = Attribute(info, "font");
        infoPoint = IPoint(Coordinate(info, "x"), Coordinate(info, "y"));
        for (const TiXmlElement* text = info->FirstChildElement("text"); text;
             text = text->NextSiblingElement("text")) {
            RangeText range;
            range.begin = StringToInt(Attribute(text, "begin"));
            range.end = HasAttribute(text, "end") ? StringToInt(Attribute(text, "end")) : range.begin;
            range.text = LanguageText(Attribute(text, "id"));
            ranges.push_back(range);
        }
        if (ranges.empty())
            LogList("\"Info\" has no \"text\"; the count is shown without its word");
    } else {
        LogList("\"Customers\" has no \"Info\"; the count is not shown");
    }

    if (const TiXmlElement* line = element->FirstChildElement("Line")) {
        lineTexture = Core::resourceManager.GetTexture(Attribute(line, "texID"));
        linePoint = IPoint(Coordinate(line, "x"), Coordinate(line, "y"));
    } else {
        LogList("\"Customers\" has no \"Line\"; the panel has no picture");
    }

    // The list starts slid out and stays so until the message "In".
    slideState = 1;
    progress = 0.0f;
    offset = slideOffset;
    if (!ranges.empty())
        rangeText = ranges.front().text;
}

void ISpyShoppingList::AcceptMessage(const Message& message)
{
    if (message.is("In")) {
        slideState = 0;
    } else if (message.is("Out")) {
        slideState = 1;
    } else if (message.is("OnFindItem")) {
        const auto& values = message.getVariables().values();
        auto count = values.find("count");
        // A missing count, or one that is not an int, leaves the old number and word in place.
        if (count == values.end() || !boost::get<int>(&count->second))
            return;
        remaining = boost::get<int>(count->second);
        rangeText = ranges.empty() ? std::string() : ranges.front().text;
        // Both ends belong to the range and the first match wins; a number outside all ranges
        // keeps the first range's text.
        for (const RangeText& range : ranges) {
            if (range.begin <= remaining && remaining <= range.end) {
                rangeText = range.text;
                break;
            }
        }
    }
}

void ISpyShoppingList::Update(float dt)
{
    if (slideState == 0) {
        // Sliding in follows slideSpeed, while sliding out takes one second from full view.
        // progress is kept when the direction turns, so the list goes back from where it is.
        progress += dt * slideSpeed;
        if (progress > 1.0f) {
            progress = 1.0f;
            slideState = 2;
        }
    } else if (slideState == 1) {
        progress -= dt;
        if (progress < 0.0f)
            progress = 0.0f;
    }
    // With a slideOffset of 120 and a progress of 0.25 the list is drawn 90 away from its place.
    if (progress <= 0.0f)
        offset = slideOffset;
    else if (progress >= 1.0f)
        offset = 0.0f;
    else
        offset = slideOffset * (1.0f - progress);
    for (ISpyCustomer& line : lines)
        line.Update(dt);
}

void ISpyShoppingList::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(0.0f, offset, 0.0f));
    if (lineTexture) {
        lineTexture->Bind(0, 0);
        lineTexture->Draw(linePoint);
    }
    for (ISpyCustomer& line : lines)
        line.Draw();
    if (hasInfo) {
        SetCurrentFont(font);
        std::string text;
        if (remaining < 1)
            text = allFoundText;
        else
            text = prefixText + " " + IntToString(remaining) + (rangeText.empty() ? "" : " " + rangeText);
        PrintTextAtPoint(infoPoint, text, 1.0f, 2, true);
    }
    renderDevice.PopMatrix();
}

bool ISpyShoppingList::HasFreeLine() const
{
    for (const ISpyCustomer& line : lines)
        if (line.Value() <= 0)
            return true;
    return false;
}

bool ISpyShoppingList::Assign(const PurchaseEntry& entry)
{
    // ISpyCustomer::Update reads an empty name as nothing queued, so a waiting line given such an
    // entry would fade out and not return.
    if (entry.name.empty())
        return false;
    for (ISpyCustomer& line : lines) {
        if (line.state == Empty) {
            line.SetItem(entry);
            return true;
        }
        if (line.state == Waiting) {
            line.QueueNext(entry);
            return true;
        }
    }
    return false;
}

void ISpyShoppingList::FindItem(const std::string& objectId)
{
    // Stops at the first line that had the id, so one find counts once even if two lines ask for
    // the same object. GetCustomerPos searches in the same order.
    for (ISpyCustomer& line : lines)
        if (line.FindItem(objectId))
            return;
}

IPoint ISpyShoppingList::GetCustomerPos(const std::string& objectId) const
{
    if (objectId.empty())
        return kNoPoint;
    for (const ISpyCustomer& line : lines)
        if (line.Wants(objectId))
            return line.point;
    return kNoPoint;
}

void ISpyShoppingList::Save(TiXmlElement& element) const
{
    for (const ISpyCustomer& line : lines) {
        TiXmlElement saved("Customer");
        line.Save(saved);
        element.InsertEndChild(saved);
    }
}

void ISpyShoppingList::Restore(const TiXmlElement& element)
{
    std::size_t index = 0;
    int extra = 0;
    for (const TiXmlElement* saved = element.FirstChildElement("Customer"); saved;
         saved = saved->NextSiblingElement("Customer")) {
        // Saved lines are matched by position; list lines beyond the saved ones keep the state
        // they have.
        if (index < lines.size())
            lines[index++].Restore(*saved);
        else
            ++extra;
    }
    if (extra > 0)
        LogList("the saved level has " + std::to_string(extra) + " line(s) more than the list; left out");
}
