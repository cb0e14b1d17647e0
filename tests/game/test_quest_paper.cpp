// The quest paper: its settings, the slots and the waiting ids, the task
// states and slides, what it saves and lists, and the letter lines under it;
// through the hub's quest panel where the panel passes the messages.
#include "hub/ShopQuestController.h"
#include "quests/QuestPaper.h"
#include "quests/QuestPaperEffects.h"

#include "GameTestSupport.h"

#include "core/Log.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

typedef std::vector<std::string> Strings;

// Adds a text for a test to the program's own table, which outlives the test. An id that is
// already there keeps its first text, so tests wanting different texts need different ids.
void Text(const std::string& id, const std::string& text)
{
    auto& texts = Core::GetTextTable().texts;
    if (!texts.count(id))
        texts[id] = new TText("", text);
}

const char* const kSettings = "<Paper><Settings textureId='Paper' font='arial' x='700' y='400' angle='2.5' "
                              "scale='0.5' tx='20' ty='30' yBetween='30' countTasks='3'/></Paper>";

// The settings file is written before a test makes a QuestPaper, because the paper reads it in its
// constructor. The file gives three slots 30 apart.
class Paper : public ::testing::Test
{
protected:
    Paper()
    {
        filestest::WriteFile(folder.path / "QuestPaperSettings.xml", kSettings);
        for (const char* id : {"PA", "PB", "PC", "PD"})
            Text(id, std::string("Task ") + id);
    }
    // The ids of the tasks on the paper, struck ones included, from the top slot down. Waiting ids
    // are kept apart in pendingIds.
    Strings Ids(const QuestPaper& paper) const
    {
        Strings ids;
        for (const auto& task : paper.tasks)
            ids.push_back(task->taskId);
        return ids;
    }

    // Declared as a member, the folder exists by the time the constructor's body writes the
    // settings into it.
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
};

// Values are taken one by one: a setting that is missing or unreadable keeps what the paper had,
// while the others in the same file are still applied.
TEST_F(Paper, SettingsAreReadAndAMissingFileOrValueKeepsTheOldOnes)
{
    QuestPaper paper;
    EXPECT_EQ(paper.font, "arial");
    EXPECT_EQ(paper.position, IPoint(700, 400));
    EXPECT_EQ(paper.textOffset, IPoint(20, 30));
    EXPECT_FLOAT_EQ(paper.angle, 2.5f);
    EXPECT_FLOAT_EQ(paper.scale, 0.5f);
    EXPECT_FLOAT_EQ(paper.yBetween, 30.0f);
    EXPECT_EQ(paper.countTasks, 3);
    EXPECT_TRUE(boxes.boxes.empty());

    filestest::WriteFile(folder.path / "QuestPaperSettings.xml",
                         "<Paper><Settings textureId='Paper' font='big' x='1' y='2' angle='0' scale='1' tx='0' "
                         "ty='0' countTasks='zwei'/></Paper>");
    // This file has no yBetween and a countTasks that is not a number, so both stay at 30 and 3,
    // and the log names the two together.
    paper.LoadSettings();
    EXPECT_EQ(paper.font, "big");
    EXPECT_FLOAT_EQ(paper.yBetween, 30.0f);
    EXPECT_EQ(paper.countTasks, 3);
    EXPECT_NE(log.Text().find("lacks or cannot read yBetween, countTasks"), std::string::npos);
}

// The fixture has already written the file, so it is removed before the paper is made.
TEST_F(Paper, AMissingSettingsFileIsReportedAndTheConstructorsValuesStay)
{
    std::filesystem::remove(folder.path / "QuestPaperSettings.xml");
    QuestPaper bare;
    EXPECT_EQ(bare.countTasks, 0);
    EXPECT_FLOAT_EQ(bare.scale, 1.0f);
    EXPECT_NE(log.Text().find("Assertion failed: File QuestPaperSettings.xml not found!"), std::string::npos);
}

// Takes one id from waiting to entering: three slots are full, one task is struck and fades out,
// and the free place is filled.
TEST_F(Paper, AFourthTaskWaitsAndEntersBelowWhenAStruckTaskHasFadedOut)
{
    QuestPaper paper;
    for (const char* id : {"PA", "PB", "PC", "PD", "PA"})
        paper.AcceptMessage(Message("Add Task", id));
    // The second "PA" is dropped because that task is on the paper; "PD" finds no free slot and
    // waits.
    EXPECT_EQ(Ids(paper), (Strings{"PA", "PB", "PC"}));
    EXPECT_EQ(paper.pendingIds, (Strings{"PD"}));
    // Positions count up from the bottom slot: with three slots 30 apart the first task is at y 60
    // and the third at 0.
    EXPECT_EQ(paper.tasks[0]->position, IPoint(0, 60));
    EXPECT_EQ(paper.tasks[2]->position, IPoint(0, 0));
    paper.AcceptMessage(Message("Add Task", "PD")); // pending twice
    // Waiting ids are not checked for repeats, unlike tasks on the paper. Hiding such an id
    // removes both copies at once.
    EXPECT_EQ(paper.pendingIds, (Strings{"PD", "PD"}));
    paper.AcceptMessage(Message("Hide Task", "PD"));
    EXPECT_TRUE(paper.pendingIds.empty());
    paper.AcceptMessage(Message("Add Task", "PD"));

    paper.Update(1.5f);
    EXPECT_EQ(paper.tasks[1]->state, 2);
    paper.AcceptMessage(Message("Hide Task", "PB"));
    EXPECT_EQ(paper.tasks[1]->state, 3);
    float time = 0.0f;
    // The size alone would not show the removal, since "PD" enters in the same update and makes it
    // three again; so the loop also watches who is in the middle slot. The limit of 5 s ends it if
    // the task never goes.
    while (paper.tasks.size() == 3 && paper.tasks[1]->taskId == "PB" && time < 5.0f) {
        paper.Update(0.125f);
        time += 0.125f;
    }
    // In steps of 0.125 s the removal must come at 2.125 or 2.25 s.
    EXPECT_GT(time, 2.0f);
    EXPECT_LT(time, 2.3f);
    // In the update that removed it: the bottom task slides up and the
    // waiting id enters at x 10 in the bottom slot.
    ASSERT_EQ(Ids(paper), (Strings{"PA", "PC", "PD"}));
    EXPECT_TRUE(paper.tasks[1]->sliding);
    EXPECT_EQ(paper.tasks[1]->target, IPoint(0, 30));
    EXPECT_EQ(paper.tasks[2]->position, IPoint(10, 0));
    EXPECT_TRUE(paper.pendingIds.empty());
    for (int i = 0; i < 3; ++i)
        paper.Update(0.1f);
    EXPECT_FALSE(paper.tasks[1]->sliding);
    EXPECT_EQ(paper.tasks[1]->position, IPoint(0, 30));
}

// The states run from 0 while waiting, through 1 while appearing, to 2 when shown. After 19 steps
// 1.9 s of the 2 s delay have passed, and the next 0.11 s ends it.
TEST_F(Paper, ADelayedTaskWaitsThenAppearsAtOnce)
{
    QuestPaper paper;
    Message add("Add Task", "PA");
    add.getVariables().setFloat("delay", 2.0f);
    paper.AcceptMessage(add);
    QuestPaper::Task& task = *paper.tasks[0];
    EXPECT_EQ(task.state, 0);
    EXPECT_EQ(task.line->progress, -0.1f);
    for (int i = 0; i < 19; ++i)
        paper.Update(0.1f);
    EXPECT_EQ(task.state, 0);
    EXPECT_EQ(task.line->progress, -0.1f) << "the line waits with the task";
    paper.Update(0.11f);
    EXPECT_EQ(task.state, 1);
    paper.Update(0.01f);
    EXPECT_EQ(task.state, 2) << "no one-second fade after the wait";
}

// The same tasks are listed and saved by different rules, and are reached here through the panel's
// messages.
TEST_F(Paper, SaveListAndClear)
{
    ShopQuestController panel;
    Message empty = panel.QueryState(Message("Get Task List"));
    EXPECT_EQ(empty.getPublisher(), "Tasks");
    EXPECT_EQ(empty.getVariables().getInt("taskCount"), 0);

    for (const char* id : {"PA", "PB", "PC", "PD"})
        panel.AcceptMessage(Message("Add Task", id));
    panel.AcceptMessage(Message("Hide Task", "PA"));
    Message list = panel.QueryState(Message("Get Task List"));
    // The list holds what is on the paper, numbered from task1: the struck "PA" is still fading
    // and counts, the waiting "PD" does not.
    EXPECT_EQ(list.getVariables().getInt("taskCount"), 3);
    EXPECT_EQ(list.getVariables().getString("task1"), "PA");
    EXPECT_EQ(list.getVariables().getString("task3"), "PC");

    TiXmlElement saved("SavedQuest");
    panel.Paper().SaveTasks(&saved);
    Strings ids;
    for (const TiXmlElement* t = saved.FirstChildElement("TaskString"); t; t = t->NextSiblingElement("TaskString"))
        ids.push_back(t->Attribute("taskId"));
    EXPECT_EQ(ids, (Strings{"PB", "PC", "PD"})) << "struck tasks are not saved; waiting ids are";

    // Clearing the paper drops the waiting ids too: they never enter the
    // next quest's paper.
    panel.AcceptMessage(Message("Clear Quest Paper"));
    // The update gives a leftover waiting id the chance to enter the emptied slots, which is what
    // must not happen.
    panel.Update(0.1f);
    EXPECT_TRUE(panel.Paper().tasks.empty());
    EXPECT_TRUE(panel.Paper().pendingIds.empty());
}

// ---- the letter lines ---------------------------------------------------------------------------------

TEST_F(Paper, LettersFollowTheCharactersAndLines)
{
    struct Case {
        const char* text;
        Strings letters;
    };
    // A letter is one UTF-8 character, so the third text splits into 2, 3 and 1 bytes. Broken
    // input loses no bytes: a character cut short becomes a letter of its own, and stray
    // continuation bytes are gathered four at a time.
    const Case cases[] = {
        {"", {}},
        {"ab", {"a", "b"}},
        {"\xD0\x96\xE2\x82\xAC!", {"\xD0\x96", "\xE2\x82\xAC", "!"}},
        {"a\xE2\x82", {"a", "\xE2\x82"}},         // cut at the end
        {"\xE2\x82z", {"\xE2\x82", "z"}},         // cut in the middle
        {"\x80\x80\x80\x80\x80", {"\x80\x80\x80\x80", "\x80"}},
        {"\xFF" "a", {"\xFF", "a"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SplitLetters(k.text), k.letters) << k.text;

    Text("PEmpty", "");
    QuestPaperString none;
    none.Init("PEmpty", IPoint(0, 0));
    none.Start();
    EXPECT_TRUE(none.letters.empty());
    // A line without letters has nothing to wait for, so even an update of no time finishes it.
    none.Update(0.0f);
    EXPECT_EQ(none.state, 2);

    Text("PTwo", "ab\ncd");
    QuestPaperString two;
    two.Init("PTwo", IPoint(0, 0));
    EXPECT_EQ(two.state, 0);
    EXPECT_FLOAT_EQ(two.speed, 2.0f);
    two.Start();
    // The line break makes no letter, but each of the two lines gets a sparkle.
    ASSERT_EQ(two.letters.size(), 4u);
    ASSERT_EQ(two.sparkles.size(), 2u);
    // Lines start 0.1 s apart, the first after 0.1 s, and a letter follows its neighbour by 0.015
    // s: 0.1 and 0.115 in the first line, 0.2 for the start of the second.
    EXPECT_FLOAT_EQ(two.letters[0].delay, 0.1f);
    EXPECT_FLOAT_EQ(two.letters[1].delay, 0.115f);
    EXPECT_FLOAT_EQ(two.letters[2].delay, 0.2f);
    EXPECT_FLOAT_EQ(two.sparkles[1].delay, 0.2f);
    EXPECT_LE(two.letters[2].position.y, two.letters[0].position.y);
    EXPECT_FLOAT_EQ(two.letters[0].speed, 4.0f);
    // Each letter takes its delay, then a quarter second.
    two.Update(0.1f);
    // The last letter starts at 0.215 s and needs 0.25 s more, so the text is done at 0.465 s: not
    // yet after 0.3 s in all, but well past it after 0.6.
    two.Update(0.2f);
    EXPECT_EQ(two.state, 1);
    two.Update(0.3f);
    EXPECT_EQ(two.state, 2);
}

} // namespace

// The shipped quests: each one's paper starts with its own task lines (the
// quest's main task and what it asks), each a text the game has.
TEST(ShippedQuestPapers, EveryQuestListsItsTasks)
{
    // Reads the game's own content from the source tree, not a scratch folder, so a change to the
    // shipped quests or texts can fail this test.
    const std::string content = std::string(HM_SOURCE_DIR) + "/content/";
    TiXmlDocument quests, texts;
    ASSERT_TRUE(quests.LoadFile((content + "Quest_Settings.xml").c_str()));
    ASSERT_TRUE(texts.LoadFile((content + "text/GameTexts.xml").c_str()));
    // The English text of each id: the third cell of its row.
    std::map<std::string, std::string> english;
    const TiXmlElement* table = texts.RootElement()->FirstChildElement("ss:Worksheet")->FirstChildElement("Table");
    for (const TiXmlElement* row = table->FirstChildElement("Row"); row; row = row->NextSiblingElement("Row")) {
        std::vector<std::string> cells;
        for (const TiXmlElement* cell = row->FirstChildElement("Cell"); cell; cell = cell->NextSiblingElement("Cell")) {
            const TiXmlElement* data = cell->FirstChildElement("Data");
            // An empty cell still adds an entry; otherwise the cells after it would move up and
            // the third would no longer be the English one.
            cells.push_back(data && data->GetText() ? data->GetText() : "");
        }
        if (cells.size() >= 3)
            english[cells[0]] = cells[2];
    }
    int count = 0;
    for (const TiXmlElement* quest = quests.RootElement()->FirstChildElement("Quest"); quest;
         quest = quest->NextSiblingElement("Quest"), ++count) {
        const std::string name = quest->Attribute("name") ? quest->Attribute("name") : "";
        // A quest without a PaperStartIds element gives no lines and fails the count below, by
        // name, instead of ending the test.
        const TiXmlElement* ids = quest->FirstChildElement("PaperStartIds");
        std::vector<std::string> lines;
        for (const TiXmlElement* id = ids ? ids->FirstChildElement("string") : nullptr; id;
             id = id->NextSiblingElement("string"))
            lines.push_back(id->Attribute("id") ? id->Attribute("id") : "");
        EXPECT_GE(lines.size(), 2u) << name << ": the paper names the quest and at least one thing to do";
        // Looking up an unknown id yields an empty string, so an id missing from the table fails
        // just as one with an empty text does.
        for (const std::string& line : lines)
            EXPECT_FALSE(english[line].empty()) << name << ": " << line << " has no text";
    }
    // Shows that the loop really visited the quests; the number has to change when a quest is
    // added or removed.
    EXPECT_EQ(count, 5);
}
