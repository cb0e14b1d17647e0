/*
 * Stores named values of several kinds, builds messages, and queues them for delivery. Values live
 * in a map of variants, where setters choose the kind and getters demand the same one. Messages go
 * into one of two lists by the prefix of their name; MovePosted later carries posted ones into the
 * queue, from which PopMessage takes them. One mutex covers both lists.
 */
#include "core/Message.h"

#include <utility>

// ---------------------------------------------------------------------------
// VariableSet

bool VariableSet::findName(const std::string& name) const
{
    // Looks without inserting, unlike the getters. After a getter has been called for an absent
    // name, this answers true for it.
    return _values.find(name) != _values.end();
}

// The kind must match exactly, with no conversion: after setInt("n", 3), getFloat("n") throws. The
// template is defined here, so its uses belong in this file.
template <class T> T& VariableSet::get(const std::string& name)
{
    // operator[] inserts a default value (the bool false) for a new name, so
    // an absent name reads as false and raises for every other kind.
    return boost::get<T>(_values[name]);
}

bool VariableSet::getBool(const std::string& name) { return get<bool>(name); }
int VariableSet::getInt(const std::string& name) { return get<int>(name); }
float VariableSet::getFloat(const std::string& name) { return get<float>(name); }
std::string VariableSet::getString(const std::string& name) { return get<std::string>(name); }
Color VariableSet::getColor(const std::string& name) { return get<Color>(name); }
IPoint VariableSet::getPoint(const std::string& name) { return get<IPoint>(name); }
FPoint VariableSet::getFPoint(const std::string& name) { return get<FPoint>(name); }
GUI::Widget* VariableSet::getWidget(const std::string& name) { return get<GUI::Widget*>(name); }

// Setting a name again replaces both value and kind, so a getter of the earlier kind then throws.
void VariableSet::setBool(const std::string& name, bool value) { _values[name] = value; }
void VariableSet::setInt(const std::string& name, int value) { _values[name] = value; }
void VariableSet::setFloat(const std::string& name, float value) { _values[name] = value; }
void VariableSet::setString(const std::string& name, const std::string& value) { _values[name] = value; }
void VariableSet::setColor(const std::string& name, const Color& value) { _values[name] = value; }
void VariableSet::setPoint(const std::string& name, const IPoint& value) { _values[name] = value; }
void VariableSet::setFPoint(const std::string& name, const FPoint& value) { _values[name] = value; }
// Only the pointer is kept; the set neither owns nor deletes the widget, which must outlive its
// use through this set.
void VariableSet::setWidget(const std::string& name, GUI::Widget* value) { _values[name] = value; }

void VariableSet::reset() { _values.clear(); }
void VariableSet::eraseName(const std::string& name) { _values.erase(name); }

// ---------------------------------------------------------------------------
// Message

Message::Message() = default;
Message::Message(const std::string& name) : publisher(name) {}
Message::Message(const std::string& name, const std::string& text) : publisher(name), data(text) {}
Message::Message(const std::string& name, int integer) : publisher(name), integerParam(integer) {}
Message::Message(const std::string& name, const std::string& text, int integer)
    : publisher(name), data(text), integerParam(integer)
{
}
Message::Message(int integer) : integerParam(integer) {}

// ---------------------------------------------------------------------------
// Message queue

namespace Core {

MessageManagerImpl messageManager;

namespace {
const char postPrefix[] = "post:";
// Counts the characters without the terminating zero and must change together with postPrefix.
const std::size_t postPrefixLength = 5;

bool IsPosted(const std::string& name)
{
    // A name shorter than the prefix, even an empty one, simply compares unequal.
    return name.compare(0, postPrefixLength, postPrefix) == 0;
}
} // namespace

// The caller must already hold the lock. It is not recursive, so locking here, or calling
// putMessage from MovePosted, would block the thread on itself.
void MessageManagerImpl::PutLocked(const Message& message)
{
    if (IsPosted(message.publisher)) {
        posted.push_back(message);
    } else {
        queue.push_back(message);
    }
}

void MessageManagerImpl::putMessage(const Message& message)
{
    std::lock_guard<std::mutex> guard(lock);
    PutLocked(message);
}

Message MessageManagerImpl::PopMessage()
{
    std::lock_guard<std::mutex> guard(lock);
    // Another thread can empty the queue between the caller's isEmpty and this call, so the check
    // is repeated under the lock; an empty queue yields a message with no name.
    if (queue.empty()) {
        return Message();
    }
    // The message is moved out before pop_back destroys its node.
    Message last = std::move(queue.back());
    queue.pop_back();
    return last;
}

bool MessageManagerImpl::isEmpty() const
{
    std::lock_guard<std::mutex> guard(lock);
    return queue.empty();
}

void MessageManagerImpl::MovePosted()
{
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = posted.begin(); it != posted.end();) {
        Message plain = *it;
        plain.publisher.erase(0, postPrefixLength);
        if (IsPosted(plain.publisher)) {
            ++it;
            continue;
        }
        // erase returns the next position, which keeps the walk valid. The stripped name, such as
        // "Start" from "post:Start", then goes to the back of the queue, so posted is not extended
        // during the loop.
        it = posted.erase(it);
        PutLocked(plain);
    }
}

void MessageManagerImpl::ClearAll()
{
    std::lock_guard<std::mutex> guard(lock);
    queue.clear();
    posted.clear();
}

void MessageManagerImpl::DiscardQueued()
{
    std::lock_guard<std::mutex> guard(lock);
    queue.clear();
}

// The copy is made while the lock is held, so the caller can walk it freely; later changes to the
// queue do not show in it.
std::list<Message> MessageManagerImpl::queued() const
{
    std::lock_guard<std::mutex> guard(lock);
    return queue;
}

std::list<Message> MessageManagerImpl::postedMessages() const
{
    std::lock_guard<std::mutex> guard(lock);
    return posted;
}

} // namespace Core
