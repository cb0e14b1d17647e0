// Precompiled for every test program: GoogleTest and the standard headers
// that nearly every test file uses.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The message values' variant (core/Message.h), which nearly every test
// reaches, and the XML parsers.
#include <boost/variant.hpp>
#include <boost/variant/get.hpp>
#include <rapidxml.hpp>
#include <tinyxml.h>
