// Precompiled for the engine's and the game's libraries and the benchmark
// programs: the standard headers most files use, the message values' variant
// (core/Message.h, which nearly every file reaches) and the XML parsers.
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/variant.hpp>
#include <boost/variant/get.hpp>
#include <rapidxml.hpp>
#include <tinyxml.h>
