#include <gtest/gtest.h>

#include <string>

#include "app/export/UploadErrors.h"

namespace lorimo::exporting {
namespace {

TEST(UploadError, CodesDescriptionsAndUnderlyingErrors) {
    const PlatformError cause{"NSURLErrorDomain", -1001, "The request timed out.", {}, nullptr};
    const struct {
        UploadError error;
        int64_t code;
        const char* description;
        bool hasUnderlying;
    } cases[] = {
        {UploadError::exportFailed(cause), 1, "Video export failed", true},
        {UploadError::tokenRequestFailed(cause), 2, "Token request failed", true},
        {UploadError::uploadAssetFailed(cause), 3, "Asset upload failed", true},
        {UploadError::createDocumentFailed(cause), 4, "Document creation failed", true},
        {UploadError::uploadVideoFailed(cause), 5, "Video upload failed", true},
        {UploadError::finalizeDocumentFailed(cause), 6, "Document finalization failed", true},
        {UploadError::uploadVideoChunkFailed(cause, 3), 8, "Video chunk upload failed", true},
        {UploadError::renewAuthSessionFailed(cause), 9, "Failed to renew auth session", true},
        {UploadError::unknown(), 0, "Unknown error", false},
        {UploadError::missingUploadVideoURL(), 7, "Missing video upload URL", false},
        {UploadError::unknownMediaAsset(), 10, "Unknow media asset type", false},
    };
    for (const auto& c : cases) {
        const PlatformError platform = c.error.asPlatformError();
        EXPECT_EQ(platform.domain, "com.lorimo.UploadError");
        EXPECT_EQ(platform.code, c.code) << c.description;
        EXPECT_EQ(platform.localizedDescription, c.description);
        ASSERT_EQ(platform.underlying != nullptr, c.hasUnderlying) << c.description;
        if (c.hasUnderlying) {
            EXPECT_EQ(platform.underlying->code, -1001);
        }
        // The try count is the logger's business, not the error's user information.
        EXPECT_TRUE(platform.userInfo.empty());
    }
    EXPECT_EQ(UploadError::uploadVideoChunkFailed(cause, 3).tryCount(), 3);
}

TEST(AWSVideoUploadErrorParser, TakesTheDirectChildrenOfAnErrorRoot) {
    const struct {
        const char* name;
        std::string body;
        bool wellFormed;
        std::optional<AWSVideoUploadError> error;
    } cases[] = {
        {"expired address",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>AccessDenied</Code><Message>Request has expired"
         "</Message><X-Amz-Expires>300</X-Amz-Expires><RequestId>4442587FB7D0A2F9</RequestId></Error>",
         true, AWSVideoUploadError{"AccessDenied", "Request has expired", "4442587FB7D0A2F9"}},
        {"white space kept, entities replaced",
         "<Error><Code> AccessDenied\n</Code><Message>a &amp; b &#x41;</Message><RequestId>r</RequestId></Error>", true,
         AWSVideoUploadError{" AccessDenied\n", "a & b A", "r"}},
        {"text split by a comment and character data",
         "<Error><Code>Access<!-- x -->Denied</Code><Message><![CDATA[<m>]]></Message><RequestId>r</RequestId></Error>",
         true, AWSVideoUploadError{"AccessDenied", "<m>", "r"}},
        {"the last repeated child wins",
         "<Error><Code>A</Code><Code>B</Code><Message>m</Message><RequestId>r</RequestId></Error>", true,
         AWSVideoUploadError{"B", "m", "r"}},
        {"no RequestId", "<Error><Code>AccessDenied</Code><Message>m</Message></Error>", true, std::nullopt},
        {"values nested one level deeper",
         "<Error><Details><Code>AccessDenied</Code><Message>m</Message><RequestId>r</RequestId></Details></Error>",
         true, std::nullopt},
        {"another root", "<Fault><Code>AccessDenied</Code><Message>m</Message><RequestId>r</RequestId></Fault>", true,
         std::nullopt},
        {"names are case-sensitive", "<error><code>A</code><message>m</message><requestid>r</requestid></error>", true,
         std::nullopt},
        {"not XML", "Internal Server Error", false, std::nullopt},
        {"unclosed", "<Error><Code>AccessDenied</Code><Message>m</Message><RequestId>r</RequestId>", false,
         std::nullopt},
        {"empty", "", false, std::nullopt},
    };
    for (const auto& c : cases) {
        AWSVideoUploadErrorParser parser;
        EXPECT_EQ(parser.parse(c.body), c.wellFormed) << c.name;
        if (c.wellFormed) {
            EXPECT_EQ(parser.error(), c.error) << c.name;
        }
    }
}

TEST(AWSVideoUploadError, ExpiredAddressesAndThePlatformForm) {
    EXPECT_TRUE((AWSVideoUploadError{"AccessDenied", "x", "r"}.marksExpiredAddress()));
    EXPECT_TRUE((AWSVideoUploadError{"Other", "Request has expired", "r"}.marksExpiredAddress()));
    EXPECT_FALSE((AWSVideoUploadError{" AccessDenied", "Request has expired.", "r"}.marksExpiredAddress()));

    const PlatformError platform = AWSVideoUploadError{"AccessDenied", "Request has expired", "R1"}.asPlatformError();
    EXPECT_EQ(platform.localizedDescription, "Request has expired");
    EXPECT_EQ(platform.userInfo.at("code"), "AccessDenied");
    EXPECT_EQ(platform.userInfo.at("request_id"), "R1");
}

}  // namespace
}  // namespace lorimo::exporting
