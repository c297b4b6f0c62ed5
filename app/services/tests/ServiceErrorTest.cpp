// The service errors, the code mapper, service hosts and the retry policy.

#include <gtest/gtest.h>

#include "app/services/ServiceError.h"

namespace lorimo::services {
namespace {

TEST(ServiceErrorCodeMapper, MapsTheThreeKnownCodesAndEverythingElseToUnknown) {
    const std::pair<int64_t, ServiceError> cases[] = {
        {3840, ServiceError::badResponse},  {-1011, ServiceError::serverOutage}, {-1009, ServiceError::notConnected},
        {-1001, ServiceError::unknown},     {-999, ServiceError::unknown},       {-1004, ServiceError::unknown},
        {0, ServiceError::unknown},         {403, ServiceError::unknown},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ServiceErrorCodeMapper::error(code), expected) << code;
}

TEST(ServiceError, RawValuesDomainAndMessages) {
    const std::tuple<int, ServiceError, const char*> cases[] = {
        {-1, ServiceError::unknown, "Unknown service error"}, {0, ServiceError::badResponse, "Bad response"},
        {1, ServiceError::notConnected, "Not connected to internet"}, {2, ServiceError::serverOutage, "Server outage"},
        {3, ServiceError::unauthorized, "Unauthorized"},
    };
    for (const auto& [raw, error, message] : cases) {
        EXPECT_EQ(ServiceErrorFromRawValue(raw), error);
        const ServiceFailure failure(error);
        EXPECT_EQ(failure.domain(), "com.lorimo.ServiceError");
        EXPECT_EQ(failure.code(), raw);
        EXPECT_EQ(failure.localizedDescription(), message);
        EXPECT_EQ(failure.serviceError(), error);
    }
    EXPECT_FALSE(ServiceErrorFromRawValue(4));
    EXPECT_FALSE(ServiceErrorFromRawValue(-2));

    const ServiceFailure refused(NetworkSessionError::unableToPerformRequest);
    EXPECT_TRUE(refused.isUnableToPerformRequest());
    EXPECT_FALSE(refused.serviceError());
    EXPECT_EQ(refused.domain(), "com.lorimo.NetworkSessionError");
    EXPECT_EQ(refused.code(), -1);
    EXPECT_NE(refused, ServiceFailure(ServiceError::unknown));  // same code, other domain
}

TEST(ServiceHost, RefusesFileURLsAndTextThatIsNoURL) {
    EXPECT_FALSE(ServiceHost::init("file:///etc/passwd"));
    EXPECT_FALSE(ServiceHost::init("https://exa mple.com"));
    const auto host = ServiceHost::init("https://www.lorimo.com/api");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->url().absoluteString(), "https://www.lorimo.com/api");
    EXPECT_EQ(host->url().host(), "www.lorimo.com");
}

TEST(ExponentialBackoffRetryStrategy, DoublesFromTenSecondsAfterTheFirstAttempt) {
    const ExponentialBackoffRetryStrategy strategy;
    EXPECT_EQ(strategy.maxRetryCount(), 5);
    const std::pair<int, double> cases[] = {{5, 0}, {4, 10}, {3, 20}, {2, 40}, {1, 80}, {0, 160}};
    for (const auto& [remaining, delay] : cases) EXPECT_EQ(strategy.retryDelay(remaining), delay) << remaining;
}

}  // namespace
}  // namespace lorimo::services
