#include "engine/platform/linux/http/HTTPText.h"

namespace lorimo::platform {

namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

bool IsValidHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == ':') return false;
    }
    return true;
}

bool IsValidHeaderValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view TrimHeaderLine(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin &&
           (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return text.substr(begin, end - begin);
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool AppendCurlHeaderLines(const std::vector<std::pair<std::string, std::string>>& fields,
                           const std::function<std::string()>& cookieHeader, curl_slist*& list) {
    bool hasCookie = false;
    bool hasExpect = false;
    std::vector<std::string> lines;
    for (const auto& [name, value] : fields) {
        if (!IsValidHeaderName(name) || !IsValidHeaderValue(value)) continue;
        if (EqualsIgnoreCase(name, "cookie")) hasCookie = true;
        if (EqualsIgnoreCase(name, "expect")) hasExpect = true;
        lines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }
    if (!hasCookie && cookieHeader) {
        const std::string cookies = cookieHeader();
        if (!cookies.empty()) lines.push_back("Cookie: " + cookies);
    }
    if (!hasExpect) lines.push_back("Expect:");
    for (const std::string& line : lines) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
    }
    return true;
}

}  // namespace lorimo::platform
