#pragma once
// A new player who plays the shipped game's story by the mouse, for the
// story runs: Play in the shop, each match-3 level played out by swaps that
// a player aiming at the level's goal would see (the board's own input takes
// them), each hidden-object item taken by a click where the level draws it,
// the letters, calls, scenes, newspapers, quests and tutorial windows
// answered where the game draws their buttons and things (the main menu's
// tip about the screensaver followed: its options button, the switch on,
// back), and every
// purchase the money the levels paid allows bought in the shop. What the
// game draws where is asked through the feed's test actions ("slots",
// "quest", "row", "play", "take"); the game's own hit tests decide what a
// click reaches. The player fails a run when the game leaves it stuck (a
// click that does nothing, a beat that never ends), when a story comes
// twice, when a phone call's first line goes by itself (within 8 s),
// when fireworks are still in the air after the ending's manors panel, or
// when the money differs from what the statistics screens and the shop's
// prices say.

#include "DrivenGame.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace e2erun {

class StoryPlayer
{
public:
    explicit StoryPlayer(DrivenGame& game) : game(game) {}

    // Past the load screen and Play in the main menu, into the shop; the
    // money the shop's jar shows then is where the money's account starts.
    bool Begin();
    // Plays on, turn by turn (a level, what the story brings after it, the
    // purchases the money allows), until `done` answers true after a turn,
    // or `maxLevels` levels. False when the game left the player stuck
    // (Failure says how).
    bool PlayUntil(const std::function<bool()>& done, int maxLevels);

    // Whether the log holds a line with the text.
    bool Logged(const std::string& text) const { return game.Find(text) >= 0; }

    // The stories in the order they began ("Letter1", "Iter1History2", ...).
    const std::vector<std::string>& Told() const { return told; }
    // What each level's statistics screen showed.
    const std::vector<int>& Paid() const { return paid; }
    int Purchases() const { return purchases; }
    // The money the shop's jar last showed; the one the account expects.
    int Cash() const { return cash; }
    const std::string& Failure() const { return failure; }

    // One step of input; false (and the failure) when the game ended or
    // hung.
    bool Play(const Chunk& chunk);
    bool Run(int frames) { return Play(Chunk().Pass(frames)); }
    // Waits for a log line holding the text that comes after the lines
    // already waited for: one written already is taken at once.
    bool Wait(const std::string& text);
    // Clicks at the point until the log writes the text, at most `tries`
    // times, `gap` frames apart (a phrase each, a button that comes after
    // a while); false when it never comes.
    bool ClickUntil(int x, int y, const std::string& text, int tries, int gap);
    // The shop's answer to "slots": its mode, the money its jar shows (it
    // fails when the saved cash differs), and its slots.
    struct Slot
    {
        int x = 0, y = 0, price = 0;
        bool forSale = false;
    };
    bool Slots(int& mode, int& shownCash, std::vector<Slot>& slots, std::vector<std::pair<int, int>>* variants);
    // Fireworks the shop's last answer to "slots" had in the air.
    int FireworksInTheAir() const { return fireworks; }

    // What a test has the player do in the middle of things: called after
    // each thing a quest finds ("quest NAME"), as the looking of a
    // hidden-object level starts and after each thing it takes ("ispy
    // NAME") and after each thing a search of the ranch takes ("search
    // NAME"), with how many so far; false fails the run.
    std::function<bool(StoryPlayer&, const std::string& where, int count)> interlude;
    // From the shop or a quest: the in-game menu's way to the main menu, and
    // Play there back to where the player was.
    bool MenuToMainMenuAndBack();
    // From a quest or the ranch's search: the in-game menu starts it again.
    bool MenuRestart();
    // From a hidden-object level: the in-game menu's way to the main menu,
    // Play there and in the shop, back into the level.
    bool LevelMenuToMainMenuAndBack();
    // Ends the game as a player closes its window, and starts it again: the
    // next session, from the profile the game saved.
    bool QuitAndComeBack();
    // Play in the shop back into the hidden-object level left half-way.
    bool BackIntoLevel();
    // Whether the quest still offers the thing to be taken.
    bool QuestOffers(const std::string& thing, bool& offered);
    // The thing the quest found last.
    const std::string& LastFound() const { return lastFound; }
private:
    bool Fail(const std::string& why);
    bool Level();
    bool Buy(bool& bought);
    bool Beats();
    bool Tutorial();
    bool Letter();
    bool Through(const std::string& name, int x, int y, int first);
    bool PhoneCall(const std::string& name);
    bool ScreensaverTip();
    bool HiddenObjectLevel(const std::string& name);
    bool Search(const std::string& name);
    bool Quest(const std::string& name);
    bool UseRow(bool& used);
    bool Ending();
    // The first line from the beats' cursor on that matches; the cursor
    // moves past it.
    bool NextBeat(const std::regex& pattern, std::smatch& match);
    bool CheckCash(int shown);

    DrivenGame& game;
    std::vector<std::string> told;
    std::vector<int> paid;
    int purchases = 0;
    int cash = -1;
    int fireworks = 0;
    bool endingOver = false;
    long beatCursor = 0;
    int session = 0;
    long waitCursor = 0;
    std::string failure;
    std::string line;   // the beat being answered
    std::string lastFound;
};

} // namespace e2erun
