// The game's free script functions: the characters', the talk and dialogue
// ones, and those of the ranch, the clock and small utilities. Each acts on
// the current character, ranch scene or hub; when that is missing it writes
// one log line naming the function and answers neutrally (nothing, false, 0,
// "", nil, (0, 0)).
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <ctime>
#include <functional>
#include <string>

class PeopleParent;

namespace GameScript {

// ---- characters ------------------------------------------------------------
void Linda_WalkTo(const IPoint& point, int pathFlag, float speed);
void Linda_PlayAnim(const std::string& animation, float factor, int count, bool flag);
void Linda_PlayReversedAnim(const std::string& animation, float factor, int count, bool flag);
void SetActiveLinda(bool on);

void Tom_WalkTo(const IPoint& point, int pathFlag, float speed);
void Tom_SlinkTo(const IPoint& point, int pathFlag, float speed);
void Tom_RunTo(const IPoint& point, int pathFlag, float speed);
void Tom_RunChickenTo(const IPoint& point, int pathFlag, float speed);
void Tom_WalkToObject(const std::string& pointName, int pathFlag, float speed);
void Tom_PlayAnim(const std::string& animation, float factor, int count, bool flag);
bool Tom_RunRandomWalking(int count, const std::string& text);
void Tom_PlayReversedAnim(const std::string& animation, float factor, int count, bool flag);
void Tom_RunFall(const std::string& text, int number);
void Tom_RunHunter();
void Tom_RunCatchChicken(const std::string& text);
bool Tom_RunRogatka(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
bool Tom_RunTalkChicken(const std::string& text);
void Tom_RunPlayWithDog(const std::string& text);
void Tom_RunKickBall(const std::string& first, const std::string& second);
void Tom_RunSprinkler(const std::string& text);

void LP_WalkToObject(const std::string& pointName, int pathFlag, float speed);
void LP_WalkTo(const IPoint& point, int pathFlag, float speed);
void LP_PlayAnim(const std::string& animation, float factor, int count, bool flag);
bool LP_RunRandomWalking(int count, const std::string& text);
void LP_PlayReversedAnim(const std::string& animation, float factor, int count, bool flag);
void LP_RunTalkPhone(const std::string& text);
void LP_RunDarts(const std::string& first, const std::string& second);
void LP_RunWatercan(const std::string& text);
void LP_RunFeedHen(const std::string& first, const std::string& second);
void LP_RunTalkWithDog(const std::string& first, const std::string& second);
void LP_ShowDream(const std::string& text);
void LP_RunRockingChair(const std::string& text);
void LP_RunGamak(const std::string& text);
void LP_RunHelloPlayer(const std::string& text);
void LP_RunSprinkler(const std::string& text);
void LP_RunHoney(const std::string& first, const std::string& second);
void LP_RunShears(const std::string& first, const std::string& second);
void LP_RunFeedDog(const std::string& text);
void LP_PlayButterfly(const std::string& text);
void LP_PutInHouse(float time);
void LP_SetPosition(const IPoint& point);
// The ranch hand's position, each coordinate cut toward zero.
IPoint LP_getPos();
float LP_getX();
float LP_getY();
void LP_FastFinishCurrentBehav();
// The ranch's bought level of the purchase; 0 for a name outside the table.
int LP_GetPurchaseProgress(const std::string& purchase);
// A wait of the ranch hand (action kind 0, factor 1.0).
void RunIdle(float time, int value, bool flag);

// `run` false: the dog's walk; true: its run.
void Dog_WalkTo(const IPoint& point, int pathFlag, float speed, bool run);
void Dog_PlayAnim(const std::string& animation, float factor, int count, bool flag);
void Dog_PlayReversedAnim(const std::string& animation, float factor, int count, bool flag);
void Dog_FastFinishCurrentBehav();
// Stores the dog's name in the active ranch and in "local:DogName", and lays
// out again the texts that show it.
void Dog_SetName(const std::string& name);
void Dog_GoInKennel();
void Dog_RunPlayBall();

// "Tom", "Vurir", "Dog" or "Linda" (exact); null, reported, for another name
// and null, logged, when that person is not about.
PeopleParent* GetPers(const std::string& name);
// Whether the active ranch's progress shows the purchase; false for a name
// outside the table or a progress too short to hold it (both reported).
bool IsPurchaseExist(const std::string& purchase);
std::string GetMemSize();

// ---- talk and dialogues ------------------------------------------------------
void Linda_AddTalkAction(float time, const std::string& text, bool needAction);
void Tom_AddTalkAction(float time, const std::string& text, bool needAction);
void LP_AddTalkAction(float time, const std::string& text, bool needAction);
void AddTalkWindowToLastAction(float delay, const std::string& text);
void AddPhraseToLastAction(float delay, const std::string& text);
void LP_AddShowDreamCloudToLastAction(float delay, const std::string& text, float time);
void LP_AddMessageToLastAction(const Message& message, float delay);
void TalkPhrase(const std::string& text);
void LP_SetNotShowPhraseTime(float seconds);
void SetTalkActivePerson(const std::string& name);
void StartDialog(const std::string& dialog, int number);
void StartDialogWithPerson(const std::string& dialog, int number, const std::string& person);
// A chance of 1 in `chance` (always for 0 and 1), never in screensaver
// mode, and only when the hub's ranch time is above `minTime`.
bool MakeTalkAboutSell(int minTime, int chance);

// ---- ranch, clock and utilities ------------------------------------------------
void Garden_StartRain(bool now, float length, float stage, float lowest, float highest);
void SetEnableRain(bool on);
bool IsRain();
bool IsNotPowerRain();
void NextRainPause(float seconds);
float GetRainStrength();
float LostRainTime();
float GetCurRainState();
// "Pos": a puddle for the ranch hand; "FindPoint": whether there is one.
VariableSet GetPondPos();
std::string GetColActiveName();
IPoint GetColActivePos();
bool MakeShowHintInQuest();
void UpdateShowHintInQuest();
void SetNewPurchases(int value);
int GetRandomGoodPurchase();
int GetRandomVeryGoodPurchase();
int GetRandomBadPurchase();
int GetRandomBadPurchaseFrom4();
// 1000 in screensaver mode, otherwise the hub's price of the purchase.
int GetPrice(int purchase);
// "Month", "Day", "Hour", "Minute" of the local time.
VariableSet GetCurTime();
// The same from the active player's values of those names, the local time
// for those it lacks.
VariableSet GetPrevTime();
void StartTimer();
// One green log line: the label and the seconds since StartTimer.
void GetTime(const std::string& label);
// a / b cut toward zero; a for b = 0; the largest int for the one quotient
// that does not fit.
int Div(int a, int b);
IPoint AddPoints(const IPoint& p, const IPoint& q);
int Random(const std::string& name, int low, int high);
// Anything but the space character in the text.
bool IsStringConsistsNotOnlySpaces(const std::string& text);
void Log_WriteMessage(const std::string& text);
void LuaAssert(const std::string& text);
void SetGlobalCompress(bool on);
// Deletes every loaded layer (after the screen's current work when it is
// busy).
void ClearLayer();
void LoadLuaScripts();
void ShowTrainWindow(const std::string& layerName);
std::string GetWidgetNameUnderTrain();

// Where GetCurTime and GetPrevTime read the local time (tests put their
// own; an empty function restores the machine's).
void SetLocalTimeSource(std::function<std::tm()> source);

} // namespace GameScript
