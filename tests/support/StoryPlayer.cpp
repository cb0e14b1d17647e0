#include "StoryPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace e2erun {

namespace {

// The shop's Play, the statistics screen's button, the letter on the shop
// and its button, the cut-scene's round button, the manors panel's cancel
// button, the point a dialogue or a page takes a click at: where the game
// draws them (logical points, y up).
constexpr int kShopPlayX = 890, kShopPlayY = 50;
constexpr int kMenuPlayX = 160, kMenuPlayY = 470;
constexpr int kStatNextX = 512, kStatNextY = 204;
constexpr int kLetterX = 950, kLetterY = 678;
constexpr int kLetterCloseX = 788, kLetterCloseY = 580;
constexpr int kSceneBackX = 820, kSceneBackY = 115;
constexpr int kManorsCancelX = 880, kManorsCancelY = 580;
// The main menu's options button, and the options' screensaver switch.
constexpr int kMenuOptionsX = 160, kMenuOptionsY = 380;
constexpr int kScreensaverSwitchX = 120, kScreensaverSwitchY = 222;
constexpr int kMiddleX = 512, kMiddleY = 384;
constexpr int kDialogueX = 512, kDialogueY = 300;
// The shop's menu button and the in-game menu's buttons.
constexpr int kShopMenuX = 836, kShopMenuY = 722;
constexpr int kGameMenuMainX = 512, kGameMenuMainY = 350;
constexpr int kGameMenuThirdX = 512, kGameMenuThirdY = 280;
// The smoke leaves the smoker's picture this far from the pointer.
constexpr int kSmokeDx = 23, kSmokeDy = -20;
// A player never has less than the first purchase's price after a level.
constexpr int kCashFloor = 503;

int Number(const std::string& text)
{
    return std::atoi(text.c_str());
}

} // namespace

bool StoryPlayer::Fail(const std::string& why)
{
    if (failure.empty())
        failure = why + (line.empty() ? "" : " (answering \"" + line + "\")");
    return false;
}

bool StoryPlayer::Play(const Chunk& chunk)
{
    if (!failure.empty())
        return false;
    if (!game.Play(chunk))
        return Fail(game.Problem());
    return true;
}

bool StoryPlayer::Wait(const std::string& text)
{
    long at = game.Find(text, waitCursor);
    if (at < 0) {
        if (!Play(Chunk().Wait(text)))
            return false;
        at = game.Find(text, waitCursor);
        if (at < 0)
            return Fail("the game never logged \"" + text + "\"");
    }
    waitCursor = at + 1;
    return true;
}

bool StoryPlayer::ClickUntil(int x, int y, const std::string& text, int tries, int gap)
{
    for (int i = 0; i < tries; ++i) {
        if (!Play(Chunk().Click(x, y, gap)))
            return false;
        const long at = game.Find(text, waitCursor);
        if (at >= 0) {
            waitCursor = at + 1;
            return true;
        }
    }
    return Fail(std::to_string(tries) + " clicks at (" + std::to_string(x) + ", " + std::to_string(y) +
                ") brought no \"" + text + "\"");
}

bool StoryPlayer::Slots(int& mode, int& shownCash, std::vector<Slot>& slots,
                        std::vector<std::pair<int, int>>* variants)
{
    const long from = static_cast<long>(game.Lines().size());
    if (!Play(Chunk().Test("slots")))
        return false;
    static const std::regex shop(R"(the shop is in mode (\d+) with \$(-?\d+), its jar shows \$(-?\d+))");
    static const std::regex slot(R"(slot \d+ at \((-?\d+), (-?\d+)\) costs (-?\d+) (for sale|not for sale))");
    static const std::regex variant(R"(variant \d+ at \((-?\d+), (-?\d+)\))");
    static const std::regex inTheAir(R"((\d+) fireworks in the air)");
    mode = -1;
    int account = 0;
    fireworks = 0;
    slots.clear();
    if (variants)
        variants->clear();
    for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size(); ++i) {
        std::smatch m;
        const std::string& text = game.Lines()[i];
        if (std::regex_search(text, m, shop)) {
            mode = Number(m[1]);
            account = Number(m[2]);
            shownCash = Number(m[3]);
            if (std::regex_search(text, m, inTheAir))
                fireworks = Number(m[1]);
        } else if (std::regex_search(text, m, slot)) {
            slots.push_back({Number(m[1]), Number(m[2]), Number(m[3]), m[4] == "for sale"});
        } else if (variants && std::regex_search(text, m, variant)) {
            variants->emplace_back(Number(m[1]), Number(m[2]));
        }
    }
    if (mode < 0)
        return Fail("the shop did not answer \"slots\"");
    // The money the player sees is the jar's, which the purchases draw on;
    // the profile's cash is what is saved.
    if (shownCash != account)
        return Fail("the shop's jar shows $" + std::to_string(shownCash) + " where the account holds $" +
                    std::to_string(account));
    if (endingOver && fireworks > 0)
        return Fail(std::to_string(fireworks) + " fireworks are in the air after the ending");
    return true;
}

bool StoryPlayer::CheckCash(int shown)
{
    if (cash >= 0 && shown != cash)
        return Fail("the shop's jar shows $" + std::to_string(shown) +
                    " where the statistics screens and the prices make $" + std::to_string(cash));
    cash = shown;
    return true;
}

bool StoryPlayer::NextBeat(const std::regex& pattern, std::smatch& match)
{
    const std::vector<std::string>& lines = game.Lines();
    for (std::size_t i = static_cast<std::size_t>(beatCursor); i < lines.size(); ++i)
        if (std::regex_search(lines[i], match, pattern)) {
            beatCursor = static_cast<long>(i) + 1;
            return true;
        }
    beatCursor = static_cast<long>(lines.size());
    return false;
}

// ---- the turn -------------------------------------------------------------------------------

bool StoryPlayer::Begin()
{
    // The load screen takes a click once its bar is full.
    if (!Play(Chunk().Pass(66).Click(kDialogueX, kDialogueY, 30)))
        return false;
    if (!ClickUntil(kMenuPlayX, kMenuPlayY, "GetState 3", 3, 90) || !Run(60))
        return false;
    // A player who comes back to a quest or a search goes on with it.
    int mode = 0, shown = 0;
    std::vector<Slot> slots;
    if (!Beats() || !Slots(mode, shown, slots, nullptr))
        return false;
    cash = shown;
    return true;
}

bool StoryPlayer::PlayUntil(const std::function<bool()>& done, int maxLevels)
{
    for (int level = 0; level < maxLevels; ++level) {
        int mode = 0, shown = 0;
        std::vector<Slot> slots;
        if (!Slots(mode, shown, slots, nullptr))
            return false;
        if (mode == 6) {
            // A quest runs (one a player left, or one the story restarts);
            // the ranch names it once it has laid its things out.
            static const std::regex named(R"(the quest (\S+) has)");
            std::string name;
            for (int ask = 0; ask < 10 && name.empty(); ++ask) {
                const long from = static_cast<long>(game.Lines().size());
                if (!Play(Chunk().Test("quest", 60)))
                    return false;
                std::smatch m;
                for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size() && name.empty(); ++i)
                    if (std::regex_search(game.Lines()[i], m, named))
                        name = m[1];
            }
            if (name.empty())
                return Fail("the shop is in a quest that names no quest");
            if (!Quest(name) || !Beats())
                return false;
        }
        if (!Level() || !Beats())
            return false;
        for (bool bought = true; bought;)
            if (!Buy(bought) || (bought && !Beats()))
                return false;
        if (done())
            return true;
    }
    return Fail("the run was not done after " + std::to_string(maxLevels) + " levels");
}

bool StoryPlayer::Level()
{
    line = "Play in the shop";
    const long from = static_cast<long>(game.Lines().size());
    if (!Play(Chunk().Click(kShopPlayX, kShopPlayY, 10)))
        return false;
    if (game.Find("GetState", from) < 0)
        return Fail("Play in the shop did nothing");
    // The album shows while the level loads; a level left half-way comes
    // back as it was.
    static const std::regex board(R"(The board of Match3 Level \d+ is (dealt|laid out))");
    for (int i = 0;; ++i) {
        bool found = false;
        for (std::size_t k = static_cast<std::size_t>(from); k < game.Lines().size() && !found; ++k)
            found = std::regex_search(game.Lines()[k], board);
        if (found)
            break;
        if (i == 60)
            return Fail("no match-3 level came after Play");
        if (!Run(30))
            return false;
    }
    waitCursor = std::max(waitCursor, from);
    if (!Play(Chunk().Test("play")) || !Wait("Match3Statistic: the screen shows a total of"))
        return false;
    const std::string& shown = game.Lines()[static_cast<std::size_t>(waitCursor - 1)];
    const int total = Number(shown.substr(shown.rfind(' ') + 1));
    paid.push_back(total);
    // The level's own tutorial windows were closed by its moves.
    beatCursor = std::max(beatCursor, waitCursor);
    if (cash >= 0)
        cash = std::max(kCashFloor, cash + total);
    line.clear();
    return ClickUntil(kStatNextX, kStatNextY, "GardenFade: from the level to the ranch", 30, 60) &&
           Wait("GardenFade: the ranch is open");
}

bool StoryPlayer::Buy(bool& bought)
{
    bought = false;
    int mode = 0, shown = 0;
    std::vector<Slot> slots;
    if (!Slots(mode, shown, slots, nullptr) || !CheckCash(shown))
        return false;
    if (mode != 0)
        return true;
    const Slot* best = nullptr;
    for (const Slot& slot : slots)
        if (slot.forSale && slot.price <= shown && (!best || slot.price < best->price))
            best = &slot;
    if (!best)
        return true;
    const Slot chosen = *best;
    line = "a purchase of $" + std::to_string(chosen.price);
    std::vector<std::pair<int, int>> variants;
    if (!Play(Chunk().Click(chosen.x, chosen.y, 120)) || !Slots(mode, shown, slots, &variants))
        return false;
    if (mode != 3 || variants.empty())
        return Fail("a click on the slot opened no choice of styles");
    // The first style; the purchase shows on the ranch.
    if (!Play(Chunk().Click(variants.front().first, variants.front().second, 300)))
        return false;
    cash -= chosen.price;
    ++purchases;
    bought = true;
    line.clear();
    return true;
}

// ---- what the story brings ----------------------------------------------------------------

bool StoryPlayer::Beats()
{
    static const std::regex beat(R"(Tutorial window (\S+) opens|Story: (\w+) (\S+))");
    for (int quiet = 0; quiet < 2;) {
        if (!Run(120))
            return false;
        std::smatch m;
        if (!NextBeat(beat, m)) {
            ++quiet;
            continue;
        }
        quiet = 0;
        line = m[0];
        bool ok = true;
        if (m[1].matched) {
            ok = m[1] == "TrainScreenSaver" ? ScreensaverTip() : Tutorial();
        } else {
            const std::string kind = m[2], name = m[3];
            if (std::find(told.begin(), told.end(), name) != told.end())
                return Fail("the story " + name + " came a second time");
            told.push_back(name);
            if (kind == "letter")
                ok = Letter();
            else if (kind == "phone")
                ok = PhoneCall(name);
            else if (kind == "newspaper")
                ok = Through(name, kMiddleX, kMiddleY, 420);
            else if (kind == "mult" && name == "EndOfGameNewsPaper")
                ok = Ending();
            else if (kind == "mult")
                ok = Through(name, kSceneBackX, kSceneBackY, 200);
            else if (kind == "quest")
                ok = Quest(name);
            else if (kind == "ranch_ispy")
                ok = Search(name);
            else if (kind == "ispy")
                ok = HiddenObjectLevel(name);
            else
                ok = Fail("a story of a kind no player meets: " + kind);
        }
        if (!ok)
            return false;
        line.clear();
    }
    return true;
}

bool StoryPlayer::Tutorial()
{
    // The window names its buttons as it opens.
    static const std::regex buttons(R"(Tutorial buttons:(.*))");
    std::smatch m;
    const long cursor = beatCursor;
    if (!NextBeat(buttons, m)) {
        beatCursor = cursor;
        if (!Run(30) || !NextBeat(buttons, m))
            return Fail("the tutorial window named no buttons");
    }
    const std::string text = m[1];
    // The window comes up and takes the click after two seconds.
    if (!Run(150))
        return false;
    static const std::regex ok(R"(OK at \((-?\d+), (-?\d+)\))");
    static const std::regex skip(R"(skip at \((-?\d+), (-?\d+)\))");
    std::smatch at;
    if (std::regex_search(text, at, ok))
        return Play(Chunk().Click(Number(at[1]), Number(at[2]), 60));
    if (text.find("a click goes on") != std::string::npos)
        return Play(Chunk().Click(kMiddleX, kMiddleY, 60));
    if (std::regex_search(text, at, skip))
        return Play(Chunk().Click(Number(at[1]), Number(at[2]), 60));
    return true;
}

bool StoryPlayer::Letter()
{
    // The letter comes down on the shop's upper right; a click opens it and
    // its button closes it.
    waitCursor = std::max(waitCursor, beatCursor);
    return Run(200) && Play(Chunk().Click(kLetterX, kLetterY, 240)) &&
           ClickUntil(kLetterCloseX, kLetterCloseY, "AfterLetterFunc", 6, 90);
}

bool StoryPlayer::Through(const std::string& name, int x, int y, int first)
{
    // Each phrase or page takes a click until the story ends.
    waitCursor = std::max(waitCursor, beatCursor);
    return Run(first) && ClickUntil(x, y, "AfterHistory " + name, 12, 120);
}

bool StoryPlayer::PhoneCall(const std::string& name)
{
    // The call's first line stays until it is clicked away: a player who
    // looked away for a while still reads it.
    waitCursor = std::max(waitCursor, beatCursor);
    const std::string line1 = "Dialogue " + name + ": phrase 1 of ";
    if (!Wait(line1))
        return false;
    const long shown = waitCursor;
    if (!Run(480))
        return false;
    if (game.Find("Dialogue " + name + ": phrase 2 of ", shown) >= 0 || game.Find("AfterHistory " + name, shown) >= 0)
        return Fail("the call's first line went by itself within 8 s");
    return ClickUntil(kMiddleX, kMiddleY, "AfterHistory " + name, 12, 120);
}

bool StoryPlayer::ScreensaverTip()
{
    // The tip points at the options' button: the player presses it under
    // the tip, switches the ranch on as the screensaver and goes back.
    waitCursor = std::max(waitCursor, beatCursor);
    return Run(150) && ClickUntil(kMenuOptionsX, kMenuOptionsY, "The options open", 3, 120) && Run(60) &&
           ClickUntil(kScreensaverSwitchX, kScreensaverSwitchY, "Options: ScreenSaver on", 2, 60) &&
           Play(Chunk().Key(27, 60)) && Wait("The options close");
}

bool StoryPlayer::HiddenObjectLevel(const std::string& name)
{
    // The characters announce the level, a click a phrase.
    waitCursor = std::max(waitCursor, beatCursor);
    if (!Run(110) || !ClickUntil(kDialogueX, kDialogueY, "Upload group: ISpy" + name, 6, 75))
        return false;
    beatCursor = waitCursor;
    // How to play the level (its window's button) and the level's own
    // dialogue (a click a phrase) come before the looking.
    const std::string looks = "Hidden-object level " + name + ": the player looks for the things";
    static const std::regex window(R"(Tutorial window (\S+) opens)");
    for (int step = 0; game.Find(looks, waitCursor) < 0; ++step) {
        std::smatch m;
        if (step == 20)
            return Fail("the hidden-object level " + name + " never let the player look");
        if (NextBeat(window, m)) {
            if (!Tutorial())
                return false;
        } else if (!Play(Chunk().Click(kDialogueX, kDialogueY, 75))) {
            return false;
        }
    }
    if (!Wait(looks) || (interlude && !interlude(*this, "ispy " + name, 0)))
        return false;
    // A thing a take clicks is found a few frames later; the last one
    // ends the level.
    static const std::regex counted(R"( found, (\d+) of (\d+)$)");
    for (int take = 0; take < 120; ++take) {
        // A window over the level (how to play it) is closed first.
        std::smatch opened;
        while (NextBeat(window, opened))
            if (!Tutorial())
                return false;
        waitCursor = static_cast<long>(game.Lines().size());
        if (!Play(Chunk().Test("take", 120)) || !Wait(" found, "))
            return false;
        const std::string& foundLine = game.Lines()[static_cast<std::size_t>(waitCursor - 1)];
        std::smatch m;
        const bool last = std::regex_search(foundLine, m, counted) && m[1] == m[2];
        if (interlude && !interlude(*this, "ispy " + name, take + 1))
            return false;
        if (last)
            return Wait("The hidden-object level is won") && Run(300);
    }
    return Fail("the hidden-object level " + name + " was not won after 120 clicks on its items");
}

bool StoryPlayer::Search(const std::string& name)
{
    waitCursor = std::max(waitCursor, beatCursor);
    if (!Run(110) || !ClickUntil(kDialogueX, kDialogueY, "RanchISpyLogic OnKillDialog", 6, 75) || !Run(60))
        return false;
    // Each find tells how many things are left; the last one ends the
    // search.
    static const std::regex left(R"(RanchISpyLogic OnFindItem .*?(-?\d+)$)");
    for (int take = 0; take < 120; ++take) {
        waitCursor = static_cast<long>(game.Lines().size());
        if (!Play(Chunk().Test("take", 120)) || !Wait("RanchISpyLogic OnFindItem"))
            return false;
        std::smatch m;
        const std::string& foundLine = game.Lines()[static_cast<std::size_t>(waitCursor - 1)];
        const bool last = std::regex_search(foundLine, m, left) && Number(m[1]) <= 0;
        if (interlude && !interlude(*this, "search " + name, take + 1))
            return false;
        if (last)
            return Wait("RanchISpyLogic OnEmptyItems") && Run(200);
    }
    return Fail("the ranch's search " + name + " was not done after 120 clicks on its things");
}

bool StoryPlayer::Quest(const std::string& name)
{
    waitCursor = std::max(waitCursor, beatCursor);
    if (!Run(120))
        return false;
    static const std::regex item(R"(quest item (\S+) \((\S+)\) at \((-?\d+), (-?\d+)\))");
    int found = 0;
    long start = static_cast<long>(game.Lines().size());
    const int questSession = session;
    for (int step = 0;; ++step) {
        // A session started again in the middle logs from its beginning.
        if (session != questSession && start > static_cast<long>(game.Lines().size()))
            start = 0;
        if (game.Find(": FinishQuest", start) >= 0)
            break;
        if (step == 40)
            return Fail("the quest " + name + " did not end after 40 steps");
        const long from = static_cast<long>(game.Lines().size());
        if (!Play(Chunk().Test("quest")))
            return false;
        // The things a player looks for (the others wait for what is found).
        int x = -1, y = -1;
        std::string thing;
        for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size() && x < 0; ++i) {
            std::smatch m;
            if (std::regex_search(game.Lines()[i], m, item) && m.str(2).find("Find") != std::string::npos &&
                Number(m[3]) >= 0) {
                thing = m[1];
                x = Number(m[3]);
                y = Number(m[4]);
            }
        }
        if (x >= 0) {
            if (!Play(Chunk().Click(x, y, 300)))
                return false;
            ++found;
            lastFound = thing;
            if (interlude && !interlude(*this, "quest " + name, found))
                return false;
            continue;
        }
        bool used = false;
        if (!UseRow(used) || (!used && !Run(120)))
            return false;
    }
    // The quest's photo or page, closed by a click, ends its story.
    return Run(240) && ClickUntil(kMiddleX, kMiddleY, "AfterHistory " + name, 10, 120);
}

bool StoryPlayer::UseRow(bool& used)
{
    used = false;
    const long from = static_cast<long>(game.Lines().size());
    if (!Play(Chunk().Test("row")))
        return false;
    static const std::regex row(R"(row item (\S+) at \((-?\d+), (-?\d+)\))");
    std::smatch m;
    int x = -1, y = -1;
    for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size() && x < 0; ++i)
        if (std::regex_search(game.Lines()[i], m, row)) {
            x = Number(m[2]);
            y = Number(m[3]);
        }
    if (x < 0)
        return true;
    used = true;
    // The found thing taken from the row goes to what waits for it: the
    // bees on the flowerbed, each smoked while it rests where the log says.
    if (!Play(Chunk().Click(x, y, 30)))
        return false;
    static const std::regex rests(R"(QuestBee: (\S+) rests at \((-?\d+), (-?\d+)\))");
    static const std::regex chased(R"(QuestBee: (\S+) is chased off)");
    for (int smoke = 0; smoke < 40 && game.Find(": FinishQuest", from) < 0; ++smoke) {
        std::vector<std::pair<std::string, std::pair<int, int>>> resting;
        std::set<std::string> gone;
        for (const std::string& text : game.Lines()) {
            if (std::regex_search(text, m, rests)) {
                auto it = std::find_if(resting.begin(), resting.end(), [&](const auto& r) { return r.first == m.str(1); });
                if (it == resting.end())
                    resting.push_back({m.str(1), {Number(m[2]), Number(m[3])}});
                else
                    it->second = {Number(m[2]), Number(m[3])};
            } else if (std::regex_search(text, m, chased)) {
                gone.insert(m.str(1));
            }
        }
        auto bee = std::find_if(resting.begin(), resting.end(), [&](const auto& r) { return !gone.count(r.first); });
        if (bee == resting.end()) {
            if (!Run(60))
                return false;
            continue;
        }
        if (!Play(Chunk().Click(bee->second.first + kSmokeDx, bee->second.second + kSmokeDy, 60)))
            return false;
    }
    return true;
}

bool StoryPlayer::MenuToMainMenuAndBack()
{
    waitCursor = static_cast<long>(game.Lines().size());
    int mode = 0, shown = 0;
    std::vector<Slot> slots;
    if (!Play(Chunk().Click(kShopMenuX, kShopMenuY, 30)) || !Wait("The game menu opens over the hub") ||
        !Play(Chunk().Click(kGameMenuMainX, kGameMenuMainY, 120)) || !Wait("The game menu leads to the main menu") ||
        !Beats() || !Slots(mode, shown, slots, nullptr))
        return false;
    if (mode != 4)
        return Fail("the in-game menu's main menu left the hub in mode " + std::to_string(mode));
    return ClickUntil(kMenuPlayX, kMenuPlayY, "GetState 3", 3, 90) && Run(60);
}

bool StoryPlayer::QuestOffers(const std::string& thing, bool& offered)
{
    const long from = static_cast<long>(game.Lines().size());
    if (!Play(Chunk().Test("quest")))
        return false;
    offered = false;
    for (std::size_t i = static_cast<std::size_t>(from); i < game.Lines().size(); ++i)
        offered = offered || game.Lines()[i].find("quest item " + thing + " ") != std::string::npos;
    return true;
}

bool StoryPlayer::MenuRestart()
{
    waitCursor = static_cast<long>(game.Lines().size());
    return Play(Chunk().Click(kShopMenuX, kShopMenuY, 30)) && Wait("The game menu opens over the hub") &&
           Play(Chunk().Click(kGameMenuThirdX, kGameMenuThirdY, 120)) && Wait("The game menu starts it again");
}

bool StoryPlayer::LevelMenuToMainMenuAndBack()
{
    waitCursor = static_cast<long>(game.Lines().size());
    int mode = 0, shown = 0;
    std::vector<Slot> slots;
    if (!Play(Chunk().Key(27, 30)) || !Wait("The game menu opens over the ispy") ||
        !Play(Chunk().Click(kGameMenuMainX, kGameMenuMainY, 120)) || !Wait("The game menu leads to the main menu") ||
        !Beats() || !Slots(mode, shown, slots, nullptr))
        return false;
    if (mode != 4)
        return Fail("the level's menu left the hub in mode " + std::to_string(mode));
    return ClickUntil(kMenuPlayX, kMenuPlayY, "GetState 3", 3, 90) && Run(60) && BackIntoLevel();
}

bool StoryPlayer::BackIntoLevel()
{
    const long from = static_cast<long>(game.Lines().size());
    if (!Play(Chunk().Click(kShopPlayX, kShopPlayY, 120)))
        return false;
    waitCursor = from;
    if (!Wait("Upload group: ISpy"))
        return false;
    // The how-to-play window of the level's first opening in a session
    // comes right after: the level's loop closes it.
    beatCursor = waitCursor;
    return Run(100);
}

bool StoryPlayer::QuitAndComeBack()
{
    const int code = game.Quit();
    if (code != 0)
        return Fail("the game ended with exit code " + std::to_string(code));
    if (!game.Restart())
        return Fail(game.Problem());
    beatCursor = waitCursor = 0;
    const int before = cash;
    ++session;
    if (!Begin())
        return false;
    if (before != cash)
        return Fail("the money was $" + std::to_string(before) + " and is $" + std::to_string(cash) +
                    " after the game started again");
    return true;
}

bool StoryPlayer::Ending()
{
    // The fireworks and the characters' last words, a click a phrase; then
    // the manors panel, whose cancel button leads back to the shop.
    waitCursor = std::max(waitCursor, beatCursor);
    if (!Run(90) || !ClickUntil(kMiddleX, kMiddleY, "OnEndRestoresRanchEndHandler", 12, 100) ||
        !Wait("Automatic upload group: Manors") || !Run(60) ||
        !Play(Chunk().Click(kManorsCancelX, kManorsCancelY, 120)))
        return false;
    // The fireworks end with the ending: from here on none is in the air.
    int mode = 0, shown = 0;
    std::vector<Slot> slots;
    endingOver = true;
    return Run(120) && Slots(mode, shown, slots, nullptr);
}

} // namespace e2erun
