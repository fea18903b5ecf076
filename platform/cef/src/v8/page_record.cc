#include "page_record.h"

#include <set>
#include <utility>

namespace cefv8 {
namespace {

// Below Node's slots (32 and up) and above V8's debug id (0).
constexpr int kTagSlot = 20;
constexpr int kRecordSlot = 21;
// Its address marks a context made by the backend; unset slots hold garbage.
alignas(8) constexpr char kTag = 'K';

// The record From() found last: a page makes its native calls many in a
// row. Cleared when that record goes.
PageRecord* g_last_found = nullptr;
int g_live_records = 0;

void* TagAddress() {
  return const_cast<char*>(&kTag);
}

}  // namespace

// Records whose V8 context still lives; the rest are held by CefV8Context
// objects only.
std::set<PageRecord*>& AttachedRecords() {
  static auto* attached = [] {
    AddUnbindTask(&PageRecord::DropAll);
    return new std::set<PageRecord*>;
  }();
  return *attached;
}

PageRecord* PageRecord::Attach(v8::Isolate* isolate,
                               v8::Local<v8::Context> context,
                               std::shared_ptr<v8::MicrotaskQueue> microtasks,
                               int process,
                               const ProcessExtensions* extensions) {
  auto* record = new PageRecord(std::move(microtasks), process, extensions);
  record->AddRef();
  record->attached_ = true;
  AttachedRecords().insert(record);
  record->context_.Reset(isolate, context);
  record->context_.SetWeak(record, &Collected);
  context->SetAlignedPointerInEmbedderData(kTagSlot, TagAddress());
  context->SetAlignedPointerInEmbedderData(kRecordSlot, record);
  return record;
}

PageRecord::PageRecord(std::shared_ptr<v8::MicrotaskQueue> microtasks,
                       int process,
                       const ProcessExtensions* extensions)
    : microtasks_(std::move(microtasks)),
      process_(process),
      extensions_(extensions) {
  ++g_live_records;
}

PageRecord::~PageRecord() {
  if (g_last_found == this)
    g_last_found = nullptr;
  --g_live_records;
}

int PageRecord::LiveCount() {
  return g_live_records;
}

PageRecord* PageRecord::From(v8::Local<v8::Context> context) {
  if (g_last_found && g_last_found->context_.Holds(context))
    return g_last_found;
  if (context.IsEmpty() ||
      context->GetNumberOfEmbedderDataFields() <= kRecordSlot ||
      context->GetAlignedPointerFromEmbedderData(kTagSlot) != TagAddress()) {
    return nullptr;
  }
  g_last_found = static_cast<PageRecord*>(
      context->GetAlignedPointerFromEmbedderData(kRecordSlot));
  return g_last_found;
}

void PageRecord::AddHolder() {
  if (holders_++ == 0 && !context_.IsEmpty())
    context_.ClearWeak();
}

void PageRecord::RemoveHolder() {
  if (--holders_ == 0 && !context_.IsEmpty())
    context_.SetWeak(this, &Collected);
}

void PageRecord::MarkReleased() {
  ++generation_;
  browser_ = nullptr;
  frame_ = nullptr;
}

// The first pass may only reset the handle.
void PageRecord::Collected(const v8::WeakCallbackInfo<PageRecord>& info) {
  PageRecord* record = info.GetParameter();
  record->context_.Reset();
  if (g_last_found == record)
    g_last_found = nullptr;
  info.SetSecondPassCallback(&DropCollected);
}

// V8 may run the second pass in a task after the collection, and so after
// unbind, which has dropped every record already: only a record still
// attached is touched.
void PageRecord::DropCollected(const v8::WeakCallbackInfo<PageRecord>& info) {
  PageRecord* record = info.GetParameter();
  if (AttachedRecords().count(record))
    record->DropContextReference();
}

void PageRecord::DropContextReference() {
  if (!attached_)
    return;
  attached_ = false;
  AttachedRecords().erase(this);
  Release();
}

// At unbind every context goes with the isolate; queues must go before it.
void PageRecord::DropAll() {
  std::set<PageRecord*>& attached = AttachedRecords();
  while (!attached.empty()) {
    PageRecord* record = *attached.begin();
    record->context_.Reset();
    record->microtasks_.reset();
    record->DropContextReference();
  }
}

}  // namespace cefv8
