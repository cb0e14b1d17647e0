#pragma once
// Turns key presses into named messages for a layer's script (layer type
// "KeyListeningWidget"). The element lists keys under "keys", each child with
// a "value" (a "VK_" key name or a number) and the "message" to queue. The
// layer hands its widgets "KeyPress" with minus the key code for a key going
// down and the character code for a typed character; the widget negates it,
// so a "VK_" name or a positive number answers a key and a negative number a
// typed character.

#include "gui/Widget.h"

#include <map>
#include <string>

class KeyListeningWidget : public GUI::Widget
{
public:
    KeyListeningWidget(const std::string& name, TiXmlElement* element);

    void AcceptMessage(const Message& message) override;

    // The key code a "value" text names: a "VK_" name through the key table
    // (0 for a name the table lacks), otherwise the number spelled by an
    // optional "-" and the characters after it.
    static int KeyCodeOf(const std::string& value);
    // The code of a "VK_" name, 0 when unknown.
    static int VirtualKeyCode(const std::string& name);

    const std::map<int, std::string>& GetKeyMessages() const { return keyMessages; }

private:
    std::map<int, std::string> keyMessages;
};

GUI::Widget* CreateKeyListeningWidget(TiXmlElement* element);
