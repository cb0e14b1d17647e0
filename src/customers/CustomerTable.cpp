/*
 * Loads, counts, reports and draws the collector's small table. Load fills the placement and
 * pictures from XML, SetCount changes the number, and Update passes it on through a Message once
 * reportTimer rises above 0. That timer is the only schedule: negative means waiting, and a large
 * parked value means there is nothing to send. Changes made during one wait therefore go out
 * together, with the difference measured against lastReported. Draw only reads this state and
 * nests its matrices so that each part turns about its own point.
 */
#include "customers/CustomerTable.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "render/Animation.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

namespace {

typedef rapidxml::xml_node<char> XmlNode;

// Update reports only between 0 and this value, so a timer set here stays silent while dt keeps
// adding to it, until SetCount pulls it back below 0.
const float kParked = 10000.0f;
const float kFirstReport = -5.0f;
const float kReportDelay = -3.0f;

const char* AttributeText(const XmlNode* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? attribute->value() : nullptr;
}

int IntOf(const XmlNode* node, const char* name)
{
    int value = 0;
    const char* text = AttributeText(node, name);
    return text != nullptr && Core::ScanInt(text, value) ? value : 0;
}

float FloatOf(const XmlNode* node, const char* name)
{
    float value = 0.0f;
    const char* text = AttributeText(node, name);
    return text != nullptr && Core::ScanFloat(text, value) ? value : 0.0f;
}

void Turn(float degrees)
{
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), degrees);
}

} // namespace

CollectorCounter::CollectorCounter()
{
    reportTimer = kFirstReport;
}

CollectorCounter::~CollectorCounter() = default;

// Without a "table" child nothing is changed, so a fresh counter stays disabled. Either of the
// other two parts may be missing without stopping the load.
void CollectorCounter::Load(const XmlNode* element)
{
    const XmlNode* tableNode = element ? element->first_node("table") : nullptr;
    if (tableNode == nullptr)
        return;
    const char* id = AttributeText(tableNode, "textureId");
    table = id ? Core::resourceManager.GetTexture(id) : nullptr;
    tableAngle = FloatOf(tableNode, "angle");
    tablePosition = IPoint(IntOf(tableNode, "x"), IntOf(tableNode, "y"));

    if (const XmlNode* node = element->first_node("chipsCount")) {
        hasCount = true;
        count = IntOf(node, "value");
        countPosition = IPoint(IntOf(node, "x"), IntOf(node, "y"));
        countAngle = FloatOf(node, "angle");
        const char* name = AttributeText(node, "font");
        font = name ? name : "";
    } else {
        appLog.WriteError("CollectorCounter", "no \"chipsCount\"; the count is not drawn");
    }
    if (const XmlNode* node = element->first_node("purchase")) {
        purchase = Core::resourceManager.GetAnimation("chip" + std::to_string(IntOf(node, "value")));
        if (purchase)
            purchase->SetFrame(0);
        purchasePosition = IPoint(IntOf(node, "x"), IntOf(node, "y"));
        purchaseAngle = FloatOf(node, "angle");
    } else {
        appLog.WriteError("CollectorCounter", "no \"purchase\"; the chip is not drawn");
    }
    enabled = true;
    // Marks that no base for a difference exists yet. A loaded count of 4 is then reported as 4
    // with "iter_count" 0, not as four new vegetables.
    lastReported = -1;
}

void CollectorCounter::SetCount(int n)
{
    count = n < 0 ? 0 : n;
    // The first count after a load becomes the base: SetCount(2) and then SetCount(5) before the
    // report send 5 with "iter_count" 3.
    if (lastReported < 0)
        lastReported = n;
    // Only a timer that has run out is set back. A wait in progress goes on, so a steady stream of
    // changes cannot postpone the report.
    if (reportTimer > 0.0f)
        reportTimer = kReportDelay;
}

void CollectorCounter::Update(float dt)
{
    reportTimer += dt;
    if (!(reportTimer > 0.0f && reportTimer < kParked))
        return;
    // Parked before the report goes out, so a SetCount made from within the report starts a new
    // wait that is not overwritten here.
    reportTimer = kParked;
    Message message("CollectorAddVegetable", count);
    message.getVariables().setInt("iter_count", lastReported < 0 ? 0 : count - lastReported);
    lastReported = count;
    if (report)
        report(message);
    else
        CallLuaFunctionWithMessage("CustomersMatch3Logic", message);
}

void CollectorCounter::Draw(bool mirrored)
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(tablePosition.x), float(tablePosition.y), 0.0f));
    Turn(tableAngle);
    if (table != nullptr)
        table->Draw(IPoint(0, 0));

    if (purchase) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(purchasePosition.x), float(purchasePosition.y), 0.0f));
        renderDevice.PushMatrix();
        // Turns the chip about its centre: move to the centre of a 45 by 45 cell, rotate, then
        // step back by half the frame. An unturned frame of 45 by 45 lands exactly on
        // purchasePosition.
        renderDevice.Translate(Vector3(22.5f, 22.5f, 0.0f));
        Turn(purchaseAngle);
        renderDevice.Translate(
            Vector3(-float(purchase->GetFrameWidth()) / 2.0f, -float(purchase->GetFrameHeight()) / 2.0f, 0.0f));
        purchase->DrawAt(IPoint(0, 0));
        renderDevice.PopMatrix();
        renderDevice.PopMatrix();
    }

    if (hasCount) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(countPosition.x), float(countPosition.y), 0.0f));
        Turn(countAngle);
        // A second flip about the number's own origin cancels the customer's mirroring, so the
        // digits read normally.
        if (mirrored)
            renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        SetCurrentFont(font);
        PrintText(0, 0, std::to_string(count), 1.0f, 2, true);
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}
