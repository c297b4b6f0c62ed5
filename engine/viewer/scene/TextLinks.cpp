#include "engine/viewer/scene/TextLinks.h"

namespace lorimo::viewer {
namespace {

// The text up to its first U+0000, with bounds-checked access (past the end reads as U+0000).
struct Scan {
    const char32_t* data;
    size_t size;
    char32_t At(size_t i) const { return i < size ? data[i] : U'\0'; }
};

bool IsAlpha(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsHex(char32_t c) { return IsDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F'); }
bool IsUcsChar(char32_t c) {
    return (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFEF);
}
bool IsUnreserved(char32_t c) { return IsAlpha(c) || IsDigit(c) || c == U'-' || c == U'.' || c == U'_' || c == U'~'; }
bool IsSubDelim(char32_t c) {
    switch (c) {
        case U'!': case U'$': case U'&': case U'\'': case U'(': case U')':
        case U'*': case U'+': case U',': case U';': case U'=':
            return true;
        default:
            return false;
    }
}
bool IsLabelChar(char32_t c) { return IsAlpha(c) || IsDigit(c) || IsUcsChar(c); }
bool IsLabelInner(char32_t c) { return IsLabelChar(c) || c == U'-' || c == U'_' || c == U'~'; }
bool IsFinalChar(char32_t c) { return IsAlpha(c) || IsUcsChar(c); }

// Length of a pct-encoded triple at i, or 0.
size_t PctEncoded(const Scan& s, size_t i) {
    return s.At(i) == U'%' && IsHex(s.At(i + 1)) && IsHex(s.At(i + 2)) ? 3 : 0;
}

// Length of one pchar at i (3 for pct-encoded), or 0.
size_t PChar(const Scan& s, size_t i) {
    const char32_t c = s.At(i);
    if (IsUnreserved(c) || IsUcsChar(c) || IsSubDelim(c) || c == U':' || c == U'@') return 1;
    return PctEncoded(s, i);
}

// End of the userinfo that starts at i when an "@" follows it, or npos.
size_t UserInfoEnd(const Scan& s, size_t i) {
    for (;;) {
        const char32_t c = s.At(i);
        if (IsUnreserved(c) || IsUcsChar(c) || IsSubDelim(c) || c == U':') {
            ++i;
        } else if (size_t n = PctEncoded(s, i)) {
            i += n;
        } else {
            return c == U'@' ? i : std::u32string::npos;
        }
    }
}

// Every end of a dec-octet starting at i.
void OctetEnds(const Scan& s, size_t i, std::vector<size_t>& out) {
    const char32_t c = s.At(i);
    if (!IsDigit(c)) return;
    out.push_back(i + 1);
    if (c == U'0') return;
    if (IsDigit(s.At(i + 1))) out.push_back(i + 2);
    const char32_t c1 = s.At(i + 1), c2 = s.At(i + 2);
    if (c == U'1' && IsDigit(c1) && IsDigit(c2)) out.push_back(i + 3);
    if (c == U'2' && c1 >= U'0' && c1 <= U'4' && IsDigit(c2)) out.push_back(i + 3);
    if (c == U'2' && c1 == U'5' && c2 >= U'0' && c2 <= U'5') out.push_back(i + 3);
}

void Ipv4Ends(const Scan& s, size_t i, int octet, std::vector<size_t>& out) {
    std::vector<size_t> ends;
    OctetEnds(s, i, ends);
    for (size_t e : ends) {
        if (octet == 3) {
            out.push_back(e);
        } else if (s.At(e) == U'.') {
            Ipv4Ends(s, e + 1, octet + 1, out);
        }
    }
}

// Every end of a domain starting at i: one or more labels each followed by ".", then a final
// part that begins and ends with a letter.
void DomainEnds(const Scan& s, size_t i, std::vector<size_t>& out) {
    size_t cur = i;
    for (;;) {
        size_t j = cur;
        while (IsLabelInner(s.At(j))) ++j;
        if (j == cur || !IsLabelChar(s.At(cur)) || !IsLabelChar(s.At(j - 1)) || s.At(j) != U'.') return;
        const size_t finalStart = j + 1;
        if (IsFinalChar(s.At(finalStart))) {
            size_t q = finalStart;
            while (IsLabelInner(s.At(q)) || s.At(q) == U'.') {
                ++q;
                if (IsFinalChar(s.At(q - 1))) out.push_back(q);
            }
        }
        cur = finalStart;
    }
}

// The end of port, path, query and fragment after a host that ends at i.
size_t RestEnd(const Scan& s, size_t i) {
    if (s.At(i) == U':') {
        ++i;
        while (IsDigit(s.At(i))) ++i;
    }
    while (s.At(i) == U'/') {
        ++i;
        while (size_t n = PChar(s, i)) i += n;
    }
    if (s.At(i) == U'?') {
        ++i;
        for (;;) {
            const char32_t c = s.At(i);
            if (c == U'/' || c == U'?' || (c >= 0xE000 && c <= 0xF8FF)) {
                ++i;
            } else if (size_t n = PChar(s, i)) {
                i += n;
            } else {
                break;
            }
        }
    }
    if (s.At(i) == U'#') {
        ++i;
        for (;;) {
            const char32_t c = s.At(i);
            if (c == U'/' || c == U'?') {
                ++i;
            } else if (size_t n = PChar(s, i)) {
                i += n;
            } else {
                break;
            }
        }
    }
    return i;
}

// The end of the longest URL starting at i, or 0 when none starts there.
size_t MatchUrl(const Scan& s, size_t i) {
    static constexpr char32_t kHttp[] = U"http";
    for (size_t k = 0; k < 4; ++k)
        if (s.At(i + k) != kHttp[k]) return 0;
    size_t j = i + 4;
    if (s.At(j) == U's') ++j;
    if (s.At(j) != U':' || s.At(j + 1) != U'/' || s.At(j + 2) != U'/') return 0;
    j += 3;

    std::vector<size_t> hostStarts{j};
    const size_t at = UserInfoEnd(s, j);
    if (at != std::u32string::npos) hostStarts.push_back(at + 1);

    size_t best = 0;
    std::vector<size_t> hostEnds;
    for (size_t start : hostStarts) {
        hostEnds.clear();
        Ipv4Ends(s, start, 0, hostEnds);
        DomainEnds(s, start, hostEnds);
        for (size_t e : hostEnds) {
            const size_t end = RestEnd(s, e);
            if (end > best) best = end;
        }
    }
    return best;
}

}  // namespace

std::vector<std::pair<uint64_t, uint64_t>> FindTextLinks(const std::u32string& text) {
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    size_t size = 0;
    while (size < text.size() && text[size] != U'\0') ++size;
    // Code points above U+FFFF never belong to a URL; At() reads them as they are and every
    // character class above rejects them.
    const Scan s{text.data(), size};
    size_t i = 0;
    while (i < size) {
        if (text[i] == U'h') {
            if (size_t end = MatchUrl(s, i)) {
                runs.emplace_back(i, end - i);
                i = end;
                continue;
            }
        }
        ++i;
    }
    return runs;
}

}  // namespace lorimo::viewer
