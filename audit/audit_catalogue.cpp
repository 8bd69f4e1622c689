#include "audit/audit_catalogue.h"

#include <utility>

#include "audit/prompts/audit_prompts.h"

namespace vantrel {
namespace {

constexpr std::array<std::pair<std::string_view, AuditTextBuilder>, 40> AUDIT_TEXTS = {{
    {"Accessibility Audit", AccessibilityAuditPrompt},
    {"Console Log Audit", ConsoleLogAuditPrompt},
    {"Content Audit", ContentAuditPrompt},
    {"Element Accessibility Audit", ElementAccessibilityAuditPrompt},
    {"Element Privacy Audit", ElementPrivacyAuditPrompt},
    {"Element Security Audit", ElementSecurityAuditPrompt},
    {"GDPR Audit", GdprAuditPrompt},
    {"GenAI Audit", GenAiAuditPrompt},
    {"Mobile Audit", MobileAuditPrompt},
    {"Network Traffic Audit", NetworkTrafficAuditPrompt},
    {"OWASP Audit", OwaspAuditPrompt},
    {"Privacy Audit", PrivacyAuditPrompt},
    {"Security Audit", SecurityAuditPrompt},
    {"UI Audit", UiAuditPrompt},
    {"WCAG Audit", WcagAuditPrompt},
    {"About/Team/Company Audit", AboutTeamCompanyAuditPrompt},
    {"Addresses/Shipping Audit", AddressesShippingAuditPrompt},
    {"Booking Page Audit", BookingPageAuditPrompt},
    {"Careers/Jobs Audit", CareersJobsAuditPrompt},
    {"Chatbot Audit", ChatbotAuditPrompt},
    {"Checkout/Payment Audit", CheckoutPaymentAuditPrompt},
    {"Contact/Support Audit", ContactSupportAuditPrompt},
    {"Cookie Consent Audit", CookieConsentAuditPrompt},
    {"Error Message Audit", ErrorMessageAuditPrompt},
    {"Form Audit", FormAuditPrompt},
    {"Homepage Content Audit", HomepageContentAuditPrompt},
    {"Landing/Marketing Audit", LandingMarketingAuditPrompt},
    {"Legal/Policy Content Audit", LegalPolicyContentAuditPrompt},
    {"News Article Audit", NewsArticleAuditPrompt},
    {"Pricing Audit", PricingAuditPrompt},
    {"Product Catalog Audit", ProductCatalogAuditPrompt},
    {"Product Page Audit", ProductPageAuditPrompt},
    {"Search Box Audit", SearchBoxAuditPrompt},
    {"Search Results Audit", SearchResultsAuditPrompt},
    {"Shopping Cart Audit", ShoppingCartAuditPrompt},
    {"Signup/Register Audit", SignupRegisterAuditPrompt},
    {"Social Feed Audit", SocialFeedAuditPrompt},
    {"Social Profile Audit", SocialProfileAuditPrompt},
    {"System Error Content Audit", SystemErrorContentAuditPrompt},
    {"Video/Media-Rich Audit", VideoMediaRichAuditPrompt},
}};

}  // namespace

const std::array<BasicCheck, 15> BASIC_CHECKS = {{
    {"accessibility", "Accessibility Audit"},
    {"console-logs", "Console Log Audit"},
    {"content", "Content Audit"},
    {"element-accessibility", "Element Accessibility Audit"},
    {"element-privacy", "Element Privacy Audit"},
    {"element-security", "Element Security Audit"},
    {"gdpr", "GDPR Audit"},
    {"genai", "GenAI Audit"},
    {"mobile", "Mobile Audit"},
    {"network-traffic", "Network Traffic Audit"},
    {"owasp", "OWASP Audit"},
    {"privacy", "Privacy Audit"},
    {"security", "Security Audit"},
    {"ui", "UI Audit"},
    {"wcag", "WCAG Audit"},
}};

bool IsElementCheck(std::string_view check) { return check.starts_with("element-"); }

const std::array<PageKind, 26> PAGE_KINDS = {{
    {"contains_form", "FORM: input fields, checkboxes, radio buttons or submit buttons",
     "Form Audit"},
    {"contains_error_message", "ERROR MESSAGE: an error notification, alert or warning",
     "Error Message Audit"},
    {"contains_bot_detection",
     "BOT DETECTION OR CAPTCHA: a CAPTCHA, \"I am not a robot\" check or bot challenge", ""},
    {"contains_ai_chat", "AI CHAT TEXTBOX: a chat interface, messaging input or AI assistant box",
     "Chatbot Audit"},
    {"contains_search_box", "SEARCH BOX: a text field for searching the site or its content",
     "Search Box Audit"},
    {"contains_search_results", "SEARCH RESULTS: a list of results or items from a query",
     "Search Results Audit"},
    {"contains_product_page",
     "PRODUCT PAGE: one product with image, title, price, description and purchase options",
     "Product Page Audit"},
    {"contains_product_catalog", "PRODUCT CATALOG: a grid or list of several products",
     "Product Catalog Audit"},
    {"contains_news_article",
     "NEWS ARTICLE: an article or blog post with headline, byline, date and body",
     "News Article Audit"},
    {"contains_shopping_cart", "SHOPPING CART: a cart or basket listing items to buy",
     "Shopping Cart Audit"},
    {"contains_signup_register", "SIGNUP/REGISTER: a form for creating an account",
     "Signup/Register Audit"},
    {"contains_social_profile", "SOCIAL PROFILE: a person's or organisation's profile page",
     "Social Profile Audit"},
    {"contains_checkout_payment", "CHECKOUT/PAYMENT: a checkout step or payment form",
     "Checkout/Payment Audit"},
    {"contains_social_feed", "SOCIAL FEED: a stream of posts, updates or comments",
     "Social Feed Audit"},
    {"contains_landing_marketing",
     "LANDING/MARKETING PAGE: a promotional page built around a call to action",
     "Landing/Marketing Audit"},
    {"contains_homepage_content", "HOMEPAGE CONTENT: the main entry page of a site",
     "Homepage Content Audit"},
    {"contains_contact_support", "CONTACT/SUPPORT PAGE: contact details, help or support options",
     "Contact/Support Audit"},
    {"contains_pricing", "PRICING PAGE: plans, tiers or prices to compare", "Pricing Audit"},
    {"contains_about_team_company", "ABOUT/TEAM/COMPANY PAGE: the company's story, mission or team",
     "About/Team/Company Audit"},
    {"contains_system_error", "SYSTEM ERROR PAGE (404, 500, maintenance)",
     "System Error Content Audit"},
    {"contains_video_media_rich",
     "VIDEO/MEDIA-RICH CONTENT: video players, galleries, maps or infographics",
     "Video/Media-Rich Audit"},
    {"contains_booking", "BOOKING PAGE: appointments, hotels, flights or meetings",
     "Booking Page Audit"},
    {"contains_legal_policy", "LEGAL/POLICY CONTENT: terms, privacy policy or other legal text",
     "Legal/Policy Content Audit"},
    {"contains_careers_jobs", "CAREERS/JOBS: job listings or a careers page", "Careers/Jobs Audit"},
    {"contains_cookie_consent", "COOKIE CONSENT: a cookie banner, dialog or popup",
     "Cookie Consent Audit"},
    {"contains_addresses_shipping", "ADDRESSES/SHIPPING: address or shipping forms",
     "Addresses/Shipping Audit"},
}};

const std::array<std::string_view, 25> PAGE_TYPE_LAUNCH_ORDER = {
    "contains_about_team_company",
    "contains_addresses_shipping",
    "contains_ai_chat",
    "contains_booking",
    "contains_careers_jobs",
    "contains_checkout_payment",
    "contains_contact_support",
    "contains_cookie_consent",
    "contains_error_message",
    "contains_form",
    "contains_homepage_content",
    "contains_landing_marketing",
    "contains_legal_policy",
    "contains_news_article",
    "contains_pricing",
    "contains_product_catalog",
    "contains_product_page",
    "contains_search_box",
    "contains_search_results",
    "contains_shopping_cart",
    "contains_signup_register",
    "contains_social_feed",
    "contains_social_profile",
    "contains_system_error",
    "contains_video_media_rich",
};

std::optional<std::string_view> PageTypeAudit(std::string_view key) {
  for (const auto& kind : PAGE_KINDS) {
    if (kind.key == key && !kind.audit.empty()) return kind.audit;
  }
  return std::nullopt;
}

std::optional<AuditTextBuilder> AuditText(std::string_view audit) {
  for (const auto& [name, builder] : AUDIT_TEXTS) {
    if (name == audit) return builder;
  }
  return std::nullopt;
}

}  // namespace vantrel
