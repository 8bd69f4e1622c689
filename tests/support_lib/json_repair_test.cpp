// The lenient reader of JSON in model answers, as a table of answers and the
// values they give (written as compact JSON, keys in the expected order).
#include "support/json_repair.h"

#include <gtest/gtest.h>

#include "support/json_depth.h"

namespace vantrel {
namespace {

struct Case {
  const char* name;
  std::string answer;
  std::string expected;
};

const Case CASES[] = {
    {"valid JSON", R"({"a": 1, "b": [true, null, 2.5, "x"]})",
     R"({"a":1,"b":[true,null,2.5,"x"]})"},
    {"key order of the answer", R"({"zeta": 1, "alpha": {"y": 2, "b": 3}})",
     R"({"zeta":1,"alpha":{"y":2,"b":3}})"},
    {"code fence with prose", "Here you go:\n```json\n{\"a\": 1}\n```\nThanks!", R"({"a":1})"},
    {"fence without language", "```\n[1, 2]\n```", "[1,2]"},
    {"unclosed fence", "```json\n{\"a\": 1}", R"({"a":1})"},
    {"fence wins over braces in prose", "Use {x} here:\n```json\n{\"real\": 1}\n```",
     R"({"real":1})"},
    {"prose around an object", "The answer is {\"ok\": true} as requested.", R"({"ok":true})"},
    {"longest closed value wins", "[Note] {\"a\": 1, \"b\": 2}", R"({"a":1,"b":2})"},
    {"text after the value ignored", "{\"a\": 1} and then {", R"({"a":1})"},
    {"single quotes", R"({'a': 'it\'s', 'b': "two"})", R"({"a":"it's","b":"two"})"},
    {"unquoted keys", R"({a: 1, b_c: "x", $d-e: 2})", R"({"a":1,"b_c":"x","$d-e":2})"},
    {"unquoted values", "{status: success, count: 3}", R"({"status":"success","count":3})"},
    {"trailing commas", R"({"a": [1, 2,], "b": 3,})", R"({"a":[1,2],"b":3})"},
    {"comments", "{\n  // note\n  \"a\": 1, /* inline */ \"b\": 2 # tail\n}", R"({"a":1,"b":2})"},
    {"a # that starts no comment", "{color: #fff, size: 2}", R"({"color":"#fff","size":2})"},
    {"missing closing brackets", R"({"a": {"b": [1, 2)", R"({"a":{"b":[1,2]}})"},
    {"missing closing quote", R"({"a": "unfinished)", R"({"a":"unfinished"})"},
    {"answer cut off at the token limit",
     R"({"steps": ["a", "b"], "expected_test_input_parameters": [{"name": "u", "value": "v")",
     R"({"steps":["a","b"],"expected_test_input_parameters":[{"name":"u","value":"v"}]})"},
    {"answer cut off inside a string", R"(Sure: {"steps": ["open the page", "click)",
     R"({"steps":["open the page","click"]})"},
    {"cut-off value keeps its closed inner values", R"({"a": {"b": 1}, "c": [2)",
     R"({"a":{"b":1},"c":[2]})"},
    {"a closed value wins over a later cut-off one", R"({"a": 1} then {"b": [1, 2, 3, 4)",
     R"({"a":1})"},
    {"mismatched closing bracket", R"({"a": [1, 2})", R"({"a":[1,2]})"},
    {"missing commas", "{\"a\": 1\n \"b\": \"x\"\n \"c\": [1 2]}", R"({"a":1,"b":"x","c":[1,2]})"},
    {"Python literals", "{'x': True, 'y': False, 'z': None}", R"({"x":true,"y":false,"z":null})"},
    {"inner quotes stay text", R"({"reason": "He said "hi" to me", "n": 1})",
     R"({"reason":"He said \"hi\" to me","n":1})"},
    {"unclosed string closes at its first inner quote", R"({"a": "x" junk})",
     R"({"a":"x","junk":null})"},
    {"key without value", R"({"a", "b": })", R"({"a":null,"b":null})"},
    {"repeated key", R"({"a": 1, "b": 2, "a": 3})", R"({"a":3,"b":2})"},
    {"non-ASCII kept", "{\"name\": \"Zo\xc3\xab \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80\"}",
     "{\"name\":\"Zo\xc3\xab \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80\"}"},
    {"escapes decoded", R"({"e": "\u00e9\n\ud83d\ude00\/"})",
     "{\"e\":\"\xc3\xa9\\n\xf0\x9f\x98\x80/\"}"},
    {"lone surrogate replaced", R"(["\ud800"])", "[\"\xef\xbf\xbd\"]"},
    {"invalid UTF-8 replaced", "[\"a\xff\"]", "[\"a\xef\xbf\xbd\"]"},
    {"ellipsis for more items", R"({"steps": ["open", "click", ...], "ids": [..., 7], ...})",
     R"({"steps":["open","click"],"ids":[7]})"},
    {"quoted ellipsis kept", R"(["a", "..."])", R"(["a","..."])"},
    {"typographic quotes",
     "{\u201ctitle\u201d: \u201cHome\u201d, \u2018lang\u2019: \u2018en\u2019, `k\u00b4: `v`}",
     R"({"title":"Home","lang":"en","k":"v"})"},
    {"typographic quotes inside a string stay text", "{\"q\": \"a \u201cbig\u201d \u2019deal\"}",
     "{\"q\":\"a \u201cbig\u201d \u2019deal\"}"},
    {"closing quote missing before the next string",
     R"({"name": "Ann, "age": 3, "tags": ["x, "y"]})",
     R"({"name":"Ann","age":3,"tags":["x","y"]})"},
    {"closing quote missing before swallowed brackets", R"({"url": "https://example.test/a})",
     R"({"url":"https://example.test/a"})"},
    {"closing quote missing at a line end", "{\"a\": [\n\"first\n], \"b\": [\"second  ]\n}",
     R"({"a":["first"],"b":["second"]})"},
    {"cut-off string running over lines", "{\"a\": \"line one\nline two",
     R"({"a":"line one\nline two"})"},
    {"opening quote missing", R"({name": "Ann", "city": Paris", "n": 5"})",
     R"({"name":"Ann","city":"Paris","n":5})"},
    {"truncated numbers", "{\"a\": [2., 3e, 4e-, -], \"b\": 1.",
     R"({"a":[2.0,3.0,4.0,0],"b":1.0})"},
    {"truncated escape at the end", R"({"note": "caf\u00)", R"({"note":"caf"})"},
    {"undefined and NaN", R"({"a": undefined, "b": [NaN, Infinity, -Infinity]})",
     R"({"a":null,"b":[null,null,null]})"},
    {"Unicode spaces between tokens",
     "{\"a\":\u00a0\"x\u00a0y\",\u3000\"b\":\u202f1,\u2009\"c\":\ufeff[]}",
     "{\"a\":\"x\u00a0y\",\"b\":1,\"c\":[]}"},
    {"JSON sent as an escaped string", R"(Result: {\"status\": \"ok\", \"said\": \"a \\\"b\\\"\"})",
     R"({"status":"ok","said":"a \"b\""})"},
    {"missing colon", R"({"a" "b", "c" 2, d true, "e" [1]})",
     R"({"a":"b","c":2,"d":true,"e":[1]})"},
    {"strings joined with +", "{\"msg\": \"Hello, \" + \"world\" +\n '!', \"cut\": [\"abc +]}",
     R"({"msg":"Hello, world!","cut":["abc"]})"},
    {"closing quote missing before a +", R"(["ab+"cd", "ef/* x */+"gh"])", R"(["abcd","efgh"])"},
    {"missing comma or brace between objects in an array",
     R"([{"id": 1}{"id": 2}, {"id": 3{"id": 4}, {"id": 5,{"id": 6}])",
     R"([{"id":1},{"id":2},{"id":3},{"id":4},{"id":5},{"id":6}])"},
    {"type wrappers",
     R"j({"_id": ObjectId("5f1"), "n": NumberLong(7), "at": ISODate("2024-01-02"), "f": see(x), "g": f(2)})j",
     R"j({"_id":"5f1","n":7,"at":"2024-01-02","f":"see(x)","g":"f(2)"})j"},
    {"comment right after a number", R"({"a": 2/* two */, "b": 3})", R"({"a":2,"b":3})"},
    {"comment after a closing quote", "{\"a\": {\"b\": \"x\" /* note */}, \"c\" // key\n: \"y\"}",
     R"({"a":{"b":"x"},"c":"y"})"},
    {"array missing its ] before the next member", R"({"steps": ["a", "b", "expected": "c"})",
     R"({"steps":["a","b"],"expected":"c"})"},
    {"array whose ] came too early", R"({"ids": [1, 2], [3, 4], "n": 2})",
     R"({"ids":[1,2,3,4],"n":2})"},
    {"} for ] before the next member", R"({"a": [1, 2}, "b": [3}, "c": 4})",
     R"({"a":[1,2],"b":[3],"c":4})"},
    {"stray } in a top-level array", R"([{"id": 1}}, {"id": 2}])", R"([{"id":1},{"id":2}])"},
    {"top-level array", "Results:\n[{\"id\": 1}, {\"id\": 2}]", R"([{"id":1},{"id":2}])"},
    {"number", " 42 ", "42"},
    {"quoted text", "\"yes\"", R"("yes")"},
    {"Python True alone", "True", "true"},
    {"no JSON at all", "Sorry, I cannot help with that.", R"("")"},
    {"number inside prose is no JSON", "I found 3 problems.", R"("")"},
    {"only blanks", "  \n ", R"("")"},
};

TEST(JsonRepair, AnswersAndTheirValues) {
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RepairJson(c.answer).dump(), c.expected) << c.answer;
  }
}

TEST(JsonRepair, NestingTooDeepIsReported) {
  EXPECT_THROW(RepairJson(std::string(MAX_JSON_DEPTH + 10, '[')), JsonRepairError);
  EXPECT_EQ(RepairJson(std::string(100, '[') + std::string(100, ']')).dump(),
            std::string(100, '[') + std::string(100, ']'));
}

}  // namespace
}  // namespace vantrel
