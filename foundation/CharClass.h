#pragma once
// Character classification over the byte value of a char (bytes 128-255 follow the C locale).

namespace lorimo {

bool IsAlnum(char c);
bool IsAlpha(char c);
bool IsBlank(char c);
bool IsCntrl(char c);
bool IsDigit(char c);
bool IsGraph(char c);
bool IsLower(char c);
bool IsPrint(char c);
bool IsPunct(char c);
bool IsSpace(char c);
bool IsUpper(char c);
bool IsXDigit(char c);
char ToLower(char c);
char ToUpper(char c);

}  // namespace lorimo
