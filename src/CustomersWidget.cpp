#include "CustomersWidget.h"

namespace {

// How long the empty queue waits before it is asked again.
const float kQueueStep = 1.0f;

} // namespace

void CustomersWidget::Init()
{
}

void CustomersWidget::Destroy()
{
    clock = nullptr;
}

void CustomersWidget::StartLevel(float, bool collector)
{
    collectorLevel = collector;
    finishing = false;
}

void CustomersWidget::LoadLevelCustomers(TiXmlElement*)
{
}

void CustomersWidget::SaveCustomers(TiXmlElement*)
{
}

void CustomersWidget::Update(float)
{
}

float CustomersWidget::UpdateQueue()
{
    return kQueueStep;
}

void CustomersWidget::Draw()
{
}

bool CustomersWidget::IsUnderMouse(const IPoint&)
{
    return false;
}

void CustomersWidget::DevMouseMove(const IPoint&)
{
}

void CustomersWidget::AcceptMessage(const Message&)
{
}

void CustomersWidget::IsSomeBodyWantsThisVegetable(const Message&, Message& answer)
{
    answer = Message("No");
}
