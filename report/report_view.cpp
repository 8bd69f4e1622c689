#include "report/report_view.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "agent/case_tally.h"
#include "agent/default_actions.h"
#include "feedback/feedback.h"
#include "records/issue_view.h"
#include "report/checked_view.h"
#include "report/replay_view.h"
#include "report/rule_issues_view.h"
#include "support/file_url.h"
#include "support/json_fields.h"
#include "support/paths.h"
#include "support/resolved_path.h"
#include "support/run_folder.h"

namespace vantrel::report {
namespace {

namespace fs = std::filesystem;

// A list of texts as section items {text}; a single text is one item.
ordered_json TextItems(const ordered_json& value) {
  ordered_json items = ordered_json::array();
  auto add = [&](const ordered_json& item) {
    std::string text = TextOrEmpty(item);
    if (!text.empty()) items.push_back({{"text", text}});
  };
  if (value.is_array()) {
    for (const auto& item : value) add(item);
  } else {
    add(value);
  }
  return items;
}

std::optional<double> Score(const ordered_json& value) {
  return NumberOf(value, NumberLeniency::kLeading);
}

std::string NumberText(double number) {
  std::ostringstream text;
  if (std::fabs(number - std::round(number)) < 1e-9) {
    text << static_cast<long long>(std::llround(number));
  } else {
    text << std::fixed << std::setprecision(1) << number;
  }
  return text.str();
}

// One bar of a 0..10 score.
ordered_json ScoreBar(const std::string& label, const ordered_json& value) {
  auto score = Score(value);
  double clamped = score ? std::clamp(*score, 0.0, 10.0) : 0.0;
  std::string level = !score ? "none" : clamped >= 8 ? "good" : clamped >= 5 ? "fair" : "poor";
  return {{"label", label},
          {"value", score ? NumberText(*score) : "–"},
          {"percent", NumberText(std::round(clamped * 10))},
          {"level", level}};
}

struct Aspect {
  const char* label;
  const char* name;  // the key is <prefix>_<name>_score / _comments
};

constexpr Aspect ASPECTS[] = {
    {"Visual", "visual"},       {"Design", "design"},
    {"Usability", "usability"}, {"Content", "content"},
    {"Features", "features"},   {"Competitive", "competitive"},
    {"Emotional", "emotional"}, {"Accessibility", "accessibility"},
};

ordered_json ScoreBars(const ordered_json& object, const std::string& prefix) {
  ordered_json bars = ordered_json::array();
  for (const Aspect& aspect : ASPECTS) {
    const std::string key = prefix + "_" + aspect.name + "_score";
    if (object.contains(key)) bars.push_back(ScoreBar(aspect.label, object[key]));
  }
  return bars;
}

ordered_json Comments(const ordered_json& object, const std::string& prefix) {
  ordered_json comments = ordered_json::array();
  for (const Aspect& aspect : ASPECTS) {
    std::string text = FieldText(object, prefix + "_" + aspect.name + "_comments", "");
    if (!text.empty()) comments.push_back({{"aspect", aspect.label}, {"text", text}});
  }
  return comments;
}

bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == '.';
  });
}

// The file name of a shipped picture (the templates' images folder, of which
// the report copies the pictures it shows) that image_url names
// ("images/x.jpg", also "x.jpg", "images/images/x.jpg" and the portrait
// "x_rl.jpg" for "x.jpg", as answers give them), or "" when there is no such
// picture.
std::string ShippedPicture(std::string image_url) {
  const std::string prefix = "images/";
  while (image_url.starts_with(prefix)) image_url.erase(0, prefix.size());
  if (!IsPlainName(image_url)) return "";
  // The offered names lack the "_rl" of the shipped portraits' file names.
  const std::size_t dot = image_url.rfind('.');
  const std::string portrait = dot == std::string::npos || image_url.ends_with("_rl.jpg")
                                   ? image_url
                                   : image_url.substr(0, dot) + "_rl" + image_url.substr(dot);
  for (const std::string& name : {image_url, portrait}) {
    std::error_code error;
    if (fs::is_regular_file(TemplatesPath() / IMAGES_FOLDER / name, error)) return name;
  }
  return "";
}

// An "images/<file>" shipped picture, else the default.
std::string Picture(const std::string& image_url) {
  const std::string name = ShippedPicture(image_url);
  return name.empty() ? DEFAULT_PICTURE : "images/" + name;
}

std::string Lower(const std::string& text) {
  std::string lower;
  for (unsigned char c : text) lower += static_cast<char>(std::tolower(c));
  return lower;
}

// The shipped portraits are named "[young_|older_]<race>_<gender>_rl.jpg".
// Candidates for a persona of known gender, best first: its race (all when
// unknown), its age band first, then the others; then other races of its
// age band. None when the gender is unknown: a portrait could contradict it.
std::vector<std::string> PortraitCandidates(const ordered_json& entry) {
  static const std::vector<std::string> RACES = {"white",    "black",  "asian",
                                                 "hispanic", "indian", "arabic"};
  const std::string gender = Lower(TextOrEmpty(Member(entry, "gender")));
  std::string race = Lower(TextOrEmpty(Member(entry, "race")));
  if (race == "african") race = "black";
  const std::optional<double> age = Score(Member(entry, "age"));
  const std::string band = !age ? "" : *age < 35 ? "young_" : *age >= 55 ? "older_" : "";
  std::vector<std::string> bands = {band};
  for (const char* other : {"", "young_", "older_"}) {
    if (other != band) bands.push_back(other);
  }
  std::vector<std::string> candidates;
  if (gender != "female" && gender != "male") return candidates;
  const bool known_race = std::find(RACES.begin(), RACES.end(), race) != RACES.end();
  for (const auto& each_race : known_race ? std::vector<std::string>{race} : RACES) {
    for (const auto& each_band : bands) {
      candidates.push_back(each_band + each_race + "_" + gender + "_rl.jpg");
    }
  }
  // Another race's portrait of the same gender and age still beats the default.
  for (const auto& each_race : RACES)
    candidates.push_back(band + each_race + "_" + gender + "_rl.jpg");
  return candidates;
}

// Each persona its own picture: the one it names when no other persona shows
// it already, else the best fitting unused portrait, else the default.
std::string PersonaPicture(const ordered_json& entry, std::vector<std::string>& used) {
  auto take = [&](const std::string& name) {
    used.push_back(name);
    return "images/" + name;
  };
  const std::string own = ShippedPicture(FieldText(entry, "image_url", ""));
  const bool shared_default = "images/" + own == feedback::PANEL_DEFAULT_IMAGE;
  if (!own.empty() && !shared_default && std::find(used.begin(), used.end(), own) == used.end()) {
    return take(own);
  }
  for (const std::string& name : PortraitCandidates(entry)) {
    if (std::find(used.begin(), used.end(), name) != used.end()) continue;
    if (!ShippedPicture(name).empty()) return take(name);
  }
  return DEFAULT_PICTURE;
}

// A file of the run (a screenshot the program wrote), else "".
std::string RunFile(const std::string& path, const fs::path& out_dir) {
  if (path.empty()) return "";
  const fs::path resolved = ResolvedPath(path);
  std::error_code error;
  if (!IsInside(resolved, ResolvedPath(out_dir)) || !fs::is_regular_file(resolved, error))
    return "";
  return resolved.string();
}

// The file:// address of a file of the run, for an img source, else "".
std::string RunFileAddress(const std::string& path, const fs::path& out_dir) {
  const std::string file = RunFile(path, out_dir);
  return file.empty() ? "" : FileUrl(file);
}

std::string Initial(const std::string& name) {
  for (unsigned char c : name) {
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::toupper(c)));
  }
  return "?";
}

std::string LocalTime(double seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  std::ostringstream text;
  text << std::put_time(&local, "%Y-%m-%d %H:%M");
  return text.str();
}

// When the run was made, from meta.json; now when it does not say.
std::string RunDate(const ordered_json& meta) {
  if (auto created = Score(Member(meta, "created"))) return LocalTime(*created);
  return LocalTime(static_cast<double>(std::time(nullptr)));
}

struct Band {
  const char* name;
  const char* key;
  double min;
};

constexpr Band BANDS[] = {{"Critical", "critical", 9},
                          {"High", "high", 7},
                          {"Medium", "medium", 4},
                          {"Low", "low", -1e9}};

const Band& BandOf(const ordered_json& priority) {
  double value = Score(priority).value_or(0);
  for (const Band& band : BANDS) {
    if (value >= band.min) return band;
  }
  return BANDS[3];
}

// One more finding in the count of its priority's band.
void CountInBand(ordered_json& bands, const ordered_json& priority) {
  const Band& band = BandOf(priority);
  for (auto& counted : bands) {
    if (counted["key"] == band.key) counted["count"] = counted["count"].get<int>() + 1;
  }
}

std::string FilterKey(const std::string& type) {
  std::string key;
  for (unsigned char c : type) key += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
  return key;
}

// The public page that explains a standard an issue is tagged with.
std::string TagLink(const std::string& key) {
  if (key == "wcag") return "https://www.w3.org/WAI/standards-guidelines/wcag/";
  if (key == "owasp") return "https://owasp.org/www-project-top-ten/";
  return "";
}

// An issue's type tags with their filter keys; a type seen for the first
// time also becomes an option of the type filter.
struct IssueTypes {
  ordered_json tags = ordered_json::array();
  std::string keys;  // the filter keys, separated by blanks
};

IssueTypes TypesOf(const IssueView& view, std::vector<std::string>& seen_types,
                   ordered_json& type_options) {
  IssueTypes types;
  for (const auto& item : TextItems(view.Field(IssueField::kType))) {
    const std::string name = item["text"].get<std::string>();
    const std::string key = FilterKey(name);
    types.tags.push_back({{"name", name}, {"link", TagLink(key)}});
    types.keys += (types.keys.empty() ? "" : " ") + key;
    if (std::find(seen_types.begin(), seen_types.end(), key) == seen_types.end()) {
      seen_types.push_back(key);
      type_options.push_back({{"key", key}, {"name", name}});
    }
  }
  return types;
}

// The issue's further texts, each with its label, in a fixed order.
ordered_json IssueDetails(const ordered_json& issue) {
  const std::pair<const char*, const char*> DETAILS[] = {
      {"Why it is not a bug", IssueKey(IssueField::kWhyNotABug)},
      {"Why fix it", IssueKey(IssueField::kWhyFix)},
      {"Route to", "what_type_of_engineer_to_route_issue_to"},
      {"Relevant console text", "possibly_relevant_page_console_text"},
      {"Relevant network call", "possibly_relevant_network_call"},
      {"Relevant page text", "possibly_relevant_page_text"},
      {"Relevant page elements", "possibly_relevant_page_elements"},
      {"Code or design suggestion", "copilot"},
  };
  ordered_json details = ordered_json::array();
  for (const auto& [label, key] : DETAILS) {
    std::string text = FieldText(issue, key, "");
    if (!text.empty()) details.push_back({{"label", label}, {"text", text}});
  }
  return details;
}

ordered_json Issues(const ordered_json& issues, ordered_json& bands, ordered_json& type_options) {
  ordered_json list = ordered_json::array();
  std::vector<std::string> seen_types;
  int rank = 0;
  for (const auto& issue : issues) {
    if (!issue.is_object()) continue;
    const IssueView view(issue);
    const Band& band = BandOf(view.Field(IssueField::kPriority));
    CountInBand(bands, view.Field(IssueField::kPriority));
    const IssueTypes types = TypesOf(view, seen_types, type_options);
    const ordered_json details = IssueDetails(issue);
    const std::string url = FieldText(issue, "url", "");
    list.push_back(
        {{"rank", ++rank},
         {"title", view.Text(IssueField::kTitle)},
         {"types", types.tags},
         {"type_keys", types.keys},
         {"priority",
          Score(view.Field(IssueField::kPriority)) ? view.Text(IssueField::kPriority) : "–"},
         {"band", band.key},
         {"band_name", band.name},
         {"confidence",
          Score(view.Field(IssueField::kConfidence)) ? view.Text(IssueField::kConfidence) : "–"},
         {"tester", FieldText(issue, "tester", "")},
         {"audit", FieldText(issue, "audit", "")},
         {"tester_image", Picture(FieldText(issue, "image_url", ""))},
         {"reasoning", view.Text(IssueField::kWhyABug)},
         {"fix", FieldText(issue, "suggested_fix", "")},
         {"details", details},
         {"has_details", !details.empty()},
         {"url_text", url},
         {"url_link", SafeLink(url)}});
  }
  return list;
}

ordered_json Persona(const ordered_json& entry, std::vector<std::string>& used_pictures) {
  const std::string key = FieldText(entry, "key", "");
  const std::string age = FieldText(entry, "age", "");
  std::string name = FieldText(entry, "name", "");
  if (name.empty()) name = "Unnamed persona";
  return {{"name", name},
          {"age", age},
          {"has_age", !age.empty()},
          {"custom", key != "GENERAL"},
          {"image", PersonaPicture(entry, used_pictures)},
          {"biography", FieldText(entry, "biography", "")},
          {"summary", FieldText(entry, "persona_feedback_summary", "")},
          {"overall", ScoreBar("Overall", Member(entry, "persona_score"))},
          {"nps", ScoreBar("Would recommend", Member(entry, "persona_net_promoter_score"))},
          {"scores", ScoreBars(entry, "persona")},
          {"comments", Comments(entry, "persona")},
          {"suggestions", TextItems(Member(entry, "persona_suggestions"))},
          {"lacking", TextItems(Member(entry, "persona_lacking_aspects"))}};
}

ordered_json FeedbackView(const ordered_json& feedback) {
  ordered_json personas = ordered_json::array();
  std::vector<std::string> used_pictures;
  for (const auto& entry : Member(feedback, "user_persona_feedback")) {
    if (entry.is_object()) personas.push_back(Persona(entry, used_pictures));
  }
  const bool has_overall = feedback.is_object() && feedback.contains("overall_score");
  ordered_json overall = {
      {"score", ScoreBar("Overall", Member(feedback, "overall_score"))},
      {"nps", ScoreBar("Net promoter", Member(feedback, "overall_net_promoter_score"))},
      {"purpose", FieldText(feedback, "overall_purpose_of_page", "")},
      {"summary", FieldText(feedback, "overall_feedback_summary", "")},
      {"scores", ScoreBars(feedback, "overall")},
      {"comments", Comments(feedback, "overall")},
      {"suggestions", TextItems(Member(feedback, "overall_suggestions"))},
      {"lacking", TextItems(Member(feedback, "overall_lacking_aspects"))},
      {"competitors", TextItems(Member(feedback, "overall_competitive_apps"))}};
  return {{"has_feedback", has_overall || !personas.empty()},
          {"has_overall", has_overall},
          {"overall", overall},
          {"personas", personas},
          {"has_personas", !personas.empty()},
          {"persona_count", personas.size()}};
}

std::string DurationText(const std::optional<TestTimes::Seconds>& seconds) {
  if (!seconds) return "";
  const double value = seconds->count();
  if (value < 60) return NumberText(std::round(value * 10) / 10) + " s";
  const long long whole = std::llround(value);
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

// A file of the run as an address relative to the report, which lies in the
// run folder: it keeps working when the folder moves as a whole.
std::string RelativeToRun(const std::string& path, const fs::path& out_dir) {
  const std::string file = RunFile(path, out_dir);
  if (file.empty()) return "";
  return RelativeUrl(fs::path(file).lexically_relative(ResolvedPath(out_dir)));
}

ordered_json StepView(const ReportStep& step, int number, bool failing, const fs::path& out_dir) {
  const StepReasoning& reasoning = step.step_reasoning;
  const std::string image = RunFileAddress(step.step_image_path, out_dir);
  const std::string after = RunFileAddress(step.step_after_image_path, out_dir);
  return {{"number", number},
          {"step", reasoning.test_step},
          {"action", TextOrEmpty(reasoning.action)},
          {"reason", TextOrEmpty(reasoning.reason)},
          {"failing", failing},
          {"duration", DurationText(step.duration_seconds)},
          {"image", image},
          {"has_image", !image.empty()},
          {"after_image", after},
          {"has_after_image", !after.empty()}};
}

// Whether any step did something to the page (as agent/case_tally.h decides
// it from the results folder).
bool ActedOnPage(const std::vector<ReportStep>& steps) {
  return std::any_of(steps.begin(), steps.end(), [](const ReportStep& step) {
    const ordered_json& action = step.step_reasoning.action;
    return !action.is_string() || ActsOnPage(action.get<std::string>());
  });
}

// "5 actions in 2 steps": an action record names its step as "<number>. ...".
std::string ActionsText(const std::vector<ReportStep>& actions) {
  std::vector<std::string> steps;
  for (const ReportStep& action : actions) {
    const std::string& named = action.step_reasoning.test_step;
    const std::string number = named.substr(0, named.find('.'));
    if (std::find(steps.begin(), steps.end(), number) == steps.end()) steps.push_back(number);
  }
  auto counted = [](std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
  };
  return counted(actions.size(), "action") + " in " + counted(steps.size(), "step");
}

ordered_json TestView(const ReportTest& test, const fs::path& out_dir) {
  const bool passed = test.test_passed;
  // A test the AI gave no answer for is no verdict on the site; the model's
  // pass stands for a test that never acted, but it is marked as such.
  const bool could_not_run = !passed && test.test_could_not_run;
  const bool idle = passed && !ActedOnPage(test.test_steps);
  const char* outcome = idle ? "idle" : passed ? "pass" : could_not_run ? "error" : "fail";
  const char* badge = idle            ? PASSED_WITHOUT_ACTION
                      : passed        ? "Passed"
                      : could_not_run ? "Could not run"
                                      : "Failed";
  const std::vector<ReportStep>& entries = test.test_steps;
  ordered_json steps = ordered_json::array();
  int number = 0;
  for (const ReportStep& step : entries) {
    ++number;
    // A test stops at the action that failed it: its last one.
    steps.push_back(
        StepView(step, number, !passed && number == static_cast<int>(entries.size()), out_dir));
  }
  const ordered_json& result = test.test_result;
  std::string name = TextOrEmpty(test.test_name);
  if (name.empty()) name = "Unnamed test";
  const std::string final_page = RunFileAddress(test.final_image_path, out_dir);
  return {{"name", name},
          {"description", TextOrEmpty(test.test_description)},
          {"passed", passed},
          {"badge", badge},
          {"outcome", outcome},
          {"reason", FieldText(result, "reason", "")},
          {"summary", FieldText(result, "summary", "")},
          {"duration", DurationText(test.duration_seconds)},
          {"video", RelativeToRun(test.video_path, out_dir)},
          {"final_image", final_page},
          {"has_final_image", !final_page.empty()},
          {"steps", steps},
          {"replay", ReplayView(test.replay)},
          {"has_steps", !steps.empty()},
          {"actions_text", ActionsText(entries)}};
}

ordered_json TestsView(const std::vector<ReportTest>& entries, const fs::path& out_dir) {
  std::vector<ordered_json> tests;
  for (const auto& test : entries) tests.push_back(TestView(test, out_dir));
  std::stable_partition(tests.begin(), tests.end(),
                        [](const ordered_json& test) { return test["passed"] == false; });
  return ordered_json(tests);
}

// The template cannot test a text for emptiness (an empty text still opens
// its section), so every text and list gets a has_<key> flag beside it.
void AddTextFlags(ordered_json& value) {
  if (value.is_array()) {
    for (auto& item : value) AddTextFlags(item);
    return;
  }
  if (!value.is_object()) return;
  ordered_json flags = ordered_json::object();
  for (auto& [key, item] : value.items()) {
    if (item.is_string()) flags["has_" + key] = !item.get_ref<const std::string&>().empty();
    if (item.is_array()) flags["has_" + key] = !item.empty();
    AddTextFlags(item);
  }
  for (auto& [key, flag] : flags.items()) {
    if (!value.contains(key)) value[key] = flag;
  }
}

// The head of the page: the brand, the target, and the page that was checked.
ordered_json HeaderView(const ReportRecord& record, const ordered_json& meta) {
  const ReportPage& page = record.page_data_per_page;
  const std::string& target_name = record.target_name;
  const std::string& target_icon = record.target_icon_url;
  const std::optional<double> load_time = Score(page.load_time);
  return {
      {"interactive", true},
      {"linked_pictures", false},
      {"brand_name", record.brand_name},
      {"brand_link", SafeLink(record.brand_url)},
      {"brand_icon_link", SafeLink(record.brand_icon)},
      {"headline", record.brand_report_headline},
      {"has_target", !target_name.empty()},
      {"target_name", target_name},
      {"target_initial", Initial(target_name.empty() ? record.label : target_name)},
      // A local icon is the user's own file; an http(s) icon is never fetched.
      {"target_icon", SafeLink(target_icon).empty() ? target_icon : ""},
      {"target_icon_link", SafeLink(target_icon)},
      {"label", record.label},
      {"url_text", page.url},
      {"url_link", SafeLink(page.url)},
      {"load_time", load_time ? NumberText(std::round(*load_time * 100) / 100) + " s" : "–"},
      {"run_date", RunDate(meta)},
      {"app_name", FieldText(meta, "app_name", "")},
      {"version", record.version},
  };
}

ordered_json EmptyBands() {
  ordered_json bands = ordered_json::array();
  for (const Band& band : BANDS)
    bands.push_back({{"name", band.name}, {"key", band.key}, {"count", 0}});
  return bands;
}

// The AI's issue cards with their counts per priority band and the options
// of the type filter; the AI issues link to the rule violations they share.
// The findings' bands count the rule violations too: the headline, the
// grade's colour and the gates weigh both kinds alike.
struct IssuesView {
  ordered_json cards;
  ordered_json bands = EmptyBands();          // the AI's issues
  ordered_json finding_bands = EmptyBands();  // the AI's issues and the rule violations
  std::size_t finding_count = 0;
  ordered_json type_options = ordered_json::array();
};

IssuesView IssuesOf(const ordered_json& report_info) {
  IssuesView view;
  const ordered_json& ai_issues = Member(report_info, "issues_per_page");
  const ordered_json& rule_issues = Member(report_info, "rule_issues_per_page");
  view.cards = Issues(ai_issues, view.bands, view.type_options);
  LinkRuleViolations(view.cards, ai_issues, rule_issues);
  view.finding_bands = view.bands;
  view.finding_count = view.cards.size();
  for (const auto& issue : rule_issues.is_array() ? rule_issues : ordered_json::array()) {
    if (!issue.is_object()) continue;  // the rule cards leave these out too
    CountInBand(view.finding_bands, IssueView(issue).Field(IssueField::kPriority));
    ++view.finding_count;
  }
  return view;
}

// The grade and the summary's texts, with what was checked.
ordered_json VerdictView(const ViewInputs& inputs, int critical) {
  const summary::QualitySummary& summary = inputs.summary;
  const std::string grade = TextOrEmpty(summary.Field("letter_grade"));
  return {
      {"has_summary", !summary.Empty()},
      {"grade", grade.empty() ? "–" : grade},
      {"grade_level", GradeLevel(grade, critical > 0)},
      {"critical_count", critical},
      {"has_critical", critical > 0},
      {"checked", CheckedView(inputs)},
      {"overview", TextOrEmpty(summary.Field("quality_overview_sentance"))},
      {"overview_paragraph", TextOrEmpty(summary.Field("quality_overview_paragraph"))},
      {"best_aspects", TextItems(summary.Field("best_aspects"))},
      {"worst_aspects", TextItems(summary.Field("worst_aspects"))},
      {"suggestions", TextItems(summary.Field("suggestions"))},
      {"fixes", TextItems(summary.Field(
                    "very_specific_issues_to_fix_to_improve_quality_in_priority_order"))},
  };
}

// The executed tests and their counts.
ordered_json TestsSectionView(const ReportRecord& record, const fs::path& out_dir) {
  ordered_json tests = TestsView(record.dynamic_tests, out_dir);
  const int passed = static_cast<int>(record.num_passed);
  // The record counts a test that could not run among those that did not pass.
  const int not_passed = static_cast<int>(record.num_failed);
  const auto could_not_run = std::count_if(
      tests.begin(), tests.end(), [](const auto& test) { return test["outcome"] == "error"; });
  const auto without_action = std::count_if(
      tests.begin(), tests.end(), [](const auto& test) { return test["outcome"] == "idle"; });
  const int failed = std::max(0, not_passed - static_cast<int>(could_not_run));
  const int total = passed + not_passed;
  return {
      {"tests_passed", passed},
      {"tests_passed_without_action", without_action},
      {"has_tests_passed_without_action", without_action > 0},
      {"tests_failed", failed},
      {"tests_could_not_run", could_not_run},
      {"has_tests_could_not_run", could_not_run > 0},
      {"tests_total", total},
      {"pass_percent", total > 0 ? NumberText(std::round(100.0 * passed / total)) : "0"},
      {"has_tests", !tests.empty()},
      {"tests", tests},
  };
}

}  // namespace

std::string GradeLevel(const std::string& grade, bool has_critical) {
  if (grade.empty()) return "none";
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(grade[0])));
  if (letter == 'A' || letter == 'B') return has_critical ? "c" : letter == 'A' ? "a" : "b";
  return letter == 'C' ? "c" : "d";
}

std::vector<std::string> ShownPictures(const ordered_json& data) {
  std::vector<std::string> pictures = {DEFAULT_PICTURE};
  auto walk = [&](const ordered_json& value, auto& self) -> void {
    if (value.is_structured()) {
      for (const auto& item : value) self(item, self);
      return;
    }
    if (!value.is_string()) return;
    const std::string& text = value.get_ref<const std::string&>();
    const std::string prefix = "images/";
    if (text.starts_with(prefix) && IsPlainName(text.substr(prefix.size())) &&
        std::find(pictures.begin(), pictures.end(), text) == pictures.end()) {
      pictures.push_back(text);
    }
  };
  walk(data["view"], walk);
  return pictures;
}

std::string SafeLink(const std::string& address) {
  std::string lower;
  for (unsigned char c : address) lower += static_cast<char>(std::tolower(c));
  bool web = lower.starts_with("http://") || lower.starts_with("https://");
  // Control characters and blanks have no place in an address we link to.
  bool clean = std::none_of(address.begin(), address.end(),
                            [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
  return web && clean ? address : "";
}

ordered_json TemplateData(const ViewInputs& inputs) {
  const ReportRecord& record = inputs.record;
  const fs::path& out_dir = inputs.run_dir;
  // The template reads the record's keys too; its entries that came from
  // other files (issues, feedback, rule issues) are shown from their JSON.
  const ordered_json report_info = ToJson(record);
  ordered_json data = report_info;
  data["summary"] = ToJson(inputs.summary);
  data["as_pdf"] = false;

  ordered_json view = HeaderView(record, inputs.meta);
  const IssuesView issues = IssuesOf(report_info);
  const int critical = issues.finding_bands[0]["count"].get<int>();
  view.update(VerdictView(inputs, critical));
  view["finding_count"] = issues.finding_count;
  view["finding_bands"] = issues.finding_bands;
  view["issue_count"] = issues.cards.size();
  view["bands"] = issues.bands;
  view["has_issues"] = !issues.cards.empty();
  view["issues"] = issues.cards;
  view["type_options"] = issues.type_options;
  view.update(TestsSectionView(record, out_dir));
  const std::string screenshot = RunFileAddress(record.page_data_per_page.screenshot_url, out_dir);
  view["screenshot"] = screenshot;
  view["has_screenshot"] = !screenshot.empty();
  view["feedback"] = FeedbackView(Member(report_info, "user_feedback_per_page"));
  view["rules"] = RuleIssuesView(Member(report_info, "rule_issues_per_page"), out_dir);
  AddTextFlags(view);
  data["view"] = std::move(view);
  return data;
}

}  // namespace vantrel::report
