// Effects, the effect library and its two file forms, effect containers and
// the effect observer.
#include "EffectTestSupport.h"

#include "GuiTestSupport.h"
#include "core/PackedFiles.h"
#include "core/ResourceHooks.h"
#include "core/ScriptApi.h"
#include "gui/GuiBindings.h"
#include "gui/EffectObserver.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "gui/ParticleSystemVer3.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace effecttest;
using filestest::WriteFile;

namespace {

// An endless effect, one that ends by itself after a second, and one without
// systems.
const std::string kEffects =
	"<Effect name='Endless'><ParticleSystem numOfParticles='2'/></Effect>"
	"<Effect name='Short'><ParticleSystem numOfParticles='2' lifeInitial='0.5' needStartDeadCounter='1' "
	"deadCountTime='0.5'/></Effect>"
	"<Effect name='Empty'/>";

// Looks for a plain substring in everything the scope's log holds, so a match may come from any
// earlier step of the same test. Callers can pass just a part of a message.
bool Logged(const LibraryScope& scope, const std::string& text)
{
	return scope.log.Text().find(text) != std::string::npos;
}

// Services that say whether the application is loading.
class LoadingServices : public guitest::RecordingServices
{
public:
	// Tests flip this between passes.
	bool loading = false;
	bool IsApplicationLoading() override { return loading; }
};

// An empty observer for each test, and services whose loading flag the test
// sets.
class ObserverTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The observer is shared by the whole process, so effects left by an earlier test are
		// dropped before the library is loaded. A failed ASSERT here skips the test body, but
		// TearDown still runs.
		GUI::SetServices(&services);
		Core::effectObserver().DeleteAll();
		WriteFile("fx.xml", LibraryXml(kEffects));
		ASSERT_TRUE(LoadEffectLibrary("fx.xml", "Common"));
	}
	void TearDown() override
	{
		// The observer is emptied while the services are still set. The services pointer must then
		// be cleared, because it points to a member of this fixture, which is destroyed right
		// after TearDown.
		Core::effectObserver().DeleteAll();
		GUI::SetServices(nullptr);
	}
	// One call stands for one frame. A test that wants its effects to count as drawn in that frame
	// calls Draw on the container before the pass.
	void Pass(float dt = 0.1f) { Core::effectObserver().Update(dt); }

	LibraryScope scope;
	LoadingServices services;
};

} // namespace

// ---- library files ----------------------------------------------------------------

TEST(EffectLibrary, TheBinaryTwinWinsOverTheXmlFile)
{
	LibraryScope scope;
	WriteFile("lib.pbi", PbiOf(LibraryXml("<Effect name='FromBinary'/>")));
	// This text could never yield an effect, so a successful load that finds "FromBinary" proves
	// that asking for "lib.xml" read "lib.pbi".
	WriteFile("lib.xml", "not even XML");
	EXPECT_TRUE(LoadEffectLibrary("lib.xml", "Common"));
	EXPECT_NE(nullptr, FindLibraryEffect("FromBinary"));
	// A ".pbi" name is read as XML under that name when there is no such file.
	EXPECT_FALSE(LoadEffectLibrary("missing.pbi", "Common"));
	EXPECT_TRUE(Logged(scope, "Cannot find file \"missing.pbi\""));
}

TEST(EffectLibrary, UnsupportedVersionsAddNothing)
{
	LibraryScope scope;
	const std::string effect = "<Effect name='E'/>";
	std::string v4 = PbiOf(LibraryXml(effect));
	// The binary form begins with its version, so changing byte 0 alone turns a readable library
	// into one of version 4.
	v4[0] = 4;
	WriteFile("v4.pbi", v4);
	WriteFile("four.xml", LibraryXml(effect, "version='4'"));
	WriteFile("none.xml", LibraryXml(effect, ""));
	WriteFile("v7.xml", LibraryXml(effect, "version='7'"));
	for (const char* file : {"v4.pbi", "four.xml", "none.xml", "v7.xml"}) {
		SCOPED_TRACE(file);
		EXPECT_FALSE(LoadEffectLibrary(file, "Common"));
		// The message carries the file name, so a match left in the log by an earlier turn of the
		// loop cannot satisfy this check.
		EXPECT_TRUE(Logged(scope, std::string("Unsupported effect version: ") + file));
		EXPECT_FALSE(IsEffectVersionSupported());
	}
	EXPECT_TRUE(LibraryEffectNames().empty());
}

// Clashes come from two places here, inside "a.xml" and between "a.xml" and "b.pbi". In both cases
// the definition read first stays whole, and the rest of the file is still read, which is why
// "Other" arrives.
TEST(EffectLibrary, TheFirstDefinitionWinsAndEveryClashIsLogged)
{
	LibraryScope scope;
	WriteFile("a.xml", LibraryXml("<Effect name='Glow'><ParticleSystem name='first'/></Effect>"
	                              "<Effect><ParticleSystem/></Effect>" // no name: skipped
	                              "<Effect name='Glow'><ParticleSystem name='again'/></Effect>"));
	WriteFile("b.pbi", PbiOf(LibraryXml("<Effect name='Glow'><ParticleSystem name='second'/></Effect>"
	                                    "<Effect name='Other'/>")));
	EXPECT_TRUE(LoadEffectLibrary("a.xml", "Common"));
	EXPECT_TRUE(LoadEffectLibrary("b.pbi", "Level"));
	EXPECT_EQ((std::vector<std::string>{"Glow", "Other"}), LibraryEffectNames());
	const ParticleEffect* glow = FindLibraryEffect("Glow");
	// One system shows that a clashing definition is dropped and not merged into the first. The
	// cast on the next line is unchecked, so it relies on these libraries building
	// ParticleSystemVer1 objects.
	ASSERT_EQ(1u, glow->Systems().size());
	EXPECT_EQ("first", static_cast<ParticleSystemVer1*>(glow->Systems()[0])->name);
	// The group comes from the load call that added the effect, here the second one, and not from
	// the file's contents.
	EXPECT_EQ("Level", FindLibraryEffect("Other")->group);
	EXPECT_TRUE(Logged(scope, "a.xml: effect \"Glow\" already exist!"));
	EXPECT_TRUE(Logged(scope, "b.pbi: effect"));
	EXPECT_EQ(nullptr, FindLibraryEffect("glow")); // names compare exactly
}

TEST(EffectLibrary, CutOffBinaryLibrariesKeepTheEffectsReadBefore)
{
	LibraryScope scope;
	const std::string whole = PbiOf(LibraryXml("<Effect name='A'><ParticleSystem/></Effect>"
	                                           "<Effect name='B'><ParticleSystem/></Effect>"));
	// Cut inside the second effect's system block.
	WriteFile("cut.pbi", whole.substr(0, whole.size() - 10));
	// A false result does not mean that nothing was added: "A" was complete before the cut and
	// stays, while the half-read "B" is dropped.
	EXPECT_FALSE(LoadEffectLibrary("cut.pbi", "Common"));
	EXPECT_EQ((std::vector<std::string>{"A"}), LibraryEffectNames());
	EXPECT_TRUE(Logged(scope, "cut.pbi: the effect library is cut off"));

	// Counts far beyond the data end with the data.
	std::string huge = whole.substr(0, 8);
	// Bytes 4 to 7 hold the number of effects, lowest byte first, so these values make it
	// 0x7FFFFFFF, about two billion, with a single effect record following.
	huge[4] = huge[5] = huge[6] = '\xff';
	huge[7] = '\x7f';
	// The record is a name length of 1 in four bytes, the name "H", and a system count of
	// 0x7FFFFFFF with no data after it. The explicit length 9 is needed because the literal
	// contains zero bytes and would otherwise end at the first one.
	WriteFile("huge.pbi", huge + std::string("\x01\0\0\0H\xff\xff\xff\x7f", 9));
	EXPECT_FALSE(LoadEffectLibrary("huge.pbi", "Common"));
	EXPECT_EQ((std::vector<std::string>{"A"}), LibraryEffectNames());
}

TEST(EffectLibrary, BinaryLibrariesAreReadThroughTheFileLayer)
{
	LibraryScope scope;
	// Only in a pack.
	const std::string name = "effects/packonly" + std::to_string(getpid()) + ".pbi";
	const std::string tar = filestest::MakeTar({{name, PbiOf(LibraryXml("<Effect name='Packed'/>"))}});
	// The archive goes into the process-wide PackedFiles instance and this test does not take it
	// out again, so the entry name must not match a file that another test asks for.
	ASSERT_TRUE(PackedFiles::Instance().AddTarBytes("hmeffecttest.tar", filestest::Bytes(tar), tar.size()));
	// Swaps the last three letters, so "effects/packonly123.pbi" is asked for as
	// "effects/packonly123.xml". The twin must therefore be looked up in packs too, not just on
	// disk.
	EXPECT_TRUE(LoadEffectLibrary(name.substr(0, name.size() - 3) + "xml", "Common"));
	EXPECT_NE(nullptr, FindLibraryEffect("Packed"));

	// On disk under another case, named with backslashes.
	WriteFile("Effects/Disk.pbi", PbiOf(LibraryXml("<Effect name='OnDisk'/>")));
	EXPECT_TRUE(LoadEffectLibrary("effects\\disk.xml", "Common"));
	EXPECT_NE(nullptr, FindLibraryEffect("OnDisk"));
}

TEST(EffectLibrary, TheDemoLibraryReadsAlikeInBothFormsAndItsTwinIsCurrent)
{
	LibraryScope scope;
	const std::string xml = std::string(HM_SOURCE_DIR) + "/content/effects/DemoEffects.xml";
	std::vector<unsigned char> converted;
	// The conversion must equal the stored ".pbi" byte for byte, so a change to the XML, or to the
	// binary writer, fails here until the twin is made again.
	ASSERT_TRUE(ConvertEffectLibrary(xml, converted));
	const std::string committed =
		filestest::ReadText(std::string(HM_SOURCE_DIR) + "/content/effects/DemoEffects.pbi");
	EXPECT_EQ(std::string(converted.begin(), converted.end()), committed)
		<< "run hm_make_effect_library on DemoEffects.xml";

	// The copy has no "demo.pbi" beside it yet, so this load really reads the XML. Loading from
	// the source folder would pick the twin instead.
	WriteFile("demo.xml", filestest::ReadText(xml));
	ASSERT_TRUE(LoadEffectLibrary("demo.xml", "Common"));
	const std::vector<std::string> names = LibraryEffectNames();
	EXPECT_EQ((std::vector<std::string>{"Fountain", "RingBurst", "StarSheet"}), names);
	std::vector<std::vector<unsigned char>> fromXml;
	for (const std::string& n : names) {
		BinaryWriter w;
		// Each effect is written alone in binary form, which gives a byte string to compare. Two
		// effects count as alike when everything the binary form stores is equal.
		WriteEffectLibrary({FindLibraryEffect(n)}, 1, w);
		fromXml.push_back(w.Bytes());
	}
	// Without this the second load would only meet names that already exist. The first definitions
	// would stay, and the XML effects would be compared with themselves.
	ClearEffectLibrary();
	WriteFile("demo.pbi", committed);
	// The same name as before, but now "demo.pbi" exists and is read in its place.
	ASSERT_TRUE(LoadEffectLibrary("demo.xml", "Common"));
	for (size_t i = 0; i < names.size(); ++i) {
		BinaryWriter w;
		WriteEffectLibrary({FindLibraryEffect(names[i])}, 1, w);
		EXPECT_EQ(fromXml[i], w.Bytes()) << names[i];
	}
	EXPECT_TRUE(FindLibraryEffect("Fountain")->IsEndless());
	EXPECT_FALSE(FindLibraryEffect("RingBurst")->IsEndless());
}

TEST(EffectLibrary, TheLaterDemoLibrariesReadAlikeInBothFormsAndTheirTwinsAreCurrent)
{
	const struct {
		const char* file;
		int version;
		std::vector<std::string> names;
	} libraries[] = {{"DemoEffects2", 2, {"HeartGlow"}}, {"DemoEffects3", 3, {"SunHalo"}}};
	for (const auto& library : libraries) {
		SCOPED_TRACE(library.file);
		// A new scope for each file, because the exact name list below holds only when nothing
		// from the previous library is left.
		LibraryScope scope;
		const std::string base = std::string(HM_SOURCE_DIR) + "/content/effects/" + library.file;
		std::vector<unsigned char> converted;
		ASSERT_TRUE(ConvertEffectLibrary(base + ".xml", converted));
		const std::string committed = filestest::ReadText(base + ".pbi");
		EXPECT_EQ(std::string(converted.begin(), converted.end()), committed)
			<< "run hm_make_effect_library on " << library.file << ".xml";

		WriteFile("demo.xml", filestest::ReadText(base + ".xml"));
		ASSERT_TRUE(LoadEffectLibrary("demo.xml", "Common"));
		EXPECT_EQ(library.names, LibraryEffectNames());
		std::vector<std::vector<unsigned char>> fromXml;
		for (const std::string& n : library.names) {
			BinaryWriter w;
			// Written in the library's own version, 2 or 3, so that the fields belonging to that
			// version take part in the comparison.
			WriteEffectLibrary({FindLibraryEffect(n)}, library.version, w);
			fromXml.push_back(w.Bytes());
			EXPECT_TRUE(FindLibraryEffect(n)->IsEndless());
		}
		ClearEffectLibrary();
		WriteFile("demo.pbi", committed);
		ASSERT_TRUE(LoadEffectLibrary("demo.xml", "Common"));
		for (size_t i = 0; i < library.names.size(); ++i) {
			BinaryWriter w;
			WriteEffectLibrary({FindLibraryEffect(library.names[i])}, library.version, w);
			EXPECT_EQ(fromXml[i], w.Bytes()) << library.names[i];
		}
		// Covers both loads of this turn, since they share one log: neither the XML nor the binary
		// reader may have logged anything containing "Param".
		EXPECT_FALSE(Logged(scope, "Param"));
	}

	// The nested fireworks have no binary twin: converting them says what
	// is left out.
	LibraryScope scope;
	const std::string fireworks = std::string(HM_SOURCE_DIR) + "/content/effects/DemoFireworks.xml";
	WriteFile("fireworks.xml", filestest::ReadText(fireworks));
	ASSERT_TRUE(LoadEffectLibrary("fireworks.xml", "Common"));
	const ParticleEffect* firework = FindLibraryEffect("Firework");
	ASSERT_NE(nullptr, firework);
	ASSERT_EQ(1u, firework->Systems().size());
	EXPECT_EQ(1u, static_cast<const ParticleSystemVer3*>(firework->Systems()[0])->children.size());
	std::vector<unsigned char> converted;
	// The conversion succeeds although it loses the nested system, so the log line is what tells
	// the user about the loss.
	ASSERT_TRUE(ConvertEffectLibrary(fireworks, converted));
	EXPECT_TRUE(Logged(scope, "Effect \"Firework\": the binary form keeps no nested systems; 1 of system "
	                          "\"rockets\" are left out"));
}

TEST(EffectLibrary, LookupsLogMissingNamesAndLoadsRunBesideLookups)
{
	LibraryScope scope;
	EXPECT_EQ(nullptr, GetLibraryEffect("Nothing"));
	EXPECT_TRUE(Logged(scope, "Effect \"Nothing\" not found!"));

	// A loader thread fills the library while this thread looks names up.
	for (int i = 0; i < 40; ++i) {
		// The files are all written before the thread starts, so during the race the loader only
		// reads files and fills the library.
		WriteFile("t" + std::to_string(i) + ".xml",
		          LibraryXml("<Effect name='T" + std::to_string(i) + "'><ParticleSystem/></Effect>"));
	}
	std::atomic<bool> done{false};
	std::thread loader([&] {
		for (int i = 0; i < 40; ++i) {
			LoadEffectLibrary("t" + std::to_string(i) + ".xml", "Common");
		}
		done = true;
	});
	// Runs until the loader sets the flag after its last file. If the loader is finished before
	// the first check, the body never runs and only the final count is tested.
	while (!done) {
		for (int i = 0; i < 40; ++i) {
			if (ParticleEffect* e = FindLibraryEffect("T" + std::to_string(i))) {
				// Copying while other effects are being added needs two things: the pointer must
				// stay valid as the library grows, and an effect must become visible only once its
				// system is in place, or the copy would have 0 systems.
				ParticleEffect copy(*e);
				EXPECT_EQ(1u, copy.Systems().size());
			}
		}
	}
	loader.join();
	EXPECT_EQ(40u, LibraryEffectNames().size());
}

TEST(EffectLibrary, TheScriptFunctionLoadsIntoTheCommonGroup)
{
	LibraryScope scope;
	WriteFile("s.xml", LibraryXml("<Effect name='Scripted'/>"));
	InstallGuiScriptHooks();
	// Checked with ASSERT because the next line calls through the hook. The hook takes a file name
	// only, so the group has to be supplied on the C++ side.
	ASSERT_TRUE(bool(Core::scriptApiHooks().loadEffects));
	Core::scriptApiHooks().loadEffects("s.xml");
	ASSERT_NE(nullptr, FindLibraryEffect("Scripted"));
	EXPECT_EQ("Common", FindLibraryEffect("Scripted")->group);
}

// ---- effects ------------------------------------------------------------------------

TEST(Effects, CopiesAreIndependentAndPausedEffectsStandStill)
{
	LibraryScope scope;
	WriteFile("e.xml", LibraryXml(kEffects));
	ASSERT_TRUE(LoadEffectLibrary("e.xml", "Common"));
	ParticleEffect a(*FindLibraryEffect("Short"));
	a.SetPosition(FPoint(10, 20));
	a.Reset();
	// Copied after Reset, so both start at 0 s. Only b is then advanced, which would show in a if
	// they shared their time or their systems.
	ParticleEffect b(a);
	b.Update(0.2f);
	EXPECT_FLOAT_EQ(0.0f, a.elapsed);
	EXPECT_FLOAT_EQ(0.2f, b.elapsed);
	EXPECT_NE(a.Systems()[0], b.Systems()[0]);
	a = b;
	ParticleEffect& same = a; // self-assignment keeps the effect
	a = same;
	EXPECT_FLOAT_EQ(0.2f, a.elapsed);
	ASSERT_EQ(1u, a.Systems().size());

	b.Pause();
	// Five seconds would be far past the end of this effect, so an unchanged time and an unset
	// finished flag show that a paused update returns without doing anything.
	b.Update(5.0f);
	EXPECT_FLOAT_EQ(0.2f, b.elapsed);
	EXPECT_FALSE(b.finished);
	b.paused = false;
	// The time is now 0.2 + 0.4 = 0.6 s, past the 0.5 s of emission, but particles born late still
	// live. The next step reaches 1.1 s, when the last of them is gone.
	b.Update(0.4f); // emission ends at 0.5 s ...
	EXPECT_FALSE(b.finished);
	b.Update(0.5f); // ... and the particles die half a second later
	EXPECT_TRUE(b.finished);
	EXPECT_FALSE(a.IsEndless());

	ParticleEffect empty(*FindLibraryEffect("Empty"));
	EXPECT_FALSE(empty.IsEndless());
	// With no systems there is nothing to wait for, so even an update of 0 s finishes the effect.
	empty.Update(0.0f);
	EXPECT_TRUE(empty.finished);
}

// ---- containers and the observer ------------------------------------------------------

TEST_F(ObserverTest, AnUndrawnEffectIsAdvancedOnceAndGoesAtTheSecondPassUnlessEndless)
{
	EffectsContainer c;
	ParticleEffect* finite = c.AddEffect("Short");
	ParticleEffect* endless = c.AddEffect("Endless");
	ASSERT_NE(nullptr, finite);
	EXPECT_EQ("Short", finite->name);
	// A new effect gets this one pass without having been drawn.
	Pass();
	EXPECT_FLOAT_EQ(0.1f, finite->elapsed);
	EXPECT_EQ(2u, c.Size());
	// The second undrawn pass deletes the finite effect, so the pointer "finite" must not be used
	// from here on. It leaves the container and the observer together.
	Pass();
	EXPECT_EQ(1u, c.Size());
	EXPECT_EQ(1u, Core::effectObserver().Count());
	// The endless one stays, frozen, and goes on when drawn again.
	Pass();
	EXPECT_FLOAT_EQ(0.1f, endless->elapsed);
	c.Draw();
	// Time missed while undrawn is not caught up: the effect stood at 0.1 s through two passes,
	// and this one brings it to 0.1 + 0.3 = 0.4 s.
	Pass(0.3f);
	EXPECT_FLOAT_EQ(0.4f, endless->elapsed);
}

TEST_F(ObserverTest, KilledEffectsAreDrawnOnceMoreAndGoAtTheNextPass)
{
	EffectsContainer c;
	c.AddEffect("Endless");
	c.AddEffect("Endless");
	// Only marks the effects. They still count and can still be drawn until the next pass removes
	// them, endless or not.
	c.KillAll();
	c.Draw();
	EXPECT_EQ(2u, c.Size());
	Pass();
	EXPECT_TRUE(c.IsEmpty());
	EXPECT_EQ(0u, Core::effectObserver().Count());
}

TEST_F(ObserverTest, EffectsThatEndGoInThePassThatEndsThemAndFinishAllLetsThemRunOut)
{
	EffectsContainer c;
	c.AddEffect("Short");
	c.Draw();
	Pass(0.6f); // emission ends
	EXPECT_EQ(1u, c.Size());
	// Needed to isolate the cause: without it the effect would be removed for being undrawn, and
	// the test would not show that ending removes it.
	c.Draw();
	Pass(0.5f); // the last particle dies: the effect goes in this pass
	EXPECT_TRUE(c.IsEmpty());

	ParticleEffect* e = c.AddEffect("Endless");
	// Stops the emission but leaves living particles to run out, so the effect is not finished
	// yet. The drawn pass of 1.5 s below outlasts them, and the pointer e is dead afterwards.
	c.FinishAll();
	EXPECT_FALSE(e->finished);
	c.Draw();
	Pass(1.5f);
	EXPECT_TRUE(c.IsEmpty());
}

TEST_F(ObserverTest, ADestroyedContainerLeavesItsEffectsToTheNextPass)
{
	std::unique_ptr<EffectsContainer> c(new EffectsContainer());
	c->AddEffect("Endless");
	// The container's end deletes nothing by itself. The observer still holds the effect and drops
	// it in the next pass, although an endless effect would otherwise stay.
	c.reset();
	EXPECT_EQ(1u, Core::effectObserver().Count());
	Pass();
	EXPECT_EQ(0u, Core::effectObserver().Count());
}

TEST_F(ObserverTest, RemovalsWhileLoadingAreDeletedAfterLoading)
{
	EffectsContainer c;
	c.AddEffect("Endless");
	c.KillAll();
	services.loading = true;
	Pass();
	// Removal has two steps: the effect leaves its container in this pass as usual, but its
	// deletion is put off while the services report loading. Further passes keep it waiting until
	// the flag is cleared.
	EXPECT_TRUE(c.IsEmpty());
	EXPECT_EQ(1u, Core::effectObserver().DeferredCount());
	Pass();
	EXPECT_EQ(1u, Core::effectObserver().DeferredCount());
	services.loading = false;
	Pass();
	EXPECT_EQ(0u, Core::effectObserver().DeferredCount());
}

TEST_F(ObserverTest, ContainersGetIndependentCopiesAndUnknownNamesGiveNothing)
{
	EffectsContainer first;
	EffectsContainer second;
	ParticleEffect* a = first.AddEffect("Endless");
	ParticleEffect* b = second.AddEffect("Endless");
	ASSERT_NE(a, b);
	EXPECT_NE(a->Systems()[0], b->Systems()[0]);
	first.KillAll();
	// Both containers are drawn, so the only difference between them is the KillAll on the first.
	first.Draw();
	second.Draw();
	Pass();
	EXPECT_TRUE(first.IsEmpty());
	EXPECT_EQ(1u, second.Size());
	EXPECT_FALSE(b->finished);

	EXPECT_EQ(nullptr, second.AddEffect("Unknown"));
	EXPECT_EQ(1u, second.Size());
	EXPECT_TRUE(Logged(scope, "Unknown"));
}

TEST_F(ObserverTest, PausedEffectsAreDrawnButNotAdvanced)
{
	EffectsContainer c;
	ParticleEffect* e = c.AddEffect("Endless");
	Core::effectObserver().PauseEffects();
	// Drawing keeps the effect in use while it is paused. The time still reads 0 after the pass,
	// and the pass after ResumeEffects adds just its own 0.1 s.
	c.Draw();
	Pass();
	EXPECT_FLOAT_EQ(0.0f, e->elapsed);
	Core::effectObserver().ResumeEffects();
	c.Draw();
	Pass();
	EXPECT_FLOAT_EQ(0.1f, e->elapsed);
}

TEST_F(ObserverTest, DeletingEverythingAtShutDownLeavesContainersHarmless)
{
	EffectsContainer c;
	c.AddEffect("Endless");
	// With loading on, the pass below moves the killed effects to the deferred list, so DeleteAll
	// has to clear that list as well as the live one.
	services.loading = true;
	c.AddEffect("Short");
	c.KillAll();
	Pass();
	Core::effectObserver().DeleteAll();
	EXPECT_EQ(0u, Core::effectObserver().Count());
	EXPECT_EQ(0u, Core::effectObserver().DeferredCount());
	// These calls have no expectations: the container outlives the effects, and the test passes if
	// none of the calls touches a deleted one.
	c.Draw();
	c.KillAll();
	c.FinishAll();
}

TEST(EffectObserverStart, TheManagersStartingCallIsNoFrame)
{
	TextureRecorder textures;
	Core::EffectObserver observer;
	// An effect that ends by itself, added before the observer runs.
	ParticleSystemVer1* system = new ParticleSystemVer1();
	system->needStartDeadCounter = true;
	// Long enough that the effect cannot end by itself in the few tenths of a second used here, so
	// a removal can only come from its not being drawn.
	system->deadCountTime = 100.0f;
	// The test's own shared pointer keeps the proxy alive after the observer lets go of it.
	auto proxy = std::make_shared<EffectProxy>();
	proxy->effect = new ParticleEffect();
	proxy->effect->AddSystem(system);
	proxy->effect->Reset();
	proxy->removableWhenUndrawn = !proxy->effect->IsEndless();
	observer.Add(proxy);
	// If this counted as a pass, the next update would be the second undrawn one and would already
	// remove the effect.
	observer.Update(0.0f); // the controller manager's start: no pass
	observer.Update(0.1f); // the first frame's pass advances it
	EXPECT_EQ(1u, observer.Count());
	EXPECT_FLOAT_EQ(0.1f, proxy->effect->elapsed);
	proxy->Draw();
	observer.Update(0.1f);
	EXPECT_EQ(1u, observer.Count());
	observer.Update(0.1f); // undrawn for a whole frame
	EXPECT_EQ(0u, observer.Count());
}

TEST(EffectLibrary, EverySystemReadIsOneLoadScreenStep)
{
	LibraryScope scope;
	const std::string xml = LibraryXml("<Effect name='A'><ParticleSystem/><ParticleSystem/></Effect>"
	                                   "<Effect name='B'><ParticleSystem/></Effect>");
	WriteFile("steps.xml", xml);
	WriteFile("twin.pbi", PbiOf(xml));
	int steps = 0;
	Core::SetLoadStepHandler([&steps] { ++steps; });
	EXPECT_TRUE(LoadEffectLibrary("steps.xml", "Common"));
	// Three systems in two effects give three steps, so neither files nor effects are counted. The
	// binary load adds three more, which makes 6 below.
	EXPECT_EQ(3, steps);
	ClearEffectLibrary();
	EXPECT_TRUE(LoadEffectLibrary("twin.pbi", "Common"));
	// The handler refers to the local counter, so it must be removed before the test returns.
	Core::SetLoadStepHandler(nullptr);
	EXPECT_EQ(6, steps);
}
