#pragma once
// Constants of the networking framework.

#include <string>

namespace lorimo::networking {

// The maker's web site: an absolute https URL without a path ("https://www.lorimo.com" unless the
// deployment sets another). The factory requests go there and the CSRF token and Referer are sent
// only to its host.
std::string kLOServiceBaseURL();
void SetServiceBaseURL(const std::string& url);

inline constexpr const char* kLOServiceErrorDomain = "LOServiceErrorDomain";
inline constexpr const char* kLORequestErrorResponseKey = "lo_response";
inline constexpr const char* kLORequestErrorResponseDataKey = "lo_responseData";

// The header in which the application's CSRF token manager sends its token.
inline constexpr const char* kLOCSRFTokenHeaderField = "X-Csrftoken";

}  // namespace lorimo::networking
