// CEF's values as the stand-in implements them: typed access that never
// fails, copies on set, shared children on get, deep equality, and the
// process message's argument list.

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Utf16Text.h"
#include "gtest/gtest.h"
#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace {

// Builds small value trees, changes one of two related objects and looks at the other, which tells
// copies from shared children; IsEqual compares content and IsSame identity. A table with one
// setter for each type runs the same getter checks on a lone value, a dictionary entry and a list
// entry. Several tests start from SampleDictionary, so its shape, an int and a list of two, is
// built into their expected numbers.
CefRefPtr<CefBinaryValue> Binary(const std::string& bytes) {
  return CefBinaryValue::Create(bytes.data(), bytes.size());
}

std::string BytesOf(CefRefPtr<CefBinaryValue> binary) {
  // The buffer takes its size from the value, so one GetData call from offset 0 fetches
  // everything. |binary| must not be null.
  std::string bytes(binary->GetSize(), '\0');
  binary->GetData(bytes.data(), bytes.size(), 0);
  return bytes;
}

// {"n": 1, "list": [true, "x"]}
CefRefPtr<CefDictionaryValue> SampleDictionary() {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetBool(0, true);
  list->SetString(1, "x");
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  dictionary->SetInt("n", 1);
  // The list is filled before it is set, because the dictionary keeps a copy: later changes have
  // to go through GetList.
  dictionary->SetList("list", list);
  return dictionary;
}

struct TypedValue {
  const char* name;
  // Receives a fresh value, which is of null type; the Null case therefore does nothing.
  std::function<void(CefRefPtr<CefValue>)> set;
  CefValueType type;
};

// Reads a CefValue the way dictionaries and lists read an entry.
struct SingleValue {
  CefRefPtr<CefValue> value;

  // Returning itself lets the shared checks write holder->GetInt(key) for this struct just as for
  // a CefRefPtr. The key is there to match the containers' getters and is ignored.
  SingleValue* operator->() { return this; }
  CefValueType GetType(int) { return value->GetType(); }
  bool GetBool(int) { return value->GetBool(); }
  int GetInt(int) { return value->GetInt(); }
  double GetDouble(int) { return value->GetDouble(); }
  CefString GetString(int) { return value->GetString(); }
  CefRefPtr<CefBinaryValue> GetBinary(int) { return value->GetBinary(); }
  CefRefPtr<CefDictionaryValue> GetDictionary(int) {
    return value->GetDictionary();
  }
  CefRefPtr<CefListValue> GetList(int) { return value->GetList(); }
};

// Every getter of another type answers its empty answer; nothing fails.
template <typename Holder, typename Key>
void ExpectOnlyItsType(Holder holder, Key key, CefValueType type) {
  EXPECT_EQ(holder->GetType(key), type);
  // The getter of the held type is skipped, since it answers the value that was set. For a null
  // value nothing is skipped, and all seven getters must come back empty.
  if (type != VTYPE_BOOL) {
    EXPECT_FALSE(holder->GetBool(key));
  }
  if (type != VTYPE_INT) {
    EXPECT_EQ(holder->GetInt(key), 0);
  }
  // Chromium reads an integer as a double too.
  if (type != VTYPE_DOUBLE && type != VTYPE_INT) {
    EXPECT_EQ(holder->GetDouble(key), 0.0);
  }
  if (type != VTYPE_STRING) {
    EXPECT_TRUE(holder->GetString(key).empty());
  }
  if (type != VTYPE_BINARY) {
    EXPECT_FALSE(holder->GetBinary(key));
  }
  if (type != VTYPE_DICTIONARY) {
    EXPECT_FALSE(holder->GetDictionary(key));
  }
  if (type != VTYPE_LIST) {
    EXPECT_FALSE(holder->GetList(key));
  }
}

class WrongTypeAccessTest : public ::testing::TestWithParam<TypedValue> {};

TEST_P(WrongTypeAccessTest, AnswersEmptyForEveryOtherType) {
  CefRefPtr<CefValue> value = CefValue::Create();
  // The reference is passed by value but refers to the same object, so what the setter does shows
  // in |value| here.
  GetParam().set(value);
  const CefValueType type = GetParam().type;
  ExpectOnlyItsType(SingleValue{value}, 0, type);
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  // Stops the test when the entry was not stored, as the checks on it would then fail for the
  // wrong reason.
  ASSERT_TRUE(dictionary->SetValue("k", value));
  ExpectOnlyItsType(dictionary, "k", type);
  CefRefPtr<CefListValue> list = CefListValue::Create();
  ASSERT_TRUE(list->SetValue(0, value));
  ExpectOnlyItsType(list, 0, type);
}

// The contents are neither zero nor empty, so that a silent conversion would show: 7 must not read
// as true, nor 2.5 as the int 2.
INSTANTIATE_TEST_SUITE_P(
    AllTypes,
    WrongTypeAccessTest,
    ::testing::Values(
        TypedValue{"Null", [](CefRefPtr<CefValue>) {}, VTYPE_NULL},
        TypedValue{"Bool", [](CefRefPtr<CefValue> v) { v->SetBool(true); },
                   VTYPE_BOOL},
        TypedValue{"Int", [](CefRefPtr<CefValue> v) { v->SetInt(7); },
                   VTYPE_INT},
        TypedValue{"Double", [](CefRefPtr<CefValue> v) { v->SetDouble(2.5); },
                   VTYPE_DOUBLE},
        TypedValue{"String", [](CefRefPtr<CefValue> v) { v->SetString("s"); },
                   VTYPE_STRING},
        TypedValue{"Binary",
                   [](CefRefPtr<CefValue> v) { v->SetBinary(Binary("b")); },
                   VTYPE_BINARY},
        TypedValue{
            "Dictionary",
            [](CefRefPtr<CefValue> v) { v->SetDictionary(SampleDictionary()); },
            VTYPE_DICTIONARY},
        TypedValue{
            "List",
            [](CefRefPtr<CefValue> v) { v->SetList(CefListValue::Create()); },
            VTYPE_LIST}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueAccessTest, IntegerReadsAsDouble) {
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetInt(-3);
  EXPECT_EQ(value->GetDouble(), -3.0);
  // The conversion goes one way only. Even a whole double such as -3.0 reads as 0 through GetInt.
  value->SetDouble(-3.0);
  EXPECT_EQ(value->GetInt(), 0);
}

TEST(ValueAccessTest, MissingKeyOrIndexIsInvalidAndNull) {
  CefRefPtr<CefDictionaryValue> dictionary = SampleDictionary();
  EXPECT_FALSE(dictionary->HasKey("missing"));
  // The invalid type sets a missing entry apart from one that is present and holds null, whose
  // type is VTYPE_NULL.
  EXPECT_EQ(dictionary->GetType("missing"), VTYPE_INVALID);
  EXPECT_FALSE(dictionary->GetValue("missing"));
  EXPECT_EQ(dictionary->GetInt("missing"), 0);
  EXPECT_FALSE(dictionary->GetList("missing"));
  EXPECT_FALSE(dictionary->Remove("missing"));

  CefRefPtr<CefListValue> list = dictionary->GetList("list");
  // The sample list has two entries, so 2 is the first index past its end.
  EXPECT_EQ(list->GetType(2), VTYPE_INVALID);
  EXPECT_FALSE(list->GetValue(2));
  EXPECT_TRUE(list->GetString(2).empty());
  EXPECT_FALSE(list->GetBool(99));
  EXPECT_FALSE(list->Remove(2));
}

TEST(ValueAccessTest, EmptyReferencesAreRefused) {
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  // A refused set leaves no trace: the key is not created, and the value further down keeps its
  // null type.
  EXPECT_FALSE(dictionary->SetValue("k", nullptr));
  EXPECT_FALSE(dictionary->SetList("k", nullptr));
  EXPECT_FALSE(dictionary->HasKey("k"));
  CefRefPtr<CefValue> value = CefValue::Create();
  EXPECT_FALSE(value->SetBinary(nullptr));
  EXPECT_EQ(value->GetType(), VTYPE_NULL);
}

TEST(ValueStorageTest, TextIsKeptAsUtf8) {
  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetString(Utf16Text(u"\u00e9\U0001F600"));
  // U+00E9 takes two bytes and U+1F600 four; the surrogate pair is joined into one character and
  // not encoded as two halves.
  EXPECT_EQ(value->GetString().ToString(), "\xC3\xA9\xF0\x9F\x98\x80");
  // An unpaired surrogate cannot be UTF-8: it reads back as U+FFFD.
  value->SetString(Utf16Text(u"a\xD800"));
  EXPECT_EQ(Utf16UnitsOf(value->GetString()), u"a\uFFFD");
}

TEST(ValueStorageTest, NonFiniteDoubleIsStoredAsZero) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetDouble(0, std::numeric_limits<double>::infinity());
  // Only the number is replaced; the entry keeps its double type.
  EXPECT_EQ(list->GetType(0), VTYPE_DOUBLE);
  EXPECT_EQ(list->GetDouble(0), 0.0);
}

TEST(ValueStorageTest, SettersCopyWhatTheyAreGiven) {
  CefRefPtr<CefDictionaryValue> child = SampleDictionary();
  CefRefPtr<CefDictionaryValue> holder = CefDictionaryValue::Create();
  holder->SetDictionary("child", child);
  child->SetInt("n", 2);
  // Emptying the nested list shows that the copy is deep. Had only the top level been copied, the
  // holder's list would now be empty too.
  child->GetList("list")->Clear();
  EXPECT_EQ(holder->GetDictionary("child")->GetInt("n"), 1);
  EXPECT_EQ(holder->GetDictionary("child")->GetList("list")->GetSize(), 2u);
  EXPECT_FALSE(holder->GetDictionary("child")->IsSame(child));
}

TEST(ValueStorageTest, GettersShareTheHeldChild) {
  CefRefPtr<CefDictionaryValue> holder = SampleDictionary();
  // Writes through one fetched reference and reads through another, so the 5 is seen only if both
  // lead to the list that is held.
  holder->GetList("list")->SetInt(0, 5);
  EXPECT_EQ(holder->GetList("list")->GetInt(0), 5);
  EXPECT_TRUE(holder->GetList("list")->IsSame(holder->GetList("list")));
  // A generic value of a child refers to it; one of a simple type is a copy.
  CefRefPtr<CefValue> list_value = holder->GetValue("list");
  list_value->GetList()->SetInt(1, 6);
  EXPECT_EQ(holder->GetList("list")->GetInt(1), 6);
  EXPECT_TRUE(list_value->IsSame(holder->GetValue("list")));
  CefRefPtr<CefValue> number = holder->GetValue("n");
  // Changes the fetched copy alone; the dictionary still answers 1.
  number->SetInt(9);
  EXPECT_EQ(holder->GetInt("n"), 1);
  EXPECT_FALSE(number->IsSame(holder->GetValue("n")));
}

TEST(ValueStorageTest, ValueSetIntoItselfHoldsACopy) {
  CefRefPtr<CefDictionaryValue> dictionary = SampleDictionary();
  // The copy is taken before the key "self" exists, so the outer dictionary has three entries and
  // the inner one two. Holding itself instead would make a cycle that deep comparison or copying
  // could not finish.
  ASSERT_TRUE(dictionary->SetDictionary("self", dictionary));
  EXPECT_EQ(dictionary->GetSize(), 3u);
  EXPECT_EQ(dictionary->GetDictionary("self")->GetSize(), 2u);
  EXPECT_FALSE(dictionary->GetDictionary("self")->HasKey("self"));
}

TEST(ValueStorageTest, DictionaryKeysAreInUtf8ByteOrder) {
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  // In UTF-16 order U+1F600 (a surrogate pair) would come before U+FF5E.
  for (const char16_t* key : {u"\U0001F600", u"\uFF5E", u"b", u"a.b", u"a"})
    dictionary->SetNull(Utf16Text(key));
  CefDictionaryValue::KeyList keys;
  ASSERT_TRUE(dictionary->GetKeys(keys));
  std::vector<std::u16string> texts;
  for (const CefString& key : keys)
    texts.push_back(Utf16UnitsOf(key));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"a.b", u"b", u"\uFF5E",
                                                u"\U0001F600"}));
}

TEST(ValueStorageTest, ListGrowsWithNulls) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  // Setting index 2 of an empty list makes it three long, with nulls at 0 and 1.
  list->SetInt(2, 3);
  ASSERT_EQ(list->GetSize(), 3u);
  EXPECT_EQ(list->GetType(0), VTYPE_NULL);
  EXPECT_EQ(list->GetType(1), VTYPE_NULL);
  EXPECT_TRUE(list->SetSize(5));
  EXPECT_EQ(list->GetType(4), VTYPE_NULL);
  // Shrinking drops entries from the end, so entry 0 is the one left for Remove.
  EXPECT_TRUE(list->SetSize(1));
  EXPECT_EQ(list->GetSize(), 1u);
  EXPECT_TRUE(list->Remove(0));
  EXPECT_EQ(list->GetSize(), 0u);
}

TEST(ValueEqualityTest, EqualIsDeepAndSameIsIdentity) {
  CefRefPtr<CefDictionaryValue> a = SampleDictionary();
  CefRefPtr<CefDictionaryValue> b = SampleDictionary();
  EXPECT_TRUE(a->IsEqual(b));
  EXPECT_FALSE(a->IsSame(b));
  EXPECT_TRUE(a->IsSame(a));
  CefRefPtr<CefDictionaryValue> copy = a->Copy(false);
  EXPECT_TRUE(copy->IsEqual(a));
  // Equal content is not enough: the copy must have a nested list of its own.
  EXPECT_FALSE(copy->GetList("list")->IsSame(a->GetList("list")));

  // The change lies one level down, so IsEqual has to descend into children to notice it.
  b->GetList("list")->SetString(1, "y");
  EXPECT_FALSE(a->IsEqual(b));
  EXPECT_FALSE(a->IsEqual(nullptr));
}

TEST(ValueEqualityTest, TypesMustMatch) {
  CefRefPtr<CefValue> integer = CefValue::Create();
  integer->SetInt(1);
  CefRefPtr<CefValue> real = CefValue::Create();
  real->SetDouble(1.0);
  // The int 1 and the double 1.0 differ although GetDouble gives 1.0 for both. The JSON tests rely
  // on this to tell the two types apart.
  EXPECT_FALSE(integer->IsEqual(real));
  CefRefPtr<CefValue> other_integer = integer->Copy();
  EXPECT_TRUE(integer->IsEqual(other_integer));
  EXPECT_FALSE(integer->IsSame(other_integer));
}

TEST(ValueEqualityTest, BinaryComparesBytes) {
  // The explicit length keeps the bytes after the null. The comparison with "a" would wrongly
  // succeed if it stopped there.
  CefRefPtr<CefBinaryValue> binary = Binary(std::string("a\0b", 3));
  EXPECT_TRUE(binary->IsEqual(Binary(std::string("a\0b", 3))));
  EXPECT_FALSE(binary->IsEqual(Binary("a")));
  EXPECT_TRUE(binary->Copy()->IsEqual(binary));
  EXPECT_FALSE(binary->Copy()->IsSame(binary));
}

TEST(BinaryValueTest, CopiesOutWithinBounds) {
  // Neither null data nor a size of zero gives an object; the result is a null reference.
  EXPECT_FALSE(CefBinaryValue::Create(nullptr, 3));
  EXPECT_FALSE(CefBinaryValue::Create("x", 0));
  CefRefPtr<CefBinaryValue> binary = Binary("abcdef");
  char buffer[4] = {};
  // The buffer has room for four bytes, but from offset 4 of six only two remain, so two are
  // copied and reported. Offset 6 is the very end and gives 0.
  EXPECT_EQ(binary->GetData(buffer, sizeof(buffer), 4), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(binary->GetData(buffer, sizeof(buffer), 6), 0u);
  EXPECT_EQ(binary->GetData(nullptr, 4, 0), 0u);
  EXPECT_EQ(BytesOf(binary), "abcdef");
}

TEST(DictionaryCopyTest, CanLeaveOutEmptyChildrenAtEveryDepth) {
  CefRefPtr<CefDictionaryValue> empty_inside = CefDictionaryValue::Create();
  // Holds nothing but an empty list. Once that is left out this dictionary is empty as well and
  // must go too, so emptiness has to be judged after the children are copied.
  empty_inside->SetList("empty", CefListValue::Create());
  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetDictionary(0, CefDictionaryValue::Create());
  // The empty dictionary before it disappears from the copy, so the 4 moves from index 1 to index
  // 0.
  list->SetInt(1, 4);
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  dictionary->SetDictionary("becomes empty", empty_inside);
  dictionary->SetList("list", list);
  // An empty string is a plain value and not an empty child, so it stays in the copy.
  dictionary->SetString("text", "");

  CefRefPtr<CefDictionaryValue> copy = dictionary->Copy(true);
  CefDictionaryValue::KeyList keys;
  copy->GetKeys(keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].ToString(), "list");
  EXPECT_EQ(keys[1].ToString(), "text");
  ASSERT_EQ(copy->GetList("list")->GetSize(), 1u);
  EXPECT_EQ(copy->GetList("list")->GetInt(0), 4);
  EXPECT_EQ(dictionary->Copy(false)->GetSize(), 3u);
}

TEST(ProcessMessageTest, CarriesAnArgumentListThatCopiesDeeply) {
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create("FireEventByJSPass");
  EXPECT_EQ(message->GetName().ToString(), "FireEventByJSPass");
  EXPECT_TRUE(message->IsValid());
  ASSERT_EQ(message->GetArgumentList()->GetSize(), 0u);
  // GetArgumentList hands out the message's own list, so what is set through it is there on the
  // next call.
  message->GetArgumentList()->SetDictionary(0, SampleDictionary());
  EXPECT_EQ(message->GetArgumentList()->GetDictionary(0)->GetInt("n"), 1);

  CefRefPtr<CefProcessMessage> copy = message->Copy();
  // Changes a value two levels down in the copy; the original must still answer 1.
  copy->GetArgumentList()->GetDictionary(0)->SetInt("n", 2);
  EXPECT_EQ(message->GetArgumentList()->GetDictionary(0)->GetInt("n"), 1);
  EXPECT_EQ(copy->GetName().ToString(), "FireEventByJSPass");
}

}  // namespace
