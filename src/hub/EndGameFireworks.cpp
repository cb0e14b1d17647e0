/*
 * Reads effect names from an XML file and, while running, launches one after another into an
 * effects container it owns. Start zeroes the timer, Update counts it down and calls Launch, and
 * Launch picks the name and the place. Stop and Clear both end the launches but treat the effects
 * still alive differently. Draw ignores the running flag, so effects left after Stop are still
 * drawn.
 */
#include "hub/EndGameFireworks.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"

#include "core/Log.h"
#include "core/Random.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"

#include <rapidxml.hpp>

namespace {

const std::size_t kMaxFileSize = 256 * 1024;
const int kMaxFileDepth = 16;

void LogProblem(const std::string& text)
{
    appLog.WriteError("EndGameFireworks", text);
}

} // namespace

EndGameFireworks::EndGameFireworks() : effects(new EffectsContainer())
{
}

EndGameFireworks::~EndGameFireworks()
{
    effects->KillAll();
}

void EndGameFireworks::Load(const std::string& fileName)
{
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(fileName, text, kMaxFileSize, kMaxFileDepth, found)) {
        if (!found)
            LogProblem(fileName + " cannot be read; the fireworks keep their " + std::to_string(effectNames.size()) +
                       " effect names");
        return;
    }
    // rapidxml parses in place and its nodes point into text, so text has to outlive the document.
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        LogProblem(fileName + ": Error while parsing XML-file: " + e.what());
        return;
    }
    rapidxml::xml_node<char>* root = document.first_node();
    if (!root) {
        LogProblem(fileName + " has no root element; it is not read");
        return;
    }
    // Cleared only once the file has parsed and has a root, so each earlier return keeps the old
    // names.
    effectNames.clear();
    for (rapidxml::xml_node<char>* effect = root->first_node("effect"); effect;
         effect = effect->next_sibling("effect")) {
        rapidxml::xml_attribute<char>* name = effect->first_attribute("name");
        if (!name || name->value_size() == 0) {
            LogProblem(fileName + ": an \"effect\" without \"name\" is skipped");
            continue;
        }
        effectNames.push_back(std::string(name->value(), name->value_size()));
    }
    if (effectNames.empty())
        LogProblem(fileName + " names no effect; the fireworks launch nothing");
}

void EndGameFireworks::Start()
{
    running = true;
    timer = 0.0f;
}

void EndGameFireworks::Stop()
{
    running = false;
    // The fireworks in the air stop emitting and burn out; an effect that
    // would go on by itself ends with its last particles.
    effects->FinishAll();
}

void EndGameFireworks::Clear()
{
    running = false;
    effects->KillAll();
}

void EndGameFireworks::Update(float dt)
{
    if (!running)
        return;
    timer -= dt;
    // The timer is set anew, not added to, so one long frame launches a single firework. From 0.05
    // a dt of 0.1 gives -0.05 and a launch.
    if (timer < 0.0f) {
        Launch();
        timer = RandomFloat(0.2f, 2.0f);
    }
}

void EndGameFireworks::Launch()
{
    // Without names there is nothing to launch.
    if (effectNames.empty())
        return;
    const int last = static_cast<int>(effectNames.size()) - 1;
    int index = gameInfo.getRandom("FireWorkId", 0, last);
    // An index outside the list falls back to the first name, which exists because the empty list
    // returned above.
    if (index < 0 || index > last)
        index = 0;
    ParticleEffect* effect = effects->AddEffect(effectNames[static_cast<size_t>(index)]);
    if (effect) {
        // A draw of 16384 gives x 512 and y 425.
        const float x = static_cast<float>(RandomDraw()) / 32768.0f * 1024.0f;
        const float y = static_cast<float>(RandomDraw()) / 32768.0f * 250.0f + 300.0f;
        effect->SetPosition(FPoint(x, y));
        effect->Reset();
    }
    // The sound plays even when AddEffect returned no effect.
    gameSounds().PlaySample("fireWorks", false);
}

void EndGameFireworks::Draw()
{
    effects->Draw();
}
