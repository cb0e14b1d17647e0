// Named messages, the value sets they carry, and the process-wide queue that
// hands them to the layers once per frame.
#pragma once

#include "core/Types.h"

#include <boost/variant.hpp>

#include <list>
#include <map>
#include <mutex>
#include <string>

namespace GUI {
class Widget;
}

// A bag of named values. Each name holds exactly one value of one of eight
// kinds; a value made by default is the bool false.
class VariableSet {
public:
    typedef boost::variant<bool, int, float, std::string, Color, IPoint, FPoint, GUI::Widget*> Value;

    VariableSet() = default;
    VariableSet(const VariableSet&) = default;
    VariableSet& operator=(const VariableSet&) = default;

    bool findName(const std::string& name) const;

    // A getter looks the name up and inserts the bool false when it is absent.
    // A value of another kind throws boost::bad_get; so does every getter
    // except getBool for a name that was absent.
    bool getBool(const std::string& name);
    int getInt(const std::string& name);
    float getFloat(const std::string& name);
    std::string getString(const std::string& name);
    Color getColor(const std::string& name);
    IPoint getPoint(const std::string& name);
    FPoint getFPoint(const std::string& name);
    GUI::Widget* getWidget(const std::string& name);

    void setBool(const std::string& name, bool value);
    void setInt(const std::string& name, int value);
    void setFloat(const std::string& name, float value);
    void setString(const std::string& name, const std::string& value);
    void setColor(const std::string& name, const Color& value);
    void setPoint(const std::string& name, const IPoint& value);
    void setFPoint(const std::string& name, const FPoint& value);
    void setWidget(const std::string& name, GUI::Widget* value);

    void reset();
    void eraseName(const std::string& name);

    // Read-only access for code that walks all values (saving, debugging).
    const std::map<std::string, Value>& values() const { return _values; }

private:
    template <class T> T& get(const std::string& name);

    std::map<std::string, Value> _values;
};

// A named message: what receivers test is the name (the publisher); the target
// layer, a text, an integer and a value set travel with it.
class Message {
public:
    Message();
    explicit Message(const std::string& name);
    Message(const std::string& name, const std::string& data);
    Message(const std::string& name, int integer);
    Message(const std::string& name, const std::string& data, int integer);
    explicit Message(int integer);

    std::string getPublisher() const { return publisher; }
    std::string getTargetLayer() const { return targetLayer; }
    void setTargetLayer(const std::string& layer) { targetLayer = layer; }
    std::string getData() const { return data; }
    int getIntegerParam() const { return integerParam; }
    VariableSet& getVariables() { return variables; }
    const VariableSet& getVariables() const { return variables; }

    bool is(const std::string& name) const { return publisher == name; }
    bool is(const std::string& name, const std::string& text) const
    {
        return publisher == name && data == text;
    }

    std::string publisher;
    std::string targetLayer;
    std::string data;
    int integerParam = 0;
    VariableSet variables;
};

namespace Core {

// The message queue. Messages put during a frame wait in `queue`; a name that
// starts with "post:" waits in `posted` until the end of the frame and then
// joins the queue without the prefix.
//
// The loader thread's scripts put messages while the main thread delivers
// them and moves the posted ones, so every operation holds the queue's own
// lock for its whole (short) run. No handler ever runs under it.
class MessageManagerImpl {
public:
    void putMessage(const Message& message);

    // Removes and returns the message put last (last in, first out). The
    // caller checks isEmpty first.
    Message PopMessage();
    bool isEmpty() const;

    // Once per frame, after drawing: posted messages lose one "post:" prefix
    // and are queued; one that still starts with "post:" stays posted.
    void MovePosted();

    // Empties both lists.
    void ClearAll();

    // Drops the messages waiting for delivery and keeps those posted for the
    // next frame. The screen calls it whenever its layer stack changes.
    void DiscardQueued();

    // Copies of the two lists (for tests and debugging).
    std::list<Message> queued() const;
    std::list<Message> postedMessages() const;

private:
    void PutLocked(const Message& message);

    mutable std::mutex lock;
    std::list<Message> queue;
    std::list<Message> posted;
};

// The one queue of the process.
extern MessageManagerImpl messageManager;

} // namespace Core
