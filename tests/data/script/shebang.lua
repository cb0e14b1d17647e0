#!/usr/bin/env lua
shebang_ran = true
