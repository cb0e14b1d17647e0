#pragma once

// Game variables: typed values kept by name in a global store (saved with
// the player data), a temporary store for the current run and a constant
// store filled by the game. Per-player ("local:") variables belong to the
// game's own subclass, which keeps them in the player profile.

#include "core/Types.h"

#include <map>
#include <string>

class TiXmlElement;

// One typed value. Setting a value changes the kind and the field of that
// kind only; the other fields keep what they held.
struct DataElem
{
    enum Kind { None = 0, Int = 1, Float = 2, String = 3, Bool = 4, Point = 5, Rect = 6 };

    int kind = None;
    int intValue = 0;
    float floatValue = 0.0f;
    bool boolValue = false;
    std::string stringValue;
    IPoint pointValue;
    IRect rectValue;

    void setInt(int value);
    void setFloat(float value);
    void setString(const std::string& value);
    void setBool(bool value);
    void setPoint(const IPoint& value);
    void setRect(const IRect& value);
};

typedef std::map<std::string, DataElem> DataElemMap;

// Parses one "DataElem" element's type and value into `elem` (the name is
// the caller's business). A missing or unknown type gives kind 0, missing
// values read as 0 or empty.
void ReadDataElem(const TiXmlElement* element, DataElem& elem);
// Appends a "DataElem" child named `name` to the parent.
void WriteDataElem(TiXmlElement* parent, const std::string& name, const DataElem& elem);
// Reads every "DataElem" child of the parent, in document order, into the
// map under its "name"; a later element replaces an earlier one of the same
// name. Elements without a name are logged and skipped.
void ReadDataElems(const TiXmlElement* parent, DataElemMap& elems);
// Appends one "DataElem" child per entry, in name order.
void WriteDataElems(TiXmlElement* parent, const DataElemMap& elems);

// The engine's side of the game variables. The game derives its own class,
// which implements the "local:" variables. The name's prefix chooses the
// store: "global:", "local:", "temp:", "const:"; a name without a known
// prefix is a temporary variable. Names compare byte by byte.
class IGameInfo
{
public:
    // Records the object in gameInfoInstance.
    IGameInfo();
    IGameInfo(const IGameInfo&) = delete;
    IGameInfo& operator=(const IGameInfo&) = delete;

    // The text of the "local:" variable `name` (prefix removed), or `def`.
    virtual void GetLocalValue(std::string& out, const std::string& name, const std::string& def) = 0;
    // Stores the "local:" variable `name` (prefix removed) as text.
    virtual void setLocalString(const std::string& name, const std::string& text) = 0;

    // Clears gameInfoInstance when it names this object.
    virtual ~IGameInfo();

    // The string field of the variable, whatever its kind; `def` when absent.
    std::string getValueText(const std::string& name, const std::string& def);
    // Stores the text (nothing for "const:"), then asks every text that shows
    // variables to lay itself out again.
    void setString(const std::string& name, const std::string& text);

    // Typed access to the global store (names without prefix): the field of
    // the requested type whatever the variable's kind, `def` when absent.
    int getGlobalInt(const std::string& name, int def);
    float getGlobalFloat(const std::string& name, float def);
    bool getGlobalBool(const std::string& name, bool def);
    std::string getGlobalText(const std::string& name, const std::string& def);
    bool getBool(const std::string& name);
    // These leave the texts as they are laid out.
    void setGlobalInt(const std::string& name, int value);
    void setGlobalBool(const std::string& name, bool value);
    void setGlobalString(const std::string& name, const std::string& text);
    bool hasGlobal(const std::string& name);

    // Replaces the global store by the "DataElem" children of the parent.
    void ReadGlobals(const TiXmlElement* parent);
    // Appends the global store to the parent, in name order.
    void WriteGlobals(TiXmlElement* parent);

    DataElemMap globals;
    DataElemMap temps;
    DataElemMap consts;
};

// The game's variables object, set by its constructor.
extern IGameInfo* gameInfoInstance;

// What setString calls to have every text that shows variables laid out
// again. The program's text table installs it when it is made and takes it
// away when it is destroyed; until then there is no text to refresh.
void SetTextRefreshHook(void (*refresh)());
