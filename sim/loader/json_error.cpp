#include "sim/loader/json_error.h"

#include <cstdio>

namespace {

// The library names the token it expected after "; expected "; a lexer
// error may say "expected" too, but then "; last read:" follows it.
std::string ExpectedToken(std::string_view message) {
  const size_t at = message.rfind("; expected ");
  if (at == std::string_view::npos) return "";
  const std::string_view token = message.substr(at + 11);
  if (token.find("; last read:") != std::string_view::npos) return "";
  return std::string(token);
}

std::string Due(std::string_view message) {
  const std::string token = ExpectedToken(message);
  // After a member of an object or an element of an array the parser takes
  // a comma as well as the closing bracket, though it names the bracket.
  if (token == "string literal") return "a key in double quotes";
  if (token == "':'") return "\":\"";
  if (token == "'}'") return "\",\" or \"}\"";
  if (token == "']'") return "\",\" or \"]\"";
  if (token == "end of input") return "the end of the file";
  const auto says = [&](std::string_view what) { return message.find(what) != std::string_view::npos; };
  if (says("missing closing quote")) return "the closing quote of a string";
  if (says("must be escaped")) return "a control character written as \\u00XX";
  if (says("invalid number")) return "a digit";
  if (says("while parsing object key")) return "a key in double quotes";
  return "a value";
}

// Text between double quotes, built by appending: GCC 12 at -O3 warns
// falsely (-Wrestrict) on "\"" + string.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

std::string Found(std::string_view text, size_t at) {
  if (at >= text.size()) return "the end of the file";
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c == '\n' || c == '\r') return "the end of the line";
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  if (c == '"') return "a double quote";
  if (c < 0x21 || c > 0x7E) {
    char byte[16];
    std::snprintf(byte, sizeof byte, "byte %02Xh", c);
    return byte;
  }
  return Quoted(std::string(1, static_cast<char>(c)));
}

}  // namespace

std::string JsonSyntaxError(std::string_view text, size_t byte, std::string_view library_message) {
  const size_t at = byte == 0 ? 0 : byte - 1;
  size_t line = 1, line_start = 0;
  for (size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') ++line, line_start = i + 1;
  }
  return "not valid JSON at line " + std::to_string(line) + ", column " +
         std::to_string(at - line_start + 1) + ": " + Found(text, at) + " where " + Due(library_message) +
         " is due";
}
