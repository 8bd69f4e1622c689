// The audit texts: one builder per audit, each returning the same fixed
// checklist on every call. The issue checker appends the manager block, the
// answer format and the audit's data (console texts, traffic, elements).
#pragma once

#include <string_view>

namespace vantrel {

// Basic audits, governed by the check flags.
std::string_view AccessibilityAuditPrompt();
std::string_view ConsoleLogAuditPrompt();
std::string_view ContentAuditPrompt();
std::string_view ElementAccessibilityAuditPrompt();
std::string_view ElementPrivacyAuditPrompt();
std::string_view ElementSecurityAuditPrompt();
std::string_view GdprAuditPrompt();
std::string_view GenAiAuditPrompt();
std::string_view MobileAuditPrompt();
std::string_view NetworkTrafficAuditPrompt();
std::string_view OwaspAuditPrompt();
std::string_view PrivacyAuditPrompt();
std::string_view SecurityAuditPrompt();
std::string_view UiAuditPrompt();
std::string_view WcagAuditPrompt();

// Page-type audits, launched by page-type detection.
std::string_view AboutTeamCompanyAuditPrompt();
std::string_view AddressesShippingAuditPrompt();
std::string_view BookingPageAuditPrompt();
std::string_view CareersJobsAuditPrompt();
std::string_view ChatbotAuditPrompt();
std::string_view CheckoutPaymentAuditPrompt();
std::string_view ContactSupportAuditPrompt();
std::string_view CookieConsentAuditPrompt();
std::string_view ErrorMessageAuditPrompt();
std::string_view FormAuditPrompt();
std::string_view HomepageContentAuditPrompt();
std::string_view LandingMarketingAuditPrompt();
std::string_view LegalPolicyContentAuditPrompt();
std::string_view NewsArticleAuditPrompt();
std::string_view PricingAuditPrompt();
std::string_view ProductCatalogAuditPrompt();
std::string_view ProductPageAuditPrompt();
std::string_view SearchBoxAuditPrompt();
std::string_view SearchResultsAuditPrompt();
std::string_view ShoppingCartAuditPrompt();
std::string_view SignupRegisterAuditPrompt();
std::string_view SocialFeedAuditPrompt();
std::string_view SocialProfileAuditPrompt();
std::string_view SystemErrorContentAuditPrompt();
std::string_view VideoMediaRichAuditPrompt();

}  // namespace vantrel
