/*
 * Turns the scenario JSON into a Scenario and then serves rule picks to the server. Unknown keys,
 * unknown services and conflicting answer fields raise a runtime_error that names the entry. The
 * top-level usage is parsed before the rules and handed to each rule and to the default as its
 * starting usage, which a rule's own usage replaces. RuleBook keeps one use counter per rule,
 * parallel to the rules vector. Choose walks the rules in order under one mutex, so a rule limited
 * by times is taken no more often than that across threads.
 */
#include "tools/fake_ai/scenario.h"

#include <fstream>
#include <set>
#include <stdexcept>

namespace vantrel::fake_ai {
namespace {

// These names are accepted in keys and in a rule's service; models takes a narrower set, which is
// checked separately.
const std::set<std::string> SERVICES = {"anthropic", "openai", "azure", "gemini", "vertex"};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error("scenario: " + where + ": " + what);
}

std::optional<Usage> ParseUsage(const ordered_json& value, const std::string& where) {
  // A null usage means no counts at all, unlike an omitted key; an object fills only the fields it
  // gives, so {"output_tokens": 5} gives 100 input and 5 output.
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) Fail(where, "\"usage\" must be an object or null");
  Usage usage;
  usage.input_tokens = value.value("input_tokens", usage.input_tokens);
  usage.output_tokens = value.value("output_tokens", usage.output_tokens);
  return usage;
}

Rule ParseRule(const ordered_json& entry, const std::string& where,
               const std::optional<Usage>& usage) {
  static const std::set<std::string> KNOWN = {"match",
                                              "service",
                                              "times",
                                              "answer",
                                              "text",
                                              "garbage",
                                              "status",
                                              "error_message",
                                              "wrap",
                                              "delay_ms",
                                              "usage",
                                              "truncate",
                                              "hold_until_in_flight"};
  if (!entry.is_object()) Fail(where, "a rule must be an object");
  // Every key is checked before any is read, so a misspelt key fails even when the rest would
  // parse.
  for (const auto& [key, value] : entry.items()) {
    if (!KNOWN.count(key)) Fail(where, "unknown key \"" + key + "\"");
  }
  Rule rule;
  rule.usage = usage;
  // A lone text becomes a one-element list; an empty list matches every prompt, since Choose
  // requires all parts to occur.
  if (entry.contains("match")) {
    const ordered_json& match = entry["match"];
    if (match.is_string()) {
      rule.match.push_back(match.get<std::string>());
    } else if (match.is_array()) {
      for (const auto& part : match) {
        if (!part.is_string()) Fail(where, "\"match\" must hold texts");
        rule.match.push_back(part.get<std::string>());
      }
    } else {
      Fail(where, "\"match\" must be a text or a list of texts");
    }
  }
  if (entry.contains("service")) {
    rule.service = entry["service"].get<std::string>();
    if (!SERVICES.count(*rule.service)) Fail(where, "unknown service \"" + *rule.service + "\"");
  }
  if (entry.contains("times")) {
    rule.times = entry["times"].get<int>();
    if (*rule.times < 1) Fail(where, "\"times\" must be at least 1");
  }
  // answers counts the fields that give the reply, and status 200 does not count: {"text": "hi",
  // "status": 200} passes while {"text": "hi", "status": 500} fails.
  int answers = 0;
  if (entry.contains("answer")) rule.answer = entry["answer"], ++answers;
  if (entry.contains("text")) {
    // A null text is kept apart from an absent one through no_text, and still counts as an answer.
    if (entry["text"].is_null())
      rule.no_text = true;
    else
      rule.text = entry["text"].get<std::string>();
    ++answers;
  }
  if (entry.contains("garbage")) rule.garbage = entry["garbage"].get<bool>(), ++answers;
  if (entry.contains("status")) {
    rule.status = entry["status"].get<int>();
    if (rule.status < 200 || rule.status > 599) Fail(where, "\"status\" must be an HTTP status");
    if (rule.status != 200) ++answers;
  }
  if (answers > 1) Fail(where, "give one of \"answer\", \"text\", \"garbage\" and \"status\"");
  if (entry.contains("error_message"))
    rule.error_message = entry["error_message"].get<std::string>();
  if (entry.contains("wrap")) {
    // Only the string "prose" is accepted; any other value, including true, fails.
    if (entry["wrap"] != "prose") Fail(where, "\"wrap\" must be \"prose\"");
    rule.wrap_in_prose = true;
  }
  if (entry.contains("delay_ms")) rule.delay_ms = entry["delay_ms"].get<int>();
  if (entry.contains("hold_until_in_flight"))
    rule.hold_until_in_flight = entry["hold_until_in_flight"].get<int>();
  if (entry.contains("truncate")) rule.truncate = entry["truncate"].get<bool>();
  // A rule's own usage overrides the inherited one, and a null here removes usage even when the
  // top level has some.
  if (entry.contains("usage")) rule.usage = ParseUsage(entry["usage"], where);
  return rule;
}

ModelList ParseModelList(const ordered_json& value, const std::string& where) {
  ModelList list;
  // The object form describes a failing list, with a non-200 status, a raw body, or both;
  // {"status": 200} alone is refused.
  if (value.is_object()) {
    if (value.contains("status")) list.status = value["status"].get<int>();
    if (value.contains("body")) list.raw_body = value["body"].get<std::string>();
    if (list.status == 200 && !list.raw_body) Fail(where, "give \"status\" or \"body\"");
    return list;
  }
  if (!value.is_array()) Fail(where, "must be a list of models, or {\"status\"} or {\"body\"}");
  for (const auto& entry : value) {
    OfferedModel model;
    // A bare string is an id with created 0 and no output limit.
    if (entry.is_string()) {
      model.id = entry.get<std::string>();
    } else if (entry.is_object() && entry.contains("id")) {
      model.id = entry["id"].get<std::string>();
      model.created = entry.value("created", 0LL);
      if (entry.contains("max_output_tokens"))
        model.max_output_tokens = entry["max_output_tokens"].get<long long>();
    } else {
      Fail(where, "a model is an id or {\"id\", \"created\", \"max_output_tokens\"}");
    }
    list.models.push_back(std::move(model));
  }
  return list;
}

}  // namespace

Scenario ParseScenario(const ordered_json& document) {
  if (!document.is_object()) Fail("top level", "must be an object");
  for (const auto& [key, value] : document.items()) {
    if (key != "keys" && key != "usage" && key != "rules" && key != "default" && key != "models")
      Fail("top level", "unknown key \"" + key + "\"");
  }
  Scenario scenario;
  // Absent keys, models or rules become empty containers, so an empty object is a valid scenario.
  const ordered_json keys = document.value("keys", ordered_json::object());
  for (const auto& [service, key] : keys.items()) {
    if (!SERVICES.count(service)) Fail("keys", "unknown service \"" + service + "\"");
    scenario.keys[service] = key.get<std::string>();
  }
  const ordered_json models = document.value("models", ordered_json::object());
  for (const auto& [service, list] : models.items()) {
    if (service != "anthropic" && service != "openai" && service != "gemini")
      Fail("models", "lists are kept for anthropic, openai and gemini, not \"" + service + "\"");
    scenario.models[service] = ParseModelList(list, "models." + service);
  }
  // Without a top-level usage, rules start from the Usage defaults; a top-level null starts them
  // with none.
  std::optional<Usage> usage = Usage{};
  if (document.contains("usage")) usage = ParseUsage(document["usage"], "usage");
  const ordered_json rules = document.value("rules", ordered_json::array());
  for (size_t i = 0; i < rules.size(); ++i) {
    scenario.rules.push_back(ParseRule(rules[i], "rule " + std::to_string(i), usage));
  }
  if (document.contains("default")) {
    scenario.fallback = ParseRule(document["default"], "default", usage);
    // Choose returns the default without looking at match or times, so those fields could never
    // take effect here.
    if (!scenario.fallback.match.empty() || scenario.fallback.times)
      Fail("default", "takes neither \"match\" nor \"times\"");
  } else {
    // Without a default, unmatched prompts get an empty-object answer carrying the top-level
    // usage.
    scenario.fallback.usage = usage;
    scenario.fallback.answer = ordered_json::object();
  }
  return scenario;
}

Scenario ReadScenarioFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("scenario: cannot read " + path.string());
  try {
    // Type errors thrown by get<> during parsing are json exceptions too, so they also gain the
    // file path here.
    return ParseScenario(ordered_json::parse(file));
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error("scenario: " + path.string() + ": " + error.what());
  }
}

// uses_ is sized from scenario_ after the move; this relies on scenario_ being declared, and so
// initialised, before uses_.
RuleBook::RuleBook(Scenario scenario)
    : scenario_(std::move(scenario)), uses_(scenario_.rules.size(), 0) {}

// With rules [{match "a", times 1}, {match "a"}], the first prompt holding "a" takes rule 0 and
// raises its count to 1, and the second skips rule 0 and takes rule 1. The returned pointer stays
// valid because the rules vector is never changed after construction.
Pick RuleBook::Choose(const std::string& service, const std::string& prompt) {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < scenario_.rules.size(); ++i) {
    const Rule& rule = scenario_.rules[i];
    if (rule.service && *rule.service != service) continue;
    if (rule.times && uses_[i] >= *rule.times) continue;
    bool matches = true;
    for (const std::string& part : rule.match)
      matches = matches && prompt.find(part) != std::string::npos;
    if (!matches) continue;
    ++uses_[i];
    return {&rule, i};
  }
  return {&scenario_.fallback, std::nullopt};
}

}  // namespace vantrel::fake_ai
