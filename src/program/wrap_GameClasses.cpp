// The game's script classes "DataStore", "PeopleParent", "GameInfo" and
// "MorphMap", and the globals that lead to their objects.
#include "base/GameInfo.h"
#include "program/GameScriptApi.h"
#include "trophies/Morpher.h"
#include "base/MyDataStore.h"
#include "people/PeopleParent.h"

#include <memory>

using namespace luabind;

namespace {

// The profile whose script values "lua_Info" names; held so that the store
// outlives the profile's deletion.
std::shared_ptr<GameInfo::PlayerInfo> luaInfoOwner;

// The four wrappers here are free functions taking the object first, which luabind binds like
// methods, so a script still writes gameInfo:getBool("x"). A pointer to a member function carries
// no default arguments; a wrapper settles exactly what a script has to pass, here the name alone.
bool GetGlobalBoolOrFalse(GameInfo& info, const std::string& name) { return info.getBool(name); }
// Scripts must pass both the name and the fallback value; with one argument left out luabind finds
// no matching overload and raises a script error.
float GetGlobalFloat(GameInfo& info, const std::string& name, float def) { return info.getGlobalFloat(name, def); }
// Returns nothing to the script, whatever the member itself may return.
void SetActivePlayer(GameInfo& info, const std::string& name) { info.setActivePlayer(name); }
void SaveGameInfo(GameInfo& info) { info.Save(); }

// Only builds the description of the class; nothing reaches Lua until RegisterGameScriptClasses
// hands the result to module(). No constructor is defined, so scripts cannot create a DataStore
// and work only on objects that C++ gives them.
scope DataStoreClass()
{
    // The member pointers are passed without a cast, so each of these names must stay free of
    // overloads in MyDataStore: a second getInt, say, would make the address ambiguous and stop
    // the build. To bind an overloaded member, cast the pointer or add a wrapper like those above.
    return class_<MyDataStore>("DataStore")
        .def("getInt", &MyDataStore::getInt)
        .def("getBool", &MyDataStore::getBool)
        .def("getString", &MyDataStore::getString)
        .def("getFloat", &MyDataStore::getFloat)
        .def("setString", &MyDataStore::setString)
        .def("setInt", &MyDataStore::setInt)
        .def("setBool", &MyDataStore::setBool)
        .def("setFloat", &MyDataStore::setFloat)
        .def("getSizeArray", &MyDataStore::getSizeArray)
        .def("clearArray", &MyDataStore::clearArray)
        .def("addArrayElem", &MyDataStore::addArrayElem)
        .def("getArrayElem", &MyDataStore::getArrayElem);
}

// Scripts look these methods up by the quoted strings at run time. Renaming a C++ member breaks
// the build here, but changing a string compiles and fails only when a script calls the old name,
// so the strings must stay exactly as the scripts spell them.
scope PeopleParentClass()
{
    typedef PeopleParent P;
    return class_<P>("PeopleParent")
        .def("AcceptMessage", &P::AcceptMessage)
        .def("GetState", &P::GetState)
        .def("CanRunBehaviour", &P::CanRunBehaviour)
        .def("FastFinishCurrentBehaviuor", &P::FastFinishCurrentBehaviuor)
        .def("AddTakeAction", &P::AddTakeAction)
        .def("AddDropAction", &P::AddDropAction)
        .def("AddDropActionInPoint", &P::AddDropActionInPoint)
        .def("AddEndMessageToLastAction", &P::AddEndMessageToLastAction)
        .def("AddStartMessageToLastAction", &P::AddStartMessageToLastAction)
        .def("AddMessageToLastAction", &P::AddMessageToLastAction)
        .def("AddTalkWindowToLastAction", &P::AddTalkWindowToLastAction)
        .def("Wait", &P::Wait)
        .def("RunRandomAction", &P::RunRandomAction)
        .def("RunTalkingAboutPurchase", &P::RunTalkingAboutPurchase)
        .def("WaitText", &P::WaitText)
        .def("WaitOtherPerson", &P::WaitOtherPerson)
        .def("AddAnimByCountAction", &P::AddAnimByCountAction)
        .def("SetPosition", &P::SetPosition)
        .def("RunNewAction", &P::RunNewAction)
        .def("RunGoInHouse", &P::RunGoInHouse)
        .def("InMainMenu", &P::InMainMenu)
        .def("ClearTalkAction", &P::ClearTalkAction)
        .def("AddTalkText", &P::AddTalkText)
        .def("AddTalkTextByTime", &P::AddTalkTextByTime)
        .def("AddTalkActionByTime", &P::AddTalkActionByTime)
        .def("AddTextToFirstAction", &P::AddTextToFirstAction)
        .def("SetPosInRain", &P::SetPosInRain);
}

// Scripts reach the object through the global "gameInfo". Four entries go through the wrappers
// above instead of straight to the member: setActivePlayer, Save, getBool and getGlobalFloat. A
// change to the parameters of one of those members has to be matched in its wrapper.
scope GameInfoClass()
{
    typedef GameInfo G;
    return class_<G>("GameInfo")
        .def("setMusicVolume", &G::setMusicVolume)
        .def("getMusicVolume", &G::getMusicVolume)
        .def("setSoundVolume", &G::setSoundVolume)
        .def("getSoundVolume", &G::getSoundVolume)
        .def("setEnvVolume", &G::setEnvVolume)
        .def("getEnvVolume", &G::getEnvVolume)
        .def("setHintsEnabled", &G::setHintsEnabled)
        .def("isHintsEnabled", &G::isHintsEnabled)
        .def("setFullScreen", &G::setFullScreen)
        .def("isFullScreen", &G::isFullScreen)
        .def("setCustomCursor", &G::setCustomCursor)
        .def("isCustomCursor", &G::isCustomCursor)
        .def("setRelaxMode", &G::setRelaxMode)
        .def("isRelaxMode", &G::isRelaxMode)
        .def("AddNewPlayer", &G::AddNewPlayer)
        .def("DeletePlayer", &G::DeletePlayer)
        .def("RenamePlayer", &G::RenamePlayer)
        .def("setActivePlayer", &SetActivePlayer)
        .def("NoPlayers", &G::NoPlayers)
        .def("getName", &G::getName)
        .def("getPlayerName", &G::getPlayerName)
        .def("getNumberOfPlayers", &G::getNumberOfPlayers)
        .def("GetNumberOfPurchase", &G::GetNumberOfPurchase)
        .def("isPlayerExist", &G::isPlayerExist)
        .def("ContinueSavedGame", &G::ContinueSavedGame)
        .def("ToggleSoundsScreen", &G::ToggleSoundsScreen)
        .def("ShowDebagScreen", &G::ShowDebagScreen)
        .def("SetLevelSystem", &G::SetLevelSystem)
        .def("getGardenIter", &G::getGardenIter)
        .def("getLocalInt", &G::getLocalInt)
        .def("getLocalBool", &G::getLocalBool)
        .def("getLocalString", &G::getLocalString)
        .def("getLocalFloat", &G::getLocalFloat)
        .def("SetRanchName", &G::SetRanchName)
        .def("setLocalString", &G::setLocalString)
        .def("setLocalInt", &G::setLocalInt)
        .def("setLocalBool", &G::setLocalBool)
        .def("setLocalFloat", &G::setLocalFloat)
        .def("PremiumMode", &G::PremiumMode)
        .def("HistoryWasNotShow", &G::HistoryWasNotShow)
        .def("KillSomeHistory", &G::KillSomeHistory)
        .def("StartGardenMusic", &G::StartGardenMusic)
        .def("Save", &SaveGameInfo)
        .def("getBool", &GetGlobalBoolOrFalse)
        .def("setBool", &G::setBool)
        .def("getInt", &G::getInt)
        .def("getFloat", &G::getFloat)
        .def("getGlobalFloat", &GetGlobalFloat)
        .def("HintWasShowed", &G::HintWasShowed)
        .def("ShowHint", &G::ShowHint)
        .def("HintClear", &G::HintClear)
        .def("IsScreenSaver", &G::IsScreenSaver)
        .def("SetScreenSaverMode", &G::SetScreenSaverMode)
        .def("enableScreenSaver", &G::enableScreenSaver)
        .def("setEnableSS", &G::setEnableSS)
        .def("setMuteSS", &G::setMuteSS)
        .def("muteSS", &G::muteSS)
        .def("setRainSS", &G::setRainSS)
        .def("isRainInScreenSaver", &G::isRainInScreenSaver)
        .def("getMusicVolumeInScreenSaver", &G::getMusicVolumeInScreenSaver)
        .def("setMusicVolumeInScreenSaver", &G::setMusicVolumeInScreenSaver)
        .def("getSoundVolumeInScreenSaver", &G::getSoundVolumeInScreenSaver)
        .def("setSoundVolumeInScreenSaver", &G::setSoundVolumeInScreenSaver)
        .def("getEnvVolumeInScreenSaver", &G::getEnvVolumeInScreenSaver)
        .def("setEnvVolumeInScreenSaver", &G::setEnvVolumeInScreenSaver)
        .def("getRainStrenghtSS", &G::getRainStrenghtSS)
        .def("setRainStrenghtSS", &G::setRainStrenghtSS)
        .def("getRandom", &G::getRandom)
        .def("SetTrophyProgress", &G::SetTrophyProgress)
        .def("ShowTrophyRoom", &G::ShowTrophyRoom)
        .def("GetSavedLevelType", &G::GetSavedLevelType)
        .def("GetSavedQuestName", &G::GetSavedQuestName)
        .def("ChangeResolution", &G::ChangeResolution)
        .def("GetGardenProgress", &G::GetGardenProgress)
        .def("SetGardenProgress", &G::SetGardenProgress)
        .def("SetActiveRanch", &G::SetActiveRanch)
        .def("IsRanchReady", &G::IsRanchReady)
        .def("SetBonusLevel", &G::SetBonusLevel)
        .def("IsBonusLevel", &G::IsBonusLevel);
}

// Scripts use this class through the global "morphMap"; like the others it has no constructor for
// them.
scope MorphMapClass()
{
    return class_<MorphMap>("MorphMap").def("Load", &MorphMap::Load).def("Reload", &MorphMap::Reload);
}

} // namespace

// Must run before SetGameScriptGlobals on the same state, because luabind can turn a C++ pointer
// into a script object only once its class is registered. luabind itself must already be opened on
// L.
void RegisterGameScriptClasses(lua_State* L)
{
    // module() without a name puts the class straight into the global table, so scripts see it as
    // plain DataStore. None of the four classes names another as its base, so their order is free.
    module(L)[DataStoreClass()];
    module(L)[PeopleParentClass()];
    module(L)[GameInfoClass()];
    module(L)[MorphMapClass()];
}

// Sets "lua_Info" from the profile active at the moment of the call; the global does not follow a
// later change of profile by itself, so this has to run again for that.
void SetGameScriptGlobals(lua_State* L)
{
    object globalTable = globals(L);
    // A raw pointer is stored without passing ownership: Lua's garbage collector never deletes the
    // object, which must outlive the script state.
    globalTable["gameInfo"] = &gameInfo;
    globalTable["morphMap"] = &morphMap;
    // Replaces the previous hold before the new pointer is published, so no script may run between
    // this line and the next: "lua_Info" could still name the old store. There is one holder for
    // the whole program, so a call for a second Lua state would also end the hold behind the first
    // one's "lua_Info".
    luaInfoOwner = gameInfo.GetActivePlayerShared();
    // Points into the profile object rather than at a copy, so what scripts set through it lands
    // directly in that profile's values.
    globalTable["lua_Info"] = &luaInfoOwner->scriptValues;
}
