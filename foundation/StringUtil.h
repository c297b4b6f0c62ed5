#pragma once
// Byte-string helpers shared by text layout, templates, asset and bundle code. They work on
// bytes and never look at the process locale.

#include <string>
#include <vector>

namespace lorimo {

// Copy without leading and trailing blanks, tabs, line feeds and carriage returns.
std::string TrimWhitespace(const std::string& text);

// Replaces the first occurrence of what in text by with; nothing when what is empty or absent.
void ReplaceFirst(const std::string& what, const std::string& with, std::string& text);

// Replaces every byte from by to.
void ReplaceChar(std::string& text, char from, char to);

// The text with ASCII letters lowered; other bytes (UTF-8 sequences among them) stay as they are.
std::string ToLower(std::string&& text);

bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::string& text, const std::string& suffix);
bool StringContains(const std::string& text, const std::string& part);

// The pieces between separators: n separators give n + 1 pieces, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace lorimo
