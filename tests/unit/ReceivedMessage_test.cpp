// The CEF stand-in's received process messages (host only: libcef.dll
// exports no stand-in internals): read-only while the receiver has them,
// then detached, their values with them.

#ifndef _WIN32

#include "gtest/gtest.h"
#include "include/cef_process_message.h"
#include "include/cef_values.h"
#include "src/common/process_message_impl.h"

namespace {

// A message as the worker receives it: one dictionary holding a list.
CefRefPtr<CefProcessMessage> EventMessage() {
  // Nests three levels, so that tests can check whether a change to the message reaches its inner
  // values: argument 0 is the dictionary, its "param" is the list, and that list holds 7.
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create("FireEventByJSPass");
  CefRefPtr<CefDictionaryValue> event = CefDictionaryValue::Create();
  event->SetString("eventname", "e");
  CefRefPtr<CefListValue> param = CefListValue::Create();
  param->SetInt(0, 7);
  event->SetList("param", param);
  message->GetArgumentList()->SetDictionary(0, event);
  return message;
}

TEST(ReceivedMessageTest, IsReadOnlyWhileReceivedAndInvalidOnceDetached) {
  CefRefPtr<CefProcessMessage> message = EventMessage();
  // MarkReceived and Detach are called through the implementation class. The plain pointer owns
  // nothing; message keeps the object alive.
  auto* received = static_cast<CefProcessMessageImpl*>(message.get());
  EXPECT_FALSE(message->IsReadOnly());

  received->MarkReceived();
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  CefRefPtr<CefDictionaryValue> event = arguments->GetDictionary(0);
  CefRefPtr<CefListValue> param = event->GetList("param");
  EXPECT_TRUE(message->IsReadOnly() && arguments->IsReadOnly() &&
              event->IsReadOnly() && param->IsReadOnly());
  EXPECT_EQ(event->GetString("eventname").ToString(), "e");
  EXPECT_EQ(param->GetInt(0), 7);
  // A refused write returns false and changes nothing: the list still has its one element
  // afterwards.
  EXPECT_FALSE(arguments->SetInt(1, 1));
  EXPECT_FALSE(event->SetString("eventname", "other"));
  EXPECT_FALSE(event->Remove("param"));
  EXPECT_FALSE(param->Clear());
  EXPECT_EQ(param->GetSize(), 1u);

  received->Detach();
  // The references were taken before Detach, and the negated "or" passes only when all four are
  // invalid. Reads through them then give defaults, 0 or false, instead of the old values.
  EXPECT_FALSE(message->IsValid() || arguments->IsValid() || event->IsValid() ||
               param->IsValid());
  EXPECT_EQ(arguments->GetSize(), 0u);
  EXPECT_FALSE(event->HasKey("eventname"));
  EXPECT_EQ(param->GetInt(0), 0);
  EXPECT_FALSE(message->Copy());
}

TEST(ReceivedMessageTest, ACopyTakenWhileReceivedIsFree) {
  CefRefPtr<CefProcessMessage> message = EventMessage();
  auto* received = static_cast<CefProcessMessageImpl*>(message.get());
  received->MarkReceived();
  // The copy has to be taken before Detach, as a detached message yields none. It is deep: the
  // nested list still gives 7 after the original is gone.
  CefRefPtr<CefDictionaryValue> copy =
      message->GetArgumentList()->GetDictionary(0)->Copy(false);
  received->Detach();
  EXPECT_TRUE(copy->IsValid());
  EXPECT_FALSE(copy->IsReadOnly());
  EXPECT_TRUE(copy->SetString("eventname", "other"));
  EXPECT_EQ(copy->GetList("param")->GetInt(0), 7);
}

}  // namespace

#endif  // _WIN32
