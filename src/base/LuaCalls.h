// The game's calls of global script functions that take one text argument.
// A failing script function (an error it raises, or a name that holds no
// function) is logged and shown as "LUA: Error in function " + name, with
// the script's message, and the caller goes on; nothing is thrown.
//
// The calls follow the Lua bridge's thread rules: on the main thread, while
// another thread is inside the state, the two routines without a result are
// put aside and run later, and the two integer routines fail at once.
#pragma once

#include <string>
#include <vector>

// Calls `name` with the C text (cut at its first zero byte) and answers the
// function's result, a number truncated toward zero. After a failure the
// function is called once more with the same argument and that call answers.
// When that call fails too, when the result is not a number, or when the
// state is busy or missing, the answer is 0; `failed` (when given) tells
// whether the answer came from a call that succeeded with a number.
int CallLuaIntFunction(const char* name, const char* argument, bool* failed = nullptr);

// The same with the whole string (zero bytes included).
int CallLuaIntFunctionWithString(const char* name, const std::string& argument, bool* failed = nullptr);

// The same without an argument.
int CallLuaIntFunctionNoArgs(const char* name, bool* failed = nullptr);

// Calls `name` with the C text; the function's results are dropped.
void CallLuaFunctionWithText(const char* name, const char* argument);

// Calls `name` with the whole string; the function's results are dropped.
void CallLuaFunctionWithString(const char* name, const std::string& argument);

// Calls `name` with the number as its one argument; the results are dropped.
void CallLuaFunctionWithFloat(const char* name, float value);

// Calls `name` with the C text and answers its number result. After a
// failure the function is called once more, and that call answers; when it
// fails too, or the answer is not a finite number, the answer is 0.
float CallLuaFloatFunction(const char* name, const char* argument);

// Calls `name` with the integer and answers its text result. After a
// failure the function is called once more and that call answers; when it
// fails too, the result is not a text (numbers are not taken as texts), or
// the state is busy or missing, the answer is "" and the failure is logged.
std::string CallLuaStringFunctionWithInt(const char* name, int argument);

class Message;

// Calls `name` (without an argument, or with the integer pushed as a
// number) and answers its result, a script Message, as a copy. After a
// failure the function is called once more and that call answers. When the
// second call fails too, the result is no Message, or the state is busy or
// missing, the answer is an empty Message and the failure is logged.
Message CallLuaFunctionForResult(const char* name);
Message CallLuaFunctionWithArgForResult(const char* name, int argument);

// The first field of a record (its name); empty for an empty record.
std::string GetFirstStringMember(const std::vector<std::string>& record);

class VariableSet;

// Calls `name` with a copy of the variable set (the script's VariableSet);
// the function's results are dropped.
void CallLuaFunctionWithVariables(const char* name, const VariableSet& variables);

// Calls `name` with the number and answers its text result. After a failure
// the function is called once more, and that call answers; when it fails
// too, when the result is not text, or when the state is busy or missing,
// the answer is empty.
std::string CallLuaStringFunctionWithFloat(const char* name, float value);
