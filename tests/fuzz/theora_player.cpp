// Video files from outside: any bytes are played as an Ogg Theora file by
// the game's movie player, which starts, steps through frames, draws, starts
// again and stops.
#include "video/TheoraMoviePlayer.h"

#include "core/Log.h"
#include "core/Message.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const std::string path = "/tmp/hm_fuzz_theora_" + std::to_string(getpid()) + ".ogv";
	static bool once = [] {
		appLog.Open("/dev/null", false);
		return true;
	}();
	(void)once;

	FILE* f = std::fopen(path.c_str(), "wb");
	if (f == nullptr) {
		return 0;
	}
	std::fwrite(data, 1, size, f);
	std::fclose(f);

	TiXmlDocument doc;
	doc.Parse(("<Video file='" + path + "' width='0' height='300'><Pos x='10' y='20'/></Video>").c_str());
	TheoraMoviePlayer player;
	player.Load(doc.RootElement());
	player.Command(Message("Play"));
	for (float step : {0.04f, 0.1f, 0.5f}) {
		player.Update(step);
		player.Draw();
	}
	player.Command(Message("Play"));
	player.Update(0.2f);
	player.Command(Message("Stop"));
	return 0;
}
