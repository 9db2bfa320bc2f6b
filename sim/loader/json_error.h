// A JSON syntax error said in this program's words, for a machine file:
// where (line and column, counted from 1 as an editor does), what stands
// there and what was due, instead of the JSON library's internal text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// `text` is the whole file; `byte` the library's count of the bytes read
// when it stopped (the offending byte is the last of them); `library_message`
// its own text of the error, from which only the kind of token it expected
// is taken.
std::string JsonSyntaxError(std::string_view text, size_t byte, std::string_view library_message);
