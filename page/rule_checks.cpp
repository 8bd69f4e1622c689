#include "page/rule_checks.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "page/highlight.h"
#include "page/page_script.h"
#include "page/screenshot_file.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/paths.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// After the engine's script ran in a frame: false when the page's own
// global of that name hid it. Otherwise lets the engine answer the frames of
// the given origins (by default it talks to its own origin only, and a
// cross-origin frame would stay untested), and reports a duplicate id that
// an ARIA attribute names as the violation it is: the engine would only ask
// for a review, although the reference then names the wrong element.
constexpr const char* CONFIGURE_SCRIPT = R"((origins) => {
  if (typeof window.axe !== 'object' || typeof window.axe.run !== 'function') return false;
  window.axe.configure({
    allowedOrigins: origins,
    rules: [{ id: 'duplicate-id-aria', reviewOnFail: false }],
  });
  return true;
})";
// The result crosses the driver as one JSON text, which is far cheaper than
// the driver's value serialisation of a large object.
constexpr const char* RUN_SCRIPT =
    "(options) => window.axe.run(document, options).then((result) => JSON.stringify(result))";

const std::string& AxeSource() {
  // Only the event loop's thread runs the checks, so the cache needs no lock.
  static std::string source;
  if (source.empty()) {
    std::ifstream file(AxeScriptPath(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file || text.str().empty()) {
      throw Error("Failed to read the accessibility rule engine " + AxeScriptPath().string());
    }
    source = text.str();
  }
  return source;
}

// "https://example.com:8443" of an http(s) address; "" for any other.
std::string OriginOf(const std::string& url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) return "";
  const std::size_t host = url.find("://") + 3;
  return url.substr(0, url.find_first_of("/?#", host));
}

// The frames the driver knows of page, the main frame first and every frame
// after its parent (the driver creates frames as the page's children, a
// parent before its child frames).
std::vector<driver::Frame> FramesOf(const driver::Page& page) {
  const driver::Frame main = page.MainFrame();
  std::vector<driver::Frame> frames{main};
  const auto& connection = page.connection();
  std::set<std::string> ours{main.guid()};
  for (const auto& child : connection->Children(page.guid(), "Frame")) {
    if (ours.contains(child->guid)) continue;
    if (!ours.contains(driver::RefGuid(child->initializer, "parentFrame"))) continue;
    ours.insert(child->guid);
    frames.emplace_back(connection, child->guid);
  }
  return frames;
}

// Evaluates a script, with an argument when one is given, in one frame.
using FrameScripts =
    std::function<Task<json>(const std::string& script, const std::optional<json>& argument)>;

// The main frame's engine runs in the scripts' own world, out of the page's
// reach; that world belongs to the main frame, so the engine of every other
// frame runs in that frame's own world, where a page that hides it leaves
// the frame untested.
FrameScripts MainFrameScripts(PageSession& page) {
  return [&page](const std::string& script, const std::optional<json>& argument) {
    return argument ? page.scripts_world().Call(script, argument)
                    : page.scripts_world().Run(script);
  };
}

FrameScripts ChildFrameScripts(driver::Frame frame) {
  return [frame](const std::string& script, const std::optional<json>& argument) {
    return frame.Evaluate(script, argument);
  };
}

Task<void> Inject(const FrameScripts& evaluate, const json& origins) {
  co_await evaluate(AxeSource(), std::nullopt);
  const json configured = co_await evaluate(CONFIGURE_SCRIPT, origins);
  if (configured != true) throw Error("the page's own global `axe` hides the rule engine");
}

json AxeRunOptions() {
  return {{"runOnly", {{"type", "tag"}, {"values", AXE_RULE_TAGS}}},
          {"resultTypes", json::array({"violations"})}};
}

json TargetsOf(const ordered_json& violation) {
  json targets = json::array();
  const auto nodes = violation.find("nodes");
  if (nodes == violation.end() || !nodes->is_array()) return targets;
  for (const auto& node : *nodes) {
    if (targets.size() == MAX_RULE_ELEMENTS) break;
    const auto target = node.find("target");
    if (target != node.end() && target->is_array()) targets.push_back(json::parse(target->dump()));
  }
  return targets;
}

std::string Reason(const std::exception& failure) {
  std::string reason = failure.what();
  const std::size_t line_end = reason.find('\n');
  return line_end == std::string::npos ? reason : reason.substr(0, line_end);
}

}  // namespace

const std::vector<std::string> AXE_RULE_TAGS = {"wcag2a",   "wcag2aa",  "wcag21a",
                                                "wcag21aa", "wcag22aa", "best-practice"};

fs::path AxeScriptPath() {
  return WorkingPath() / "driver" / "node_modules" / "axe-core" / "axe.min.js";
}

std::string RuleScreenshotName(std::size_t index, const std::string& rule_id) {
  char number[24];
  std::snprintf(number, sizeof number, "%02zu-", index);
  std::string name = number;
  for (unsigned char c : rule_id) name += std::isalnum(c) || c == '-' ? static_cast<char>(c) : '_';
  return name + ".png";
}

Task<ordered_json> RunAxe(PageSession& page) {
  const std::vector<driver::Frame> frames = FramesOf(page.page());
  std::set<std::string> origins;
  for (const auto& frame : frames) {
    if (std::string origin = OriginOf(frame.Url()); !origin.empty()) origins.insert(origin);
  }
  const json allowed(origins);
  co_await Inject(MainFrameScripts(page), allowed);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    try {
      co_await Inject(ChildFrameScripts(frames[i]), allowed);
    } catch (const std::exception&) {
      // A frame that went away or refuses the engine is reported by it as not tested.
    }
  }
  const json text = co_await page.scripts_world().Call(RUN_SCRIPT, AxeRunOptions());
  if (!text.is_string()) throw Error("the rule engine gave no result");
  co_return ordered_json::parse(text.get_ref<const std::string&>());
}

Task<void> ShootViolations(PageSession& page, const ordered_json& results,
                           const fs::path& out_dir) {
  const auto violations = results.find("violations");
  if (violations == results.end() || !violations->is_array()) co_return;
  const fs::path folder = out_dir / RULE_SCREENSHOTS_FOLDER;
  fs::create_directories(folder);
  for (std::size_t index = 0; index < violations->size(); ++index) {
    const ordered_json& violation = (*violations)[index];
    const json boxes = co_await page.scripts_world().Call(PageScript(RULE_TARGETS_SCRIPT),
                                                          json{{"targets", TargetsOf(violation)}});
    std::vector<HighlightBox> highlights;
    for (const auto& box : boxes) {
      highlights.push_back({.x = box.value("x", 0.0),
                            .y = box.value("y", 0.0),
                            .width = box.value("width", 0.0),
                            .height = box.value("height", 0.0)});
    }
    if (highlights.empty()) continue;  // none of its elements is there any more
    const std::string image = co_await HighlightAndScreenshot(page, highlights);
    const std::string rule_id = violation.value("id", "rule");
    WriteScreenshotFile(image, folder / RuleScreenshotName(index, rule_id));
  }
}

Task<bool> RunRuleChecks(Progress& progress, PageSession& page, const fs::path& out_dir, Log& log) {
  progress.Activity("checking accessibility rules");
  ordered_json results;
  try {
    results = co_await RunAxe(page);
  } catch (const std::exception& failure) {
    log.Warn("WARNING: The accessibility rule checks did not run: " + Reason(failure));
    co_return false;
  }
  WriteJsonFile(out_dir / AXE_RESULTS_FILE, results);
  const auto violations = results.find("violations");
  const std::size_t count =
      violations != results.end() && violations->is_array() ? violations->size() : 0;
  log.Write("Accessibility rule checks: " + std::to_string(count) + " rules violated.");
  try {
    co_await ShootViolations(page, results, out_dir);
  } catch (const std::exception& failure) {
    log.Warn("WARNING: Not every accessibility rule violation got its screenshot: " +
             Reason(failure));
  }
  co_return true;
}

}  // namespace vantrel
