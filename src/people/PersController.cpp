/*
 * Runs scripted conversations between the characters, from reading the dialogue trees to choosing
 * each next line. LoadDialogs stores the persons and fills the trees; a Start call then sets the
 * pair, tree and vertex, and messages from the persons drive the rest through GivePhrase, Say and
 * FinishAction. The shared dialogState ties this together: 0 is idle, 1 to 3 count the persons who
 * are ready, 4 means lines are being spoken. A last phrase, a click on a person or a broken tree
 * brings it back to 0. An on-screen list of trees and a few calls that switch the persons' modes
 * complete it.
 */
#include "people/PersController.h"

#include "fauna/Dog.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"
#include "ranch/Garden.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/LuaCalls.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <iterator>

namespace {

const char* const kDialogFile = "DialogSettings.xml";
const std::size_t kMaxDialogFileSize = 4 * 1024 * 1024;
const int kMaxDialogFileDepth = 16;

// The developer list: rows 20 apart from y 700 down to 110, columns 160 apart.
const int kListTop = 700;
// With these values a column holds 30 rows, at y 700 down to 120. EditorMouseDown has that 30 and
// the last row index 29 written out as plain numbers, so a change here must be carried over there.
const int kListBottom = 110;
const int kRowStep = 20;
const int kColumnStep = 160;

// Presence is returned apart from the value, so an attribute that is there but empty can be told
// from one that is absent.
std::string Attribute(const GardenXmlNode* e, const char* name, bool& present)
{
    const rapidxml::xml_attribute<char>* a = e->first_attribute(name);
    present = a != nullptr;
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

// The parent must not be null. A return inside f acts as a continue: it ends the work on that
// element, and the walk goes on to the next one of the same name.
template <class F>
void ForEachElement(const GardenXmlNode* parent, const char* name, F f)
{
    for (const GardenXmlNode* e = parent->first_node(name); e; e = e->next_sibling(name))
        if (e->type() == rapidxml::node_element)
            f(e);
}

} // namespace

// ---- the persons --------------------------------------------------------------------------

// A kept person counts only while it is still that character's living
// instance: one deleted since (its instance pointer cleared) is never reached.
PeopleParent* PersController::PersonTom() const { return tom && tom == tomInstance ? tom : nullptr; }
PeopleParent* PersController::PersonHand() const { return hand && hand == littlePeopleInstance ? hand : nullptr; }
PeopleParent* PersController::PersonDog() const { return dog && dog == dogInstance ? dog : nullptr; }
PeopleParent* PersController::PersonLinda() const { return linda && linda == lindaInstance ? linda : nullptr; }

// Callers pass their own __LINE__, so the report points at the check that failed and not at this
// helper.
void PersController::Report(const std::string& text, int line)
{
    ReportAssertion("Assertion failed", text, "PersController", line);
}

// Gives the same names that StartDialogBetween accepts, which is why the trio goes by "Linda"
// alone.
std::string PersController::PairName() const
{
    switch (pairKind) {
    case VurirDog:
        return "Vurir_Dog";
    case TomDog:
        return "Tom_Dog";
    case Trio:
        return "Linda";
    default:
        return "Vurir_Tom";
    }
}

// Entries may be null when a person is not there, so callers test each one. The order decides who
// is given a line first: GivePhrase asks for phraseOrder true, later lines for false. For the trio
// that is Tom, hand, Linda at first and hand, Tom, Linda afterwards; the pairs of hand with the
// dog or with Tom keep one order.
std::vector<PeopleParent*> PersController::Participants(bool phraseOrder) const
{
    switch (pairKind) {
    case VurirDog:
        return {PersonHand(), PersonDog()};
    case TomDog:
        return phraseOrder ? std::vector<PeopleParent*>{PersonTom(), PersonDog()}
                           : std::vector<PeopleParent*>{PersonDog(), PersonTom()};
    case Trio:
        return phraseOrder ? std::vector<PeopleParent*>{PersonTom(), PersonHand(), PersonLinda()}
                           : std::vector<PeopleParent*>{PersonHand(), PersonTom(), PersonLinda()};
    default:
        return {PersonHand(), PersonTom()};
    }
}

// Judges by the current pair and the name alone, so a person can be a participant here and still
// come back null from PersonNamed. "Vurir" is the name that goes with hand.
bool PersController::IsParticipant(const std::string& person) const
{
    switch (pairKind) {
    case VurirDog:
        return person == "Vurir" || person == "Dog";
    case TomDog:
        return person == "Tom" || person == "Dog";
    case Trio:
        return person == "Vurir" || person == "Tom" || person == "Linda";
    default:
        return person == "Vurir" || person == "Tom";
    }
}

PeopleParent* PersController::PersonNamed(const std::string& person) const
{
    if (person == "Tom")
        return PersonTom();
    if (person == "Vurir")
        return PersonHand();
    if (person == "Dog")
        return PersonDog();
    if (person == "Linda")
        return PersonLinda();
    return nullptr;
}

// ---- reading the trees ----------------------------------------------------------------------

void PersController::LoadDialogs(Tom* t, LittlePeople* h, Dog* d, Linda* l)
{
    // The persons are stored before the file is read, so they are known even if reading fails.
    // They are plain pointers that this class never deletes here, and the Person functions recheck
    // them at each use.
    tom = t;
    hand = h;
    dog = d;
    linda = l;
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedXmlText(kDialogFile, text, kMaxDialogFileSize, kMaxDialogFileDepth, found))
        return;
    LoadDialogsText(text, kDialogFile);
}

// Builds the new set of trees aside and swaps it in at the end, so a parse error returns false
// with the old trees untouched. A text without a Dialog element is reported but still counts as
// read, which leaves no trees. The text is altered by the parse.
bool PersController::LoadDialogsText(std::vector<char>& text, const std::string& source)
{
    if (text.empty() || text.back() != '\0')
        text.push_back('\0');
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("PersController", source + ": Error while parsing XML-file: " + e.what());
        return false;
    }
    std::map<std::string, std::vector<DialogVertex>> read;
    const GardenXmlNode* root = document.first_node("Dialog");
    if (!root)
        Report(source + ": no Dialog element", __LINE__);
    for (const GardenXmlNode* treeElement = root ? root->first_node() : nullptr; treeElement;
         treeElement = treeElement->next_sibling()) {
        if (treeElement->type() != rapidxml::node_element)
            continue;
        bool present = false;
        const std::string treeName = Attribute(treeElement, "name", present);
        if (!present) {
            Report(source + ": a dialogue tree without a name", __LINE__);
            continue;
        }
        std::vector<DialogVertex> vertices;
        ForEachElement(treeElement, "Vertex", [&](const GardenXmlNode* v) {
            DialogVertex vertex;
            bool hasText = false, hasLast = false;
            vertex.textId = Attribute(v, "textId", hasText);
            const std::string last = Attribute(v, "lastPhrase", hasLast);
            // Presence is tested on its own because 0 is a legal vertex number, and the value
            // alone could not show that the attribute was missing.
            if (!HasGardenAttribute(v, "numVertex") || !hasText || !hasLast) {
                Report(source + ": a vertex of " + treeName + " lacks numVertex, textId or lastPhrase", __LINE__);
                return;
            }
            vertex.numVertex = GardenIntAttribute(v, "numVertex", 0);
            vertex.lastPhrase = last == "true";
            ForEachElement(v, "OtherVertex", [&](const GardenXmlNode* o) {
                if (!HasGardenAttribute(o, "num") || !HasGardenAttribute(o, "weight")) {
                    Report(source + ": a link of " + treeName + " lacks num or weight", __LINE__);
                    return;
                }
                OtherVertex link;
                link.num = GardenIntAttribute(o, "num", 0);
                link.weight = GardenIntAttribute(o, "weight", 0);
                bool hasTree = false;
                // nameTree is optional. Left empty it means that the link stays within the current
                // tree, which is how FinishAction reads it.
                link.nameTree = Attribute(o, "nameTree", hasTree);
                bool termsRead = true;
                ForEachElement(o, "Term", [&](const GardenXmlNode* t) {
                    bool hasObject = false, hasExist = false;
                    const std::string object = Attribute(t, "nameObject", hasObject);
                    const std::string exist = Attribute(t, "isExist", hasExist);
                    if (!hasObject || !hasExist) {
                        // The return leaves only this Term, so the flag carries the failure out to
                        // where the whole link is dropped.
                        termsRead = false;
                        return;
                    }
                    link.terms.emplace(object, exist == "true");
                });
                if (!termsRead) {
                    // A link with a term half read would be chosen where its
                    // author did not want it.
                    Report(source + ": a term of " + treeName + " lacks nameObject or isExist", __LINE__);
                    return;
                }
                vertex.links.push_back(link);
            });
            vertices.push_back(vertex);
        });
        // Vertices are later fetched by position in this vector, while links name them by number.
        // The two agree only when the numbers run from 0 without gaps or repeats: vertices written
        // in the order 2, 0, 1 end up at positions 0, 1, 2. Equal numbers keep their file order.
        std::stable_sort(vertices.begin(), vertices.end(),
                         [](const DialogVertex& a, const DialogVertex& b) { return a.numVertex < b.numVertex; });
        // If two trees share a name the first one stays, since emplace does not overwrite.
        read.emplace(treeName, std::move(vertices));
    }
    trees.swap(read);
    // The old tree name and vertex may mean nothing in the new set, so the controller goes back to
    // idle and ignores dialogue messages until the next start.
    dialogState = 0;
    phraseCounter = 0;
    return true;
}

// ---- starting and ending --------------------------------------------------------------------

void PersController::Begin(const std::string& name, int vertex)
{
    // Comes last in both Start functions, after the pair is set and the persons are in dialogue. A
    // wrong name or vertex can then be undone by EndPairDialog, which lets those persons go and
    // returns the state to 0.
    currentVertex = vertex;
    currentTree = name;
    dialogState = 1;
    auto found = trees.find(name);
    if (found == trees.end()) {
        Report("No Such DialogTree: " + name, __LINE__);
        EndPairDialog();
        return;
    }
    if (vertex < 0 || static_cast<std::size_t>(vertex) >= found->second.size()) {
        Report("No vertex " + std::to_string(vertex) + " in dialog tree: " + name, __LINE__);
        EndPairDialog();
    }
}

void PersController::StartDialogTree(const std::string& name, int vertex)
{
    // The running dialogue has to end before pairKind changes, because EndPairDialog uses pairKind
    // to find the persons it must release.
    if (dialogState != 0)
        EndPairDialog();
    pairKind = VurirTom;
    for (PeopleParent* person : {PersonTom(), PersonHand()})
        if (person)
            person->SetInDialog(true);
    Begin(name, vertex);
}

void PersController::StartDialogBetween(const std::string& pair, const std::string& name, int vertex)
{
    if (dialogState != 0)
        EndPairDialog();
    std::vector<PeopleParent*> joining;
    if (pair == "Vurir_Tom") {
        pairKind = VurirTom;
        joining = {PersonTom(), PersonHand()};
    } else if (pair == "Vurir_Dog") {
        pairKind = VurirDog;
        joining = {PersonDog(), PersonHand()};
    } else if (pair == "Tom_Dog") {
        pairKind = TomDog;
        joining = {PersonDog(), PersonTom()};
    } else if (pair == "Linda") {
        pairKind = Trio;
        joining = {PersonHand(), PersonTom(), PersonLinda()};
    }
    for (PeopleParent* person : joining)
        if (person)
            person->SetInDialog(true);
    // With Tom and the dog talking, Tom is made active and the other two are switched off.
    // EndPairDialog and the last phrase in FinishAction undo this through
    // SetActivePerson("NoBody").
    if (pair == "Tom_Dog") {
        if (PeopleParent* t = PersonTom())
            t->SetTalkActive(true, false);
        for (PeopleParent* person : {PersonHand(), PersonLinda()})
            if (person)
                person->SetTalkActive(false, false);
    }
    Begin(name, vertex);
}

void PersController::EndPairDialog()
{
    // The state drops to 0 first, so a dialogue message that arrives while the persons are being
    // released is ignored by AcceptMessage. pairKind is left as it was, since the loop below still
    // needs it.
    dialogState = 0;
    for (PeopleParent* person : Participants(true))
        if (person)
            person->SetInDialog(false);
    if (pairKind == TomDog)
        SetActivePerson("NoBody");
}

// ---- facing ---------------------------------------------------------------------------------------

void PersController::Face(PeopleParent* a, PeopleParent* b)
{
    if (!a || !b) {
        // One alone faces nobody; it keeps the side it has.
        return;
    }
    // The two get opposite sides, true going to the one with the smaller x. With a at 200 and b at
    // 350, a gets true and b false; at equal x it is a that gets true.
    const bool aFirst = a->x <= b->x;
    a->SetDialogSide(aFirst);
    b->SetDialogSide(!aFirst);
}

void PersController::FaceCurrent()
{
    switch (pairKind) {
    case VurirDog:
        Face(PersonHand(), PersonDog());
        break;
    case TomDog:
        Face(PersonTom(), PersonDog());
        break;
    case Trio:
        Face(PersonTom(), PersonHand());
        // Linda is placed after the other two and compared with Tom alone; if he is not there she
        // gets true. Her side does not affect theirs.
        if (PeopleParent* l = PersonLinda())
            l->SetDialogSide(!PersonTom() || l->x <= PersonTom()->x);
        break;
    default:
        Face(PersonHand(), PersonTom());
        break;
    }
}

// ---- the phrases ----------------------------------------------------------------------------------

const DialogVertex* PersController::CurrentVertex()
{
    // The vertex is looked up by name and position on each call. On failure the dialogue is
    // already ended here, so callers only need to return when they get null.
    auto found = trees.find(currentTree);
    if (found == trees.end()) {
        Report("No Such DialogTree: " + currentTree, __LINE__);
        EndPairDialog();
        return nullptr;
    }
    if (currentVertex < 0 || static_cast<std::size_t>(currentVertex) >= found->second.size()) {
        Report("No vertex " + std::to_string(currentVertex) + " in dialog tree: " + currentTree, __LINE__);
        EndPairDialog();
        return nullptr;
    }
    // This points into trees, so it holds only until the trees are replaced by another load.
    return &found->second[static_cast<std::size_t>(currentVertex)];
}

// Each person present gets the same text id; who actually utters it is not decided here.
void PersController::Say(const std::vector<PeopleParent*>& persons)
{
    const DialogVertex* vertex = CurrentVertex();
    if (!vertex)
        return;
    // A person's line may come back here at once; the vertex is read first.
    const std::string textId = vertex->textId;
    const bool last = vertex->lastPhrase;
    for (PeopleParent* person : persons)
        if (person)
            person->StartDialogTalkWithEnd(textId, true, last);
}

void PersController::GivePhrase()
{
    // Checked before the state is touched: a broken tree has just been ended with state 0, and
    // going on would set it to 4 again.
    if (!CurrentVertex())
        return;
    phraseCounter = 1;
    FaceCurrent();
    // Must be set before Say. A line may finish at once, and if it is the last phrase FinishAction
    // sets the state to 0, which a later assignment would overwrite.
    dialogState = 4;
    Say(Participants(true));
}

// Returns an index into vertex.links, not a vertex number. The choice is a weighted draw among the
// links whose terms hold. The links must not be empty, since the fallback result 0 is used as an
// index too; FinishAction turns such vertices away first.
int PersController::NextVertex(const DialogVertex& vertex)
{
    std::vector<const OtherVertex*> candidates;
    for (const OtherVertex& link : vertex.links) {
        // A link without terms stays true here, so it is open whatever the garden contains.
        bool holds = true;
        for (const auto& term : link.terms) {
            // Without a garden each object counts as level 0, so terms asking for an object fail
            // and terms asking for its absence hold.
            const int level = gardenInstance ? gardenInstance->GetPurchaseLevelByName(term.first) : 0;
            // A term marked true needs a level other than 0, one marked false needs no level above
            // 0. An object at level 2 satisfies the first and rules out the second; one failed
            // term is enough to drop the link.
            if (term.second ? level == 0 : level > 0) {
                holds = false;
                break;
            }
        }
        if (holds)
            candidates.push_back(&link);
    }
    if (candidates.empty()) {
        Report("No next vertex in dialog: " + vertex.textId, __LINE__);
        return 0;
    }
    float total = 0.0f;
    for (const OtherVertex* link : candidates)
        total += static_cast<float>(link->weight);
    // Scales the draw to the sum of the candidates' weights, then walks along them. With weights 1
    // and 3 and a draw of 16384, r is 2: that is more than 1, so 1 is taken off, and the remaining
    // 1 falls within 3, which picks the second link.
    float r = static_cast<float>(RandomDraw()) * (1.0f / 32768.0f) * total;
    const OtherVertex* chosen = nullptr;
    for (const OtherVertex* link : candidates) {
        if (r <= static_cast<float>(link->weight)) {
            chosen = link;
            break;
        }
        r -= static_cast<float>(link->weight);
    }
    if (!chosen)
        return 0;
    for (std::size_t i = 0; i < vertex.links.size(); ++i)
        if (vertex.links[i].num == chosen->num)
            return static_cast<int>(i);
    return 0;
}

void PersController::FinishAction(const std::string& person)
{
    if (IsParticipant(person)) {
        // The one who has just finished is left out; the others are told to prepare for the next
        // line, even when the line just spoken was the last.
        for (PeopleParent* other : Participants(true))
            if (other && other != PersonNamed(person))
                other->PrepareDialogLine();
    } else if (person == "Linda") {
        for (PeopleParent* other : {PersonTom(), PersonHand()})
            if (other)
                other->PrepareDialogLine();
    }
    // AcceptMessage has already turned away state 0, so on that path this catches a dialogue that
    // was ended during the PrepareDialogLine calls above.
    if (dialogState == 0)
        return;
    const DialogVertex* vertex = CurrentVertex();
    if (!vertex)
        return;
    if (vertex->lastPhrase) {
        dialogState = 0;
        for (PeopleParent* p : Participants(true))
            if (p)
                p->SetInDialog(false);
        // The person left out of the conversation has the current behaviour finished once it is
        // over: hand after Tom and the dog, the dog after the trio, Tom after hand and the dog.
        // The pair of hand and Tom has no outsider here.
        PeopleParent* outsider = nullptr;
        switch (pairKind) {
        case TomDog:
            SetActivePerson("NoBody");
            outsider = PersonHand();
            break;
        case Trio:
            outsider = PersonDog();
            break;
        case VurirDog:
            outsider = PersonTom();
            break;
        default:
            break;
        }
        if (outsider)
            outsider->FastFinishCurrentBehaviuor(true);
        return;
    }
    // Must come before NextVertex, whose result is used directly as an index into links.
    if (vertex->links.empty()) {
        Report("No next vertex in dialog: " + vertex->textId, __LINE__);
        EndPairDialog();
        return;
    }
    ++phraseCounter;
    const OtherVertex link = vertex->links[static_cast<std::size_t>(NextVertex(*vertex))];
    // When the link names another tree, its num counts within that tree. The name is checked
    // before currentTree changes; the range of num is checked afterwards, when Say fetches the
    // vertex.
    if (!link.nameTree.empty()) {
        if (!trees.count(link.nameTree)) {
            Report("No Such DialogTree: " + link.nameTree, __LINE__);
            EndPairDialog();
            return;
        }
        currentTree = link.nameTree;
    }
    currentVertex = link.num;
    Say(Participants(false));
}

void PersController::AcceptMessage(const Message& message)
{
    // Handled ahead of the idle check, so the list of trees can be opened and closed while no
    // dialogue is running.
    if (message.is("ShowEditor")) {
        editorShown = !editorShown;
        return;
    }
    if (dialogState == 0)
        return;
    const std::string person = message.getData();
    if (message.is("UpdateDialogState")) {
        FaceCurrent();
    } else if (message.is("PersReadyToDialog")) {
        if (!IsParticipant(person))
            return;
        // Begin leaves the state at 1. In a pair the first ready message raises it to 2 and that
        // person waits; the second finds 2 and starts the phrases. In the trio two persons wait,
        // taking the state to 2 and 3, and the third message starts.
        const int waitUntil = pairKind == Trio ? 3 : 2;
        if (dialogState >= 1 && dialogState < waitUntil) {
            ++dialogState;
            if (PeopleParent* p = PersonNamed(person))
                p->WaitOtherPerson();
        } else {
            GivePhrase();
        }
    } else if (message.is("FinishDialogAction")) {
        FinishAction(person);
    }
}

void PersController::OnPersonClick(const std::string& name)
{
    Message click("PersOnClick");
    click.getVariables().setString("personDialog", PairName());
    click.getVariables().setString("onClick", name);
    // The pair's name is already in the message and the dialogue is closed before Lua is called,
    // so a dialogue that the script starts in reply is not ended by this line.
    EndPairDialog();
    CallLuaFunctionWithMessage("PersOnClick", click);
}

// ---- the developer's list of trees ---------------------------------------------------------------

void PersController::Draw()
{
    if (!editorShown)
        return;
    // The dimming rectangle is plain colour and needs texturing off; it has to be on again before
    // the names are printed from the font.
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, 70));
    DrawIRect(IRect(0, 0, 1024, 768));
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    SetCurrentFont("arial");
    // Trees come in the map's name order. The first editorListOffset of them are skipped, and the
    // rest fill a column downwards before moving 160 to the right.
    int x = 70, y = kListTop, skip = editorListOffset;
    for (const auto& tree : trees) {
        if (skip > 0) {
            --skip;
            continue;
        }
        PrintText(x, y, tree.first, 1.0f, 0, true);
        y -= kRowStep;
        if (y < kListBottom) {
            y = kListTop;
            x += kColumnStep;
        }
    }
}

bool PersController::EditorMouseDown(const IPoint& point)
{
    if (!editorShown || point.x > 1000 || point.y < 50 || point.y > 720)
        return false;
    // Inverts the layout in Draw. Columns count from x 50, a little left of the text at 70, and
    // each adds 30; rows are counted from the bottom and turned round by the 29. A click at (240,
    // 665) gives 1 * 30 - 27 + 29 = 32, the third name of the second column, drawn at (230, 660),
    // when the offset is 0.
    const long long index = static_cast<long long>(editorListOffset) + (point.x - 50) / kColumnStep * 30 -
                            (point.y - kListBottom) / kRowStep + 29;
    // A click within the area closes the list whether or not it hits a name.
    editorShown = false;
    if (trees.empty() || index >= static_cast<long long>(trees.size()))
        return false;
    auto tree = trees.begin();
    // A click just above the first row gives -1 and takes the first tree; stepping back from begin
    // would be undefined.
    if (index > 0)
        std::advance(tree, static_cast<std::ptrdiff_t>(index));
    // The dialogue is not started here: the tree's name goes to the Lua function Dialog_Logic.
    CallLuaFunctionWithString("Dialog_Logic", tree->first);
    return true;
}

// ---- what the ranch's quests and stories ask of the persons -------------------------------

bool PersController::AreBothFree()
{
    // A person that is not there has nothing to say.
    PeopleParent* const t = PersonTom();
    PeopleParent* const h = PersonHand();
    const bool tomFree = !t || t->IsTextBubbleIdle();
    const bool handFree = !h || h->IsTextBubbleIdle();
    return tomFree && handFree;
}

// Writes the dialogState of each person, which is separate from this controller's own field of the
// same name; the controller's state does not change.
void PersController::SetFlagAll(bool on)
{
    for (PeopleParent* person : {PersonTom(), PersonHand(), PersonDog(), PersonLinda()})
        if (person)
            person->dialogState = on ? 8 : 0;
}

void PersController::SetDialogModeAll(bool on)
{
    for (PeopleParent* person : {PersonTom(), PersonHand(), PersonLinda(), PersonDog()})
        if (person)
            person->SetDialogMode(on);
}

// Knows only "Tom" and "NoBody". Tom is made active with hand and Linda switched off, while
// "NoBody" passes true for both flags to all three; the dog is not touched. Another name is
// reported and activePerson keeps its old value.
void PersController::SetActivePerson(const std::string& name)
{
    if (name == "Tom") {
        if (PeopleParent* t = PersonTom())
            t->SetTalkActive(true, false);
        for (PeopleParent* person : {PersonHand(), PersonLinda()})
            if (person)
                person->SetTalkActive(false, false);
    } else if (name == "NoBody") {
        for (PeopleParent* person : {PersonTom(), PersonHand(), PersonLinda()})
            if (person)
                person->SetTalkActive(true, true);
    } else {
        Report("We can't set Active Person " + name, __LINE__);
        return;
    }
    activePerson = name;
}

// The dog and unknown names are ignored without a report, although PersonNamed would find the dog.
// The flag passed on is false here, where FinishAction passes true for the outsider.
void PersController::FinishBehaviourOf(const std::string& name)
{
    if (name != "Tom" && name != "Vurir" && name != "Linda")
        return;
    if (PeopleParent* person = PersonNamed(name))
        person->FastFinishCurrentBehaviuor(false);
}
