// Helpers of the clip player tests: movie and object elements built as
// text with every channel they need, files written into the test's scratch
// folder, and sounds recorded instead of played.
#pragma once

#include "../core/FilesTestUtil.h"
#include "GuiTestSupport.h"

#include "gui/MoviePlayerWidget.h"

#include <map>
#include <string>
#include <vector>

namespace movietest {

// Pictures of the runnable clip folder, by absolute path.
inline std::string ClipPicture(const std::string& name)
{
	return std::string(HM_TEST_DATA) + "/clips/textures/" + name;
}

// The keys of a channel: "frame:value" items, each key neither const nor
// linear unless the flags say so.
inline std::string Keys(const std::vector<std::pair<int, float>>& keys, bool linear = false, bool isConst = false)
{
	std::string out;
	for (const auto& k : keys) {
		out += "<key t='" + std::to_string(k.first) + "' value='" + std::to_string(k.second) + "' const='"
			+ (isConst ? "true" : "false") + "' linear='" + (linear ? "true" : "false") + "'/>";
	}
	return out;
}

// An object element of a kind with every channel it needs; `channels`
// replaces the bodies of named channels (a body of "-" leaves the channel
// element out).
inline std::string ObjectXml(const std::string& kind, const std::string& id, const std::string& resId,
	const std::map<std::string, std::string>& channels = {}, const std::string& triggers = "",
	const std::string& attributes = "")
{
	std::map<std::string, std::string> all = {{"x", Keys({{0, 0}})}, {"y", Keys({{0, 0}})},
		{"centerX", Keys({{0, 0}})}, {"centerY", Keys({{0, 0}})}, {"xZoom", Keys({{0, 1}})},
		{"yZoom", Keys({{0, 1}})}, {"alpha", Keys({{0, 1}})}, {"red", Keys({{0, 1}})}, {"green", Keys({{0, 1}})},
		{"blue", Keys({{0, 1}})}, {"angle", Keys({{0, 0}})}};
	if (kind == "animation") {
		all["fps"] = Keys({{0, 1}});
	}
	if (kind == "effect") {
		all["emitterPosX"] = Keys({{0, 0}});
		all["emitterPosY"] = Keys({{0, 0}});
	}
	for (const auto& c : channels) {
		all[c.first] = c.second;
	}
	std::string out = "<" + kind + " id='" + id + "' resId='" + resId + "' " + attributes + "><triggers>"
		+ triggers + "</triggers>";
	for (const auto& c : all) {
		if (c.second != "-") {
			out += "<" + c.first + ">" + c.second + "</" + c.first + ">";
		}
	}
	return out + "</" + kind + ">";
}

// A movie file's text.
inline std::string MovieXml(const std::string& attributes, const std::string& objects,
	const std::string& resources = "")
{
	return "<movie " + attributes + "><Resources>" + resources + "</Resources><objects>" + objects
		+ "</objects></movie>";
}

// Resources of frames without pictures: an animation with no frame.
inline std::string NoFrames(const std::string& id)
{
	return "<FrameAnimation id='" + id + "' path='none/' prefix='f' extension='png' count='0'/>";
}

// Sounds recorded as "play <name>", "track <name>", "fade <id>".
class RecordedSounds : public GUI::ClipSounds
{
public:
	std::vector<std::string> calls;
	int nextId = 7;
	int track = -1;

	int Play(const std::string& name) override
	{
		calls.push_back("play " + name);
		return nextId++;
	}
	void PlayTrack(const std::string& name) override
	{
		calls.push_back("track " + name);
		track = 40;
	}
	void FadeOut(int id) override { calls.push_back("fade " + std::to_string(id)); }
	int CurrentTrack() override { return track; }
};

} // namespace movietest
