#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/export/MultipartFormBody.h"
#include "frameworks/networking/testing/NetworkingTestSupport.h"

namespace lorimo::exporting {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(MultipartFormBody, WritesThePiecesInOrderByteForByte) {
    const std::vector<uint8_t> file = {0x00, 0xff};
    EXPECT_EQ(Text(multipartFormBody("B0UND", {{"key", "value"}}, "file", "a.png", "image/png", file)),
              std::string("--B0UND\r\n"
                          "Content-Disposition: form-data; name=\"key\"\r\n\r\n"
                          "value\r\n"
                          "--B0UND\r\n"
                          "Content-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                          "Content-Type: image/png\r\n\r\n") +
                  std::string("\x00\xff", 2) + "\r\n--B0UND--");

    // Without parameters the body starts with the file part.
    EXPECT_EQ(Text(multipartFormBody("b", {}, "sourceAsset", "x", "application/octet-stream", {})),
              "--b\r\nContent-Disposition: form-data; name=\"sourceAsset\"; filename=\"x\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n\r\n--b--");
}

TEST(MultipartFormBody, NamesCannotLeaveTheirQuotesOrTheirLine) {
    const std::string body =
        Text(multipartFormBody("b", {{"k\"\r\nX-Evil: 1", "v"}}, "f\"", "a\"; name=\"x\r\n.png", "text/plain", {'t'}));
    EXPECT_NE(body.find("name=\"k%22%0D%0AX-Evil: 1\"\r\n"), std::string::npos) << body;
    EXPECT_NE(body.find("name=\"f%22\"; filename=\"a%22; name=%22x%0D%0A.png\"\r\n"), std::string::npos) << body;
}

TEST(MultipartFormBody, CppHttplibReadsItBack) {
    struct Seen {
        std::mutex mutex;
        std::string contentType;
        httplib::MultipartFormDataMap files;
    } seen;
    networking::test::TestServer server({}, {}, {}, [&seen](httplib::Server& s) {
        s.Post("/form", [&seen](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(seen.mutex);
            seen.files = req.files;
            res.set_content("ok", "text/plain");
        });
    });
    std::vector<uint8_t> file(3000);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 31);
    const std::string boundary = "6F8E2B4C-1D2A-4B3C-9E8F-0A1B2C3D4E5F";
    std::vector<uint8_t> body =
        multipartFormBody(boundary, {{"key", "uploads/${filename}"}, {"acl", "private"}}, "file", "clip one.mp4",
                          "video/mp4", file);
    // The line end after the closing delimiter is optional (RFC 2046), but this cpp-httplib insists
    // on it; the storage service does not.
    body.push_back('\r');
    body.push_back('\n');

    httplib::Client client("127.0.0.1", server.Port());
    const httplib::Result result = client.Post("/form", reinterpret_cast<const char*>(body.data()), body.size(),
                                               "multipart/form-data; boundary=" + boundary);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    std::lock_guard lock(seen.mutex);
    ASSERT_EQ(seen.files.count("key"), 1u);
    EXPECT_EQ(seen.files.find("key")->second.content, "uploads/${filename}");
    EXPECT_EQ(seen.files.find("acl")->second.content, "private");
    ASSERT_EQ(seen.files.count("file"), 1u);
    const httplib::MultipartFormData& part = seen.files.find("file")->second;
    EXPECT_EQ(part.filename, "clip one.mp4");
    EXPECT_EQ(part.content_type, "video/mp4");
    EXPECT_EQ(part.content, std::string(file.begin(), file.end()));
}

TEST(MediaUploadResponse, ReadsThePostResponseAndNothingElse) {
    auto post = [](const std::string& children) { return "<PostResponse>" + children + "</PostResponse>"; };
    const std::string location = "<Location>https://b.storage.example/u/a%20b.png</Location>";
    const std::string rest = "<Bucket>b</Bucket><Key>u/a b.png</Key>";
    const std::string etag = "<ETag>\"9b2c\"</ETag>";

    const std::optional<MediaUploadResponse> read =
        MediaUploadResponse::fromXML("<?xml version=\"1.0\"?>\n" + post(location + rest + etag));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->location.absoluteString(), "https://b.storage.example/u/a%20b.png");
    EXPECT_EQ(read->bucket, "b");
    EXPECT_EQ(read->key, "u/a b.png");
    EXPECT_EQ(read->eTag, "\"9b2c\"");

    // The text of an element is all the text inside it, and the first of a name counts.
    const std::optional<MediaUploadResponse> split = MediaUploadResponse::fromXML(
        post(location + "<Bucket>bu<!-- c -->ck<i>e</i>t</Bucket><Bucket>other</Bucket><Key>k</Key>" + etag));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->bucket, "bucket");

    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"no ETag", post(location + rest)},
        {"empty Key", post(location + "<Bucket>b</Bucket><Key></Key>" + etag)},
        {"root Error", "<Error>" + location + rest + etag + "</Error>"},
        {"malformed", post(location + rest + etag).substr(0, 40)},
        {"Location not a URL", post("<Location>not a url</Location>" + rest + etag)},
        {"Location of another scheme", post("<Location>file:///etc/passwd</Location>" + rest + etag)},
        {"Location nested deeper", post("<Wrap>" + location + "</Wrap>" + rest + etag)},
        {"empty", ""},
    };
    for (const auto& c : refused) EXPECT_FALSE(MediaUploadResponse::fromXML(c.text)) << c.name;
}

// A stream that hands out its bytes in small pieces and can fail after some.
class PieceStream final : public networking::InputStream {
public:
    PieceStream(std::string bytes, size_t piece, bool failAtEnd)
        : bytes_(std::move(bytes)), piece_(piece), failAtEnd_(failAtEnd) {}
    int64_t read(uint8_t* buffer, size_t size) override {
        ++reads;
        if (position_ == bytes_.size()) return failAtEnd_ ? -1 : 0;
        const size_t count = std::min({size, piece_, bytes_.size() - position_});
        std::copy_n(bytes_.data() + position_, count, buffer);
        position_ += count;
        return static_cast<int64_t>(count);
    }
    std::string description() const override { return "pieces"; }
    int reads = 0;

private:
    std::string bytes_;
    size_t piece_;
    size_t position_ = 0;
    bool failAtEnd_;
};

TEST(ReadToEnd, ReadsEveryPieceAndStopsOnAReadError) {
    std::string log(5000, '\0');
    for (size_t i = 0; i < log.size(); ++i) log[i] = static_cast<char>('a' + i % 26);
    PieceStream whole(log, 700, false);
    const std::optional<std::vector<uint8_t>> bytes = readToEnd(whole);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Text(*bytes), log);

    PieceStream empty("", 1, false);
    EXPECT_EQ(readToEnd(empty), std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{}));
    EXPECT_EQ(empty.reads, 1);

    // A failing read ends the loop at once and is not taken for the whole content.
    PieceStream failing(log, 1024, true);
    EXPECT_FALSE(readToEnd(failing));
    EXPECT_EQ(failing.reads, 6);

    const lorimo::test::TempDir dir;
    lorimo::test::TempDir::Write(dir / "app.log", log);
    EXPECT_EQ(Text(readToEnd(*networking::MakeFileInputStream(dir / "app.log")).value_or(std::vector<uint8_t>{})), log);
    EXPECT_FALSE(readToEnd(*networking::MakeFileInputStream(dir / "missing.log")));
}

}  // namespace
}  // namespace lorimo::exporting
