/*
 * Gives the screen's calls their resting answers: updating and drawing do nothing, and the queue
 * asks for its next step a second later. A Customer reads its modes through its widget pointer.
 */
#include "CustomersWidget.h"

#include "CustomerTable.h"
#include "SkeletalCustomer.h"

namespace {

// How long the empty queue waits before it is asked again.
const float kQueueStep = 1.0f;

} // namespace

void CustomersWidget::Init()
{
}

void CustomersWidget::Destroy()
{
    // Only the pointer is dropped; the clock is not deleted here.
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

// Constructor and destructor are defined here because the unique_ptr members need complete types,
// which the header only declares.
Customer::Customer() = default;

Customer::~Customer() = default;

bool Customer::IsNormalMode() const
{
    // Without a widget a customer counts as in normal mode, but not in finish-pile mode.
    return widget == nullptr || widget->normalMode;
}

bool Customer::IsFinishPileMode() const
{
    return widget != nullptr && widget->IsFinishPileMode();
}

void Customer::AcceptMessage(const Message& message)
{
    // Other messages leave the state alone.
    if (message.is("Finish"))
        state = 4;
}
