#include "foundation/HTTPRequest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "foundation/Stream.h"

namespace lorimo {
namespace {

struct TextCase {
    const char* in;
    const char* out;
};

TEST(URLText, EncodeDecodeNormalizeTables) {
    const TextCase encode[] = {
        {"a b/c~", "a%20b%2fc~"}, {"\xc3\xa9", "%c3%a9"}, {"AZaz09-._~", "AZaz09-._~"}, {"", ""}, {"+&=", "%2b%26%3d"},
    };
    for (const auto& c : encode) EXPECT_EQ(URLEncode(c.in), c.out) << c.in;

    const TextCase decode[] = {
        {"%41%4a", "AJ"}, {"%4", "%4"},   {"%4%41", "%4A"}, {"100%", "100%"}, {"a+b", "a+b"},
        {"%%", "%%"},     {"%4g", "%4g"}, {"%c3%A9", "\xc3\xa9"}, {"%", "%"},
    };
    for (const auto& c : decode) EXPECT_EQ(URLDecode(c.in), c.out) << c.in;

    const TextCase normalize[] = {
        {"/a b?q=1&r=%7e%2F", "/a%20b?q=1&r=~%2f"},
        {"50%", "50%"},
        {"%%", "%%25"},
        {"%4", "%4"},
        {"%4 ", "%4%20"},
        {"%4%41", "%4A"},
        {"%20", "%20"},
        {"a\"<>^{|}\\`b", "a%22%3c%3e%5e%7b%7c%7d%5c%60b"},
        {"\xc3\xa9", "%c3%a9"},
        {"https://h/p?x=[1]&y=@!", "https://h/p?x=[1]&y=@!"},
    };
    for (const auto& c : normalize) EXPECT_EQ(NormalizeURL(c.in), c.out) << c.in;
}

TEST(URLText, EncodeDecodeRoundTripOfEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(URLDecode(URLEncode(all)), all);
}

TEST(HTTPValues, RetryableStatusesAndNames) {
    const std::pair<int, bool> cases[] = {{200, false}, {404, false}, {505, false}, {510, false}, {500, true},
                                          {503, true},  {504, true},  {511, true},  {999, true}};
    for (auto [code, retry] : cases) EXPECT_EQ(IsRetryableHTTPStatus(code), retry) << code;
    EXPECT_STREQ(GetHTTPMethodName(0), "GET");
    EXPECT_STREQ(GetHTTPMethodName(1), "POST");
    EXPECT_STREQ(GetHTTPMethodName(7), "POST");
    std::ostringstream os;
    os << static_cast<HTTPResponseCode>(404);
    EXPECT_EQ(os.str(), "HTTPResponseCode(404)");

    const char bytes[] = {'a', 0, 'b'};
    HTTPResponse r(503, bytes, 3);
    EXPECT_EQ(r.code, 503);
    EXPECT_EQ(r.body.size(), 3u);
}

TEST(HTTPValues, FormParameters) {
    EXPECT_EQ(EncodeFormParameters({}), "");
    EXPECT_EQ(EncodeFormParameters({{"a b", "c&d"}}), "a%20b=c%26d");
    EXPECT_EQ(JoinFormParameters({{"a b", "c&d"}}), "a b=c&d");
    const std::string two = EncodeFormParameters({{"x", "1"}, {"y", "2"}});
    EXPECT_TRUE(two == "x=1&y=2" || two == "y=2&x=1") << two;
    EXPECT_EQ(JoinStrings({}, ","), "");
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, ", "), "a, b, c");
}

struct MultipartCase {
    const char* name;
    HTTPHeaders fields;
    HTTPHeaders headers;
    std::string fileField;
    std::string fileName;
    std::string file;
    std::string expectedBody;       // empty: not compared
    std::string expectedBoundary;
};

TEST(Multipart, BodiesAsTable) {
    const std::string b = kMultipartBoundary;
    const MultipartCase cases[] = {
        {"no fields, empty file", {}, {}, "file", "a.bin", "",
         "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\n\r\n--" + b + "--\r\n",
         b},
        {"one field", {{"k", "v"}}, {}, "f", "n", std::string("\0\1", 2),
         "--" + b + "\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n" + "--" + b +
             "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"n\"\r\n"
             "Content-Type: application/octet-stream\r\n\r\n" + std::string("\0\1", 2) + "\r\n--" + b + "--\r\n",
         b},
        {"names escaped", {{"a\"b", "v"}}, {}, "f\r\nX: y", "evil\".txt", "x",
         "--" + b + "\r\nContent-Disposition: form-data; name=\"a%22b\"\r\n\r\nv\r\n" + "--" + b +
             "\r\nContent-Disposition: form-data; name=\"f%0D%0AX: y\"; filename=\"evil%22.txt\"\r\n"
             "Content-Type: application/octet-stream\r\n\r\nx\r\n--" + b + "--\r\n",
         b},
        {"boundary in file", {}, {}, "f", "n", "xx--" + b + "--yy", "", b + "-0"},
        {"boundary and first variant in data", {{"k", b + "-0"}}, {}, "f", "n", b, "", b + "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPRequest r = CreateMultipartRequest("http://h/u", c.fields, c.headers, c.fileField, c.fileName, c.file);
        EXPECT_EQ(r.method, kHTTPMethodPost);
        EXPECT_EQ(r.url, "http://h/u");
        EXPECT_EQ(r.headers.at("Content-Type"), "multipart/form-data; boundary=" + c.expectedBoundary);
        if (!c.expectedBody.empty()) {
            EXPECT_EQ(r.body, c.expectedBody);
        }
        // The boundary delimits exactly: once per part plus the closing one.
        const std::string delim = "--" + c.expectedBoundary;
        size_t count = 0;
        for (size_t p = r.body.find(delim); p != std::string::npos; p = r.body.find(delim, p + 1)) ++count;
        EXPECT_EQ(count, c.fields.size() + 2);
        EXPECT_NE(r.body.find(c.file), std::string::npos);
    }
}

TEST(HTTPValues, StreamRoundTripAndTruncatedData) {
    HTTPRequest r("https://h/p?q=1", kHTTPMethodPost, {{"A", "1"}, {"B", ""}}, std::string("bo\0dy", 5));
    MemoryStream out(64, MemoryStream::kDefaultGrowth);
    EXPECT_TRUE(r.Write(out));
    const int64_t size = out.GetSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    out.Rewind();
    ASSERT_EQ(out.Read(bytes.data(), static_cast<uint32_t>(size)), size);
    // url: 4 + 15, method 4, count 4, two headers (4+1 + 4+1, 4+1 + 4+0), body 4 + 5
    EXPECT_EQ(size, 19 + 4 + 4 + 10 + 9 + 9);

    MemoryStream in(bytes.data(), size);
    HTTPRequest back;
    EXPECT_TRUE(back.Read(in));
    EXPECT_EQ(back.url, r.url);
    EXPECT_EQ(back.method, r.method);
    EXPECT_EQ(back.headers, r.headers);
    EXPECT_EQ(back.body, r.body);

    // Every truncation is reported and leaves the request as it was.
    for (int64_t cut = 0; cut < size; ++cut) {
        MemoryStream part(bytes.data(), cut);
        HTTPRequest kept("keep", 0, {}, "b");
        EXPECT_FALSE(kept.Read(part)) << cut;
        EXPECT_EQ(kept.url, "keep");
        EXPECT_EQ(kept.body, "b");
    }
    // A header count far beyond the data is not trusted.
    MemoryStream huge(64, MemoryStream::kDefaultGrowth);
    huge.WriteString("u");
    huge.WriteInt(0);
    huge.WriteInt(0x7fffffff);
    std::vector<uint8_t> hb(static_cast<size_t>(huge.GetSize()));
    huge.Rewind();
    huge.Read(hb.data(), static_cast<uint32_t>(hb.size()));
    MemoryStream hin(hb.data(), static_cast<int64_t>(hb.size()));
    EXPECT_FALSE(back.Read(hin));
}

TEST(Multipart, KeepsCallersContentType) {
    HTTPRequest r = CreateMultipartRequest("u", {}, {{"Content-Type", "text/x"}, {"A", "b"}}, "f", "n", "d");
    EXPECT_EQ(r.headers.at("Content-Type"), "text/x");
    EXPECT_EQ(r.headers.at("A"), "b");
}

}  // namespace
}  // namespace lorimo
