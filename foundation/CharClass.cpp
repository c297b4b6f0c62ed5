#include "foundation/CharClass.h"

#include <cctype>

namespace lorimo {

// The C library takes the byte as unsigned char: a negative char would be undefined behaviour.
static inline int Byte(char c) { return static_cast<unsigned char>(c); }

bool IsAlnum(char c) { return std::isalnum(Byte(c)) != 0; }
bool IsAlpha(char c) { return std::isalpha(Byte(c)) != 0; }
bool IsBlank(char c) { return std::isblank(Byte(c)) != 0; }
bool IsCntrl(char c) { return std::iscntrl(Byte(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(Byte(c)) != 0; }
bool IsGraph(char c) { return std::isgraph(Byte(c)) != 0; }
bool IsLower(char c) { return std::islower(Byte(c)) != 0; }
bool IsPrint(char c) { return std::isprint(Byte(c)) != 0; }
bool IsPunct(char c) { return std::ispunct(Byte(c)) != 0; }
bool IsSpace(char c) { return std::isspace(Byte(c)) != 0; }
bool IsUpper(char c) { return std::isupper(Byte(c)) != 0; }
bool IsXDigit(char c) { return std::isxdigit(Byte(c)) != 0; }
char ToLower(char c) { return static_cast<char>(std::tolower(Byte(c))); }
char ToUpper(char c) { return static_cast<char>(std::toupper(Byte(c))); }

}  // namespace lorimo
