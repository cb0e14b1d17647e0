// Everything of the game that outlives a screen: the named values of the
// four scopes, the player profiles with their ranches, the active profile
// and the program-wide flags, kept in one object and saved to the user
// folder's "GameInfo.xml".
#pragma once

#include "base/MyDataStore.h"

#include "core/GameInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

// What a save and a new player's start ask of the ranch scene: to store its
// state in the active ranch, and to start afresh for a new quest. The ranch
// scene installs both while it lives; without them nothing is told.
struct RanchHooks {
    std::function<void()> storeState;
    std::function<void()> resetForNewQuest;
};
void SetRanchHooks(RanchHooks hooks);

// The user folder with a trailing "/": the log, the working player file, the
// crash reports and the statistics lie in it. Set at start-up.
extern std::string userFolder;

// One placed purchase of a ranch.
struct PurchaseState
{
    int progress = 0;
    int num = 0;

    bool operator==(const PurchaseState& other) const { return progress == other.progress && num == other.num; }
};

class GameInfo : public IGameInfo
{
public:
    typedef std::vector<PurchaseState> PurchaseList;
    typedef std::map<std::string, PurchaseList> PurchaseMap;

    struct BonusLevel
    {
        int number = 0;
        int star = 0;
        int show = 0;
    };

    // A shuffle bag of the values of one range.
    struct RandomDeck
    {
        int position = 0;
        std::vector<int> values;
    };

    // One statistic of a profile: its column list, its file below the user
    // folder and its rows.
    struct Statistic
    {
        std::string header;
        std::string path;
        std::vector<MyDataStore> rows;
    };

    // One ranch of a profile.
    struct RanchRecord
    {
        std::string id;
        std::string ranchName = "Joe's Farm";
        std::string dogName = "Bobik";
        PurchaseMap purchases;
        std::string progress = std::string(20, '0');
        std::string premiumProgress = std::string(20, '0');
        PurchaseMap premiumPurchases;
        // The record was read with the premium edition's items: every save
        // writes them back, in either edition, so that playing the standard
        // edition never drops the premium edition's ranch.
        bool premiumRead = false;

        // Reads a "OneRanch" element into a default record; progress texts
        // pass the check of `info`. Missing items are logged and keep their
        // defaults.
        void Load(const TiXmlElement* element, GameInfo& info);
        // Fills a "OneRanch" element; the premium items in the premium
        // edition and whenever they were read.
        void Save(TiXmlElement* element, bool premium) const;
    };

    struct PlayerInfo
    {
        PlayerInfo();
        ~PlayerInfo();
        PlayerInfo(const PlayerInfo&) = delete;
        PlayerInfo& operator=(const PlayerInfo&) = delete;

        // Makes `id` the active ranch and stores it as "ActiveRanch".
        void SetActiveRanch(const std::string& id);

        // Reads "StatInfo.xml" of the current folder into the statistics
        // (the first description of a name wins), then the rows of each
        // statistic's file that exists. `name` is the profile's name.
        void LoadStatInfo(const std::string& name);
        // Rewrites the file of every statistic that has a path.
        void WriteStatFiles() const;

        MyDataStore values;
        MyDataStore scriptValues;
        float totalTime = 0.0f;
        std::set<std::string> shownHints;
        std::set<std::string> seenStory;
        std::map<int, BonusLevel> bonusLevels;
        std::unique_ptr<TiXmlElement> savedLevel;
        std::unique_ptr<TiXmlElement> savedQuest;
        std::unique_ptr<TiXmlElement> savedRanchISpy;
        std::map<std::string, RanchRecord> ranches;
        std::string activeRanchId;
        std::map<std::string, Statistic> statistics;
    };
    typedef std::shared_ptr<PlayerInfo> PlayerPtr;

    GameInfo();
    ~GameInfo() override;

    // ---- values ----------------------------------------------------------
    // "local:" names are the active profile's values.
    void GetLocalValue(std::string& out, const std::string& name, const std::string& def) override;
    void setLocalString(const std::string& name, const std::string& text) override;
    int getLocalInt(const std::string& name, int def);
    bool getLocalBool(const std::string& name, bool def);
    float getLocalFloat(const std::string& name, float def);
    std::string getLocalString(const std::string& name, const std::string& def);
    void setLocalInt(const std::string& name, int value);
    void setLocalBool(const std::string& name, bool value);
    void setLocalFloat(const std::string& name, float value);
    // Global values: 0 / 0.0 when absent.
    int getInt(const std::string& name);
    float getFloat(const std::string& name);
    void setBool(const std::string& name, bool value);

    // ---- profiles --------------------------------------------------------
    // False, changing nothing, when a profile of that name exists.
    bool AddNewPlayer(const std::string& name);
    // Moves the profile `oldName` to `newName`. Refused (logged) when no
    // profile has the old name or another profile has the new one.
    void RenamePlayer(const std::string& newName, const std::string& oldName);
    // The active profile stays active (and alive) when it is the one deleted.
    void DeletePlayer(const std::string& name);
    // Answers the profile's custom-cursor setting. A name no profile has
    // makes a detached empty profile active.
    bool setActivePlayer(const std::string& name);
    bool isPlayerExist(const std::string& name) const;
    // Empty text for an index outside the list.
    std::string getPlayerName(int index) const;
    bool NoPlayers() const;
    std::string getName() const { return activeName; }
    int getNumberOfPlayers() const { return static_cast<int>(players.size()); }
    int NextUniqueId();
    // Never null: without a profile a detached empty one is active.
    PlayerInfo& GetActivePlayer() { return *activePlayer; }
    PlayerPtr GetActivePlayerShared() const { return activePlayer; }
    const std::map<std::string, PlayerPtr>& GetPlayers() const { return players; }

    // ---- hints and story -------------------------------------------------
    void ShowHint(const std::string& name);
    bool HintWasShowed(const std::string& name);
    void HintClear(const std::string& name);
    void ClearShowedHints();
    bool IsHintDone(const std::string& name);
    void AddHistory(const std::string& name);
    bool HistoryWasNotShow(const std::string& name);
    void KillSomeHistory(const std::string& name);

    // ---- bonus levels ----------------------------------------------------
    std::map<int, BonusLevel>& GetBonusLevels();
    void SetBonusLevelInfo(const BonusLevel& level);

    // ---- saved positions (deep copies owned by the profile) ---------------
    void SetSavedLevel(const TiXmlElement* element);
    void SetSavedQuest(const TiXmlElement* element);
    void SetSavedRanchISpy(const TiXmlElement* element);
    TiXmlElement* GetSavedLevel();
    TiXmlElement* GetSavedQuest();
    TiXmlElement* GetSavedRanchISpy();
    std::string GetSavedLevelType();
    std::string GetSavedQuestName();
    std::string GetSavedRanchISpyName();

    // ---- flags and other -------------------------------------------------
    float GetTotalTime();
    float GetTextSpeed() const { return textSpeed; }
    void SetTextSpeed(float speed) { textSpeed = speed; }
    bool PremiumMode() const { return premium; }
    void SetPremiumMode(bool on) { premium = on; }
    bool HasMoreButton() const { return moreButton; }
    void SetMoreButton(bool on) { moreButton = on; }
    bool IsScreenSaver() const { return screenSaver; }
    void SetScreenSaverMode(bool on) { screenSaver = on; }
    bool IsBonusLevel() const { return bonusLevel; }
    void SetBonusLevel(bool on) { bonusLevel = on; }
    int GetVersion() const { return version; }

    // The next value of the key's shuffle bag over low..high: every value
    // once per pass, and a pass never starts with the value that ended the
    // one before. Ranges over 65536 values are logged and answer low.
    int getRandom(const std::string& key, int low, int high);
    int GetLevelsSincePlantBuy();
    int GetGardenLevelIndex();
    // Tells the ranch to load its progress and the hub to set itself up.
    void ContinueSavedGame();

    // ---- options ---------------------------------------------------------
    // Profile options (false for a missing value).
    bool isHintsEnabled();
    void setHintsEnabled(bool on);
    bool isCustomCursor();
    // Stores the setting and applies it to the application's cursor.
    void setCustomCursor(bool on);
    // False during a bonus level whatever the profile says.
    bool isRelaxMode();
    void setRelaxMode(bool on);
    // Machine options in the global values (0 or false when missing, the
    // environment volume 75).
    int getMusicVolume();
    void setMusicVolume(int volume);
    int getSoundVolume();
    void setSoundVolume(int volume);
    int getEnvVolume();
    void setEnvVolume(int volume);
    bool isFullScreen();
    // Stores the choice and switches the application's display.
    void setFullScreen(bool on);
    bool enableScreenSaver();
    // Stores the choice, then installs or removes the screensaver.
    void setEnableSS(bool on);
    bool muteSS();
    void setMuteSS(bool on);
    bool isRainInScreenSaver();
    void setRainSS(bool on);
    int getMusicVolumeInScreenSaver();
    void setMusicVolumeInScreenSaver(int volume);
    int getSoundVolumeInScreenSaver();
    void setSoundVolumeInScreenSaver(int volume);
    int getEnvVolumeInScreenSaver();
    void setEnvVolumeInScreenSaver(int volume);
    int getRainStrenghtSS();
    void setRainStrenghtSS(int strength);
    // Developer switches: each flips its global bool.
    void ToggleSoundsScreen();
    void ShowDebagScreen();
    void SetLevelSystem();
    // Switches the application's logical width between 1024 and 800.
    void ChangeResolution();

    // ---- trophies and the site link --------------------------------------
    // One character per trophy: '0' not won, '1' won and not yet shown in
    // the trophy room, '2' shown.
    std::string GetTrophyProgress();
    // Advances the trophy that the script function "GetTrophyIdByName"
    // names: '0' to '1', '1' to '2'. A failed call or a number outside the
    // progress text changes nothing (logged).
    void SetTrophyProgress(const std::string& trophyName);
    // A trophy was won that the trophy room has not shown yet.
    bool ShowTrophyRoom();
    // Opens the global "SitePath" in the browser when the global bool
    // "GoToSite" is set, never in screensaver mode.
    void GoToSite();
    // The link GoToSite would open now; false when it would open nothing
    // (an empty link, or one that is not http(s), is logged).
    bool GetSiteLink(std::string& url);

    // Makes the companion screensaver program the desktop's screensaver
    // (true) or switches the screensaver off (false); the settings are kept
    // in the user's settings folder (see ScreensaverSettingsFolder).
    void InstallScreensaver(bool install);
    // The settings folder of the screensaver choice, with a trailing "/".
    static std::string ScreensaverSettingsFolder();

    // ---- statistics ------------------------------------------------------
    // All of these act on the active profile and only while the global bool
    // "IsSaveStat" is set; a statistic the profile does not have yet is
    // made empty first.
    void NewStatRow(const std::string& statistic);
    // Sets the column in the last row (a first row is made when there is
    // none).
    void SetStatValue(const std::string& statistic, const std::string& column, const std::string& value);
    void SetStatValue(const std::string& statistic, const std::string& column, const char* value);
    void SetStatValue(const std::string& statistic, const std::string& column, float value);
    void SetStatValue(const std::string& statistic, const std::string& column, int value);
    // The column of the last row; "-1" when there is no row or no such
    // column; empty text while statistics are off.
    std::string GetStatValue(const std::string& statistic, const std::string& column);
    // No row yet; false while statistics are off.
    bool IsStatEmpty(const std::string& statistic);

    // ---- ranches ---------------------------------------------------------
    // Ranch operations act on the active profile. Reading an active ranch
    // that has no record answers a default record; changing it enters one.
    void AddRanch(const std::string& id);
    void SetActiveRanch(const std::string& id);
    std::string GetActiveRanchId();
    RanchRecord& GetActiveRanch();
    RanchRecord GetRanch(const std::string& id);
    void SetRanchName(const std::string& id, const std::string& name);
    int GetNumberOfRanches();
    std::string GetNumberOfRanchesText();
    std::optional<std::string> GetRanchIdByIndex(int index);
    std::string GetDogName();
    void SetDogName(const std::string& name);

    // The progress and purchases below are the premium ones in the premium
    // edition.
    std::string GetGardenProgress();
    void SetGardenProgress(const std::string& text);
    bool IsRanchReady();
    int GetNumberOfPurchase();
    int getGardenIter();
    // 120 for a stage without a value (before LoadGardenState).
    int GetGardenStageValue();
    int GetNumberOfFinishedRanches();
    void StartGardenMusic() {}
    PurchaseList GetPurchase(const std::string& objectName);
    void SetPurchase(const std::string& objectName, const PurchaseList& list);
    void ClearPurchases();

    // Holds the digits of a progress text to the global "progress_for_check":
    // with `premium` to the check text's digit at each position (positions
    // past its end stay), otherwise to '3'. Each repair is reported.
    std::string CheckProgress(const std::string& text, bool premium);

    // ---- the profile file ------------------------------------------------
    // Reads the user folder's "GameInfo.xml". A damaged file is set aside as
    // "GameInfo.xml.damaged" and the backup is read instead.
    void Load();
    // Writes the user folder's "GameInfo.xml" (nothing in screensaver mode);
    // the old file is kept as "GameInfo.xml.bak". False when the file could
    // not be written, in which case the old one is untouched: that is
    // logged each time and told the player once (TellSaveProblem).
    bool Save();
    // Tells the player, once in the program's run, that the player data
    // cannot be written into the user folder, and why.
    void TellSaveProblem(const std::string& reason);
    // The living ranch scene writes its state into the active profile, as
    // Save does first; nothing in screensaver mode. Nothing is written to
    // the file.
    void StoreGardenState();
    // Reads the five stage values ("LoadGarden_" 1 to 5, 120 when missing).
    void LoadGardenState();
    const std::vector<int>& GetStageValues() const { return stageValues; }

    // The working copy's path.
    static std::string ProfilePath();

private:
    bool StatisticsOn();
    Statistic* ActiveStatistic(const std::string& name);
    void SetActiveProfile(PlayerPtr profile);
    const RanchRecord& ActiveRanchForReading();
    RanchRecord& ActiveRanchForWriting();
    PurchaseMap& ActivePurchases();
    std::string& ActiveProgress();
    void FillDeck(RandomDeck& deck, int low, int high, std::optional<int> avoid);
    void Read(const TiXmlDocument& doc);
    void ReadPlayer(const TiXmlElement* element);
    void BuildDocument(TiXmlDocument& doc);

    int version = 0;
    std::string activeName;
    std::map<std::string, PlayerPtr> players;
    std::map<std::string, RandomDeck> randomDecks;
    std::vector<int> stageValues;
    bool screenSaver = false;
    bool premium = false;
    bool moreButton = false;
    float textSpeed = 1.0f;
    bool bonusLevel = false;
    bool saveProblemTold = false;
    PlayerPtr activePlayer;
};

// The game's one GameInfo.
extern GameInfo gameInfo;

// How a player file on disk stands, judged as Load judges it: missing,
// damaged (`problem` says why) or usable, in which case `version` holds its
// "GameInfo" element's "version" (0 when it has none).
enum class ProfileFileState { Missing, Damaged, Usable };
ProfileFileState InspectProfileFile(const std::string& path, int& version, std::string& problem);

// Sets a damaged player file (or whatever stands in its place) aside under
// a name of its own: "GameInfo.xml.damaged", then ".damaged.2", and so on,
// so that a copy kept before is never replaced. `kept` is the name it got;
// false, with the reason in `error`, when it could not be moved.
bool SetDamagedProfileAside(const std::string& path, std::string& kept, std::string& error);

// A box that tells the player what went wrong with the player data.
struct PlayerNotice
{
    std::string caption;
    std::string text;
};
// Shows the box over the game's window, or as a box of its own before the
// window is up (logged either way).
void ShowPlayerNotice(const PlayerNotice& notice);

// The box of a player file that could not be read: why (`problem`), where
// it is kept (`kept`; empty when it could not be moved, `error` then says
// why) and how the game goes on.
enum class ProfileRestart { FromBackup, FromStart, AsItWas };
PlayerNotice DamagedProfileNotice(const std::string& path, const std::string& problem, const std::string& kept,
                                  const std::string& error, ProfileRestart restart);

// The box of player data that cannot be written into the user folder
// `folder`, and why.
PlayerNotice SaveProblemNotice(const std::string& folder, const std::string& reason);
