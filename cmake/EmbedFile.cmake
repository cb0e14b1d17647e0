# Writes the bytes of the file IN as a C++ array NAME (and its size as
# NAME + "Size") into the source file OUT, for data built into a program.
#   cmake -DIN=file -DOUT=file.cpp -DNAME=kName -P EmbedFile.cmake
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _digits)
math(EXPR _size "${_digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" _bytes "${_bytes}")
file(WRITE "${OUT}.tmp"
  "// Made from ${IN} by cmake/EmbedFile.cmake.\n#include <cstddef>\n"
  "extern const unsigned char ${NAME}[] = {\n${_bytes}\n};\n"
  "extern const std::size_t ${NAME}Size = ${_size};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
