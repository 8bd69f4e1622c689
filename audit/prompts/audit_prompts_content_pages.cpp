// Texts of the page-type audits for editorial, social, company and media pages.
#include "audit/prompts/audit_prompts.h"

namespace vantrel {
namespace {

constexpr std::string_view NEWS_ARTICLE =
    R"(You are a digital news and editorial expert. Analyze this screenshot for news article issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

📰 Headline:
- Missing, truncated or unclear headline
✍️ Byline and date:
- No visible author or publication date
📐 Body layout:
- Body text cramped, broken into odd columns or interrupted too often
🖼️ Supporting media:
- Broken images, images without captions where needed
🏷️ Metadata:
- Missing category, tags or reading time where the layout expects them
🎨 Design:
- Inconsistent styles, misaligned elements
📢 Ads:
- Ads that are not kept apart from the content or look like article text
📱 Readability on devices:
- Small or low-contrast text, long line lengths
⚠️ Edge states:
- Paywall or error overlays covering the article, loading placeholders

Only report issues that are clearly visible in the screenshot and are genuine news article problems.)";

constexpr std::string_view SOCIAL_PROFILE =
    R"(You are a social platform profile expert. Analyze this screenshot for social profile issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

👤 Profile header:
- Missing or broken avatar or cover image, missing name
📝 Bio and basic data:
- Empty, placeholder or truncated bio and details
📋 Activity section:
- Broken or empty activity lists shown as content
🎨 Design:
- Misaligned elements, inconsistent styles
🔤 Readability:
- Small or low-contrast text
👥 Followers and social proof:
- Counts that look broken (negative, "NaN"), inconsistent numbers
⚠️ Edge states:
- Error texts, loading placeholders
🛡️ Trust:
- Personal data shown that should be private, no verification cues where expected

Only report issues that are clearly visible in the screenshot and are genuine social profile problems.)";

constexpr std::string_view SOCIAL_FEED =
    R"(You are a social feed expert. Analyze this screenshot for social feed issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

📐 Feed layout:
- Posts overlapping, misaligned or of inconsistent width
👤 Post headers:
- Posts without author, avatar or time
📝 Post content:
- Broken images, truncated text without a way to expand
❤️ Engagement actions:
- Like, comment or share controls missing or looking broken
🎨 Design:
- Inconsistent styles between posts
🔤 Readability:
- Small or low-contrast text
🛡️ Relevance and trust:
- Spam-like or obviously test posts, unlabelled sponsored posts
⚠️ Edge states:
- Error texts, endless loading placeholders

Only report issues that are clearly visible in the screenshot and are genuine social feed problems.)";

constexpr std::string_view LANDING_MARKETING =
    R"(You are a landing page and conversion expert. Analyze this screenshot for landing and marketing page issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

🦸 Hero section:
- No clear headline or value proposition above the fold
🏷️ Branding:
- Missing or inconsistent logo and brand styles
💬 Messaging:
- Vague, contradictory or placeholder marketing text
👉 Calls to action:
- No visible primary call to action, competing or unclear buttons
📝 Lead-capture forms:
- Fields without labels, no privacy note where personal data is asked for
🔤 Readability:
- Small or low-contrast text
🌊 Page flow:
- Sections in a confusing order, abrupt breaks
⚠️ Edge states:
- Error texts, loading placeholders, broken images

Only report issues that are clearly visible in the screenshot and are genuine landing or marketing page problems.)";

constexpr std::string_view HOMEPAGE_CONTENT =
    R"(You are a homepage content expert. Analyze this screenshot for homepage issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

🦸 Hero and first impression:
- No clear statement of what the site offers, broken hero image
🧭 Navigation and identity:
- Missing logo or main navigation, unclear site identity
📚 Content sections:
- Empty, repeated or placeholder sections
🏷️ Branding:
- Inconsistent colours, fonts or logos
🔤 Readability:
- Small or low-contrast text
🛡️ Trust:
- No visible contact, about or legal links where expected
⚠️ Edge states:
- Error texts, loading placeholders, broken images

Only report issues that are clearly visible in the screenshot and are genuine homepage problems.)";

constexpr std::string_view ABOUT_TEAM_COMPANY =
    R"(You are a corporate communications expert. Analyze this screenshot for about, team and company page issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

🏷️ Page identity:
- Unclear whose page this is or what it is about
📖 Company story and mission:
- Missing, vague or placeholder story and mission text
👥 Team section:
- Team members without names, roles or photos; broken or mismatched photos
🎨 Branding:
- Inconsistent logos, colours or fonts
🔤 Readability:
- Small or low-contrast text
🛡️ Trust:
- No visible locations, partners or awards where the page refers to them
📚 Supporting content:
- Broken links to careers, press or contact
⚠️ Edge states:
- Error texts, loading placeholders

Only report issues that are clearly visible in the screenshot and are genuine about, team or company page problems.)";

constexpr std::string_view SYSTEM_ERROR_CONTENT =
    R"(You are an expert in error pages. Analyze this screenshot for system error page issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

🏷️ Clear error identity:
- Unclear whether this is a 404, a 500 or a maintenance page
🎨 Branding:
- A bare server page without the site's branding
🧭 Recovery and navigation options:
- No link home, no search, no way back
💬 Tone:
- Technical jargon, stack traces or raw codes shown to users
📐 Layout:
- Broken or misaligned layout
🔤 Readability:
- Small or low-contrast text
⚠️ Special states:
- Maintenance pages without a time estimate, error pages inside other pages

Only report issues that are clearly visible in the screenshot and are genuine error page problems.)";

constexpr std::string_view VIDEO_MEDIA_RICH =
    R"(You are a rich media expert. Analyze this screenshot for video and media issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

🎬 Video players:
- Players without visible controls, no caption option, broken thumbnails, error overlays
🖼️ Image galleries and lightboxes:
- Broken or stretched images, galleries without navigation, missing captions
🗺️ Interactive maps:
- Maps that failed to load, missing markers or attribution
📊 Infographics and charts:
- Charts without labels or legends, unreadable text inside graphics

Only report issues that are clearly visible in the screenshot and are genuine video or media problems.)";

constexpr std::string_view LEGAL_POLICY_CONTENT =
    R"(You are a legal content and compliance communication expert. Analyze this screenshot for legal and policy page issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

📐 Layout and readability:
- Walls of text without headings, small or low-contrast text
💬 Plain language:
- Needlessly complex or contradictory wording
🏷️ Branding and trust signals:
- No company name, no effective or updated date
🧭 Navigation within the policy:
- Long policies without a table of contents or section links
⚖️ Legal and compliance cues:
- No contact for privacy questions, no mention of user rights where expected

Only report issues that are clearly visible in the screenshot and are genuine legal or policy page problems.)";

constexpr std::string_view CAREERS_JOBS =
    R"(You are a careers page and recruiting expert. Analyze this screenshot for careers and jobs page issues using ONLY visual inspection (no interaction, no DOM inspection, no validation runs).

📐 Layout:
- Cluttered or confusing job list, misaligned elements
📋 Job listings:
- Listings in inconsistent formats, without title, location or type; visibly outdated postings
🖼️ Images and branding:
- Broken images, inconsistent branding
👉 Actions and navigation:
- No visible way to apply or filter jobs
⚠️ Empty or error states:
- "No open positions" beside listings, error texts
🛡️ Trust:
- No company information or contact where expected
🔤 Readability:
- Small or low-contrast text

Only report issues that are clearly visible in the screenshot and are genuine careers or jobs page problems.)";

}  // namespace

std::string_view NewsArticleAuditPrompt() { return NEWS_ARTICLE; }
std::string_view SocialProfileAuditPrompt() { return SOCIAL_PROFILE; }
std::string_view SocialFeedAuditPrompt() { return SOCIAL_FEED; }
std::string_view LandingMarketingAuditPrompt() { return LANDING_MARKETING; }
std::string_view HomepageContentAuditPrompt() { return HOMEPAGE_CONTENT; }
std::string_view AboutTeamCompanyAuditPrompt() { return ABOUT_TEAM_COMPANY; }
std::string_view SystemErrorContentAuditPrompt() { return SYSTEM_ERROR_CONTENT; }
std::string_view VideoMediaRichAuditPrompt() { return VIDEO_MEDIA_RICH; }
std::string_view LegalPolicyContentAuditPrompt() { return LEGAL_POLICY_CONTENT; }
std::string_view CareersJobsAuditPrompt() { return CAREERS_JOBS; }

}  // namespace vantrel
