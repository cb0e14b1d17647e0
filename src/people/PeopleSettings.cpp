// The common part of the characters' settings files: animation lists, walk
// rates, animations, drawing offsets, points near bought objects, phrases
// and state weights. A missing required element or attribute is reported
// and that element skipped; the rest of the file is still read.
#include "people/PeopleParent.h"
#include "people/SettingsXml.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"

#include <rapidxml.hpp>

namespace {

// Both limits go to ReadBoundedXmlText, ahead of the parse: 4 * 1024 * 1024 is 4194304 bytes, and
// depth matters because rapidxml descends into nested elements recursively and so uses stack for
// each level.
const std::size_t kMaxSettingsSize = 4 * 1024 * 1024;
const int kMaxSettingsDepth = 24;

// The line number handed on is that of this helper, the same for each caller, so source and what
// together have to be enough to find the place in the settings.
void Missing(const std::string& source, const std::string& what)
{
    ReportAssertion("Assertion failed", source + ": missing " + what, "PeopleParent", __LINE__);
}

// A null parent gives null, so a child looked up under an absent element simply reads as absent
// too.
const GardenXmlNode* Child(const GardenXmlNode* parent, const char* name)
{
    return parent ? parent->first_node(name) : nullptr;
}

using settingsxml::Float;
using settingsxml::ForEach;
using settingsxml::Int;
using settingsxml::Text;

// The result is the word's position in kTypes, so the order of the table is part of the meaning:
// "heartPurchase" gives 4. A word added to the table needs the loop bound of 7 raised with it. An
// unknown word is reported and then read as 6, the same as "strange".
int TalkType(const std::string& text)
{
    static const char* const kTypes[] = {"purchaseAbsent", "purchaseAppear",
                                         "afterDesign", "goodPurchase", "heartPurchase", "designPurchase",
                                         "strange"};
    for (int i = 0; i < 7; ++i)
        if (text == kTypes[i])
            return i;
    ReportAssertion("Assertion failed", "No such talk type as: " + text, "PeopleParent", __LINE__);
    return 6;
}

} // namespace

// The three kinds of animation stand mixed under one element, and the tag alone decides which list
// a name joins; file order is kept within each list. Other tags are passed over without a report.
// A null element just leaves the lists empty, because the caller has already reported it.
void PeopleParent::ReadAnimLists(const GardenXmlNode* element)
{
    continueAnims.clear();
    idleAnims.clear();
    tutorialAnims.clear();
    if (!element)
        return;
    for (const GardenXmlNode* e = element->first_node(); e; e = e->next_sibling()) {
        // Text between the tags also turns up as sibling nodes in rapidxml, so nodes that are not
        // elements have to be stepped over.
        if (e->type() != rapidxml::node_element)
            continue;
        const std::string tag(e->name(), e->name_size());
        std::vector<std::string>* list = tag == "ContinueAnim" ? &continueAnims
                                         : tag == "IdleAnim"   ? &idleAnims
                                         : tag == "TutorialAnim" ? &tutorialAnims
                                                                 : nullptr;
        if (!list)
            continue;
        std::string animName;
        if (!Text(e, "name", animName))
            Missing(personName, tag + " name");
        list->push_back(animName);
    }
}

void PeopleParent::ReadCommonSettings(const std::string& fileName)
{
    std::vector<char> text;
    bool found = false;
    // When the read returns false the settings already held stay as they are, because the clearing
    // is done in ReadCommonSettingsText.
    if (!ReadBoundedXmlText(fileName, text, kMaxSettingsSize, kMaxSettingsDepth, found))
        return;
    ReadCommonSettingsText(text, fileName);
}

// Appends the steps to out without clearing it, so callers pass a fresh vector. A step with a
// missing attribute is reported and left out while its neighbours stay; false comes back only when
// the list itself is absent, and both callers then drop the whole phrase.
bool PeopleParent::ReadPhraseActions(const GardenXmlNode* list, bool talking, std::vector<PhraseAction>& out,
                                     const std::string& source)
{
    if (!list) {
        Missing(source, "Actions");
        return false;
    }
    for (const GardenXmlNode* e = list->first_node(); e; e = e->next_sibling()) {
        if (e->type() != rapidxml::node_element)
            continue;
        const std::string tag(e->name(), e->name_size());
        PhraseAction action;
        bool ok = true;
        if (tag == "Walk") {
            action.kind = PhraseAction::Walk;
            const GardenXmlNode* position = Child(e, "Position");
            // The && chain stops at the first attribute that cannot be read, so action may be half
            // filled here; ok keeps such a step from reaching out.
            ok = position && Int(position, "x", action.position.x) && Int(position, "y", action.position.y) &&
                 Int(e, "arrow", action.arrow);
        } else if (tag == "PlayAnim") {
            action.kind = PhraseAction::PlayAnim;
            ok = Text(e, "animName", action.name) && Int(e, "animCount", action.count) &&
                 Float(e, "animTimeScale", action.timeScale);
            std::string reverse;
            // Reversal is optional: only the exact word "true" turns it on, and an absent
            // attribute means forward play without making the step invalid.
            action.reversed = Text(e, "animReverse", reverse) && reverse == "true";
        } else if (tag == "LuaParam") {
            action.kind = PhraseAction::LuaParam;
            ok = Text(e, "name", action.name);
        } else {
            ReportAssertion("Assertion failed", source + ": unknown phrase action " + tag, "PeopleParent",
                            __LINE__);
            continue;
        }
        const bool hasText = Text(e, "text", action.text);
        // The start time is read whenever it is given, but it is required only for a talking
        // phrase or a step that has text. A Walk with neither text nor textStartTime is therefore
        // accepted under ActiveTalking, where talking is false, and refused under Talking.
        if (!Float(e, "textStartTime", action.textStartTime) && (talking || hasText))
            ok = false;
        std::string hearts;
        action.hearts = Text(e, "runHearts", hearts) && hearts == "true";
        // A step that names no walking time scale gets 1, and is not reported for it.
        if (!Float(e, "destWalkTimeScale", action.walkTimeScale))
            action.walkTimeScale = 1.0f;
        if (!ok) {
            Missing(source, "an attribute of " + tag);
            continue;
        }
        out.push_back(action);
    }
    return true;
}

// Clears its five containers before looking at the element, so a settings file without Behaviour
// leaves them empty instead of keeping the previous values. Each section is then read on its own,
// and a missing one does not stop those after it.
void PeopleParent::ReadBehaviour(const GardenXmlNode* behaviour, const std::string& source)
{
    outPurchasePoints.clear();
    activePhrases.clear();
    phrasePacks.clear();
    purchaseTalks.clear();
    stateWeights.clear();
    if (!behaviour) {
        Missing(source, "Behaviour");
        return;
    }
    const GardenXmlNode* outPoints = Child(behaviour, "OutPurchasePoints");
    if (!outPoints)
        Missing(source, "OutPurchasePoints");
    ForEach(outPoints, "Purchase", [&](const GardenXmlNode* purchase) {
        std::string purchaseName;
        if (!Text(purchase, "name", purchaseName)) {
            Missing(source, "Purchase name");
            // This return leaves only the lambda, so reading goes on with the next Purchase; the
            // returns in the other lambdas below work the same way.
            return;
        }
        // Points are gathered by purchase kind, so two Purchase elements that resolve to one kind
        // add to the same vector. The entry is made even if no IPoint under it can be read.
        std::vector<OutPurchasePoint>& points = outPurchasePoints[GetPurchaseKind(purchaseName, true)];
        ForEach(purchase, "IPoint", [&](const GardenXmlNode* p) {
            OutPurchasePoint point;
            if (Int(p, "x", point.point.x) && Int(p, "y", point.point.y) && Int(p, "arrow", point.arrow))
                points.push_back(point);
            else
                Missing(source, "IPoint x, y or arrow");
        });
    });

    const GardenXmlNode* active = Child(behaviour, "ActiveTalking");
    if (!active)
        Missing(source, "ActiveTalking");
    // Phrases sit one level deeper here, inside group elements. The group's own name is not looked
    // at: phrases of different groups land together in activePhrases under their namePhrase.
    for (const GardenXmlNode* group = active ? active->first_node() : nullptr; group; group = group->next_sibling()) {
        if (group->type() != rapidxml::node_element)
            continue;
        ForEach(group, "Phrase", [&](const GardenXmlNode* phrase) {
            std::string phraseName;
            if (!Text(phrase, "namePhrase", phraseName)) {
                Missing(source, "Phrase namePhrase");
                return;
            }
            std::vector<PhraseAction> steps;
            if (!ReadPhraseActions(Child(phrase, "Actions"), false, steps, source))
                return;
            activePhrases.emplace(phraseName, steps);
        });
    }

    const GardenXmlNode* packs = Child(behaviour, "PackTalking");
    if (!packs)
        Missing(source, "PackTalking");
    ForEach(packs, "Phrase", [&](const GardenXmlNode* phrase) {
        std::string id;
        if (!Text(phrase, "idPhrase", id)) {
            Missing(source, "Phrase idPhrase");
            return;
        }
        // A repeated idPhrase finds the earlier entry, and the clear makes the later element
        // replace its lines instead of adding to them.
        std::vector<std::string>& lines = phrasePacks[id];
        lines.clear();
        ForEach(phrase, "Text", [&](const GardenXmlNode* t) {
            std::string line;
            if (Text(t, "id", line))
                lines.push_back(line);
            else
                Missing(source, "Text id");
        });
    });

    const GardenXmlNode* talking = Child(behaviour, "Talking");
    if (!talking)
        Missing(source, "Talking");
    ForEach(talking, "Phrase", [&](const GardenXmlNode* phrase) {
        PurchaseTalk talk;
        std::string about, type;
        if (!Text(phrase, "aboutPurchase", about) || !Float(phrase, "weight", talk.weight) ||
            !Text(phrase, "type", type)) {
            Missing(source, "Talking Phrase aboutPurchase, weight or type");
            return;
        }
        if (!ReadPhraseActions(Child(phrase, "Actions"), true, talk.actions, source))
            return;
        // maxWeight keeps the weight as the file gave it, next to the working value: a weight of 5
        // is stored as 5 in both.
        talk.maxWeight = talk.weight;
        talk.aboutPurchase = GetPurchaseKind(about, true);
        talk.type = TalkType(type);
        ForEach(phrase, "Purchase", [&](const GardenXmlNode* p) {
            PurchaseCondition condition;
            std::string id, sign;
            if (!Text(p, "id", id) || !Int(p, "iteration", condition.iteration) || !Text(p, "sign", sign)) {
                Missing(source, "Purchase id, iteration or sign");
                return;
            }
            condition.kind = GetPurchaseKind(id, true);
            // Only the exact sign "==" sets equal; a condition with another sign is still stored,
            // with equal false.
            condition.equal = sign == "==";
            talk.conditions.push_back(condition);
        });
        purchaseTalks.push_back(talk);
    });

    const GardenXmlNode* states = Child(behaviour, "StateProbability");
    if (!states)
        Missing(source, "StateProbability");
    ForEach(states, "State", [&](const GardenXmlNode* s) {
        std::string stateName;
        StateWeight weight;
        if (!Text(s, "name", stateName) || !Float(s, "probability", weight.weight)) {
            Missing(source, "State name or probability");
            return;
        }
        weight.maxWeight = weight.weight;
        // onSelectMul is optional, so its absence is not reported and 0.1 stands in. A state with
        // probability 5 alone is stored with weight 5, maxWeight 5 and multiplier 0.1.
        if (!Float(s, "onSelectMul", weight.onSelectMul))
            weight.onSelectMul = 0.1f;
        // A state named twice keeps the values of its later element.
        stateWeights[stateName] = weight;
    });
}

// Fills the settings from text already in memory, and changes that text in doing so. Old values go
// before the parse, so after a parse error or a text without elements the containers are empty and
// hold no mixture of two files.
void PeopleParent::ReadCommonSettingsText(std::vector<char>& text, const std::string& source)
{
    // rapidxml reads up to a zero character and is given no length, so without this one it would
    // run past the end of the vector. An empty text becomes a lone zero, which parses to no nodes
    // and ends at the "no document element" message.
    if (text.empty() || text.back() != '\0')
        text.push_back('\0');
    continueAnims.clear();
    idleAnims.clear();
    tutorialAnims.clear();
    walkAnimRates.clear();
    walkAnimations.clear();
    animations.clear();
    animOffsets.clear();
    outPurchasePoints.clear();
    activePhrases.clear();
    phrasePacks.clear();
    purchaseTalks.clear();
    stateWeights.clear();
    rapidxml::xml_document<char> document;
    try {
        // The parse works in place: it writes into text, and the nodes point into that buffer. The
        // vector must therefore not be resized or freed while document is being read.
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("PeopleParent", source + ": Error while parsing XML-file: " + e.what());
        return;
    }
    // The name of the root element is not checked; the first element found serves as root.
    const GardenXmlNode* root = document.first_node();
    while (root && root->type() != rapidxml::node_element)
        root = root->next_sibling();
    if (!root) {
        appLog.WriteError("PeopleParent", source + ": no document element");
        return;
    }

    const GardenXmlNode* lists = Child(root, "ContinueAnimForText");
    if (!lists)
        Missing(source, "ContinueAnimForText");
    ReadAnimLists(lists);

    walkAnimRates.clear();
    const GardenXmlNode* rates = Child(root, "WalkAnimV");
    if (!rates)
        Missing(source, "WalkAnimV");
    ForEach(rates, "WalkAnimVOne", [&](const GardenXmlNode* e) {
        float v = 0.0f;
        if (Float(e, "v", v))
            walkAnimRates.push_back(v);
        else
            Missing(source, "WalkAnimVOne v");
    });

    walkAnimations.clear();
    animations.clear();
    // The first letter of the tag picks the map, W for walkAnimations and otherwise animations.
    // These elements stand directly under the root with no enclosing element, so having none of
    // them is not reported.
    for (const char* tag : {"WalkAnim", "StayAnim"}) {
        AnimationMap& map = tag[0] == 'W' ? walkAnimations : animations;
        ForEach(root, tag, [&](const GardenXmlNode* e) {
            std::string animName;
            if (!Text(e, "name", animName)) {
                Missing(source, std::string(tag) + " name");
                return;
            }
            map[animName] = Core::resourceManager.GetStreamingAnimation(animName);
        });
    }

    animOffsets.clear();
    const GardenXmlNode* offsets = Child(root, "TalkWindowOffset");
    if (!offsets)
        Missing(source, "TalkWindowOffset");
    ForEach(offsets, "Anim", [&](const GardenXmlNode* e) {
        std::string animName;
        const GardenXmlNode* offset = Child(e, "Offset");
        IPoint plain;
        if (!Text(e, "name", animName) || !offset || !Int(offset, "x", plain.x) || !Int(offset, "y", plain.y)) {
            Missing(source, "Anim name or Offset");
            return;
        }
        // Without an OffsetMirror element the mirrored offset is the plain one with x negated, so
        // (30, 80) gives (-30, 80). When the element is there, both numbers come from it.
        IPoint mirror(-plain.x, plain.y);
        if (const GardenXmlNode* m = Child(e, "OffsetMirror")) {
            mirror.x = GardenIntAttribute(m, "x", 0);
            mirror.y = GardenIntAttribute(m, "y", 0);
        }
        // Each animation name holds the pair in the order plain, mirrored; a name given twice
        // keeps the later pair.
        animOffsets[animName] = std::make_pair(plain, mirror);
    });

    ReadBehaviour(Child(root, "Behaviour"), source);
}
