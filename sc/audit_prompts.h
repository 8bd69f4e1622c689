// The audit texts: one builder per audit, each returning the same fixed
// checklist on every call. The issue checker appends the manager block, the
// answer format and the audit's data (console texts, traffic, elements).
#pragma once

#include <string_view>

namespace vantrel {

// Basic audits, governed by the check flags.
std::string_view GetAccessibilityAuditPrompt();
std::string_view GetConsoleLogAuditPrompt();
std::string_view GetContentAuditPrompt();
std::string_view GetElementAccessibilityAuditPrompt();
std::string_view GetElementPrivacyAuditPrompt();
std::string_view GetElementSecurityAuditPrompt();
std::string_view GetGDPRAuditPrompt();
std::string_view GetGenAIAuditPrompt();
std::string_view GetMobileAuditPrompt();
std::string_view GetNetworkTrafficAuditPrompt();
std::string_view GetOWASPAuditPrompt();
std::string_view GetPrivacyAuditPrompt();
std::string_view GetSecurityAuditPrompt();
std::string_view GetUIAuditPprompt();
std::string_view GetWCAGAuditPrompt();

// Page-type audits, launched by page-type detection.
std::string_view GetAboutTeamCompanyAuditPrompt();
std::string_view GetAddressesShippingAuditPrompt();
std::string_view GetBookingPageAuditPrompt();
std::string_view GetCareersJobsAuditPrompt();
std::string_view GetChatbotAuditPrompt();
std::string_view GetCheckoutPaymentAuditPrompt();
std::string_view GetContactSupportAuditPrompt();
std::string_view GetCookieConsentAuditPrompt();
std::string_view GetErrorMessageAuditPrompt();
std::string_view GetFormAuditPrompt();
std::string_view GetHomepageContentAuditPrompt();
std::string_view GetLandingMarketingAuditPrompt();
std::string_view GetLegalPolicyContentAuditPrompt();
std::string_view GetNewsArticleAuditPrompt();
std::string_view GetPricingAuditPrompt();
std::string_view GetProductCatalogAuditPrompt();
std::string_view GetProductPageAuditPrompt();
std::string_view GetSearchBoxAuditPrompt();
std::string_view GetSearchResultsAuditPrompt();
std::string_view GetShoppingCartAuditPrompt();
std::string_view GetSignupRegisterAuditPrompt();
std::string_view GetSocialFeedAuditPrompt();
std::string_view GetSocialProfileAuditPrompt();
std::string_view GetSystemErrorContentAuditPrompt();
std::string_view GetVideoMediaRichAuditPrompt();

}  // namespace vantrel
