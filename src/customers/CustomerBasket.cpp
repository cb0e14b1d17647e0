/*
 * Fills a customer's basket with vegetables at random places and draws them growing into view.
 * Load reads every spot the file describes into a table of hidden slots, one per place and kind;
 * AddFruit picks a place, copies the matching slot into the contents and makes the copy visible.
 * Update and DrawFront work on those copies alone, so Clear can empty the basket without another
 * Load. DrawBack has to be called before DrawFront, or the back would cover the vegetables.
 */
#include "customers/CustomerBasket.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/Animation.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>

namespace {

typedef rapidxml::xml_node<char> XmlNode;

void LogBasket(const std::string& text)
{
    appLog.WriteError("CustomerBasket", text);
}

// The text belongs to the parsed document and must not be used after it is gone.
const char* AttributeText(const XmlNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? attribute->value() : nullptr;
}

int IntOf(const XmlNode* node, const char* name)
{
    int value = 0;
    const char* text = AttributeText(node, name);
    if (text == nullptr || !Core::ScanInt(text, value))
        return 0;
    return value;
}

float FloatOf(const XmlNode* node, const char* name)
{
    float value = 0.0f;
    const char* text = AttributeText(node, name);
    if (text == nullptr || !Core::ScanFloat(text, value))
        return 0.0f;
    return value;
}

} // namespace

// ---------------------------------------------------------------------------
// BasketFruit

void BasketFruit::Load(const XmlNode* element)
{
    position = IPoint(IntOf(element, "x"), IntOf(element, "y"));
    angle = FloatOf(element, "angle");
    kind = IntOf(element, "id");
    picture = Core::resourceManager.GetAnimation("chip" + std::to_string(kind));
    // A loaded spot is only a pattern; AddFruit makes its copy visible.
    visible = false;
    appearTime = 0.0f;
    appearScale = 0.0f;
}

void BasketFruit::Update(float dt)
{
    if (!visible || !picture)
        return;
    // The scale uses the time from before this step, so the final size comes one update after the
    // time reaches 1. With dt = 0.1 the time runs 0.3, 0.6, 0.9, 1, and the fifth update sets the
    // full scale. The growth takes about a third of a second.
    appearScale = ease(appearTime, 0.2f, 0.4f);
    appearTime = std::min(1.0f, appearTime + 3.0f * dt);
}

void BasketFruit::Draw()
{
    if (!visible || !picture)
        return;
    const int w = picture->GetFrameWidth();
    const int h = picture->GetFrameHeight();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x + 22), float(position.y + 22), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    // Scaling sits between the two shifts, so the picture grows from its centre and not from a
    // corner.
    renderDevice.ScaleUniform(appearScale);
    renderDevice.Translate(Vector3(float(-(w / 2)), float(-(h / 2)), 0.0f));
    picture->DrawAt(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// ---------------------------------------------------------------------------
// CustomerBasket

CustomerBasket::CustomerBasket() : slots(kSlotCount)
{
    std::fill(usedPlaces, usedPlaces + kPlaceCount, false);
}

CustomerBasket::~CustomerBasket() = default;

void CustomerBasket::Load(const XmlNode* element)
{
    // Fresh slots, so a spot the new description lacks does not survive from an earlier basket.
    slots.assign(kSlotCount, BasketFruit());
    contents.clear();
    if (element == nullptr) {
        LogBasket("no basket description; the basket stays empty");
        return;
    }
    const char* text = AttributeText(element, "name");
    name = text ? text : "";
    const XmlNode* attributes = element->first_node("attributes");
    if (attributes == nullptr)
        LogBasket("basket \"" + name + "\" has no \"attributes\"; it has no pictures");
    const char* backId = AttributeText(attributes, "textureBack");
    const char* frontId = AttributeText(attributes, "textureForw");
    back = backId ? Core::resourceManager.GetTexture(backId) : nullptr;
    front = frontId ? Core::resourceManager.GetTexture(frontId) : nullptr;
    for (const XmlNode* place = element->first_node("PosInBusket"); place; place = place->next_sibling("PosInBusket")) {
        const int k = IntOf(place, "id");
        if (k < 0 || k * kKindCount >= kSlotCount) {
            LogBasket("basket \"" + name + "\": place " + std::to_string(k) + " is not one of 0 to 3; left out");
            continue;
        }
        for (const XmlNode* fruit = place->first_node("fruit"); fruit; fruit = fruit->next_sibling("fruit")) {
            const int n = IntOf(fruit, "id");
            if (n < 0 || n >= kKindCount) {
                LogBasket("basket \"" + name + "\": vegetable " + std::to_string(n) +
                          " is not one of 0 to 15; left out");
                continue;
            }
            // The table is laid out by place, then kind: with 16 kinds, place 2 and kind 5 share
            // index 37. A second "fruit" of the same id in a place replaces the first.
            slots[k * kKindCount + n].Load(fruit);
        }
    }
    std::fill(usedPlaces, usedPlaces + kPlaceCount, false);
}

void CustomerBasket::Clear()
{
    std::fill(usedPlaces, usedPlaces + kPlaceCount, false);
    contents.clear();
}

void CustomerBasket::AddFruit(int kind, bool force)
{
    std::vector<int> candidates;
    for (int place = 0; place < kPlaceCount; ++place)
        if (!usedPlaces[place])
            candidates.push_back(place);
    if (candidates.empty()) {
        if (!force)
            return;
        // With no place left, a forced vegetable shares one that is already taken, so the contents
        // can outnumber the places.
        candidates = {0, 1, 2};
    }
    const int n = int(candidates.size());
    const int chosen = candidates[int(float(n - 1) * float(RandomDraw()) / 32768.0f)];
    usedPlaces[chosen] = true;
    BasketFruit fruit;
    if (kind >= 0 && kind < kKindCount) {
        // Taken by value, so each vegetable runs its own growth. A slot the file never filled has
        // no picture: it counts in the contents but draws nothing.
        fruit = slots[chosen * kKindCount + kind];
    } else {
        // No spot for such a kind: counted, never drawn.
        fruit.kind = kind;
    }
    fruit.visible = true;
    fruit.appearTime = 0.0f;
    fruit.appearScale = 0.0f;
    contents.push_back(fruit);
}

int CustomerBasket::CountFreePlaces() const
{
    // Forced additions do not lower this further; it stays at 0 once all places are taken.
    return int(std::count(usedPlaces, usedPlaces + kPlaceCount, false));
}

void CustomerBasket::Update(float dt)
{
    for (BasketFruit& fruit : contents)
        fruit.Update(dt);
}

void CustomerBasket::DrawBack()
{
    if (back != nullptr)
        back->Draw(IPoint(0, 0));
}

std::vector<int> CustomerBasket::OrderValues(int count)
{
    std::vector<int> values(std::size_t(std::max(0, count)), 0);
    if (count <= 0)
        return values;
    int value = 3;
    // Walks outwards from the middle in both directions, one less at each step: 5 gives 1, 2, 3,
    // 2, 1 and 4 gives 1, 2, 3, 2. From 7 on the ends reach 0 and lower, which still sorts
    // correctly.
    for (int j = count / 2, i = count / 2; j >= 0 || i < count; --j, ++i, --value) {
        if (j >= 0)
            values[std::size_t(j)] = value;
        if (i < count)
            values[std::size_t(i)] = value;
    }
    return values;
}

void CustomerBasket::DrawFront()
{
    const std::vector<int> values = OrderValues(int(contents.size()));
    drawOrder.clear();
    for (std::size_t i = 0; i < contents.size(); ++i)
        drawOrder.emplace_back(values[i], int(i));
    // Lowest value first, so the middle vegetable is drawn last and lies on top: three with values
    // 2, 3, 2 are drawn as first, third, second. The stable sort keeps equal ones in the order
    // they were added, so the overlap does not change from frame to frame.
    std::stable_sort(drawOrder.begin(), drawOrder.end(),
                     [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    for (const auto& entry : drawOrder)
        contents[std::size_t(entry.second)].Draw();
    if (front != nullptr)
        front->Draw(IPoint(0, 0));
}
