#pragma once
// The web pages the program opens in the user's browser.

namespace web {
inline constexpr const char *kPortalUrl = "https://lk.rpn.gov.ru/";
inline constexpr const char *kProductUrl = "https://valdor.ru/";
inline constexpr const char *kSupportUrl = "https://valdor.ru/support/";
} // namespace web
