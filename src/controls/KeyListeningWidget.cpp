/*
 * Maps key codes to message names and queues the matching message when a key press arrives. The
 * constructor fills the map once from the "keys" element, turning each "value" text into a code
 * through KeyCodeOf, which asks the key table for "VK_" names and works out the others as numbers.
 * AcceptMessage later only negates the incoming code and looks it up.
 */
#include "controls/KeyListeningWidget.h"

#include "core/Log.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "gui/WidgetFactory.h"

#include <cstdio>

namespace {

const std::map<std::string, int>& VirtualKeys()
{
    // Built on the first call and then kept, so callers may hold the reference.
    static const std::map<std::string, int> keys = [] {
        std::map<std::string, int> m = {
            {"VK_BACK", 8},     {"VK_TAB", 9},        {"VK_RETURN", 13},    {"VK_SHIFT", 16},
            {"VK_CONTROL", 17}, {"VK_MENU", 18},      {"VK_PAUSE", 19},     {"VK_CAPITAL", 20},
            {"VK_ESCAPE", 27},  {"VK_SPACE", 32},     {"VK_PRIOR", 33},     {"VK_NEXT", 34},
            {"VK_END", 35},     {"VK_HOME", 36},      {"VK_LEFT", 37},      {"VK_UP", 38},
            {"VK_RIGHT", 39},   {"VK_DOWN", 40},      {"VK_INSERT", 45},    {"VK_DELETE", 46},
            {"VK_LWIN", 91},    {"VK_RWIN", 92},      {"VK_APPS", 93},      {"VK_MULTIPLY", 106},
            {"VK_ADD", 107},    {"VK_SEPARATOR", 108}, {"VK_SUBTRACT", 109}, {"VK_DECIMAL", 110},
            {"VK_DIVIDE", 111}, {"VK_NUMLOCK", 144},  {"VK_SCROLL", 145}};
        // The regular runs of codes are computed: "VK_7" gives 55, "VK_NUMPAD7" gives 103, and
        // below "VK_A" gives 65 and "VK_F12" gives 123.
        for (int i = 0; i < 10; ++i) {
            m["VK_" + std::to_string(i)] = 48 + i;
            m["VK_NUMPAD" + std::to_string(i)] = 96 + i;
        }
        for (char c = 'A'; c <= 'Z'; ++c)
            m[std::string("VK_") + c] = c;
        for (int i = 1; i <= 12; ++i)
            m["VK_F" + std::to_string(i)] = 111 + i;
        return m;
    }();
    return keys;
}

void LogProblem(const std::string& widget, const std::string& text)
{
    appLog.WriteError("KeyListeningWidget", "\"" + widget + "\": " + text);
}

} // namespace

int KeyListeningWidget::VirtualKeyCode(const std::string& name)
{
    const auto& keys = VirtualKeys();
    auto it = keys.find(name);
    return it == keys.end() ? 0 : it->second;
}

int KeyListeningWidget::KeyCodeOf(const std::string& value)
{
    if (value.compare(0, 3, "VK_") == 0)
        return VirtualKeyCode(value);
    // A text that starts with '0' counts as 0 whatever follows, so "013" is not 13.
    if (value.empty() || value[0] == '0')
        return 0;
    const bool negative = value[0] == '-';
    // Every character counts as its distance from '0', digit or not; the
    // sum wraps rather than overflowing on a long text.
    unsigned int n = 0;
    // "-97" skips the sign, builds 9 and then 97, and is returned as -97; "1A" gives 10 + 17 = 27.
    for (size_t i = negative ? 1 : 0; i < value.size(); ++i)
        n = n * 10u + static_cast<unsigned int>(static_cast<unsigned char>(value[i]) - '0');
    const int code = static_cast<int>(n);
    return negative ? static_cast<int>(0u - n) : code;
}

KeyListeningWidget::KeyListeningWidget(const std::string& name, TiXmlElement* element) : GUI::Widget(name)
{
    TiXmlElement* keys = element ? element->FirstChildElement("keys") : nullptr;
    if (!keys) {
        LogProblem(name, "no \"keys\" element; it answers no key");
        return;
    }
    for (TiXmlElement* key = keys->FirstChildElement(); key; key = key->NextSiblingElement()) {
        const char* value = key->Attribute("value");
        const char* message = key->Attribute("message");
        if (!value || !message) {
            LogProblem(name, "a key without \"value\" or \"message\" is skipped");
            continue;
        }
        const std::string text = value;
        // A lone "-" has no characters to count and would come out as code 0.
        if (text.empty() || text == "-") {
            LogProblem(name, "the key value \"" + text + "\" names no key; skipped");
            continue;
        }
        // When two entries give the same code, the later one replaces the message of the earlier.
        keyMessages[KeyCodeOf(text)] = message;
    }
    if (keyMessages.empty())
        LogProblem(name, "\"keys\" lists no usable key");
}

void KeyListeningWidget::AcceptMessage(const Message& message)
{
    if (!message.is("KeyPress"))
        return;
    int key = 0;
    if (std::sscanf(message.getData().c_str(), "%d", &key) != 1)
        return;
    // Data "-13" looks up 13, the code of "VK_RETURN"; data "97" looks up -97. The negation is
    // done unsigned because negating the smallest int would overflow.
    auto it = keyMessages.find(static_cast<int>(0u - static_cast<unsigned int>(key)));
    if (it != keyMessages.end())
        Core::messageManager.putMessage(Message(it->second));
}

GUI::Widget* CreateKeyListeningWidget(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<KeyListeningWidget>(element);
}
