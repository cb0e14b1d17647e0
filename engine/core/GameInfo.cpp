/*
 * Keeps typed game variables by name and carries them to and from TinyXML elements. getValueText
 * and setString cut a prefix off the name to pick one of three maps, or pass a "local:" name to
 * the subclass through virtual calls; the typed global functions use the name as given, in the
 * global map. ReadGlobals and WriteGlobals move that map through ReadDataElems and WriteDataElems,
 * which handle one element at a time. Only setString calls the refresh hook, after it has stored
 * the text.
 */
#include "core/GameInfo.h"

#include "core/Convert.h"
#include "core/Log.h"
#include "core/NumberScan.h"

#include <tinyxml.h>

#include <atomic>

IGameInfo* gameInfoInstance = nullptr;

namespace {
std::atomic<void (*)()> textRefreshHook{nullptr};
} // namespace

void SetTextRefreshHook(void (*refresh)())
{
    textRefreshHook.store(refresh);
}

// ---- DataElem -----------------------------------------------------------------

void DataElem::setInt(int value)
{
    // The other fields keep their old values in memory but are not saved. After setInt(5) and then
    // setString("a"), intValue is still 5; WriteDataElem writes only the string, so after a save
    // and load intValue is 0.
    kind = Int;
    intValue = value;
}

void DataElem::setFloat(float value)
{
    kind = Float;
    floatValue = value;
}

void DataElem::setString(const std::string& value)
{
    kind = String;
    stringValue = value;
}

void DataElem::setBool(bool value)
{
    kind = Bool;
    boolValue = value;
}

void DataElem::setPoint(const IPoint& value)
{
    kind = Point;
    pointValue = value;
}

void DataElem::setRect(const IRect& value)
{
    kind = Rect;
    rectValue = value;
}

namespace {

// TinyXML returns null for a missing attribute, and a std::string must not be built from null. A
// missing attribute and an empty one therefore look the same to the callers.
std::string Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? std::string(value) : std::string();
}

int IntAttribute(const TiXmlElement* element, const char* name)
{
    return StringToInt(Attribute(element, name));
}

// Nine significant digits are enough to read every float back unchanged;
// player data must survive any number of saves and loads.
std::string FloatText(float value)
{
    // With the six digits of a plain %g, one third would be written as 0.333333 and read back as a
    // different float; nine digits give 0.333333343.
    return Core::FormatDouble("%.9g", double(value));
}

} // namespace

// Type names must match exactly, so "Int" falls through to None. That last branch changes only the
// kind, so an elem used before would keep its old values; ReadDataElems passes a new one each
// time.
void ReadDataElem(const TiXmlElement* element, DataElem& elem)
{
    const std::string type = Attribute(element, "type");
    if (type == "int") {
        elem.setInt(IntAttribute(element, "value"));
    } else if (type == "float") {
        elem.setFloat(StringToFloat(Attribute(element, "value")));
    } else if (type == "string") {
        elem.setString(Attribute(element, "value"));
    } else if (type == "bool") {
        const std::string value = Attribute(element, "value");
        elem.setBool(value == "true" || value == "1");
    } else if (type == "point") {
        elem.setPoint(IPoint(IntAttribute(element, "x"), IntAttribute(element, "y")));
    } else if (type == "rect") {
        elem.setRect(IRect(IntAttribute(element, "x"), IntAttribute(element, "y"), IntAttribute(element, "w"),
                           IntAttribute(element, "h")));
    } else {
        elem.kind = DataElem::None;
    }
}

void WriteDataElem(TiXmlElement* parent, const std::string& name, const DataElem& elem)
{
    TiXmlElement child("DataElem");
    child.SetAttribute("name", name);
    switch (elem.kind) {
    case DataElem::Int:
        child.SetAttribute("type", "int");
        child.SetAttribute("value", IntToString(elem.intValue));
        break;
    case DataElem::Float:
        child.SetAttribute("type", "float");
        child.SetAttribute("value", FloatText(elem.floatValue));
        break;
    case DataElem::String:
        child.SetAttribute("type", "string");
        child.SetAttribute("value", elem.stringValue);
        break;
    case DataElem::Bool:
        child.SetAttribute("type", "bool");
        child.SetAttribute("value", elem.boolValue ? "1" : "0");
        break;
    case DataElem::Point:
        child.SetAttribute("type", "point");
        child.SetAttribute("x", IntToString(elem.pointValue.x));
        child.SetAttribute("y", IntToString(elem.pointValue.y));
        break;
    case DataElem::Rect:
        child.SetAttribute("type", "rect");
        child.SetAttribute("x", IntToString(elem.rectValue.x));
        child.SetAttribute("y", IntToString(elem.rectValue.y));
        child.SetAttribute("w", IntToString(elem.rectValue.width));
        child.SetAttribute("h", IntToString(elem.rectValue.height));
        break;
    // ReadDataElem does not know "none" and turns it back into kind None, so the variable's name
    // survives a save and load.
    default:
        child.SetAttribute("type", "none");
        break;
    }
    // TinyXML inserts a copy, which the parent owns. The local child must be complete by now, as
    // later changes to it would not reach the document.
    parent->InsertEndChild(child);
}

void ReadDataElems(const TiXmlElement* parent, DataElemMap& elems)
{
    if (!parent)
        return;
    for (const TiXmlElement* child = parent->FirstChildElement("DataElem"); child;
         child = child->NextSiblingElement("DataElem")) {
        const char* name = child->Attribute("name");
        if (!name) {
            appLog.LogError("DataElem without a name skipped");
            continue;
        }
        const char* type = child->Attribute("type");
        const char* value = child->Attribute("value");
        // The check only reports; the element is still stored. Points and rects are written
        // without a "value" attribute, so they pass by it.
        if (type && value && !Core::TextFitsType(type, value))
            appLog.LogError(std::string("DataElem ") + name + " of type " + type + " holds \"" + value +
                            "\", which is no " + type + "; it reads as " +
                            (std::string(type) == "bool" ? "false" : "0"));
        // A new elem for each child keeps fields of the previous one from leaking in, and the
        // assignment replaces all fields of an earlier entry with the same name.
        DataElem elem;
        ReadDataElem(child, elem);
        elems[name] = elem;
    }
}

void WriteDataElems(TiXmlElement* parent, const DataElemMap& elems)
{
    if (!parent)
        return;
    for (const auto& entry : elems)
        WriteDataElem(parent, entry.first, entry.second);
}

// ---- IGameInfo -----------------------------------------------------------------

namespace {

const std::string kGlobal = "global:";
const std::string kLocal = "local:";
const std::string kTemp = "temp:";
const std::string kConst = "const:";

// Sets rest only on a match, so a caller can try one prefix after another. "temp:coins" gives
// "coins"; a name shorter than the prefix does not match.
bool CutPrefix(const std::string& name, const std::string& prefix, std::string& rest)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    rest = name.substr(prefix.size());
    return true;
}

// Uses find, so that asking for a variable does not create it. The default stands in only for a
// missing name: an entry that was only ever set as an int gives "".
std::string StringOf(const DataElemMap& map, const std::string& name, const std::string& def)
{
    auto it = map.find(name);
    return it == map.end() ? def : it->second.stringValue;
}

} // namespace

IGameInfo::IGameInfo()
{
    gameInfoInstance = this;
}

IGameInfo::~IGameInfo()
{
    // When a second object has been made since, the pointer names that one and must survive the
    // destruction of the first.
    if (gameInfoInstance == this)
        gameInfoInstance = nullptr;
}

std::string IGameInfo::getValueText(const std::string& name, const std::string& def)
{
    std::string rest;
    if (CutPrefix(name, kGlobal, rest))
        return StringOf(globals, rest, def);
    if (CutPrefix(name, kLocal, rest)) {
        std::string out;
        GetLocalValue(out, rest, def);
        return out;
    }
    if (CutPrefix(name, kTemp, rest))
        return StringOf(temps, rest, def);
    if (CutPrefix(name, kConst, rest))
        return StringOf(consts, rest, def);
    // "score" and "temp:score" are the same variable. A misspelt prefix such as "Global:score"
    // also ends here, with the whole text as its name.
    return StringOf(temps, name, def);
}

void IGameInfo::setString(const std::string& name, const std::string& text)
{
    std::string rest;
    if (CutPrefix(name, kGlobal, rest))
        globals[rest].setString(text);
    else if (CutPrefix(name, kLocal, rest))
        setLocalString(rest, text);
    else if (CutPrefix(name, kTemp, rest))
        temps[rest].setString(text);
    else if (!CutPrefix(name, kConst, rest))
        temps[name].setString(text);
    // Runs after the store so that the refreshed texts can read the new value, and also for a
    // "const:" name, which stored nothing. The pointer is loaded once, so the test and the call
    // use the same function.
    if (void (*refresh)() = textRefreshHook.load())
        refresh();
}

// No conversion takes place: after setGlobalString("n", "12") on a new variable, getGlobalInt("n",
// 5) gives 0, neither 12 nor 5.
int IGameInfo::getGlobalInt(const std::string& name, int def)
{
    auto it = globals.find(name);
    return it == globals.end() ? def : it->second.intValue;
}

float IGameInfo::getGlobalFloat(const std::string& name, float def)
{
    auto it = globals.find(name);
    return it == globals.end() ? def : it->second.floatValue;
}

bool IGameInfo::getGlobalBool(const std::string& name, bool def)
{
    auto it = globals.find(name);
    return it == globals.end() ? def : it->second.boolValue;
}

std::string IGameInfo::getGlobalText(const std::string& name, const std::string& def)
{
    return StringOf(globals, name, def);
}

// Looks in the global store, whereas getValueText takes the same bare name for a temporary
// variable.
bool IGameInfo::getBool(const std::string& name)
{
    return getGlobalBool(name, false);
}

void IGameInfo::setGlobalInt(const std::string& name, int value)
{
    // The prefix is not cut here: "global:n" would become an entry of that full name, which
    // getValueText("global:n") does not find, since it looks for "n".
    globals[name].setInt(value);
}

void IGameInfo::setGlobalBool(const std::string& name, bool value)
{
    globals[name].setBool(value);
}

void IGameInfo::setGlobalString(const std::string& name, const std::string& text)
{
    globals[name].setString(text);
}

bool IGameInfo::hasGlobal(const std::string& name)
{
    return globals.find(name) != globals.end();
}

void IGameInfo::ReadGlobals(const TiXmlElement* parent)
{
    // ReadDataElems only adds and replaces, so without the clear, variables absent from the
    // document would remain. A null parent leaves the store empty.
    globals.clear();
    ReadDataElems(parent, globals);
}

void IGameInfo::WriteGlobals(TiXmlElement* parent)
{
    // Children already in the parent stay, so writing twice into one parent doubles the elements.
    WriteDataElems(parent, globals);
}
