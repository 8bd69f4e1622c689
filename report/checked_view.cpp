/*
 * Builds the display values of the report's section on what a run checked, with each helper adding
 * its part to one view object from one of the run's records. Every helper tolerates a missing or
 * wrong-typed input by writing a fallback text such as "not recorded" or by leaving a list empty,
 * so the view always has the same keys. CheckedView runs the helpers in a fixed order and adds the
 * flags and counts derived from the lists.
 */
#include "report/checked_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/json_fields.h"

namespace vantrel::report {
namespace {

// Inserts a comma every three digits, counting from the right: 1234567 has seven digits, so commas
// go in at index 4 and then at index 1, giving 1,234,567.
std::string Grouped(long long number) {
  std::string digits = std::to_string(number);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

// Under a minute the value keeps one decimal, so 12.34 becomes "12.3 s". Otherwise the seconds are
// rounded to whole seconds and split into minutes and rest, so 125.6 becomes 126 and then "2 min 6
// s".
std::string SecondsText(double seconds) {
  char text[32];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else {
    const long long whole = std::llround(seconds);
    std::snprintf(text, sizeof text, "%lld min %lld s", whole / 60, whole % 60);
  }
  return text;
}

// Model names are collected from the usage entries without duplicates, in the order first seen,
// and joined by commas. The spend line needs a totals object.
void AddSpend(const ordered_json& record, ordered_json& view) {
  std::vector<std::string> models;
  for (const auto& entry : Member(record, "entries")) {
    const ordered_json& model = Member(entry, "model");
    if (!model.is_string()) continue;
    const std::string name = model.get<std::string>();
    if (std::find(models.begin(), models.end(), name) == models.end()) models.push_back(name);
  }
  std::string joined;
  for (const auto& model : models) joined += (joined.empty() ? "" : ", ") + model;
  view["model"] = joined.empty() ? "not recorded" : joined;
  const ordered_json& totals = Member(record, "totals");
  if (!totals.is_object()) {
    view["spend"] = "not recorded (no usage.json in the run folder)";
    return;
  }
  const ordered_json& cost = Member(totals, "cost");
  char dollars[32] = "";
  if (cost.is_number()) std::snprintf(dollars, sizeof dollars, "$%.4f", cost.get<double>());
  std::string spend = cost.is_number() ? std::string(dollars) : "no price known";
  // The note is added only when cost_complete is exactly false, not when it is missing.
  if (cost.is_number() && Member(totals, "cost_complete") == false)
    spend += " (some models unpriced)";
  const ordered_json& tokens = Member(totals, "total_tokens");
  const ordered_json& requests = Member(totals, "requests");
  // Tokens and requests are shown only together, e.g. "$0.0123 · 12,345 tokens in 7 requests".
  if (tokens.is_number() && requests.is_number()) {
    spend += " · " + Grouped(tokens.get<long long>()) + " tokens in " +
             Grouped(requests.get<long long>()) + " requests";
  }
  view["spend"] = spend;
}

// The browser text starts from the name, or chromium when none is given, and adds the executable,
// headless and device only when they are recorded. The viewport needs both numbers and prints them
// as JSON, e.g. "1280 × 720".
void AddBrowser(const ordered_json& browser, ordered_json& view) {
  if (!browser.is_object()) {
    view["browser"] = "not recorded";
    view["viewport"] = "not recorded";
    return;
  }
  std::string text =
      Member(browser, "name").is_string() ? Member(browser, "name").get<std::string>() : "chromium";
  if (Member(browser, "executable").is_string()) {
    text += " (" + Member(browser, "executable").get<std::string>() + ")";
  }
  if (Member(browser, "headless") == true) text += ", headless";
  if (Member(browser, "device").is_string()) {
    text += ", as " + Member(browser, "device").get<std::string>();
  }
  view["browser"] = text;
  const ordered_json& viewport = Member(browser, "viewport");
  view["viewport"] =
      Member(viewport, "width").is_number() && Member(viewport, "height").is_number()
          ? Member(viewport, "width").dump() + " × " + Member(viewport, "height").dump()
          : "not recorded";
}

// Every audit that ran once, in the order they ran, with what it found.
ordered_json Audits(const ordered_json& check_summary) {
  ordered_json audits = ordered_json::array();
  for (const auto& name : Member(check_summary, "checks_performed")) {
    if (!name.is_string()) continue;
    bool listed = false;
    for (const auto& audit : audits) listed = listed || audit["name"] == name;
    if (listed) continue;
    long long found = 0;
    // The issue counts of every entry for this check are summed, so two entries of 3 and 2 show "5
    // found".
    for (const auto& entry : Member(check_summary, "checks_with_issues")) {
      if (Member(entry, "check") == name && Member(entry, "issues_found").is_number()) {
        found += Member(entry, "issues_found").get<long long>();
      }
    }
    audits.push_back({{"name", name},
                      {"found", found > 0},
                      {"result", found > 0 ? std::to_string(found) + " found" : "nothing found"}});
  }
  return audits;
}

struct Phase {
  const char* key;
  const char* label;
};

// The time stamps of meta.json, in the order the phases run.
constexpr Phase PHASES[] = {
    {meta_stamp::SCRAPE, "Capture"},
    {meta_stamp::STATIC, "Static audits"},
    {meta_stamp::STATIC_CHECKS, "Static audits"},
    {meta_stamp::FEEDBACK, "Persona feedback"},
    {meta_stamp::DYNAMIC, "Tests"},
    {meta_stamp::CUSTOM_TESTS, "Custom tests"},
    {meta_stamp::SUMMARY, "Summary"},
};

// Each phase runs from the previous accepted stamp to its own, starting at created: created 100,
// scrape 112.5 and static 130 give Capture 12.5 s and Static audits 17.5 s. A missing stamp, or
// one earlier than the previous, is skipped, so the next phase is measured from the last accepted
// stamp. total is the last stamp minus created, here "30.0 s", and stays untouched when no phase
// was found.
ordered_json Phases(const ordered_json& meta, std::string& total) {
  ordered_json phases = ordered_json::array();
  const ordered_json& created = Member(meta, "created");
  if (!created.is_number()) return phases;
  double previous = created.get<double>();
  for (const Phase& phase : PHASES) {
    const ordered_json& stamp = Member(meta, phase.key);
    if (!stamp.is_number() || stamp.get<double>() < previous) continue;
    phases.push_back(
        {{"name", phase.label}, {"duration", SecondsText(stamp.get<double>() - previous)}});
    previous = stamp.get<double>();
  }
  if (!phases.empty()) total = SecondsText(previous - created.get<double>());
  return phases;
}

}  // namespace

ordered_json CheckedView(const ViewInputs& inputs) {
  ordered_json view = ordered_json::object();
  AddSpend(inputs.usage, view);
  AddBrowser(inputs.browser, view);
  const ordered_json audits = Audits(inputs.check_summary);
  view["audits"] = audits;
  view["has_audits"] = !audits.empty();
  view["audit_count"] = audits.size();
  std::string total;
  const ordered_json phases = Phases(inputs.meta, total);
  view["phases"] = phases;
  view["has_phases"] = !phases.empty();
  view["total_duration"] = total;
  return view;
}

}  // namespace vantrel::report
