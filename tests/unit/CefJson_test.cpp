// CefWriteJSON writes values as Chromium's JSON writer does; CefParseJSON
// reads RFC 8259 text with Chromium's typing and refuses everything else,
// hostile nesting included.

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "include/cef_parser.h"
#include "include/cef_values.h"

namespace {

#if defined(_WIN32)
// Checks the JSON writer and parser through tables of cases. Small builders make the value trees,
// Write and Parse hide the option casts, and the parameterized tests compare written text exactly
// and parsed trees with IsEqual. The cases hold functions instead of values, so a tree is built
// when its test runs. A round trip ties the two directions together, and the depth cases pin the
// nesting at which each side gives up: an empty string from the writer, a null reference from the
// parser.
const std::string kLineEnd = "\r\n";
#else
// Needed by the pretty-printed case alone; the compact texts hold no line breaks.
const std::string kLineEnd = "\n";
#endif

using Value = CefRefPtr<CefValue>;

// A fresh CefValue already has the null type, so no setter is called.
Value Null() {
  return CefValue::Create();
}

Value Bool(bool b) {
  Value value = CefValue::Create();
  value->SetBool(b);
  return value;
}

Value Int(int i) {
  Value value = CefValue::Create();
  value->SetInt(i);
  return value;
}

Value Double(double d) {
  Value value = CefValue::Create();
  value->SetDouble(d);
  return value;
}

// The text is taken as UTF-8, so the cases spell other characters as bytes. A std::string
// parameter carries embedded null characters, which the "a\0b" case needs.
Value String(const std::string& utf8) {
  Value value = CefValue::Create();
  value->SetString(utf8);
  return value;
}

// JSON has no form for this type. The cases use it to reach the writer's refusal and its omit
// option.
Value Binary(const std::string& bytes) {
  Value value = CefValue::Create();
  value->SetBinary(CefBinaryValue::Create(bytes.data(), bytes.size()));
  return value;
}

Value List(const std::vector<Value>& entries) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  for (size_t i = 0; i < entries.size(); ++i)
    list->SetValue(i, entries[i]);
  Value value = CefValue::Create();
  value->SetList(list);
  return value;
}

// The order of |entries| does not show in the result, because the dictionary keeps its own key
// order.
Value Dictionary(const std::vector<std::pair<std::string, Value>>& entries) {
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  for (const auto& [key, entry] : entries)
    dictionary->SetValue(key, entry);
  Value value = CefValue::Create();
  value->SetDictionary(dictionary);
  return value;
}

// |value| inside |lists| lists, one in another.
Value Wrapped(Value value, int lists) {
  // With 7 and two lists the turns give [7] and then [[7]]; with zero lists |value| comes back
  // unchanged.
  for (int i = 0; i < lists; ++i)
    value = List({value});
  return value;
}

// Lists nested |depth| deep, the innermost one empty.
Value NestedLists(int depth) {
  // The innermost list is itself one level, hence the minus one: depth 3 wraps [] twice and gives
  // [[[]]].
  return Wrapped(List({}), depth - 1);
}

// Options come in as int, so that a case can give a plain 0 as well as a flag. A failed write
// shows as an empty string, which no JSON text can be, so "" in a case means that nothing was
// written.
std::string Write(Value value, int options) {
  return CefWriteJSON(value, static_cast<cef_json_writer_options_t>(options))
      .ToString();
}

// Strict RFC reading is the default, so a test that wants leniency has to ask for it. Refused text
// gives a null reference, not a value of null type.
Value Parse(const std::string& json, int options = JSON_PARSER_RFC) {
  return CefParseJSON(json, static_cast<cef_json_parser_options_t>(options));
}

struct WriteCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::function<Value()> make;
  int options;
  std::string json;
};

class JsonWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(JsonWriteTest, WritesAsChromium) {
  // The whole text is compared, so spacing, key order and the case of hex digits all count.
  EXPECT_EQ(Write(GetParam().make(), GetParam().options), GetParam().json);
}

// With this flag binary entries vanish from lists and dictionaries, but a binary value as the top
// node still leaves nothing to write.
const int kOmitBinary = JSON_WRITER_OMIT_BINARY_VALUES;
// With this flag 100.0 becomes 100, while 1.5 keeps its fraction. 1e20 lies beyond the int64 range
// (about 9.2e18) and so still ends in ".0".
const int kOmitDoubleType = JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION;

// The number cases sit on both sides of the change of notation: 1e20 and 0.000001 are written out
// plainly, 1.5e21 and -2.5e-7 with an exponent. Negative zero loses its sign. The smallest int is
// spelled -2147483647 - 1, because 2147483648 does not fit an int before the minus is applied.
INSTANTIATE_TEST_SUITE_P(
    Values,
    JsonWriteTest,
    ::testing::Values(
        WriteCase{"Null", Null, 0, "null"},
        WriteCase{"Bool", [] { return Bool(false); }, 0, "false"},
        WriteCase{"Int", [] { return Int(-2147483647 - 1); }, 0, "-2147483648"},
        // A whole double keeps a fraction, so that it reads back as one.
        WriteCase{"WholeDouble", [] { return Double(1.0); }, 0, "1.0"},
        WriteCase{"NegativeZero", [] { return Double(-0.0); }, 0, "0.0"},
        WriteCase{"ShortestDigits", [] { return Double(0.1); }, 0, "0.1"},
        WriteCase{"LargePlain", [] { return Double(1e20); }, 0,
                  "100000000000000000000.0"},
        WriteCase{"LargeExponent", [] { return Double(1.5e21); }, 0, "1.5e+21"},
        WriteCase{"SmallPlain", [] { return Double(0.000001); }, 0, "0.000001"},
        WriteCase{"SmallExponent", [] { return Double(-2.5e-7); }, 0,
                  "-2.5e-7"},
        WriteCase{"WholeDoubleAsInteger", [] { return Double(100.0); },
                  kOmitDoubleType, "100"},
        WriteCase{"FractionKeptWithoutTypePreservation",
                  [] { return Double(1.5); }, kOmitDoubleType, "1.5"},
        WriteCase{"BeyondInt64KeepsFraction", [] { return Double(1e20); },
                  kOmitDoubleType, "100000000000000000000.0"},
        WriteCase{"StringEscapes",
                  [] {
                    return String(
                        "q\"b\\s/\b\f\n\r\t\x01\x1f<>\xE2\x80\xA8\xC3\xA9\x7f");
                  },
                  0,
                  "\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001F\\u003C>\\u2028"
                  "\xC3\xA9\x7f\""},
        WriteCase{"DictionaryInKeyOrder",
                  [] {
                    // "b" is given first to show that the output follows the keys and not the
                    // order of insertion. The inner key shows that keys are escaped like any
                    // string.
                    return Dictionary(
                        {{"b", List({Int(1), Bool(true), Null()})},
                         {"a", Dictionary({{"x\n<", String("y")}})}});
                  },
                  0, "{\"a\":{\"x\\n\\u003C\":\"y\"},\"b\":[1,true,null]}"},
        WriteCase{"BinaryNodeFails", [] { return Binary("b"); }, 0, ""},
        WriteCase{"BinaryNodeOmitted", [] { return Binary("b"); }, kOmitBinary,
                  ""},
        WriteCase{"NestedBinaryFails",
                  [] {
                    // One binary entry spoils the whole text: not even the 1 before it is written.
                    return List({Int(1), Binary("b")});
                  },
                  0, ""},
        WriteCase{"NestedBinaryOmitted",
                  [] {
                    // The binaries stand first and last in the inner list, where a careless writer
                    // would leave a comma behind; [b, 2, b] must become [2]. The key "bin" goes
                    // together with its value.
                    return Dictionary(
                        {{"a", Int(1)},
                         {"bin", Binary("b")},
                         {"c", List({Binary("b"), Int(2), Binary("b")})}});
                  },
                  kOmitBinary, "{\"a\":1,\"c\":[2]}"},
        WriteCase{"PrettyPrint",
                  [] {
                    // Dictionaries put each entry on its own line, indented three spaces a level,
                    // while lists stay on one line and add no indent: "b" stands at six spaces
                    // although a list lies between. An empty dictionary still spans lines, an
                    // empty list is two spaces in brackets, and the text ends with a line end.
                    return Dictionary(
                        {{"a", List({Int(1), Dictionary({{"b", Int(2)}})})},
                         {"c", Dictionary({})},
                         {"d", List({})}});
                  },
                  JSON_WRITER_PRETTY_PRINT,
                  "{" + kLineEnd + "   \"a\": [ 1, {" + kLineEnd +
                      "      \"b\": 2" + kLineEnd + "   } ]," + kLineEnd +
                      "   \"c\": {" + kLineEnd + kLineEnd + "   }," + kLineEnd +
                      "   \"d\": [  ]" + kLineEnd + "}" + kLineEnd},
        // Every value counts a level, the node the first; level 200 is
        // too deep.
        WriteCase{"DepthLimitReached", [] { return NestedLists(199); }, 0,
                  std::string(199, '[') + std::string(199, ']')},
        WriteCase{"DepthLimitExceeded", [] { return NestedLists(200); }, 0, ""},
        WriteCase{"ScalarAtLevel199", [] { return Wrapped(Int(7), 198); }, 0,
                  std::string(198, '[') + "7" + std::string(198, ']')},
        WriteCase{"ScalarAtLevel200", [] { return Wrapped(Int(7), 199); }, 0,
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty reference differs from a value of null type, which is written as "null".
TEST(JsonWriteNullTest, EmptyReferenceWritesNothing) {
  EXPECT_EQ(Write(nullptr, 0), "");
}

TEST(JsonRoundTripTest, ParsingWrittenTextGivesAnEqualValue) {
  // Double(1.0) depends on the writer's ".0": written as 1 it would read back as an int, and
  // IsEqual would fail on the type.
  const Value value = Dictionary(
      {{"ints", List({Int(0), Int(-2147483647 - 1), Int(2147483647)})},
       {"doubles", List({Double(1.0), Double(0.1), Double(-2.5e-7),
                         Double(1e300), Double(2147483648.0)})},
       {"text", String("\"\\/\b\x01<\xE2\x80\xA8\xF0\x9F\x98\x80 \xC3\xA9")},
       {"\xE4\xB8\xAD", Dictionary({{"empty", List({})}, {"null", Null()}})},
       {"flags", List({Bool(true), Bool(false)})}});
  // The int{} gives both entries one type, without which the braced list could not be looped over.
  for (int options : {0, int{JSON_WRITER_PRETTY_PRINT}}) {
    const std::string json = Write(value, options);
    const Value parsed = Parse(json);
    ASSERT_TRUE(parsed) << json;
    EXPECT_TRUE(parsed->IsEqual(value)) << json;
  }
}

struct ParseCase {
  const char* json;
  std::function<Value()> expected;
};

class JsonParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JsonParseTest, TypesAsChromium) {
  const Value parsed = Parse(GetParam().json);
  ASSERT_TRUE(parsed) << GetParam().json;
  const Value expected = GetParam().expected();
  EXPECT_TRUE(parsed->IsEqual(expected))
      << GetParam().json << " gave " << Write(parsed, 0);
  // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
  if (expected->GetType() == VTYPE_DOUBLE) {
    EXPECT_EQ(std::signbit(parsed->GetDouble()),
              std::signbit(expected->GetDouble()));
  }
}

// A number without fraction or exponent is an int within -2147483648 to 2147483647 and a double
// one step outside. A fraction or exponent makes it a double even when it is whole, as with 1E2.
// Values too small for a double become zero and keep their sign, so -1e-400 gives -0.0, whereas
// plain -0 is the int 0.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    JsonParseTest,
    ::testing::Values(
        ParseCase{"7", [] { return Int(7); }},
        ParseCase{"-0", [] { return Int(0); }},
        ParseCase{"2147483647", [] { return Int(2147483647); }},
        ParseCase{"-2147483648", [] { return Int(-2147483647 - 1); }},
        ParseCase{"2147483648", [] { return Double(2147483648.0); }},
        ParseCase{"-2147483649", [] { return Double(-2147483649.0); }},
        ParseCase{"1.0", [] { return Double(1.0); }},
        ParseCase{"1E2", [] { return Double(100.0); }},
        ParseCase{"0.5e-1", [] { return Double(0.05); }},
        ParseCase{"1e-400", [] { return Double(0.0); }},
        ParseCase{"-0.0000e-400", [] { return Double(-0.0); }},
        ParseCase{"-1e-400", [] { return Double(-0.0); }},
        ParseCase{" \t\r\nnull ", Null},
        ParseCase{"true", [] { return Bool(true); }},
        ParseCase{
            R"("\u00e9\ud83d\ude00\/\"\\\b\f\n\r\t")",
            [] { return String("\xC3\xA9\xF0\x9F\x98\x80/\"\\\b\f\n\r\t"); }},
        ParseCase{R"("a\u0000b")",
                  [] { return String(std::string("a\0b", 3)); }},
        ParseCase{"\"\xE4\xB8\xAD\"", [] { return String("\xE4\xB8\xAD"); }},
        ParseCase{"[ ]", [] { return List({}); }},
        ParseCase{R"([1, [2.5, {}], "x"])",
                  [] {
                    return List({Int(1), List({Double(2.5), Dictionary({})}),
                                 String("x")});
                  }},
        // The last of duplicate keys wins.
        ParseCase{
            R"({"a": 1, "b": null, "a": [true]})",
            [] {
              return Dictionary({{"a", List({Bool(true)})}, {"b", Null()}});
            }},
        // A byte-order mark before the text is skipped.
        ParseCase{"\xEF\xBB\xBF[1]", [] { return List({Int(1)}); }}));

class MalformedJsonTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedJsonTest, ParsesToNull) {
  EXPECT_FALSE(Parse(GetParam())) << GetParam();
}

// Beyond broken structure, the texts cover number forms that C accepts but JSON does not (01, 1.,
// .5, +1), raw control characters within strings, and surrogate escapes without their partner.
// 1e400 is refused and not turned into infinity, unlike the tiny numbers above, which become zero.
INSTANTIATE_TEST_SUITE_P(Texts,
                         MalformedJsonTest,
                         ::testing::Values("",
                                           " ",
                                           "[1,]",
                                           R"({"a":1,})",
                                           "[,]",
                                           "{,}",
                                           "[1 2]",
                                           R"({"a" 1})",
                                           R"({1: 2})",
                                           "[1]]",
                                           "[1]x",
                                           "01",
                                           "1.",
                                           ".5",
                                           "+1",
                                           "-",
                                           "1e",
                                           "1e400",
                                           "NaN",
                                           "Infinity",
                                           "tru",
                                           "nul",
                                           "True",
                                           "\"abc",
                                           "\"a\nb\"",
                                           "\"a\x01\"",
                                           R"("\x41")",
                                           R"("\v")",
                                           R"("\u12")",
                                           R"("\ud800")",
                                           R"("\udc00")",
                                           R"("\ud800\u0041")",
                                           "// comment\n1",
                                           "/* comment */ 1",
                                           "'single'"));

TEST(JsonParseOptionsTest, TrailingCommasOnlyWhenAllowed) {
  // The option forgives exactly one comma, and only after a value: [1,] passes, [1,,] and [,] do
  // not.
  const int allow = JSON_PARSER_ALLOW_TRAILING_COMMAS;
  EXPECT_TRUE(Parse("[1,]", allow)->IsEqual(List({Int(1)})));
  EXPECT_TRUE(
      Parse(R"({"a":1,})", allow)->IsEqual(Dictionary({{"a", Int(1)}})));
  EXPECT_FALSE(Parse("[1,,]", allow));
  EXPECT_FALSE(Parse("[,]", allow));
}

TEST(JsonParseDepthTest, NestingIsBounded) {
  const auto lists = [](size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // The parser takes one list more than the writer: 200 nested lists can be read, but writing them
  // gives an empty string.
  EXPECT_TRUE(Parse(lists(200)));
  EXPECT_FALSE(Parse(lists(201)));
  std::string objects;
  // Objects count toward the same bound as lists. The text is closed properly with 201 braces, so
  // its depth is the only reason to refuse it.
  for (int i = 0; i < 201; ++i)
    objects += "{\"a\":";
  objects += "1" + std::string(201, '}');
  EXPECT_FALSE(Parse(objects));
  // Hostile input ends in a refusal, not in a stack overflow.
  EXPECT_FALSE(Parse(std::string(1000000, '[')));
}

}  // namespace
