/*
 * Turns the step folders of an executed test into a Recording, and a Recording to and from JSON.
 * RecordingOf walks the captures in order and pairs each valid action with the page before it, the
 * page after it and the fingerprint of the element it addressed. WithReferences swaps the test's
 * URL and parameter values in texts for ${name} references, and ResolvedParams and Resolved undo
 * that at replay time against the values of the run. ToJson stamps the program, version, format
 * and a SHA-256 checksum, and FromJson refuses any recording whose stamp or checksum differs
 * before it reads the steps.
 */
#include "agent/replay_recording.h"

#include <algorithm>

#include "agent/action_params.h"
#include "agent/action_record.h"
#include "agent/agent_answer.h"
#include "agent/case_folder.h"
#include "site/page_address.h"
#include "support/crypto_library.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/version.h"

namespace vantrel {
namespace {

constexpr const char* PROGRAM = "vantrel";
// The test's URL among the values a text may refer to: no placeholder has
// a blank in its name, so no parameter can take it.
constexpr const char* URL_NAME = "test url";
// Key of the one-member object that marks a parameter as a text with references; ResolvedParams
// finds no text to resolve in any other object.
constexpr const char* TEMPLATE_KEY = "template";

// The values a recorded text may refer to, longest first, so that a value
// holding another is referred to as a whole.
std::vector<std::pair<std::string, std::string>> ReferableValues(const TestValues& values) {
  std::vector<std::pair<std::string, std::string>> named(values.parameters.begin(),
                                                         values.parameters.end());
  named.emplace_back(URL_NAME, values.url);
  // Parameters come out of the map in name order and the URL is added last; the stable sort keeps
  // that order among values of equal length. Example: colour "blue" and item "blue shirt" make
  // "Find blue shirt" become "Find ${item}", not "Find ${colour} shirt".
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  return named;
}

// validated is null in a recording made before it was kept, whose checksum
// covers the steps and the result alone.
std::string Checksum(const ordered_json& steps, const ordered_json& result,
                     const ordered_json& validated) {
  // A null validated page adds nothing to the hashed text, so a recording hashes the same whether
  // that key is absent or null.
  return Sha256Hex(ToFileJson(steps) + ToFileJson(result) +
                   (validated.is_null() ? "" : ToFileJson(validated)));
}

const ordered_json& Member(const ordered_json& json, const char* key) {
  // A parent that is not an object counts as lacking the key, so a step or result of the wrong
  // type is reported by the key that was looked for.
  if (!json.is_object() || !json.contains(key))
    throw Error(std::string("the recording lacks '") + key + "'");
  return json.at(key);
}

std::string TextMember(const ordered_json& json, const char* key) {
  const ordered_json& value = Member(json, key);
  if (!value.is_string()) throw Error(std::string("'") + key + "' of the recording is not a text");
  return value.get<std::string>();
}

const ordered_json& ListMember(const ordered_json& json, const char* key) {
  const ordered_json& value = Member(json, key);
  if (!value.is_array()) throw Error(std::string("'") + key + "' of the recording is not a list");
  return value;
}

// The target is written as null rather than left out, because ActionOf requires the key to be
// present.
ordered_json ActionJson(const RecordedAction& action) {
  return {{"action", action.name},
          {"params", action.params},
          {"target", action.target ? action.target->ToJson() : ordered_json(nullptr)},
          {"before", action.before.ToJson()},
          {"after", action.after.ToJson()},
          {"status", action.status}};
}

RecordedAction ActionOf(const ordered_json& json) {
  RecordedAction action{.name = TextMember(json, "action"),
                        .params = Member(json, "params"),
                        .before = PageFingerprint::FromJson(Member(json, "before")),
                        .after = PageFingerprint::FromJson(Member(json, "after")),
                        .status = TextMember(json, "status")};
  // A list or scalar as params makes the recording fail to load, rather than failing later at
  // replay.
  if (!action.params.is_object()) throw Error("the params of an action are not an object");
  if (const ordered_json& target = Member(json, "target"); !target.is_null())
    action.target = ElementFingerprint::FromJson(target);
  return action;
}

// A text value of the test as a reference, or the value itself.
ordered_json Referenced(const ordered_json& value, const TestValues& values) {
  // Only texts can carry references; numbers, flags and other values are stored as they are.
  if (!value.is_string()) return value;
  const std::string& text = value.get_ref<const std::string&>();
  const std::string templated = WithReferences(text, values);
  // A text that held a value becomes {"template": text-with-references}, which ResolvedParams
  // recognises; a text that held none stays a plain string and is copied unchanged at replay.
  if (templated != text) return {{TEMPLATE_KEY, templated}};
  return value;
}

std::optional<std::string> Resolved(std::string text, const TestValues& values) {
  for (const auto& [name, value] : ReferableValues(values)) {
    const std::string reference = "${" + name + "}";
    // The next search starts at the end of the inserted value, not at its start, so a value that
    // itself contains the reference is not expanded over and over. Example: username "bob" turns
    // "Log in as ${username}" into "Log in as bob".
    for (auto at = text.find(reference); at != std::string::npos;
         at = text.find(reference, at + value.size())) {
      text.replace(at, reference.size(), value);
    }
  }
  // Any "${" still left, whether from a name the test lacks or brought in by a value, makes the
  // text unresolvable instead of being sent with a literal reference.
  if (text.find("${") != std::string::npos) return std::nullopt;
  return text;
}

PageData PageOf(const std::filesystem::path& folder) {
  PageData page;
  FromJson(ReadJsonFile(folder / page_data::PAGE_DATA_FILE), page,
           JsonPath(page_data::PAGE_DATA_FILE));
  return page;
}

}  // namespace

ordered_json Recording::ToJson() const {
  // Each step is written with text, summary and actions; FromJson reads them by key, but the
  // checksum covers their serialised form.
  ordered_json steps_json = ordered_json::array();
  for (const auto& step : steps) {
    ordered_json actions = ordered_json::array();
    for (const auto& action : step.actions) actions.push_back(ActionJson(action));
    steps_json.push_back({{"text", step.text}, {"summary", step.summary}, {"actions", actions}});
  }
  const ordered_json result_json = vantrel::ToJson(result);
  const ordered_json validated = validated_page ? validated_page->ToJson() : ordered_json(nullptr);
  ordered_json json = {{"program", PROGRAM},      {"version", VERSION},
                       {"format", REPLAY_FORMAT}, {"test_case_id", test_case_id},
                       {"steps", steps_json},     {"result", result_json}};
  // With no validated page the key is left out; the null passed to Checksum then matches what
  // FromJson reads for an absent key.
  if (validated_page) json["validated_page"] = validated;
  json["checksum"] = Checksum(steps_json, result_json, validated);
  return json;
}

Recording Recording::FromJson(const ordered_json& json) {
  if (!json.is_object()) throw Error("the recording is not a JSON object");
  if (TextMember(json, "program") != PROGRAM) throw Error("the recording is not this program's");
  const std::string version = TextMember(json, "version");
  // The version must match exactly, so a new program version refuses every stored recording even
  // when the format is unchanged.
  if (version != VERSION)
    throw Error("the recording was made by version " + version + ", this is " + VERSION);
  if (Member(json, "format") != REPLAY_FORMAT) throw Error("the recording has another format");
  const ordered_json& steps_json = ListMember(json, "steps");
  const ordered_json& result_json = Member(json, "result");
  const ordered_json& validated = ValueOr(json, "validated_page", nullptr);
  // The checksum is checked on the raw JSON before any step is parsed, so an edited recording is
  // refused whatever it now holds.
  if (TextMember(json, "checksum") != Checksum(steps_json, result_json, validated))
    throw Error("the recording was changed after it was written (its checksum does not match)");

  Recording recording{.test_case_id = TextMember(json, "test_case_id")};
  for (const auto& step_json : steps_json) {
    RecordedStep step{.text = TextMember(step_json, "text"),
                      .summary = TextMember(step_json, "summary")};
    for (const auto& action : ListMember(step_json, "actions"))
      step.actions.push_back(ActionOf(action));
    // Every step the agent took acted at least once: one without actions
    // would pass having checked nothing.
    if (step.actions.empty()) throw Error("a step of the recording has no actions");
    recording.steps.push_back(std::move(step));
  }
  if (!validated.is_null()) recording.validated_page = ValidatedPage::FromJson(validated);
  // Here success must be a boolean and reason and summary must be texts, unlike RecordingOf, which
  // gives them defaults when it reads a run's results.
  const ordered_json& success = Member(result_json, "success");
  if (!success.is_boolean()) throw Error("the recorded result has no success flag");
  recording.result = {.success = success.get<bool>(),
                      .reason = TextMember(result_json, "reason"),
                      .summary = TextMember(result_json, "summary")};
  return recording;
}

std::optional<std::string> WhyNotReplayable(const Recording& recording, std::size_t step_count) {
  // Only too few steps disqualify a recording; one with more steps than the test still stands.
  // Example: 3 recorded steps for a 5-step test gives "the recording has 3 of the test's 5 steps".
  if (recording.steps.size() >= step_count) return std::nullopt;
  return "the recording has " + std::to_string(recording.steps.size()) + " of the test's " +
         std::to_string(step_count) + " steps";
}

bool OnTestOrigin(const std::string& url, const TestValues& values) {
  const std::optional<std::string> address = NormalisedAddress(url);
  const std::optional<std::string> test_address = NormalisedAddress(values.url);
  // False when either address cannot be normalised, a test without a URL included, so an unknown
  // origin is never taken for the test's.
  return address && test_address && OriginOf(*address) == OriginOf(*test_address);
}

TestValues ValuesOf(const TestDefinition& test_def) {
  // A missing URL becomes empty, and WithReferences then never turns it into a reference.
  TestValues values{.url = test_def.url.value_or("")};
  if (test_def.setup_script && test_def.setup_script->is_object()) {
    values.parameters =
        ParameterValues(ValueOr(*test_def.setup_script, "expected_test_input_parameters", nullptr));
  }
  if (test_def.script) {
    // The test script's parameters are applied last, so they override setup-script values of the
    // same name.
    for (const auto& [name, value] : test_def.script->parameters) values.parameters[name] = value;
  }
  return values;
}

std::string WithReferences(const std::string& text, const TestValues& values) {
  std::string out = text;
  for (const auto& [name, value] : ReferableValues(values)) {
    // An empty value would match at every position, so it is never turned into a reference.
    if (value.empty()) continue;
    const std::string reference = "${" + name + "}";
    // The search goes on from the end of the inserted reference, so the reference text is kept out
    // of later matches of the same value.
    for (auto at = out.find(value); at != std::string::npos;
         at = out.find(value, at + reference.size())) {
      out.replace(at, value.size(), reference);
    }
  }
  return out;
}

std::optional<ordered_json> ResolvedParams(const ordered_json& params, const TestValues& values) {
  ordered_json resolved = ordered_json::object();
  // Each value must be plain or a template object: an object without a text template, or a
  // template naming a value the test lacks, makes the whole params unresolvable.
  for (const auto& [key, value] : params.items()) {
    if (!value.is_object()) {
      resolved[key] = value;
    } else if (const auto found = value.find(TEMPLATE_KEY);
               found != value.end() && found->is_string()) {
      std::optional<std::string> text = Resolved(found->get<std::string>(), values);
      if (!text) return std::nullopt;
      resolved[key] = *text;
    } else {
      return std::nullopt;
    }
  }
  return resolved;
}

Recording RecordingOf(const std::filesystem::path& test_dir, const std::string& test_case_id,
                      const TestValues& values) {
  // The run's results file may lack fields: success defaults to false, and reason and summary
  // default to empty texts.
  const ordered_json result = ReadJsonFile(test_dir / TEST_RESULT_FILE);
  Recording recording{.test_case_id = test_case_id,
                      .result = {.success = result.value("success", false),
                                 .reason = FieldText(result, "reason", ""),
                                 .summary = FieldText(result, "summary", "")}};
  // The first folder holds only the page before the first action; each later folder holds an
  // action's info and the page it left, so the action of folder i acted on the capture of folder
  // i-1.
  const std::vector<std::filesystem::path> folders = ActionFolders(test_dir);
  if (folders.empty()) throw Error("no step folders in " + test_dir.string());
  PageData before_page = PageOf(folders.front());
  NodeMap before_nodes = GetMapping(before_page);
  // Empty until the first valid action, so that action always opens a step; after that a new step
  // opens whenever the step number changes, and actions with the same number join one step.
  std::optional<int> step_num;
  // With a single folder the loop does nothing: the recording has no steps and its validated page
  // is the initial capture.
  for (std::size_t i = 1; i < folders.size(); ++i) {
    const ordered_json info = ReadJsonFile(folders[i] / ACTION_INFO_FILE);
    const PageData after_page = PageOf(folders[i]);
    NodeMap after_nodes = GetMapping(after_page);
    const ordered_json& answer = info.at("generation_conversation");
    // A folder whose answer is not a valid action adds no action, but its capture still becomes
    // the page before the next one.
    if (ActionAnswer(answer).IsValid()) {
      const int num = info.at("step_num").get<int>();
      if (num != step_num) {
        recording.steps.push_back(
            {.text = WithReferences(FieldText(info, "step_text", ""), values)});
        step_num = num;
      }
      RecordedStep& step = recording.steps.back();
      const ActionAnswer action(answer);
      RecordedAction recorded{
          .name = action.ActionName(),
          .before = PageFingerprintOf(before_page, before_nodes),
          .after = PageFingerprintOf(after_page, after_nodes),
          .status = FieldText(ValueOr(info, "exec_result", ordered_json::object()), "status", "")};
      recorded.params = ordered_json::object();
      for (const auto& [key, value] : action.Params().items()) {
        // The element index is dropped because node ids differ between captures; the element is
        // stored as a fingerprint instead.
        if (key != "index") recorded.params[key] = Referenced(value, values);
      }
      if (const ordered_json* index = action.Index()) {
        const std::optional<std::int64_t> node_id = ParamInteger(*index);
        const auto found =
            node_id ? before_nodes.find(static_cast<int>(*node_id)) : before_nodes.end();
        const auto* element = found == before_nodes.end()
                                  ? nullptr
                                  : dynamic_cast<const DomElementNode*>(found->second.get());
        // An index that is not an integer, is not in the capture, or is not an element node makes
        // the whole recording fail rather than record an action without its target.
        if (!element)
          throw Error("the element of action " + folders[i].filename().string() +
                      " is not in the page it acted on");
        recorded.target = FingerprintOf(*element, before_page);
      }
      step.actions.push_back(std::move(recorded));
      const ordered_json& done = ValueOr(info, "step_done_conversation", nullptr);
      // Each completed step answer overwrites the summary, so the last one within a step is kept.
      if (StepAnswer(done).StepComplete()) step.summary = StepAnswer(done).StepSummary();
    }
    // The capture just left becomes the page before the next action, and its node map is moved
    // over rather than built again.
    before_page = after_page;
    before_nodes = std::move(after_nodes);
  }
  // The last capture is the page the validation judged.
  recording.validated_page = ValidatedPageOf(before_page, before_nodes);
  return recording;
}

}  // namespace vantrel
