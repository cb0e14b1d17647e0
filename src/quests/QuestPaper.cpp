/*
 * Keeps a quest's tasks as lines in slots on a sheet and runs each through a chain of states from
 * waiting to done. Messages only add a task or change its state; Update does the rest. It advances
 * the tasks, drops finished ones, slides the others up into the gaps, then lets in one waiting id.
 * Order in the task list is slot order with the first task at the top, so a slot's height follows
 * from an index. Drawing only reads the state, so a hidden task leaves the sheet only while Update
 * keeps running.
 */
#include "quests/QuestPaper.h"

#include "quests/QuestPaperEffects.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"

#include "core/File.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Spline.h"
#include "match3/Match3Field.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextTable.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kSettingsFile = "QuestPaperSettings.xml";

// float to int, saturating; not a number gives 0.
int PaperTrunc(float value)
{
    // Only NaN differs from itself; casting it to int would be undefined, as would a value outside
    // the int range.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31, so from here up the result is pinned to the int
    // maximum.
    if (value >= 2147483520.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

float PaperClamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// The value may be stored as a float or an int, and both are accepted. A missing, non-finite or
// otherwise typed value gives 0, which Task::Init takes as no wait.
float PaperDelayOf(const Message& message)
{
    const auto& values = message.getVariables().values();
    const auto found = values.find("delay");
    if (found == values.end())
        return 0.0f;
    if (const float* f = boost::get<float>(&found->second))
        return std::isfinite(*f) ? *f : 0.0f;
    if (const int* i = boost::get<int>(&found->second))
        return static_cast<float>(*i);
    return 0.0f;
}

} // namespace

// ---- one task -----------------------------------------------------------------------------------

QuestPaper::Task::Task() = default;
// Defined here, where QuestPaperString is a complete type; the header only declares it, and its
// unique_ptr needs the full type to delete it.
QuestPaper::Task::~Task() = default;

// Starts the line's own clock at once, but Update does not advance the line while the task waits,
// so the letters hold until the delay is over. Position and target begin equal, so nothing slides
// yet.
void QuestPaper::Task::Init(const std::string& id, const IPoint& at, const std::string& fontName, float delay)
{
    line.reset(new QuestPaperString());
    line->Init(id, IPoint(0, 0));
    line->Start();
    if (delay > 0.0f) {
        state = 0;
        // The wait is counted as progress from 0 to 1: a delay of 0.5 gives a speed of 2, which
        // passes 1 after half a second.
        waitSpeed = 1.0f / delay;
    } else {
        state = 1;
    }
    progress = 0.0f;
    taskId = id;
    text = line->text ? line->text->GetText() : std::string();
    position = target = at;
    font = fontName;
    strikeTexture = Core::resourceManager.GetTexture("QuestLine");
}

void QuestPaper::Task::Update(float dt)
{
    if (state == 0) {
        progress += dt * waitSpeed;
        if (progress > 1.0f)
            state = 1;
        return;
    }
    line->Update(dt);
    if (sliding) {
        // A slide takes a seventh of a second. Until it ends, position keeps the old place and
        // Draw interpolates; only then does the target become the position.
        slideProgress += dt * 7.0f;
        if (slideProgress > 1.0f) {
            slideProgress = 1.0f;
            sliding = false;
            position = target;
        }
    }
    progress += dt;
    if (progress <= 1.0f)
        return;
    // Reached once progress passes 1, so striking and fading last about a second each. A shown
    // task comes here on every update, and setting progress back to 1 keeps it from growing.
    switch (state) {
    case 3:
        state = 4;
        progress = 0.0f;
        break;
    case 4:
        progress = 1.0f;
        state = 5;
        break;
    case 1:
    case 2:
        progress = 1.0f;
        state = 2;
        break;
    default: break;
    }
}

void QuestPaper::Task::Draw()
{
    if (state == 0 || state == 5)
        return;
    const IPoint at = sliding ? InterpolatePoint(position, target, ease(slideProgress, 0.3f, 0.3f)) : position;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    // The pushes here and the pop at the end test the same states; a state added to one must be
    // added to the other or the alpha stack goes out of balance.
    if (state == 1)
        PushAlpha(PaperClamp01(progress));
    if (state == 4)
        PushAlpha(PaperClamp01(1.0f - progress));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(at.x), static_cast<float>(at.y), 0.0f));
    SetCurrentFont(font);
    line->Draw();
    if ((state == 3 || state == 4) && strikeTexture) {
        // The stroke is fully drawn after half a second and stays whole for the rest of state 3
        // and through the fade.
        const float reveal = state == 3 ? std::min(2.0f * progress, 1.0f) : 1.0f;
        const int w = line->TextWidth();
        const int tw = strikeTexture->GetBitmapRect().width;
        if (tw > 0) {
            renderDevice.PushMatrix();
            // The text is centred on x = 0, so the stroke is stretched about that point to reach
            // 10 units past each end. Text 180 wide with a texture 100 wide gives a scale of 2,
            // and -50..50 becomes -100..100.
            renderDevice.Scale(static_cast<float>(w + 20) / static_cast<float>(tw), 1.0f, 1.0f);
            DrawTextureWipe1(strikeTexture, static_cast<float>(-(tw / 2)), -12.0f, reveal, 5.0f);
            renderDevice.PopMatrix();
        }
    }
    renderDevice.PopMatrix();
    if (state == 1 || state == 4)
        PopAlpha();
}

// ---- the paper ----------------------------------------------------------------------------------

QuestPaper::QuestPaper() { LoadSettings(); }
QuestPaper::~QuestPaper() = default;

// Each attribute is read on its own, and the names that fail are gathered into one log entry. If
// countTasks is never read it stays 0: there are then no slots, and each added task waits in
// pendingIds.
void QuestPaper::LoadSettings()
{
    if (!FileExists(kSettingsFile)) {
        ReportAssertion("Assertion failed", "File QuestPaperSettings.xml not found!", "QuestPaper", __LINE__);
        return;
    }
    Xml::TiXmlDocument document;
    if (!LoadBoundedXml(document, kSettingsFile, kMaxSettingsSize, kMaxSettingsDepth))
        return;
    const TiXmlElement* settings = document.RootElement()->FirstChildElement("Settings");
    if (!settings) {
        appLog.WriteError("QuestPaper", std::string(kSettingsFile) + " has no Settings element; the paper keeps "
                                                                     "its values");
        return;
    }
    std::string missing;
    auto text = [&](const char* name, std::string& field) {
        if (const char* value = settings->Attribute(name))
            field = value;
        else
            missing += std::string(missing.empty() ? "" : ", ") + name;
    };
    auto integer = [&](const char* name, int& field) {
        const char* value = settings->Attribute(name);
        int read = 0;
        if (value && Core::ScanInt(value, read))
            field = read;
        else
            missing += std::string(missing.empty() ? "" : ", ") + name;
    };
    auto number = [&](const char* name, float& field) {
        const char* value = settings->Attribute(name);
        float read = 0.0f;
        if (value && Core::ScanFloat(value, read) && std::isfinite(read))
            field = read;
        else
            missing += std::string(missing.empty() ? "" : ", ") + name;
    };
    std::string textureId;
    text("textureId", textureId);
    text("font", font);
    integer("x", position.x);
    integer("y", position.y);
    number("angle", angle);
    number("scale", scale);
    integer("tx", textOffset.x);
    integer("ty", textOffset.y);
    number("yBetween", yBetween);
    integer("countTasks", countTasks);
    if (!textureId.empty())
        texture = Core::resourceManager.GetTexture(textureId);
    if (!missing.empty())
        appLog.WriteError("QuestPaper", std::string(kSettingsFile) + ": Settings lacks or cannot read " + missing +
                                            "; those values stay");
}

void QuestPaper::AcceptMessage(const Message& message)
{
    if (message.is("Add Task"))
        AddTask(message.getData(), PaperDelayOf(message));
    else if (message.is("Hide Task"))
        HideTask(message.getData());
}

// An id already on the sheet is ignored. A waiting id is stored without its delay, and Update
// later starts it with none.
void QuestPaper::AddTask(const std::string& id, float delay)
{
    for (const auto& task : tasks)
        if (task->taskId == id)
            return;
    const int n = static_cast<int>(tasks.size());
    if (n < countTasks) {
        auto task = std::make_shared<Task>();
        // Slots are counted from the top. With countTasks 4 and yBetween 30, the first task stands
        // at 90, the next at 60, and the fourth at 0.
        task->Init(id, IPoint(0, PaperTrunc(yBetween * static_cast<float>(countTasks - n - 1))), font, delay);
        tasks.push_back(task);
    } else {
        pendingIds.push_back(id);
    }
}

// A task on the sheet is only marked here; it stays in the list, and keeps its slot, until Update
// finds it in state 5. A waiting id is simply erased, so it never appears.
void QuestPaper::HideTask(const std::string& id)
{
    for (const auto& task : tasks) {
        if (task->taskId == id) {
            task->state = 3;
            task->progress = 0.0f;
            break;
        }
    }
    pendingIds.erase(std::remove(pendingIds.begin(), pendingIds.end(), id), pendingIds.end());
}

void QuestPaper::Clear() { tasks.clear(); }

void QuestPaper::ClearAll()
{
    tasks.clear();
    pendingIds.clear();
}

void QuestPaper::Update(float dt)
{
    // A copy: a task's line may not change the list, but the list is the
    // paper's only while it walks it.
    const std::vector<std::shared_ptr<Task>> walking = tasks;
    for (const auto& task : walking)
        task->Update(dt);
    // Finished tasks must go before the slots are walked, since the walk gives each remaining task
    // the slot of its place in the list.
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const std::shared_ptr<Task>& t) { return t->state == 5; }),
                tasks.end());
    int a = PaperTrunc(static_cast<float>(countTasks - 1) * yBetween);
    for (const auto& task : tasks) {
        // Tasks only move up, and one already sliding is left to finish; if its slot has changed
        // meanwhile, a later update starts the next slide. With slots at 90, 60 and 30, removing
        // the first task sends 60 to 90 and 30 to 60.
        if (task->position.y < a && !task->sliding) {
            task->sliding = true;
            task->slideProgress = 0.0f;
            task->target = IPoint(0, a);
        }
        a -= PaperTrunc(yBetween);
    }
    const int n = static_cast<int>(tasks.size());
    // Waiting ids enter in arrival order, into the slot below the last task. The new task is added
    // after the walk, so its first update comes with the next call.
    if (n < countTasks && !pendingIds.empty()) {
        const std::string id = pendingIds.front();
        pendingIds.erase(pendingIds.begin());
        auto task = std::make_shared<Task>();
        task->Init(id, IPoint(10, PaperTrunc(static_cast<float>(countTasks - n - 1) * yBetween)), font, 0.0f);
        tasks.push_back(task);
    }
}

void QuestPaper::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f));
    if (texture) {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    }
    // The offset, angle and scale apply to the task lines alone; the sheet has already been drawn
    // with just the position.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(textOffset.x), static_cast<float>(textOffset.y), 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    renderDevice.ScaleUniform(scale);
    for (const auto& task : tasks)
        task->Draw();
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

// A task is left out as soon as HideTask marks it, even while its stroke is still being drawn.
// Waiting ids follow the shown ones, which keeps the order of the slots.
void QuestPaper::SaveTasks(TiXmlElement* element) const
{
    if (!element)
        return;
    auto add = [element](const std::string& id) {
        TiXmlElement* child = new TiXmlElement("TaskString");
        child->SetAttribute("taskId", id);
        // The parent element takes ownership of the child, so it is not deleted here.
        element->LinkEndChild(child);
    };
    for (const auto& task : tasks)
        if (task->state >= 0 && task->state <= 2)
            add(task->taskId);
    for (const std::string& id : pendingIds)
        add(id);
}

// Lists what is on the sheet, including tasks being struck through, but no waiting ids. Keys count
// from 1: two tasks give "task1", "task2" and a "taskCount" of 2.
Message QuestPaper::GetTaskList() const
{
    Message answer("Tasks");
    for (std::size_t i = 0; i < tasks.size(); ++i)
        answer.getVariables().setString("task" + std::to_string(i + 1), tasks[i]->taskId);
    answer.getVariables().setInt("taskCount", static_cast<int>(tasks.size()));
    return answer;
}
