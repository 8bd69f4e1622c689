// The persona behind each audit and tester name, and the rule that turns a
// tester name into the path of its profile picture. Kept at the bottom of the
// link graph: the issue checker, the test worker and the build-time avatar
// generator all read it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

// Audit or tester name -> persona first name, in the catalogue's order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 38> AGENT_MAPPING = {{
    {"Accessibility Audit", "Alejandro"},
    {"Privacy Audit", "Pete"},
    {"WCAG Audit", "Hiroshi"},
    {"Security Audit", "Sharon"},
    {"GenAI Audit", "Corwin"},
    {"Content Audit", "Sophia"},
    {"UI Audit", "Aiden"},
    {"Mobile Audit", "Mia"},
    {"GDPR Audit", "Zanele"},
    {"OWASP Audit", "Marcus"},
    {"Form Audit", "Isabella"},
    {"Error Message Audit", "Fatima"},
    {"Chatbot Audit", "Diego"},
    {"Search Box Audit", "Mei"},
    {"Search Results Audit", "Leila"},
    {"Product Page Audit", "Kwame"},
    {"Product Catalog Audit", "Sofia"},
    {"News Article Audit", "Dmitri"},
    {"Shopping Cart Audit", "Priya"},
    {"Signup/Register Audit", "Elijah"},
    {"Social Profile Audit", "Yara"},
    {"Checkout/Payment Audit", "Hassan"},
    {"Social Feed Audit", "Amara"},
    {"Landing/Marketing Audit", "Arjun"},
    {"Homepage Content Audit", "Lucas"},
    {"Contact/Support Audit", "Anika"},
    {"Pricing Audit", "Mateo"},
    {"About/Team/Company Audit", "Hana"},
    {"System Error Content Audit", "Olu"},
    {"Video/Media-Rich Audit", "Malik"},
    {"Booking Page Audit", "Keiko"},
    {"Legal/Policy Content Audit", "Omar"},
    {"Careers/Jobs Audit", "Grace"},
    {"Cookie Consent Audit", "Raj"},
    {"Addresses/Shipping Audit", "Nia"},
    {"Network Traffic Tester", "Sharon"},
    {"Console Log Tester", "Aisha"},
    {"Element Accessibility Tester", "Isabella"},
}};

// The persona of an audit or tester name, or nothing when it has no row.
std::optional<std::string_view> MappedPersona(std::string_view name);

// "images/<persona or name, lower case, blanks as underscores>.jpg";
// "images/corwin.jpg" for no (or an empty) name.
std::string GetProfileImage(const std::optional<std::string>& name);

// The file names (without "images/") of every picture the images folder must
// hold: one per persona of the mapping and ai_tester.jpg, each once.
std::vector<std::string> ProfileImageFileNames();

}  // namespace vantrel
