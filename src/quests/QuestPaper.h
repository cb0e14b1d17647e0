// The quest paper: the current quest's tasks as lines on a textured sheet.
// A task comes up letter by letter, is struck through and fades out when it
// is done, and the lines below slide up. Tasks that arrive while every slot
// is taken wait and enter one per update. The hub's quest panel owns one.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class QuestPaperString;
class TiXmlElement;
namespace Render {
class Texture;
}

class QuestPaper
{
public:
    class Task
    {
    public:
        Task();
        ~Task();
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;

        void Init(const std::string& id, const IPoint& at, const std::string& fontName, float delay);
        void Update(float dt);
        void Draw();

        // 0 waiting, 1 appearing, 2 shown, 3 striking through, 4 fading out,
        // 5 done.
        int state = 0;
        IPoint position;
        std::string taskId;
        std::string text;
        std::unique_ptr<QuestPaperString> line;
        float progress = 0.0f;
        float waitSpeed = 1.0f;
        std::string font;
        IPoint target;
        float slideProgress = 0.0f;
        bool sliding = false;
        Render::Texture* strikeTexture = nullptr;
    };

    QuestPaper();
    ~QuestPaper();
    QuestPaper(const QuestPaper&) = delete;
    QuestPaper& operator=(const QuestPaper&) = delete;

    // Reads "QuestPaperSettings.xml"; a value the file lacks stays.
    void LoadSettings();
    // "Add Task" (optional float "delay") and "Hide Task"; others are ignored.
    void AcceptMessage(const Message& message);
    // Drops every task; the waiting ids stay.
    void Clear();
    // Drops the waiting ids too: what an old quest left never enters the next.
    void ClearAll();
    void Update(float dt);
    void Draw();
    // Appends a "TaskString" per unfinished task, then per waiting id.
    void SaveTasks(TiXmlElement* element) const;
    // "Tasks" with "task1".. and "taskCount".
    Message GetTaskList() const;

    std::vector<std::string> pendingIds;
    int countTasks = 0;
    std::vector<std::shared_ptr<Task>> tasks;
    IPoint position;
    IPoint textOffset;
    float angle = 0.0f;
    float scale = 1.0f;
    float yBetween = 0.0f;
    Render::Texture* texture = nullptr;
    std::string font;

    // The settings file's limits.
    static constexpr std::size_t kMaxSettingsSize = 64u << 10;
    static constexpr int kMaxSettingsDepth = 16;

private:
    void AddTask(const std::string& id, float delay);
    void HideTask(const std::string& id);
};
