#include "app/Application.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/Xml.h"

namespace Core {

// KeyMap.xml: <KeyMap><Key key="Z" script="..."/>...</KeyMap>. The code of
// the key's first character (0 to 90, compared with virtual-key codes)
// selects the script; a later entry replaces an earlier one.
void Application::LoadKeyMap()
{
    if (!FileExists("KeyMap.xml"))
        return;
    Xml::TiXmlDocument doc;
    if (!doc.LoadFile("KeyMap.xml")) {
        appLog.LogError("Can't load KeyMap.xml!");
        return;
    }
    TiXmlElement* root = doc.RootElement();
    if (!root)
        return;
    for (TiXmlElement* key = root->FirstChildElement("Key"); key; key = key->NextSiblingElement("Key")) {
        const std::string name = GetXmlAttributeString(key, "key");
        const int code = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
        if (code > 90)
            continue;
        keyScripts[code] = GetXmlAttributeString(key, "script");
    }
}

} // namespace Core
